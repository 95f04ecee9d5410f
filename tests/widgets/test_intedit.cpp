// AbstractNumEdit and IntEdit: the editing rule, the format computed from the
// range, clamping and wrapping, stepping, cursor-edge signals, focus and the
// undefined mode.

#include "IntEdit.h"

#include <QLocale>
#include <QSignalSpy>
#include <QValidator>
#include <QtTest>

namespace {

// Gives the tests a look at the computed format.
class ProbeIntEdit : public IntEdit
{
public:
    using IntEdit::IntEdit;
    // Tells whether the format reserves an extra character for the minus; in the rows of
    // format_data() maxLength is then digits plus one.
    bool signPlace() const { return signPlace_; }
    // Exposes the stored accepted text, which undefinedMode() checks after the placeholder has
    // been replaced by a number.
    QString accepted() const { return acceptedText_; }
};

// Receives valueEdited through a connection made by signature string, as the
// other windows of the workbench do.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Keeps the values in order of arrival, duplicates included, so one edit delivered over two
    // connections shows up twice.
    QList<qint64> got;
public slots:
    void take(qint64 n) { got.append(n); }
};

} // namespace

// Drives real widgets with simulated keys and watches their signals with QSignalSpy. The test
// functions build their own widgets, so they can run in any order; the default locale is the only
// state they share. A function ending in _data supplies the rows for the test of the same name.
class TestIntEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests. The C locale writes numbers without group separators, so
    // 4000000000 stays ten characters and the expected texts and lengths do not depend on the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void defaults()
    {
        IntEdit e;
        QCOMPARE(e.value(), 0);
        QCOMPARE(e.minValue(), 0);
        QCOMPARE(e.maxValue(), 99);
        QVERIFY(!e.spin());
        QVERIFY(!e.wrapping());
        QCOMPARE(e.text(), QStringLiteral("0"));
        QCOMPARE(e.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(int(e.alignment()), 8);
        QCOMPARE(e.sizeHint(), e.minimumSizeHint());
    }

    // The digit count comes from the longer end of the range, sign excluded. A sign place is added
    // only when the negative end would not fit otherwise: -100..5 needs 3 digits plus a sign, so 4
    // characters, while -5..100 needs 3 because "-5" already fits.
    void format_data()
    {
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("signPlace");
        QTest::addColumn<int>("maxLength");

        QTest::newRow("0..99") << 0LL << 99LL << 2 << false << 2;
        QTest::newRow("10..99") << 10LL << 99LL << 2 << false << 2;
        QTest::newRow("-100..5") << -100LL << 5LL << 3 << true << 4;
        QTest::newRow("-5..100") << -5LL << 100LL << 3 << false << 3;
        QTest::newRow("-99..99") << -99LL << 99LL << 2 << true << 3;
        // "-9" and "10" both take 2 characters, so the minus fits in the space of the second digit
        // and no sign place is needed.
        QTest::newRow("-9..9 equal lengths") << -9LL << 10LL << 2 << false << 2;
        QTest::newRow("0..2e9") << 0LL << 2000000000LL << 10 << false << 10;
        // The casts give the streamed values the column's type, which QTest requires.
        // "-2147483648" has 10 digits and a minus, hence 11.
        QTest::newRow("int32 full") << qlonglong(INT_MIN) << qlonglong(INT_MAX) << 10 << true << 11;
        QTest::newRow("0..1e12") << 0LL << 1000000000000LL << 13 << false << 13;
        QTest::newRow("-5e9..5") << -5000000000LL << 5LL << 10 << true << 11;
    }

    void format()
    {
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        QFETCH(int, digits);
        QFETCH(bool, signPlace);
        QFETCH(int, maxLength);

        ProbeIntEdit e;
        e.setRange(min, max);
        QCOMPARE(e.digitsAmount(), digits);
        QCOMPARE(e.signPlace(), signPlace);
        QCOMPARE(e.maxLength(), maxLength);

        // Both ends of the range are texts the validator accepts as they stand.
        QVERIFY(e.validator());
        // validate() takes its text and position by reference, so both need to be variables.
        // Acceptable, rather than Intermediate, means that the end needs no further typing.
        for (qlonglong end : {min, max}) {
            QString t = QLocale().toString(end);
            int pos = 0;
            QCOMPARE(e.validator()->validate(t, pos), QValidator::Acceptable);
        }
    }

    void sizeHintFollowsFormat()
    {
        IntEdit narrow;
        narrow.setRange(0, 9);
        IntEdit wide;
        wide.setRange(0, 99999);
        QVERIFY(wide.sizeHint().width() > narrow.sizeHint().width());
        const QFontMetrics fm = wide.fontMetrics();
        // A lower bound rather than an exact width: the five digits and the margin on both sides
        // must fit, and the style may add more.
        QVERIFY(wide.sizeHint().width()
                >= fm.horizontalAdvance(QStringLiteral("99999")) + 2 * AbstractNumEdit::horizontalMargin);
        QVERIFY(wide.sizeHint().height() >= fm.height());

        // The undefined text is measured too once it is wider than the digits.
        const int before = narrow.sizeHint().width();
        // The widget is still in the defined state here, so the hint already leaves room for the
        // placeholder before it is ever shown.
        narrow.setUndefValueText(QStringLiteral("не определено"));
        QVERIFY(narrow.sizeHint().width() > before);
    }

    // A keystroke is kept only if the resulting text is a number within the range; otherwise text,
    // value and cursor return to what they were. The edits column counts valueEdited signals, so a
    // refused keystroke adds 0.
    void editingRule_data()
    {
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<qlonglong>("start");
        QTest::addColumn<int>("selStart"); // selection start, or the cursor when selLen is 0
        QTest::addColumn<int>("selLen");
        QTest::addColumn<QString>("typed"); // "\b" stands for Backspace
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("edits");

        // Backspace would leave an empty text, which is not a number, so "42" returns with the
        // cursor at 2, the end of the former selection.
        QTest::newRow("delete all digits snaps back") << 0LL << 99LL << 42LL << 0 << 2 << "\b"
                                                      << "42" << 2 << 42LL << 0;
        QTest::newRow("digit over selected digit") << 0LL << 99LL << 42LL << 1 << 1 << "7"
                                                   << "47" << 2 << 47LL << 1;
        QTest::newRow("insert second digit") << 0LL << 99LL << 5LL << 1 << 0 << "3"
                                             << "53" << 2 << 53LL << 1;
        QTest::newRow("past the length is refused") << 0LL << 99LL << 42LL << 2 << 0 << "3"
                                                    << "42" << 2 << 42LL << 0;
        QTest::newRow("letter is refused") << 0LL << 99LL << 42LL << 1 << 0 << "x"
                                           << "42" << 1 << 42LL << 0;
        // Typing over the whole text would give "5", below the minimum of 10, so it is refused
        // even though a second digit could have made it valid.
        QTest::newRow("one digit below 10 snaps back") << 10LL << 99LL << 42LL << 0 << 2 << "5"
                                                       << "42" << 2 << 42LL << 0;
        // Removing the "4" would leave "2", below 10. The cursor must return to 1, where it was
        // before the key, and not stay at 0.
        QTest::newRow("backspace in the middle snaps back with the cursor") << 10LL << 99LL << 42LL << 1 << 0 << "\b"
                                                                            << "42" << 1 << 42LL << 0;
        // A minus alone is refused although the range has negative numbers, so a sign cannot be
        // typed first over a selected number.
        QTest::newRow("lone minus snaps back") << -100LL << 5LL << 0LL << 0 << 1 << "-"
                                               << "0" << 1 << 0LL << 0;
        QTest::newRow("negative number grows") << -100LL << 5LL << -7LL << 2 << 0 << "3"
                                               << "-73" << 3 << -73LL << 1;
        QTest::newRow("above the maximum snaps back") << -100LL << 5LL << 3LL << 0 << 1 << "9"
                                                      << "3" << 1 << 3LL << 0;
        // The text passes through 12 on its way to 123, and both steps are in range, so there is
        // one signal per key.
        QTest::newRow("two accepted keystrokes") << 0LL << 999LL << 1LL << 1 << 0 << "23"
                                                 << "123" << 3 << 123LL << 2;
        QTest::newRow("range beyond 32 bits accepts its numbers") << 0LL << 1000000000000LL << 5LL << 1 << 0 << "0"
                                                                  << "50" << 2 << 50LL << 1;
        // Backspace turns 1000000000000 into 100000000000, which is inside the range, so the edit
        // is accepted with one signal. Both numbers are too large for 32 bits.
        QTest::newRow("range beyond 32 bits refuses beyond it")
            << 0LL << 1000000000000LL << 1000000000000LL << 13 << 0 << "\b"
            << "100000000000" << 12 << 100000000000LL << 1;
        // The start text "-4999999999" has 11 characters, so cursor 11 is its end. Dropping the
        // last 9 leaves -499999999, still within the range.
        QTest::newRow("range beyond 32 bits, negative") << -5000000000LL << 5LL << -4999999999LL << 11 << 0 << "\b"
                                                        << "-499999999" << 10 << -499999999LL << 1;
    }

    void editingRule()
    {
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        QFETCH(qlonglong, start);
        QFETCH(int, selStart);
        QFETCH(int, selLen);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(qlonglong, value);
        QFETCH(int, edits);

        IntEdit e;
        e.setRange(min, max);
        e.setValue(start);
        // Confirms that the start value was neither clamped nor wrapped, as otherwise the
        // keystrokes would act on a different text than the row describes.
        QCOMPARE(e.value(), start);
        QCOMPARE(e.text(), QLocale().toString(start));
        if (selLen > 0)
            e.setSelection(selStart, selLen);
        else
            e.setCursorPosition(selStart);

        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // Characters are sent one by one so that "\b" can become a Backspace key press and the
        // rule is applied after each key.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(&e, Qt::Key_Backspace);
            else
                QTest::keyClicks(&e, QString(c));
        }
        QCOMPARE(e.text(), text);
        QCOMPARE(e.cursorPosition(), cursor);
        QCOMPARE(e.value(), value);
        QCOMPARE(spy.count(), edits);
        if (edits > 0)
            QCOMPARE(spy.last().at(0).toLongLong(), value);
    }

    // Wrapping jumps to the opposite end and does not count the distance: in 0..99, 150 becomes 0
    // and not 50, and in the 64-bit row -3 becomes the maximum itself.
    void setValueClampsOrWraps_data()
    {
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<qlonglong>("value");

        QTest::newRow("above, clamp") << 0LL << 99LL << false << 150LL << 99LL;
        QTest::newRow("above, wrap") << 0LL << 99LL << true << 150LL << 0LL;
        QTest::newRow("below, clamp") << 0LL << 99LL << false << -1LL << 0LL;
        QTest::newRow("below, wrap") << 0LL << 99LL << true << -1LL << 99LL;
        QTest::newRow("inside") << 0LL << 99LL << true << 57LL << 57LL;
        QTest::newRow("negative range below") << -100LL << -10LL << false << -500LL << -100LL;
        QTest::newRow("64-bit above, clamp") << 0LL << 1000000000000LL << false << 2000000000000LL << 1000000000000LL;
        QTest::newRow("64-bit below, wrap") << 0LL << 1000000000000LL << true << -3LL << 1000000000000LL;
    }

    void setValueClampsOrWraps()
    {
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        QFETCH(bool, wrapping);
        QFETCH(qlonglong, set);
        QFETCH(qlonglong, value);

        IntEdit e;
        e.setRange(min, max);
        e.setWrapping(wrapping);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        e.setValue(set);
        QCOMPARE(e.value(), value);
        QCOMPARE(e.text(), QLocale().toString(value));
        // Setting a value from code never counts as an edit, even when the value had to be
        // corrected.
        QCOMPARE(spy.count(), 0);
    }

    void rangeSetters()
    {
        IntEdit e;
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        e.setValue(20);

        // The current maximum is 99, so a minimum of 200 would leave an empty range. The setter
        // keeps the old limits instead of moving the other end.
        e.setMinValue(200); // above the maximum: ignored
        QCOMPARE(e.minValue(), 0);
        e.setRange(10, 5); // contradictory: ignored
        QCOMPARE(e.minValue(), 0);
        QCOMPARE(e.maxValue(), 99);
        e.setMaxValue(-1); // below the minimum: ignored
        QCOMPARE(e.maxValue(), 99);
        QCOMPARE(e.value(), 20);

        e.setMinValue(50); // raises the value, never wraps
        // Wrapping is switched on before the later range changes to show that it does not affect
        // them.
        e.setWrapping(true);
        QCOMPARE(e.value(), 50);
        QCOMPARE(e.text(), QStringLiteral("50"));
        e.setMaxValue(60);
        e.setValue(58);
        // The value 58 is now above the maximum and drops to 55, the nearest end; wrapping would
        // have given 50.
        e.setMaxValue(55); // lowers it
        QCOMPARE(e.value(), 55);
        QCOMPARE(e.text(), QStringLiteral("55"));
        // Both limits move at once past the old value. 55 becomes -900, the nearer end, and the
        // format grows to the 5 characters of "-1000".
        e.setRange(-1000, -900);
        QCOMPARE(e.value(), -900);
        QCOMPARE(e.maxLength(), 5);
        QCOMPARE(e.text(), QStringLiteral("-900"));
        QCOMPARE(spy.count(), 0);

        // The widened range of a form: value first, then minimum, then maximum.
        IntEdit form;
        // 99 is the default maximum, so it is accepted before the range is widened; a larger
        // number would be clamped at this point.
        form.setValue(99);
        form.setMinValue(1);
        form.setMaxValue(65536);
        QCOMPARE(form.value(), 99);
        QCOMPARE(form.maxLength(), 5);
    }

    // Arrow keys step by one only when spin is on and no modifier is held. A step at the end of
    // the range clamps or wraps like setValue(), but still emits valueEdited.
    void spinning_data()
    {
        QTest::addColumn<bool>("spin");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<qlonglong>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("edits");

        QTest::newRow("up") << true << false << 5LL << int(Qt::Key_Up) << 0 << 6LL << 1;
        QTest::newRow("down") << true << false << 5LL << int(Qt::Key_Down) << 0 << 4LL << 1;
        // The value stays at 99, yet one signal is expected, so a receiver cannot take valueEdited
        // as proof of a change.
        QTest::newRow("up at max clamps and still signals")
            << true << false << 99LL << int(Qt::Key_Up) << 0 << 99LL << 1;
        QTest::newRow("up at max wraps") << true << true << 99LL << int(Qt::Key_Up) << 0 << 0LL << 1;
        QTest::newRow("down at min clamps") << true << false << 0LL << int(Qt::Key_Down) << 0 << 0LL << 1;
        QTest::newRow("down at min wraps") << true << true << 0LL << int(Qt::Key_Down) << 0 << 99LL << 1;
        QTest::newRow("spin off") << false << false << 5LL << int(Qt::Key_Up) << 0 << 5LL << 0;
        QTest::newRow("with shift") << true << false << 5LL << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 5LL << 0;
        // The keypad flag counts as a modifier too, so an arrow key that carries it does not step.
        QTest::newRow("with keypad flag")
            << true << false << 5LL << int(Qt::Key_Up) << int(Qt::KeypadModifier) << 5LL << 0;
    }

    void spinning()
    {
        QFETCH(bool, spin);
        QFETCH(bool, wrapping);
        QFETCH(qlonglong, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(qlonglong, value);
        QFETCH(int, edits);

        IntEdit e;
        e.setSpin(spin);
        e.setWrapping(wrapping);
        e.setValue(start);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // Key and modifiers travel through the table as int and are converted back to their Qt
        // types here.
        QTest::keyClick(&e, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e.value(), value);
        QCOMPARE(e.text(), QLocale().toString(value));
        QCOMPARE(spy.count(), edits);
        if (edits)
            QCOMPARE(spy.at(0).at(0).toLongLong(), value);
    }

    // One more than the largest qlonglong cannot be represented, so a step has to notice the end
    // of the range before it adds. Without wrapping the value stays at the maximum; with wrapping
    // it goes to the minimum.
    void spinningAtTheEndsOf64Bits()
    {
        IntEdit e;
        e.setRange(std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max());
        e.setSpin(true);
        e.setValue(std::numeric_limits<qlonglong>::max());
        QTest::keyClick(&e, Qt::Key_Up);
        QCOMPARE(e.value(), std::numeric_limits<qlonglong>::max());
        e.setWrapping(true);
        QTest::keyClick(&e, Qt::Key_Up);
        QCOMPARE(e.value(), std::numeric_limits<qlonglong>::min());
        QCOMPARE(e.text(), QLocale().toString(std::numeric_limits<qlonglong>::min()));
    }

    // The edge signals mean that a key tried to move past the text, not that the cursor arrived at
    // its edge. Moving from 1 to 0 or from 1 to 2 is therefore silent.
    void cursorEdges()
    {
        IntEdit e;
        e.setValue(42);
        QSignalSpy first(&e, &AbstractNumEdit::firstDigitPassed);
        QSignalSpy last(&e, &AbstractNumEdit::lastDigitPassed);

        e.setCursorPosition(0);
        QTest::keyClick(&e, Qt::Key_Left);
        QCOMPARE(first.count(), 1);
        QCOMPARE(e.cursorPosition(), 0);

        // With Shift held, Left at the edge adds no signal, so the count stays at 1.
        QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(first.count(), 1);

        e.setCursorPosition(1);
        QTest::keyClick(&e, Qt::Key_Left);
        QCOMPARE(first.count(), 1);
        QCOMPARE(e.cursorPosition(), 0);

        e.setCursorPosition(2);
        QTest::keyClick(&e, Qt::Key_Right);
        QCOMPARE(last.count(), 1);
        QCOMPARE(e.cursorPosition(), 2);
        // Space at the end acts like Right: it signals the passed edge and inserts nothing.
        QTest::keyClick(&e, Qt::Key_Space);
        QCOMPARE(last.count(), 2);
        QCOMPARE(e.text(), QStringLiteral("42"));

        e.setCursorPosition(1);
        QTest::keyClick(&e, Qt::Key_Right);
        QCOMPARE(last.count(), 2);
        QCOMPARE(e.cursorPosition(), 2);
    }

    void returnRendersFromValue()
    {
        IntEdit e;
        e.setRange(0, 999);
        e.setValue(5);
        e.setCursorPosition(0);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // "05" is in range and its number is still 5, so the leading zero is kept while typing,
        // and the accepted key signals although the value is the same.
        QTest::keyClicks(&e, QStringLiteral("0"));
        QCOMPARE(e.text(), QStringLiteral("05"));
        QCOMPARE(e.value(), 5);
        QCOMPARE(spy.count(), 1);
        // Return rebuilds the text from the value, which removes the leading zero.
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), QStringLiteral("5"));
    }

    void focusSignalsAndLeavingRenders()
    {
        QWidget window;
        auto *e = new IntEdit(&window);
        e->setRange(0, 999);
        auto *other = new IntEdit(&window);
        other->move(0, 40);
        window.show();
        // Keyboard focus goes to a widget only in the active window, so the test activates the
        // window and waits before it counts focus signals.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus is parked on the other field before the spies exist, so the counts start with e
        // unfocused and its first getFocus comes from the test.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        QSignalSpy got(e, &AbstractNumEdit::getFocus);
        QSignalSpy lost(e, &AbstractNumEdit::looseFocus);
        e->setFocus();
        QTRY_COMPARE(got.count(), 1);

        e->setValue(7);
        e->setCursorPosition(0);
        QTest::keyClicks(e, QStringLiteral("00"));
        QCOMPARE(e->text(), QStringLiteral("007"));
        QCOMPARE(e->cursorPosition(), 2);

        // Leaving the field renders it from the value, as Return does: "007" becomes "7".
        other->setFocus();
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(e->text(), QStringLiteral("7"));

        // Coming back puts the cursor where the editor left it.
        e->setCursorPosition(1);
        e->setFocus();
        QTRY_COMPARE(got.count(), 2);
        QCOMPARE(e->cursorPosition(), 1);
    }

    void undefinedMode()
    {
        ProbeIntEdit e;
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        e.setValue(3);
        const QString undef = QStringLiteral("нет данных");
        e.setUndefValueText(undef);
        QCOMPARE(e.text(), QStringLiteral("3")); // defined: the text stays

        e.setValueUndefined(true);
        QVERIFY(e.valueUndefined());
        QVERIFY(e.isReadOnly());
        QCOMPARE(e.text(), undef); // whole, though the format allows 2 characters

        // The number can be changed while the placeholder is shown. The field stores 7 at once but
        // displays it only after the undefined state ends.
        e.setValue(7);
        QCOMPARE(e.value(), 7);
        QCOMPARE(e.text(), undef);
        // A direct setText() must not replace the placeholder either.
        e.setText(QStringLiteral("12"));
        QCOMPARE(e.text(), undef);

        const QString other = QStringLiteral("—");
        // In the undefined state a new placeholder is displayed immediately, unlike the first call
        // above, which left "3" in place.
        e.setUndefValueText(other);
        QCOMPARE(e.text(), other);

        e.setValueUndefined(true); // no change of state: nothing happens
        QCOMPARE(e.text(), other);

        // Leaving the state shows 7, the value set meanwhile, and restores editing and the
        // 2-character limit that the placeholder was allowed to exceed.
        e.setValueUndefined(false);
        QVERIFY(!e.valueUndefined());
        QVERIFY(!e.isReadOnly());
        QCOMPARE(e.text(), QStringLiteral("7"));
        // The accepted text must be the number again, because a refused edit puts this text back.
        // The Backspace below exercises exactly that.
        QCOMPARE(e.accepted(), QStringLiteral("7"));
        QCOMPARE(e.maxLength(), 2);
        QCOMPARE(spy.count(), 0);

        // The editing rule is back in force.
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("7"));
    }

    // String-based connections are matched by the written signature, so both spellings of the
    // 64-bit type have to be found on the widget.
    void connectBySignature()
    {
        IntEdit e;
        Receiver r;
        QVERIFY(QObject::connect(&e, SIGNAL(valueEdited(qint64)), &r, SLOT(take(qint64))));
        QVERIFY(QObject::connect(&e, SIGNAL(valueEdited(qlonglong)), &r, SLOT(take(qint64))));
        e.setValue(4);
        QVERIFY(r.got.isEmpty());
        e.setSelection(0, 1);
        QTest::keyClicks(&e, QStringLiteral("9"));
        // One typed digit emits through both signatures, and the same slot therefore receives 9
        // twice.
        QCOMPARE(r.got, (QList<qint64>{9, 9}));
    }

    // The mask has the lowest bits set, that is 2 to the power of bits, minus 1: 4 gives 15. The
    // 32 row needs a result wider than a signed 32-bit integer, which could not hold 4294967295.
    void maskFromBits_data()
    {
        QTest::addColumn<uint>("bits");
        QTest::addColumn<qlonglong>("mask");
        QTest::newRow("1") << 1u << 1LL;
        QTest::newRow("4") << 4u << 15LL;
        QTest::newRow("16") << 16u << 65535LL;
        QTest::newRow("31") << 31u << 2147483647LL;
        QTest::newRow("32") << 32u << 4294967295LL;
    }

    void maskFromBits()
    {
        QFETCH(uint, bits);
        QFETCH(qlonglong, mask);
        QCOMPARE(IntEdit::mask_from_bits_num(bits), mask);
    }

    void properties()
    {
        IntEdit e;
        // setProperty() returns true only for a declared property, so these checks also prove the
        // names. The maximum must come first: with the default limit of 99 the value below would
        // be clamped.
        QVERIFY(e.setProperty("maxValue", qlonglong(5000000000LL)));
        QVERIFY(e.setProperty("value", qlonglong(4000000000LL)));
        QVERIFY(e.setProperty("spin", true));
        QVERIFY(e.setProperty("wrapping", true));
        QCOMPARE(e.property("value").toLongLong(), 4000000000LL);
        QCOMPARE(e.text(), QStringLiteral("4000000000"));
        QVERIFY(e.setProperty("valueUndefined", true));
        QVERIFY(e.valueUndefined());
        // The field is already undefined here, so the new placeholder has to appear without a
        // further call.
        QVERIFY(e.setProperty("undefValueText", QStringLiteral("?")));
        QCOMPARE(e.text(), QStringLiteral("?"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestIntEdit)
#include "test_intedit.moc"

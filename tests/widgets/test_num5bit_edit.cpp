// The 5-bit number editor: its pop-up pad (driven from a timer through the
// pad's nested event loop), typing, spinning and programmatic setters.
#include "Num5BitEdit.h"
#include "pads_test_support.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pads_test;

namespace {

// Looks at direct children only, so a tool button nested deeper in the editor is not mistaken for
// the arrow.
QToolButton *arrowOf(Num5BitEdit *e)
{
    return e->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

QLineEdit *lineOf(Num5BitEdit *e)
{
    return e->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// Presses the arrow button; returns once the pad (or both pages) closed.
void openPad(QPointer<Num5BitEdit> e)
{
    // The press does not return until the pad has closed, and the pad's callback may delete the
    // editor meanwhile. The QPointer then turns null and the release is skipped instead of going
    // to a dead button.
    QPointer<QToolButton> arrow = arrowOf(e);
    QTest::mousePress(arrow, Qt::LeftButton);
    if (arrow)
        QTest::mouseRelease(arrow, Qt::LeftButton);
}

// Records the editor's signals in the order they come.
struct SignalLog
{
    QObject context; // ends the connections with the log
    QStringList events;
    // The lambdas keep a pointer to this log, so it has to stay where it is while connected. Using
    // context as the receiver drops both connections when the log is destroyed, even if the editor
    // lives on.
    void attach(Num5BitEdit *e)
    {
        QObject::connect(e, &Num5BitEdit::valueEdited, &context,
                         [this](int n) { events << QStringLiteral("valueEdited(%1)").arg(n); });
        QObject::connect(e, &Num5BitEdit::editingFinished, &context,
                         [this] { events << QStringLiteral("editingFinished"); });
    }
    // Matches by prefix, so "valueEdited" counts the reports of every value, while
    // "valueEdited(40)" would count just that one.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &s : events)
            n += s.startsWith(prefix);
        return n;
    }
};

} // namespace

class TestNum5BitEdit : public QObject
{
    Q_OBJECT

private:
    // Owns the editors made by newEditor(). A test that deletes the window itself must set this to
    // null, because cleanup() deletes it again.
    QWidget *m_window = nullptr;

    // Adding the editor to the layout keeps it a child of the window, which deletes it in the end.
    // The window is already on screen, so show() makes the new child visible at once.
    Num5BitEdit *newEditor()
    {
        auto *e = new Num5BitEdit(m_window);
        m_window->layout()->addWidget(e);
        e->show();
        return e;
    }

private slots:
    void initTestCase() { quietPlatformWarnings(); }
    // Runs before every test function and every data row, so no editor state carries over from one
    // row to the next.
    void init()
    {
        m_window = new QWidget;
        new QVBoxLayout(m_window);
        m_window->resize(200, 100);
        m_window->show();
        // Keyboard focus needs an active window; typing() relies on it when it calls setFocus() on
        // the line.
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        // Keeps the event loop running until the pad is gone, since it may close with a delay.
        // Otherwise the next test could take the old pad for its own.
        QTRY_VERIFY(shownNumberPad() == nullptr);
    }

    void defaults()
    {
        Num5BitEdit e;
        QCOMPARE(e.value(), 0);
        QCOMPARE(e.minValue(), 0);
        QCOMPARE(e.maxValue(), 62);
        QCOMPARE(e.wrapping(), false);
        QCOMPARE(e.editable(), true);
        QCOMPARE(lineOf(&e)->text(), QStringLiteral("0"));
        // Two characters are enough for the largest default value, 62. The limit also makes the
        // line refuse a third digit, as typing() checks.
        QCOMPARE(lineOf(&e)->maxLength(), 2);
        // The constructor applies the range to its starting value: 50 lies above 10..40 and
        // becomes 40, in the text as well.
        Num5BitEdit clamped(50, 10, 40);
        QCOMPARE(clamped.value(), 40);
        QCOMPARE(lineOf(&clamped)->text(), QStringLiteral("40"));
    }

    // The buttons a pad shows for the editor's range.
    void padForRange_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // The numbers are those of a fixed page and not of the range itself: 5..20 still shows
        // 1..30, and 0..40 shows 0..31 plus the button for the rest.
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("others");
        // On pages with a 0 the number n stands in cell n, counted from 0 in rows of four. Pages
        // from 1 leave cell 0 empty. The page 32..62 is shifted by 31: 32 stands in cell 1 and 62
        // in cell 31, so its first cell is empty and its last one filled.
        QTest::addColumn<bool>("firstCellEmpty");
        QTest::addColumn<bool>("lastCellEmpty");
        QTest::newRow("0..30") << 0 << 30 << numbers(0, 30) << false << false << true;
        QTest::newRow("1..30") << 1 << 30 << numbers(1, 30) << false << true << true;
        QTest::newRow("5..20") << 5 << 20 << numbers(1, 30) << false << true << true;
        QTest::newRow("0..31") << 0 << 31 << numbers(0, 31) << false << false << false;
        QTest::newRow("1..31") << 1 << 31 << numbers(1, 31) << false << true << false;
        QTest::newRow("0..32") << 0 << 32 << numbers(0, 32) << false << false << false;
        QTest::newRow("1..32") << 1 << 32 << numbers(1, 32) << false << true << false;
        QTest::newRow("0..40") << 0 << 40 << numbers(0, 31) << true << false << false;
        QTest::newRow("0..62") << 0 << 62 << numbers(0, 31) << true << false << false;
        QTest::newRow("32..62") << 32 << 62 << numbers(32, 62) << false << true << false;
    }
    void padForRange()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        // This local list hides the helper function numbers() for the rest of the method.
        QFETCH(QStringList, numbers);
        QFETCH(bool, others);
        QFETCH(bool, firstCellEmpty);
        QFETCH(bool, lastCellEmpty);

        Num5BitEdit *e = newEditor();
        e->setRange(min, max);
        // One above the minimum is a value that each row's page has a button for, so a pressed
        // button can be expected: 6 for the range 5..20.
        e->setValue(min + 1);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);

        QStringList shown;
        QRect cancelRect;
        // A non-null marker that is compared but not dereferenced. If the callback never fills it
        // in, the rows that expect an empty cell fail instead of passing by chance.
        QWidget *atFirstCell = reinterpret_cast<QWidget *>(1);
        QWidget *atLastCell = reinterpret_cast<QWidget *>(1);
        QString pressedText;
        bool timedOut = false;
        // Has to be set up before openPad(), which blocks until the pad closes. The lambda may
        // hold references to the locals because they outlive that call.
        onNextNumberPad(
            [&](QWidget *pad) {
                shown = padTexts(pad);
                const QList<QToolButton *> buttons = padButtons(pad);
                // Geometry and texts are copied out here, as the pad may no longer exist when they
                // are compared after openPad().
                cancelRect = buttons.first()->geometry();
                for (QToolButton *b : buttons)
                    if (b->isDown())
                        pressedText = b->text();
                // Look into the first cell of row 1 and the last cell of row 8,
                // on the rows of the numbers that stand there on every page.
                const bool secondPage = numbers.first() == QStringLiteral("32");
                // Takes off a margin of 2 pixels on each side and divides the rest into four
                // columns. A pad 124 wide has cells of 30, with the first cell's centre at x = 17
                // and the last one's at x = 107.
                const int cw = (pad->width() - 4) / 4;
                // A number known to be in the row supplies the y position. 1 and 32 both stand in
                // cell 1 of row 1; 28 and 59 both stand in cell 28, the first of row 8.
                QToolButton *inRow1 = padButton(pad, secondPage ? QStringLiteral("32") : QStringLiteral("1"));
                QToolButton *inRow8 = padButton(pad, secondPage ? QStringLiteral("59") : QStringLiteral("28"));
                if (inRow1 && inRow8) {
                    // childAt() returns null where no child widget lies, which is how an empty
                    // cell is recognised.
                    atFirstCell = pad->childAt(2 + cw / 2, inRow1->geometry().center().y());
                    atLastCell = pad->childAt(2 + 3 * cw + cw / 2, inRow8->geometry().center().y());
                }
                // Closing the pad ends the nested event loop; without it openPad() would go on
                // waiting.
                padButton(pad, QStringLiteral("Отмена"))->click();
            },
            &timedOut);
        openPad(e);

        QVERIFY(!timedOut);
        // The order counts: the cancel button first, the numbers ascending, the button for the
        // other page last.
        QStringList expected = QStringList{QStringLiteral("Отмена")} + numbers;
        if (others)
            expected << QStringLiteral("Другие");
        QCOMPARE(shown, expected);
        QCOMPARE(cancelRect.x(), 2);
        QCOMPARE(atFirstCell == nullptr, firstCellEmpty);
        QCOMPARE(atLastCell == nullptr, lastCellEmpty);
        // The current value is shown pressed when the pad has it.
        QCOMPARE(pressedText, QString::number(min + 1));
        // A cancel changes nothing and reports nothing.
        QCOMPARE(e->value(), min + 1);
        QCOMPARE(edited.count(), 0);
    }

    // "Другие" on the default range opens the second page 32..62.
    void othersPageThenPick()
    {
        Num5BitEdit *e = newEditor();
        e->setValue(5);
        SignalLog log;
        log.attach(e);

        QStringList firstPage, secondPage;
        // The -1 values cannot be mistaken for a real range if the second callback does not run.
        int rangeWhileSecondPage[2] = {-1, -1};
        bool timedOut = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                firstPage = padTexts(pad);
                // The callback for the second page is set up before the click, because the click
                // leads to that page and its nested loop.
                onNextNumberPad(
                    [&](QWidget *pad2) {
                        secondPage = padTexts(pad2);
                        // While the second page is open the editor's own range is narrowed to
                        // 32..62. It is read inside the callback because it is back at 0..62 once
                        // openPad() returns.
                        rangeWhileSecondPage[0] = e->minValue();
                        rangeWhileSecondPage[1] = e->maxValue();
                        QTest::mouseClick(padButton(pad2, QStringLiteral("40")), Qt::LeftButton);
                    },
                    &timedOut);
                padButton(pad, QStringLiteral("Другие"))->click();
            },
            &timedOut);
        openPad(e);

        QVERIFY(!timedOut);
        QCOMPARE(firstPage.last(), QStringLiteral("Другие"));
        QCOMPARE(secondPage, QStringList{QStringLiteral("Отмена")} + numbers(32, 62));
        QCOMPARE(rangeWhileSecondPage[0], 32);
        QCOMPARE(rangeWhileSecondPage[1], 62);
        QCOMPARE(e->value(), 40);
        QCOMPARE(lineOf(e)->text(), QStringLiteral("40"));
        QCOMPARE(e->minValue(), 0);
        QCOMPARE(e->maxValue(), 62);
        // One report of the pick, and the end of the edit right after it.
        QCOMPARE(log.count(QStringLiteral("valueEdited")), 1);
        // indexOf() gives -1 when the report is missing, which the next line catches. value()
        // returns an empty string past the end, so a missing editingFinished fails the comparison
        // without an out-of-range access.
        const int at = log.events.indexOf(QStringLiteral("valueEdited(40)"));
        QVERIFY2(at >= 0, qPrintable(log.events.join(',')));
        QCOMPARE(log.events.value(at + 1), QStringLiteral("editingFinished"));
        QVERIFY(!arrowOf(e)->isDown());
    }

    void cancelOnSecondPageKeepsValue()
    {
        Num5BitEdit *e = newEditor();
        // 7 does not fit the second page's range of 32..62. After the cancel both the range and
        // the value must be what they were, with no clamped 32 left behind.
        e->setValue(7);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        bool timedOut = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                onNextNumberPad([&](QWidget *pad2) { padButton(pad2, QStringLiteral("Отмена"))->click(); }, &timedOut);
                padButton(pad, QStringLiteral("Другие"))->click();
            },
            &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QCOMPARE(e->value(), 7);
        QCOMPARE(e->minValue(), 0);
        QCOMPARE(e->maxValue(), 62);
        QCOMPARE(edited.count(), 0);
    }

    // Outside 0..62 "Другие" has no second page and acts as a cancel.
    void othersOutsideDefaultRangeCancels()
    {
        Num5BitEdit *e = newEditor();
        // 40 lies beyond the first page's 31, so the button for more numbers is shown, though the
        // range is not the default one.
        e->setRange(0, 40);
        e->setValue(3);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        int pads = 0;
        bool timedOut = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                ++pads;
                padButton(pad, QStringLiteral("Другие"))->click();
            },
            &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QCOMPARE(pads, 1);
        // The pads wait in a nested event loop: a second page would still be
        // open here.
        QVERIFY(shownNumberPad() == nullptr);
        QCOMPARE(e->value(), 3);
        QCOMPARE(edited.count(), 0);
    }

    void clickOutsideCancels()
    {
        Num5BitEdit *e = newEditor();
        e->setValue(9);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        bool timedOut = false;
        // The position is relative to the pad, so (-20, -20) lies above and to the left of it,
        // while the event is still delivered to the pad.
        onNextNumberPad([&](QWidget *pad) { QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(-20, -20)); }, &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QVERIFY(shownNumberPad() == nullptr);
        QCOMPARE(e->value(), 9);
        QCOMPARE(edited.count(), 0);
    }

    // Escape, as the window system hands it to the pad, is a cancel too.
    void escapeCancels()
    {
        Num5BitEdit *e = newEditor();
        e->setValue(9);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        bool timedOut = false;
        // Sending the key to the QWindow takes it through Qt's window-level handling instead of
        // straight to the widget's key handler.
        onNextNumberPad([&](QWidget *pad) { QTest::keyClick(pad->windowHandle(), Qt::Key_Escape); }, &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QVERIFY(shownNumberPad() == nullptr);
        QCOMPARE(e->value(), 9);
        QCOMPARE(edited.count(), 0);
    }

    void readOnlyEditorTakesPick()
    {
        Num5BitEdit *e = newEditor();
        // Read-only applies to typing in the line. A pick from the pad still changes the value and
        // is reported once.
        e->setEditable(false);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        bool timedOut = false;
        onNextNumberPad([&](QWidget *pad) { padButton(pad, QStringLiteral("17"))->click(); }, &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QCOMPARE(e->value(), 17);
        QCOMPARE(lineOf(e)->text(), QStringLiteral("17"));
        QVERIFY(lineOf(e)->isReadOnly());
        QCOMPARE(edited.count(), 1);
    }

    void shiftOrControlDownOpensPad_data()
    {
        QTest::addColumn<int>("modifier");
        // The modifier travels as an int column and is turned back into Qt::KeyboardModifiers for
        // the key click.
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("control") << int(Qt::ControlModifier);
    }
    void shiftOrControlDownOpensPad()
    {
        QFETCH(int, modifier);
        Num5BitEdit *e = newEditor();
        e->setRange(0, 31);
        bool timedOut = false;
        onNextNumberPad([&](QWidget *pad) { padButton(pad, QStringLiteral("12"))->click(); }, &timedOut);
        // Blocks like openPad() until the pick is made. Without a modifier the same key would step
        // the value down, as spinning() checks.
        QTest::keyClick(lineOf(e), Qt::Key_Down, Qt::KeyboardModifiers(modifier));
        QVERIFY(!timedOut);
        QCOMPARE(e->value(), 12);
    }

    // The editor goes away while its pad waits: the pick must not touch it.
    void editorDestroyedWhilePadOpen()
    {
        QPointer<Num5BitEdit> e = newEditor();
        bool timedOut = false;
        bool padClosed = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                // The deletion happens while the editor's own press handling is still on the
                // stack, waiting in the pad's loop. Code that runs after the loop must therefore
                // check that the editor still exists.
                delete e.data();
                // The pad belongs to the window and outlives the editor. The click may hide it or
                // delete it, and either counts as closed.
                QPointer<QWidget> p(pad);
                padButton(pad, QStringLiteral("5"))->click();
                padClosed = !p || !p->isVisible();
            },
            &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QVERIFY(e.isNull());
        QVERIFY(padClosed);
        QTRY_VERIFY(shownNumberPad() == nullptr);
    }

    // The pad's parent window goes away while it is open: nothing is picked.
    void windowDestroyedWhilePadOpen()
    {
        QPointer<Num5BitEdit> e = newEditor();
        QPointer<QWidget> padSeen;
        bool timedOut = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                padSeen = pad;
                // When this fails, QCOMPARE leaves just the lambda: the window is then not deleted
                // here and stays for cleanup().
                QCOMPARE(pad->parentWidget(), m_window);
                // Takes the editor and the open pad along, as both are children of the window.
                // openPad() must still return, with both pointers null.
                delete m_window;
                m_window = nullptr;
            },
            &timedOut);
        openPad(e);
        QVERIFY(!timedOut);
        QVERIFY(e.isNull());
        QVERIFY(padSeen.isNull());
    }

    // Typing goes through the panel: clamped or wrapped, reported at once,
    // while the text stays as typed until editing ends.
    void typing_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("keys");
        // One entry for each accepted key, holding the value reported after it and not the text.
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<bool>("wrapping");
        QTest::newRow("5 below 10..62") << 10 << 62 << "5" << QList<int>{10} << "5" << false << false;
        // Below the minimum, wrapping leads to the other end: 5 is reported as 62, whereas
        // clamping reports 10. The following 7 makes the text "57", which is in range and reported
        // as it is.
        QTest::newRow("5 below 10..62, wrapping") << 10 << 62 << "5" << QList<int>{62} << "5" << false << true;
        QTest::newRow("5 then 7") << 10 << 62 << "57" << QList<int>{10, 57} << "57" << true << false;
        QTest::newRow("5 then 7, wrapping") << 10 << 62 << "57" << QList<int>{62, 57} << "57" << true << true;
        QTest::newRow("two digits in 0..31") << 0 << 31 << "21" << QList<int>{2, 21} << "21" << true << false;
        // "12" already fills the two places, so the 3 changes nothing and brings no third report.
        QTest::newRow("third digit refused") << 0 << 31 << "123" << QList<int>{1, 12} << "12" << true << true;
    }
    void typing()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, keys);
        QFETCH(QList<int>, reported);
        QFETCH(QString, shown);
        QFETCH(bool, acceptable);
        QFETCH(bool, wrapping);
        Num5BitEdit *e = newEditor();
        e->setRange(min, max);
        e->setWrapping(wrapping);
        QLineEdit *line = lineOf(e);
        line->setFocus();
        // After setRange(10, 62) the line holds "10", which is already full; without clearing it
        // the typed digits would be refused. The spy starts afterwards and sees the typing alone.
        line->clear();
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        QTest::keyClicks(line, keys);
        QList<int> got;
        for (const QList<QVariant> &args : edited)
            got << args.at(0).toInt();
        QCOMPARE(got, reported);
        QCOMPARE(line->text(), shown);
        QCOMPARE(e->value(), reported.last());
        QSignalSpy finished(e, &Num5BitEdit::editingFinished);
        // Return ends the edit only on text the validator accepts; the text
        // then shows the value.
        QTest::keyClick(line, Qt::Key_Return);
        // QLineEdit emits editingFinished on Return only for acceptable input. "5" in 10..62 is
        // merely a possible beginning of a number, so the edit stays open.
        QCOMPARE(finished.count(), acceptable ? 1 : 0);
        if (acceptable)
            QCOMPARE(line->text(), QString::number(e->value()));
    }

    void spinning_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("up at top, clamp") << 0 << 31 << false << 31 << int(Qt::Key_Up) << 31;
        QTest::newRow("up at top, wrap") << 0 << 31 << true << 31 << int(Qt::Key_Up) << 0;
        QTest::newRow("down at bottom, clamp") << 0 << 31 << false << 0 << int(Qt::Key_Down) << 0;
        QTest::newRow("down at bottom, wrap") << 0 << 31 << true << 0 << int(Qt::Key_Down) << 31;
        QTest::newRow("up inside") << 0 << 31 << false << 7 << int(Qt::Key_Up) << 8;
        QTest::newRow("down inside") << 1 << 32 << true << 7 << int(Qt::Key_Down) << 6;
        // Wrapping goes to the ends of the set range: one step down from 1 gives 32, not 0.
        QTest::newRow("down at 1..32 wraps to 32") << 1 << 32 << true << 1 << int(Qt::Key_Down) << 32;
    }
    void spinning()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(bool, wrapping);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, result);
        Num5BitEdit *e = newEditor();
        e->setRange(min, max);
        e->setWrapping(wrapping);
        e->setValue(start);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        QTest::keyClick(lineOf(e), Qt::Key(key));
        QCOMPARE(e->value(), result);
        // Unlike typing, a step rewrites the text at once.
        QCOMPARE(lineOf(e)->text(), QString::number(result));
        // Reported even when the value stays put at a range end.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toInt(), result);
        // Other modifiers leave the value alone.
        QTest::keyClick(lineOf(e), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(e->value(), result);
        QCOMPARE(edited.count(), 1);
    }

    void settersNeverReport_data()
    {
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<int>("result");
        QTest::newRow("clamped") << false << 62;
        // An overflow goes to the opposite end and the excess is dropped: 70 in 0..62 gives 0, not
        // 70 - 63 = 7.
        QTest::newRow("wrapped") << true << 0;
    }
    void settersNeverReport()
    {
        QFETCH(bool, wrapping);
        QFETCH(int, result);
        Num5BitEdit *e = newEditor();
        e->setWrapping(wrapping);
        QSignalSpy edited(e, &Num5BitEdit::valueEdited);
        QSignalSpy finished(e, &Num5BitEdit::editingFinished);
        QString printed;
        {
            // setValue() prints a line to standard output. The text is copied while the capture
            // exists, and the inner scope ends the capture before the comparisons.
            StdoutCapture capture;
            e->setValue(70);
            printed = capture.text();
        }
        QCOMPARE(e->value(), result);
        // The line shows the requested number first and the value actually kept second: 70, then
        // 62 or 0.
        QCOMPARE(printed, QStringLiteral("    num_val = 70; currentValue = %1\n").arg(result));
        e->setRange(10, 20);
        // Without wrapping the value follows the upper end, 62 to 20 and later 18. With wrapping
        // it starts at 0 and is expected at the lower ends, 10 and then 15. The value between the
        // two single setters is not checked.
        QCOMPARE(e->value(), wrapping ? 10 : 20);
        e->setMinValue(15);
        e->setMaxValue(18);
        QCOMPARE(e->minValue(), 15);
        QCOMPARE(e->maxValue(), 18);
        QCOMPARE(e->value(), wrapping ? 15 : 18);
        QCOMPARE(lineOf(e)->text(), QString::number(e->value()));
        // Covers every setter call above: value, range, minimum and maximum all changed the value
        // or its limits without a signal.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(finished.count(), 0);
    }
};

QTEST_MAIN(TestNum5BitEdit)
#include "test_num5bit_edit.moc"

// The number selection panel: range, clamping and wrapping, keyboard
// navigation, mouse picking and focus loss.
#include "NumSelect.h"
#include "pads_test_support.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The tests drive Num5BitSelectPanel through its setters and through key, mouse and focus events
// sent to it, then compare three views of the outcome: the value, the current and visible labels,
// and the signals counted by spies. Table-driven tests take their rows from the matching _data
// slot. The two helpers describe visible labels as lists, so a whole range is checked in one
// comparison. Another group runs the same calls on a panel with labels and on one that defers
// them, and expects equal results. Tests that depend on geometry or focus show a window and wait
// for it first.
QList<int> visibleNumbers(const Num5BitSelectPanel &p)
{
    QList<int> shown;
    // isHidden() tells whether the label itself was hidden, even while the panel has never been
    // shown. isVisible() would be false for every label in the tests that never call show().
    for (int n = 0; n < Num5BitSelectPanel::ItemCount; ++n)
        if (!p.item(n)->isHidden())
            shown << n;
    return shown;
}

// Both ends are included: range(10, 10) is the single number 10, and a start above the end gives
// an empty list.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list << n;
    return list;
}

void sendMouse(QWidget *panel, QEvent::Type type, const QPoint &pos)
{
    // Qt reports the buttons still down after the event, so a release carries none, while a press
    // or a move carries the left button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, pos, panel->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so callers can read the value and the
    // spies on the next line. The event goes to the panel itself, even when a label lies under the
    // point.
    QApplication::sendEvent(panel, &ev);
}

} // namespace

class TestNumSelectPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { pads_test::quietPlatformWarnings(); }

    void defaults()
    {
        Num5BitSelectPanel p;
        QCOMPARE(p.value(), 0);
        QCOMPARE(p.minValue(), 0);
        QCOMPARE(p.maxValue(), 62);
        QCOMPARE(p.wrapping(), false);
        QCOMPARE(visibleNumbers(p), range(0, 62));
        // Label 63 exists although the default maximum is 62. It is hidden, not absent, which lets
        // a later maximum of 63 reveal it.
        QVERIFY(p.item(63)->isHidden());
        QCOMPARE(p.currentItem(), p.item(0));
        QCOMPARE(p.item(0)->backgroundRole(), QPalette::Highlight);
        QCOMPARE(p.item(0)->foregroundRole(), QPalette::HighlightedText);
        QCOMPARE(p.item(1)->backgroundRole(), QPalette::Base);
        QCOMPARE(p.item(7)->text(), QStringLiteral("7"));
        QCOMPARE(p.focusPolicy(), Qt::StrongFocus);
    }

    // Up and Down move by one row of four: 9 goes to 5 or 13. A wrapped vertical move stays in its
    // column, so in 0..62 Down from 61 gives 1, and in 10..20 Down from 18 gives 10, because 22 is
    // past the end and 10 is the first number of that column.
    void keyboard_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("reported");
        const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right;
        QTest::newRow("down past end, wrap") << 0 << 62 << true << 61 << down << 1 << true;
        // A vertical move stopped by clamping changes nothing and reports nothing. Left and Right
        // at a clamped end differ: the rows below expect valueSelected to be emitted even though
        // the number stays the same.
        QTest::newRow("down past end, clamp") << 0 << 62 << false << 61 << down << 61 << false;
        QTest::newRow("up past start, wrap") << 0 << 62 << true << 1 << up << 61 << true;
        QTest::newRow("up past start, clamp") << 0 << 62 << false << 1 << up << 1 << false;
        QTest::newRow("up inside") << 0 << 62 << false << 9 << up << 5 << true;
        QTest::newRow("down inside") << 0 << 62 << false << 9 << down << 13 << true;
        QTest::newRow("left at start, wrap") << 0 << 62 << true << 0 << left << 62 << true;
        QTest::newRow("left at start, clamp") << 0 << 62 << false << 0 << left << 0 << true;
        QTest::newRow("right at end, wrap") << 0 << 62 << true << 62 << right << 0 << true;
        QTest::newRow("right at end, clamp") << 0 << 62 << false << 62 << right << 62 << true;
        QTest::newRow("down in 10..20, wrap") << 10 << 20 << true << 19 << down << 11 << true;
        QTest::newRow("up in 10..20, wrap") << 10 << 20 << true << 11 << up << 19 << true;
        QTest::newRow("down in 10..20, column beyond max") << 10 << 20 << true << 18 << down << 10 << true;
        // Column membership decides the target: 13, 17 and 21 share a column, and 9 is below the
        // minimum, so Up from 13 lands on 21.
        QTest::newRow("up in 10..21, column below min") << 10 << 21 << true << 13 << up << 21 << true;
    }
    void keyboard()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(bool, wrapping);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(bool, reported);
        Num5BitSelectPanel p(start, min, max);
        p.setWrapping(wrapping);
        QCOMPARE(p.value(), start);
        // The spy is attached after construction and setWrapping(), so it counts only what the key
        // presses emit.
        QSignalSpy selected(&p, &Num5BitSelectPanel::valueSelected);
        QTest::keyClick(&p, Qt::Key(key));
        QCOMPARE(p.value(), result);
        QCOMPARE(p.currentItem(), p.item(result));
        QCOMPARE(selected.count(), reported ? 1 : 0);
        // The argument list may be read only when a signal is expected, since at(0) on an empty
        // spy is out of range.
        if (reported)
            QCOMPARE(selected.at(0).at(0).toInt(), result);
        // With a modifier held the panel leaves every key alone.
        QTest::keyClick(&p, Qt::Key(key), Qt::ShiftModifier);
        QCOMPARE(p.value(), result);
        QCOMPARE(selected.count(), reported ? 1 : 0);
    }

    void keysEndingTheSelection()
    {
        Num5BitSelectPanel p;
        QSignalSpy finished(&p, &Num5BitSelectPanel::selectingFinished);
        QSignalSpy canceled(&p, &Num5BitSelectPanel::selectingCanceled);
        QTest::keyClick(&p, Qt::Key_Return);
        // The Enter key of a numeric keypad arrives with KeypadModifier set, so this modifier must
        // not block it, whereas Control with Escape below is ignored.
        QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(finished.count(), 2);
        QTest::keyClick(&p, Qt::Key_Escape);
        QCOMPARE(canceled.count(), 1);
        QTest::keyClick(&p, Qt::Key_Escape, Qt::ControlModifier);
        QCOMPARE(canceled.count(), 1);
    }

    // Wrapping sends an outside value to the opposite bound and does not carry the excess over: 70
    // in 0..62 becomes 0, not 7, and -1 becomes 62.
    void setValueClampsOrWraps_data()
    {
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("result");
        QTest::newRow("above, clamp") << false << 70 << 62;
        QTest::newRow("above, wrap") << true << 70 << 0;
        QTest::newRow("below, clamp") << false << -1 << 0;
        QTest::newRow("below, wrap") << true << -1 << 62;
        QTest::newRow("inside") << true << 33 << 33;
    }
    void setValueClampsOrWraps()
    {
        QFETCH(bool, wrapping);
        QFETCH(int, given);
        QFETCH(int, result);
        Num5BitSelectPanel p;
        p.setWrapping(wrapping);
        QSignalSpy selected(&p, &Num5BitSelectPanel::valueSelected);
        p.setValue(given);
        QCOMPARE(p.value(), result);
        QCOMPARE(p.currentItem(), p.item(result));
        // valueSelected is kept for the user's choices. Setting the value from code stays silent,
        // even when the number is corrected on the way.
        QCOMPARE(selected.count(), 0);
    }

    void rangeWithoutSyncLeavesEverything()
    {
        Num5BitSelectPanel p;
        p.setValue(5);
        // With the last argument false only the bounds change. The value 5 stays although it is
        // below the new minimum 32, and the labels still show 0..62.
        p.setRange(32, 62, false);
        QCOMPARE(p.value(), 5);
        QCOMPARE(p.minValue(), 32);
        QCOMPARE(visibleNumbers(p), range(0, 62));
        // The synced call brings the labels in line with the bounds again. The value 5 lies inside
        // 0..62 and is therefore kept.
        p.setRange(0, 62, true);
        QCOMPARE(p.value(), 5);
        QCOMPARE(visibleNumbers(p), range(0, 62));
    }

    void rangeIsRepaired_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("goodMin");
        QTest::addColumn<int>("goodMax");
        QTest::newRow("reversed") << 20 << 10 << 10 << 20;
        QTest::newRow("negative min") << -5 << 10 << 0 << 10;
        QTest::newRow("max above 63") << 40 << 99 << 40 << 63;
    }
    void rangeIsRepaired()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, goodMin);
        QFETCH(int, goodMax);
        Num5BitSelectPanel p;
        p.setValue(30);
        // Without the third argument the range is synced, so the labels and the value follow the
        // repaired bounds. The starting value 30 ends as 20, 10 and 40 in the three rows.
        p.setRange(min, max);
        QCOMPARE(p.minValue(), goodMin);
        QCOMPARE(p.maxValue(), goodMax);
        QCOMPARE(visibleNumbers(p), range(goodMin, goodMax));
        QCOMPARE(p.value(), qBound(goodMin, 30, goodMax));
    }

    // Each step starts from the state left by the one before, so the order of calls matters. A
    // bound that passes the value drags it along: the minimum 10 lifts 5 to 10.
    void singleBoundSetters()
    {
        Num5BitSelectPanel p;
        p.setValue(5);
        p.setMinValue(10);
        QCOMPARE(p.minValue(), 10);
        QCOMPARE(p.value(), 10);
        QCOMPARE(visibleNumbers(p), range(10, 62));
        p.setMaxValue(8); // below the minimum: becomes the minimum
        QCOMPARE(p.maxValue(), 10);
        QCOMPARE(p.value(), 10);
        QCOMPARE(visibleNumbers(p), range(10, 10));
        // 99 is cut to 63, the highest label, which also reveals the label hidden by default.
        p.setMaxValue(99);
        QCOMPARE(p.maxValue(), 63);
        QCOMPARE(visibleNumbers(p), range(10, 63));
        p.setMinValue(-4);
        QCOMPARE(p.minValue(), 0);
        QCOMPARE(visibleNumbers(p), range(0, 63));
    }

    // A panel made without its labels shows, once they are made, what one
    // made with them shows after the same calls.
    void labelsMadeLateShowTheSame_data()
    {
        // Each row is a small script of calls separated by spaces: a letter for the setter, then
        // its number. "r10-20s" means setRange(10, 20, true), and a final "u" instead of "s"
        // passes false.
        QTest::addColumn<QString>("calls");
        QTest::newRow("none") << QString();
        QTest::newRow("value") << QStringLiteral("v40");
        QTest::newRow("range synced") << QStringLiteral("r10-20s v15");
        QTest::newRow("range unsynced") << QStringLiteral("v5 r32-62u v40");
        QTest::newRow("bounds one by one") << QStringLiteral("v30 m10 M20 m5 M50");
        QTest::newRow("lower bound above the value") << QStringLiteral("v3 m9 v1");
        QTest::newRow("upper bound below the value") << QStringLiteral("v60 M33 v63");
        // After the range 4..8 is set with wrapping on, 9 should wrap to 4 and then 3 to 8, so the
        // labels made later must mark 8.
        QTest::newRow("wrapping") << QStringLiteral("w r4-8s v9 v3");
    }

    void labelsMadeLateShowTheSame()
    {
        QFETCH(QString, calls);
        Num5BitSelectPanel eager(12, 0, 62);
        Num5BitSelectPanel late(12, 0, 62, nullptr, Num5BitSelectPanel::DeferItems());
        // findChildren() only looks at existing children, so it can prove that no labels were
        // made. Asking through item() would not do, as that may create them.
        QVERIFY(late.findChildren<NumSelectItem *>().isEmpty());
        for (const QString &call : calls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            for (Num5BitSelectPanel *p : {&eager, &late}) {
                const QStringRef arg = call.midRef(1);
                switch (call.at(0).toLatin1()) {
                case 'v':
                    p->setValue(arg.toInt());
                    break;
                case 'm':
                    p->setMinValue(arg.toInt());
                    break;
                case 'M':
                    p->setMaxValue(arg.toInt());
                    break;
                case 'w':
                    p->setWrapping(true);
                    break;
                case 'r': {
                    // The trailing "s" or "u" is cut off before the split, since toInt() on "20s"
                    // would fail and return 0.
                    const QVector<QStringRef> bounds = arg.left(arg.size() - 1).split(QLatin1Char('-'));
                    p->setRange(bounds[0].toInt(), bounds[1].toInt(), arg.endsWith(QLatin1Char('s')));
                    break;
                }
                }
            }
        }
        // This check must come before visibleNumbers(late), which asks for the labels. It shows
        // that none of the setters created them.
        QVERIFY(late.findChildren<NumSelectItem *>().isEmpty());
        QCOMPARE(late.value(), eager.value());
        QCOMPARE(visibleNumbers(late), visibleNumbers(eager));
        QCOMPARE(late.findChildren<NumSelectItem *>().size(), Num5BitSelectPanel::ItemCount);
        QCOMPARE(late.currentItem()->value(), eager.currentItem()->value());
        for (int n = 0; n < Num5BitSelectPanel::ItemCount; ++n) {
            QCOMPARE(late.item(n)->backgroundRole(), eager.item(n)->backgroundRole());
            QCOMPARE(late.item(n)->foregroundRole(), eager.item(n)->foregroundRole());
            QCOMPARE(late.item(n)->lineWidth(), eager.item(n)->lineWidth());
        }
    }

    // Shown, a panel made without its labels makes them first.
    void labelsMadeWhenShown()
    {
        Num5BitSelectPanel late(7, 0, 62, nullptr, Num5BitSelectPanel::DeferItems());
        late.show();
        // The count is taken straight after show(), before any call that could itself ask for a
        // label, so showing alone must have made them.
        QCOMPARE(late.findChildren<NumSelectItem *>().size(), Num5BitSelectPanel::ItemCount);
        // findChildren() returns children in order of creation, so index 7 is the label for 7 as
        // long as the labels are made in rising order.
        QCOMPARE(late.currentItem(), late.findChildren<NumSelectItem *>().at(7));
        QVERIFY(late.sizeHint().height() > 0);
    }

    void mousePickAndDrag()
    {
        Num5BitSelectPanel p;
        p.show();
        // The label centres used below are meaningful only after the layout has placed the labels.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QSignalSpy selected(&p, &Num5BitSelectPanel::valueSelected);
        QSignalSpy finished(&p, &Num5BitSelectPanel::selectingFinished);
        const auto centre = [&](int n) { return p.item(n)->geometry().center(); };
        sendMouse(&p, QEvent::MouseButtonPress, centre(5));
        sendMouse(&p, QEvent::MouseMove, centre(6));
        sendMouse(&p, QEvent::MouseMove, centre(10));
        // Dragging across labels selects each one in turn but does not finish the selection; only
        // the release over a label does.
        QCOMPARE(finished.count(), 0);
        sendMouse(&p, QEvent::MouseButtonRelease, centre(10));
        QList<int> got;
        for (const QList<QVariant> &args : selected)
            got << args.at(0).toInt();
        // The exact list also shows that the release over 10 does not report 10 a second time.
        QCOMPARE(got, (QList<int>{5, 6, 10}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(p.value(), 10);
        QCOMPARE(p.currentItem(), p.item(10));
        // The label left behind by the drag must lose its highlight, and the new current one has a
        // frame 2 pixels wide.
        QCOMPARE(p.item(5)->backgroundRole(), QPalette::Base);
        QCOMPARE(p.item(10)->lineWidth(), 2);
        // A release away from every label ends nothing.
        sendMouse(&p, QEvent::MouseButtonRelease, QPoint(-3, -3));
        QCOMPARE(finished.count(), 1);
    }

    void focusLossCancels()
    {
        QWidget w;
        // The window owns both children, so they go away with it at the end of the test.
        auto *p = new Num5BitSelectPanel(&w);
        auto *other = new QWidget(&w);
        other->setFocusPolicy(Qt::StrongFocus);
        w.show();
        // A widget reports hasFocus() only in the active window, so activation has to come before
        // setFocus().
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        p->setFocus();
        QTRY_VERIFY(p->hasFocus());
        // The spy starts once the panel holds the focus, so focus changes during setup are not
        // counted.
        QSignalSpy canceled(p, &Num5BitSelectPanel::selectingCanceled);
        other->setFocus();
        QTRY_COMPARE(canceled.count(), 1);
    }
};

QTEST_MAIN(TestNumSelectPanel)
#include "test_num_select_panel.moc"

// The width buttons pressed as an operator presses them, with a click, in
// the main window's area at the sizes of small screens: the controller
// window's list scrolled far down with a message in its middle selected, the
// monitor's and a saved trace's viewer in the middle of a long trace with a
// message current; and each of them at its end, the last message chosen by
// the End key.  After every press the message is whole in view and stands
// where it stood (its distance from the list's or the page's top, as far as
// the list's range allows and unless it had to move up to be whole), a list
// that stood at its end is at its end, the window keeps its height (but for
// a side bar's) and its button row in sight, and the window's form keeps its vertical place and
// moves sideways only as far as the list or the page must be seen whole.
// Offscreen it runs at every size; run by tests/support/on_screens.sh, on the
// X server's screen with the main window maximised, bare and under a window
// manager.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "settle.h"
#include "trace_test_util.h"
#include "tracefile.h"
#include "tracepage.h"
#include "tracewin.h"
#include "tracewindow.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace bctest;
using msglayout::WidthMode;
using widthscreens::kWindowSystemMs;
using widthscreens::Place;

namespace {

// Where the list's press starts.
enum class Start { Middle, End };

// The scroll offsets of the form inside its sub-window; none while the form
// fits.
QPoint formOffset(const zor::gui::MdiChild *child)
{
    const QScrollArea *scroll = child->scrollArea();
    if (scroll == nullptr)
        return QPoint(0, 0);
    return QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
}

// Whether the form, scrolled sideways by `moved` since the press began,
// moved no further than part stuck out of the form's view at the old place:
// to the left only as far as its right edge stood past the view's, to the
// right only as far as its left edge stood before the view's, or as far as
// the form's own right edge came to the view's (a form that narrowed).
// Measured from the widgets where they stand now.
QString movedTooFar(const zor::gui::MdiChild *child, const QWidget *part, int moved)
{
    const QScrollArea *scroll = child->scrollArea();
    if (scroll == nullptr || moved == 0)
        return QString();
    const QWidget *view = scroll->viewport();
    const QWidget *page = scroll->widget();
    const int left = part->mapTo(view, QPoint(0, 0)).x() + moved;
    const int overRight = qMax(0, left + part->width() - view->width());
    const int overLeft = qMax(0, -left);
    const bool formEnds = page->mapTo(view, QPoint(0, 0)).x() + page->width() == view->width();
    if ((moved > 0 && moved <= overRight) || (moved < 0 && (-moved <= overLeft || formEnds)))
        return QString();
    return QStringLiteral("the form moved %1 px sideways; the part stuck out %2 px left, %3 px right")
        .arg(moved)
        .arg(overLeft)
        .arg(overRight);
}

// Which extent of a widget must be in sight.
enum class Extent { Whole, Across, Down };

// Whether the operator sees the whole of w, or its whole width (Across) or
// height (Down): inside the area's view and inside what the sub-window
// shows of its form.
bool inSight(const zor::gui::MdiChild *child, const QWidget *w, Extent extent = Extent::Whole)
{
    const auto inside = [w, extent](const QWidget *view) {
        QRect place(w->mapTo(view, QPoint(0, 0)), w->size());
        if (extent == Extent::Across)
            place = QRect(place.x(), 0, place.width(), 1);
        else if (extent == Extent::Down)
            place = QRect(0, place.y(), 1, place.height());
        return view->rect().contains(place);
    };
    const QScrollArea *scroll = child->scrollArea();
    return inside(child->subWindow()->mdiArea()->viewport()) && (scroll == nullptr || inside(scroll->viewport()));
}

} // namespace

Q_DECLARE_METATYPE(Start)

class TestBcWindowWidthPresses : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;
    // Opens the child's window, as a double-click on its row does, puts it
    // where the row says, and lets what that queued run.
    static void place(zor::gui::MdiChild *child, Place where)
    {
        widthscreens::place(child, where);
        zor::test::settle();
    }

    // One window's buttons, its part and the place of its message.
    struct Presses
    {
        zor::gui::MdiChild *child = nullptr;
        QWidget *part = nullptr;
        QAbstractButton *wider = nullptr;
        QAbstractButton *narrower = nullptr;
        // The window's row of buttons ("Загрузить", "Пуск" ...), which
        // must keep its height in sight (it stretches with the form, past
        // the view's sides while the form scrolls sideways); none for a
        // window without one.
        QWidget *buttons = nullptr;
        std::function<int()> mode;
        std::function<int(int mode)> width; // the part's width in a mode
        // The message's top and bottom in the list's or page's view, whose
        // height is `room`; the message is in view.
        std::function<QRect()> place;
        std::function<int()> room;
        // The message is still the one chosen and in view.
        std::function<bool()> sameMessage;
        // The list can scroll no further up (-1) or down (1) than it stands,
        // so a message may stand lower (-1) or higher (1) than it stood;
        // 0 while it can do both.
        std::function<int()> atEnd;
        // The list stood at its end when the presses began.
        bool fromEnd = false;
    };

    // Whether the message, which stood `top` px from the top, is whole in
    // view where it may stand after a press: a list at its end stays there,
    // any other keeps the message's distance from the top, unless the list
    // cannot scroll that far or the message had to move up to be whole.
    static bool stands(const Presses &p, int top)
    {
        if (!p.sameMessage())
            return false;
        const QRect now = p.place();
        const int room = p.room();
        const bool fits = now.height() <= room;
        if (fits && (now.top() < 0 || now.bottom() >= room))
            return false;
        if (p.fromEnd)
            return p.atEnd() < 0;
        return now.top() == top || (now.top() > top && p.atEnd() < 0)
               || (now.top() < top && (p.atEnd() > 0 || (fits && now.bottom() == room - 1)));
    }
    static QString standing(const Presses &p, int top)
    {
        if (!p.sameMessage())
            return QStringLiteral("the message is no longer chosen or in view");
        const QRect now = p.place();
        return QStringLiteral("the message stood %1 px from the top; now %2..%3 of %4, the list %5")
            .arg(top)
            .arg(now.top())
            .arg(now.bottom())
            .arg(p.room())
            .arg(p.atEnd() < 0 ? QStringLiteral("at its end") : QStringLiteral("not at its end"));
    }

    // Clicks button, the next mode's, and waits until its press is done.
    void press(const Presses &p, QAbstractButton *button, int next)
    {
        QMdiSubWindow *sub = p.child->subWindow();
        // A form scrolled down to the chosen message is scrolled back up to
        // the button, as the operator does.
        if (p.child->scrollArea() != nullptr && !inSight(p.child, button))
            p.child->scrollArea()->ensureWidgetVisible(button);
        const QPoint before = formOffset(p.child);
        const int height = sub->height();
        const bool buttonsSeen = p.buttons != nullptr && inSight(p.child, p.buttons, Extent::Down);
        const int bar = sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sub);
        // The area has a side bar's height free below the window.
        const bool roomBelow = !sub->isMaximized()
                               && sub->geometry().bottom() + bar < sub->mdiArea()->viewport()->height();
        const int top = p.place().top();
        QVERIFY2(inSight(p.child, button), "the button is out of the operator's sight");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.mode(), next, kWindowSystemMs);
        QCOMPARE(p.part->width(), p.width(next));
        // The message goes back where it stood once the rows are laid out
        // again: the list's own layout and the put-back are queued.
        QTRY_VERIFY2_WITH_TIMEOUT(stands(p, top), qPrintable(standing(p, top)), kWindowSystemMs);
        zor::test::settle();
        QVERIFY2(stands(p, top), qPrintable(standing(p, top)));
        // The window keeps its height, but for what a side bar that came or
        // went covers or frees of the form's bottom.
        QVERIFY2(qAbs(sub->height() - height) <= bar,
                 qPrintable(QStringLiteral("the window's height went from %1 to %2").arg(height).arg(sub->height())));
        // Without that room the form scrolls down to the row instead.
        const QScrollArea *scroll = p.child->scrollArea();
        if (buttonsSeen && (roomBelow || scroll == nullptr || !scroll->verticalScrollBar()->isVisible()))
            QVERIFY2(inSight(p.child, p.buttons, Extent::Down), "the button row left the operator's sight");
        const QPoint after = formOffset(p.child);
        QCOMPARE(after.y(), before.y());
        const QString sideways = movedTooFar(p.child, p.part, after.x() - before.x());
        QVERIFY2(sideways.isEmpty(), qPrintable(sideways));
        const int left = p.part->mapTo(sub, QPoint(0, 0)).x();
        QVERIFY2(left >= 0 && left + p.part->width() <= sub->width(),
                 qPrintable(QStringLiteral("part from %1, %2 wide").arg(left).arg(p.part->width())));
        QVERIFY(inSight(p.child, p.part, Extent::Across));
    }
    // Presses "Шире" while it is enabled, then "Уже" while it is; the
    // presses made, -1 after a failed one.
    int walk(const Presses &p)
    {
        int presses = 0;
        for (QAbstractButton *button : {p.wider, p.narrower}) {
            const int step = button == p.wider ? 1 : -1;
            while (button->isEnabled()) {
                press(p, button, p.mode() + step);
                if (QTest::currentTestFailed())
                    return -1;
                ++presses;
            }
        }
        return presses;
    }
    // The table's columns and a row for each screen size, placement and
    // start ("1366x768, at the list's end, maximised"); with the names of
    // `kinds`, one row more for each, named after it.
    static void addRows(const QList<QByteArray> &kinds = {QByteArray()})
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        QTest::addColumn<Start>("start");
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < kinds.size(); ++kind)
            for (const Start start : {Start::Middle, Start::End})
                widthscreens::forEachPlacement([&](const QByteArray &size, const QSize &screen, const char *place,
                                                   Place where) {
                    const QByteArray from = start == Start::End ? "at the list's end" : "in the list";
                    QTest::newRow(size + ", " + kinds[kind] + from + ", " + place) << screen << where << start << kind;
                });
    }

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    void controller_data() { addRows({"300 messages, ", "2000 messages, "}); }
    // The list scrolled to about 80 % and a message in the middle of it
    // clicked; or a message clicked and End pressed.
    void controller()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(Start, start);
        QFETCH(int, kind);
        const int messages = kind == 0 ? 300 : 2000;
        widthscreens::showMain(rig, screen, messages);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        place(window, where);
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        const QModelIndex last = window->frameModel()->index(messages - 1);
        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(last).isValid(), kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(bar->maximum() * 4 / 5);
        const QPoint middle = list->viewport()->rect().center();
        QPersistentModelIndex row = list->indexAt(middle);
        QVERIFY(row.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), row.row(), kWindowSystemMs);
        if (start == Start::End) {
            QTest::keyClick(list, Qt::Key_End);
            row = last;
            QTRY_COMPARE_WITH_TIMEOUT(window->current(), row.row(), kWindowSystemMs);
        }
        zor::test::settle();
        QVERIFY(list->viewport()->rect().contains(list->visualRect(row)));

        Presses p;
        p.child = window;
        p.part = list;
        p.wider = ui.frameIncrement;
        p.narrower = ui.frameDecrement;
        p.buttons = ui.bottomPanel;
        p.mode = [window] { return int(window->frameModel()->widthMode()); };
        p.width = [window](int mode) { return window->modeListWidth(WidthMode(mode)); };
        p.place = [list, &row] { return list->visualRect(row); };
        p.room = [list] { return list->viewport()->height(); };
        p.sameMessage = [window, list, &row] {
            return window->current() == row.row() && list->currentIndex() == row
                   && list->viewport()->rect().intersects(list->visualRect(row));
        };
        p.atEnd = [bar] { return bar->value() == bar->maximum() ? -1 : bar->value() == 0 ? 1 : 0; };
        p.fromEnd = start == Start::End;
        if (p.fromEnd)
            QCOMPARE(p.atEnd(), -1);
        const int presses = walk(p);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!currentConfig()->bc.is_modified());
        // Every screen has room for two widths at least.
        QVERIFY2(presses > 0, "neither width button is enabled");
    }

    void viewer_data() { addRows({"monitor, ", "saved trace, "}); }
    // The viewer in the middle of a trace of 600 messages, a message in the
    // middle of its page clicked; or that and End pressed.
    void viewer()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(Start, start);
        QFETCH(int, kind);
        const bool saved = kind == 1;
        constexpr quint64 count = 600;
        widthscreens::showMain(rig, screen, 40);
        const QString path = rig.path(QStringLiteral("presses.zort"));
        {
            TraceFile file;
            QVERIFY(file.create(path));
            for (quint64 i = 0; i < count; ++i)
                QVERIFY(tracetest::appendNumbered(file, i));
            QVERIFY(file.close(true));
        }
        TraceFile monitorFile;
        std::unique_ptr<TraceWindow> savedWindow;
        zor::gui::MdiChild *child = nullptr;
        Tracewin *viewer = nullptr;
        MtWindow *monitor = rig.mtWindow();
        QVERIFY(monitor != nullptr);
        if (saved) {
            savedWindow = std::make_unique<TraceWindow>(path);
            QVERIFY(savedWindow->isOpen());
            child = savedWindow.get();
            viewer = savedWindow->viewer();
        } else {
            // The monitor's viewer over a recording that is already there.
            QVERIFY(monitorFile.open(path));
            child = monitor;
            viewer = monitor->viewer();
            viewer->setTraceFile(&monitorFile);
        }
        const auto unbind = qScopeGuard([&] {
            if (!saved)
                viewer->setTraceFile(rig.mtControl()->traceFile());
            savedWindow.reset();
        });
        place(child, where);
        QWidget *area = viewer->pageArea();
        viewer->pager().showPage(300, 0);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pager().page().currentPosition, quint64(300), kWindowSystemMs);
        zor::test::settle();
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(area->width() / 2, area->height() / 2));
        zor::test::settle();
        // The message in the middle of the page.
        quint64 current = viewer->pager().page().currentPosition;
        QVERIFY(current >= 300 && current < 320);
        QVERIFY(viewer->pager().page().currentTop <= area->height() / 2);
        if (start == Start::End) {
            QTest::keyClick(viewer, Qt::Key_End);
            current = count - 1;
            QTRY_COMPARE_WITH_TIMEOUT(viewer->pager().page().currentPosition, current, kWindowSystemMs);
            zor::test::settle();
        }

        Presses p;
        p.child = child;
        p.part = area;
        p.wider = viewer->findChild<QToolButton *>(QStringLiteral("incWidth"));
        p.narrower = viewer->findChild<QToolButton *>(QStringLiteral("decWidth"));
        QVERIFY(p.wider != nullptr && p.narrower != nullptr);
        // The saved trace's window has no row of buttons.
        p.buttons = child->findChild<QWidget *>(QStringLiteral("bottomPanel"));
        QVERIFY(saved || p.buttons != nullptr);
        p.mode = [viewer] { return viewer->layout(); };
        p.width = [viewer](int layout) { return viewer->layoutWidth(layout) + trace::kBoxPadding; };
        TracePager &pager = viewer->pager();
        p.place = [&pager] {
            const TracePage &page = pager.page();
            return QRect(0, page.currentTop, 1, pager.boxHeight(page.currentIndex));
        };
        p.room = [area] { return area->height(); };
        p.sameMessage = [&pager, area, current] {
            const TracePage &page = pager.page();
            return page.hasCurrent() && page.currentPosition == current && page.currentTop >= 0
                   && page.currentTop < area->height();
        };
        // Far from both ends of the trace, the page can always be placed; at
        // its end, the last box ends in the area.
        p.atEnd = [&pager, area] {
            const TracePager::BoxPlace last = pager.layoutDown(TracePager::Reach::Run);
            return last.position == count - 1 && last.bottom <= area->height() ? -1 : 0;
        };
        p.fromEnd = start == Start::End;
        if (p.fromEnd)
            QCOMPARE(p.atEnd(), -1);
        const int presses = walk(p);
        QVERIFY2(presses > 0, "neither width button is enabled");
    }
};

QTEST_MAIN(TestBcWindowWidthPresses)
#include "test_window_width_presses.moc"

// The width buttons pressed as an operator presses them, with a click, in
// the main window's area at the sizes of small screens: the controller
// window's list scrolled far down with a message in its middle selected, the
// monitor's and a saved trace's viewer in the middle of a long trace with a
// message current.  After every press the message stands where it stood
// (its distance from the list's or the page's top, as far as the list's
// range allows), and the window's form keeps its vertical place and moves
// sideways only as far as the list or the page must be seen whole.
// Offscreen it runs at both sizes; run by tests/support/on_screens.sh, on the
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
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace bctest;
using msglayout::WidthMode;
using widthscreens::kWindowSystemMs;
using widthscreens::Place;

namespace {

// The scroll offsets of the form inside its sub-window; none while the form
// fits.
QPoint formOffset(const zor::gui::MdiChild *child)
{
    const QScrollArea *scroll = child->scrollArea();
    if (scroll == nullptr)
        return QPoint(0, 0);
    return QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
}

// Where the form's horizontal offset goes from `before` when part must be
// seen whole: unchanged when it is, else just far enough for its edge to
// come in, and never past the form's range.
int offsetShowing(const zor::gui::MdiChild *child, const QWidget *part, int before)
{
    const QScrollArea *scroll = child->scrollArea();
    if (scroll == nullptr)
        return 0;
    const int left = part->mapTo(scroll->widget(), QPoint(0, 0)).x();
    const int room = scroll->viewport()->width();
    int offset = before;
    if (offset < left + part->width() - room)
        offset = left + part->width() - room;
    if (offset > left)
        offset = left;
    return qBound(0, offset, scroll->horizontalScrollBar()->maximum());
}

// Whether the operator sees the whole of w, or with across, its whole width:
// inside the area's view and inside what the sub-window shows of its form.
bool inSight(const zor::gui::MdiChild *child, const QWidget *w, bool across = false)
{
    const auto inside = [w, across](const QWidget *view) {
        QRect place(w->mapTo(view, QPoint(0, 0)), w->size());
        if (across)
            place = QRect(place.x(), 0, place.width(), 1);
        return view->rect().contains(place);
    };
    const QScrollArea *scroll = child->scrollArea();
    return inside(child->subWindow()->mdiArea()->viewport()) && (scroll == nullptr || inside(scroll->viewport()));
}

} // namespace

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
        std::function<int()> mode;
        std::function<int(int mode)> width; // the part's width in a mode
        // The message's distance from the top of the list or page; the
        // message is in view.
        std::function<int()> top;
        // The message is still the one chosen and in view.
        std::function<bool()> sameMessage;
        // The list can scroll no further up (-1) or down (1) than it stands,
        // so a message may stand lower (-1) or higher (1) than it stood;
        // 0 while it can do both.
        std::function<int()> atEnd;
    };

    // Clicks button, the next mode's, and waits until its press is done.
    void press(const Presses &p, QAbstractButton *button, int next)
    {
        QMdiSubWindow *sub = p.child->subWindow();
        const QPoint before = formOffset(p.child);
        const int top = p.top();
        QVERIFY2(inSight(p.child, button), "the button is out of the operator's sight");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.mode(), next, kWindowSystemMs);
        QCOMPARE(p.part->width(), p.width(next));
        // The message goes back where it stood once the rows are laid out
        // again: the list's own layout and the put-back are queued.
        const auto stands = [&] {
            if (!p.sameMessage())
                return false;
            const int now = p.top();
            return now == top || (now > top && p.atEnd() < 0) || (now < top && p.atEnd() > 0);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(stands(),
                                  qPrintable(QStringLiteral("the message stood %1 px from the top, now %2")
                                                 .arg(top)
                                                 .arg(p.sameMessage() ? p.top() : -1)),
                                  kWindowSystemMs);
        zor::test::settle();
        QVERIFY2(stands(), qPrintable(QStringLiteral("the message stood %1 px from the top, then %2")
                                          .arg(top)
                                          .arg(p.sameMessage() ? p.top() : -1)));
        const QPoint after = formOffset(p.child);
        QCOMPARE(after.y(), before.y());
        QCOMPARE(after.x(), offsetShowing(p.child, p.part, before.x()));
        const int left = p.part->mapTo(sub, QPoint(0, 0)).x();
        QVERIFY2(left >= 0 && left + p.part->width() <= sub->width(),
                 qPrintable(QStringLiteral("part from %1, %2 wide").arg(left).arg(p.part->width())));
        QVERIFY(inSight(p.child, p.part, true));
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

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    void controller_data() { widthscreens::addPlacementRows(); }
    // The list scrolled to about 80 % and a message in the middle of it
    // clicked.
    void controller()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        widthscreens::showMain(rig, screen, 300);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        place(window, where);
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        const QModelIndex last = window->frameModel()->index(299);
        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(last).isValid(), kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(bar->maximum() * 4 / 5);
        const QPoint middle = list->viewport()->rect().center();
        const QPersistentModelIndex row = list->indexAt(middle);
        QVERIFY(row.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), row.row(), kWindowSystemMs);
        zor::test::settle();
        QVERIFY(list->viewport()->rect().contains(list->visualRect(row)));

        Presses p;
        p.child = window;
        p.part = list;
        p.wider = ui.frameIncrement;
        p.narrower = ui.frameDecrement;
        p.mode = [window] { return int(window->frameModel()->widthMode()); };
        p.width = [window](int mode) { return window->modeListWidth(WidthMode(mode)); };
        p.top = [list, &row] { return list->visualRect(row).top(); };
        p.sameMessage = [window, list, &row] {
            return window->current() == row.row() && list->currentIndex() == row
                   && list->viewport()->rect().intersects(list->visualRect(row));
        };
        p.atEnd = [bar] { return bar->value() == bar->maximum() ? -1 : bar->value() == 0 ? 1 : 0; };
        const int presses = walk(p);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(presses > 0);
        QVERIFY(!currentConfig()->bc.is_modified());
    }

    void viewer_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        QTest::addColumn<bool>("saved");
        for (const bool saved : {false, true})
            widthscreens::forEachPlacement([saved](const QByteArray &size, const QSize &screen, const char *place,
                                                   Place where) {
                QTest::newRow(size + (saved ? ", saved trace, " : ", monitor, ") + place) << screen << where << saved;
            });
    }
    // The viewer in the middle of a trace of 600 messages, a message in the
    // middle of its page clicked.
    void viewer()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(bool, saved);
        widthscreens::showMain(rig, screen, 40);
        const QString path = rig.path(QStringLiteral("presses.zort"));
        {
            TraceFile file;
            QVERIFY(file.create(path));
            for (quint64 i = 0; i < 600; ++i)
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
        const quint64 current = viewer->pager().page().currentPosition;
        QVERIFY(current >= 300 && current < 320);
        QVERIFY(viewer->pager().page().currentTop <= area->height() / 2);

        Presses p;
        p.child = child;
        p.part = area;
        p.wider = viewer->findChild<QToolButton *>(QStringLiteral("incWidth"));
        p.narrower = viewer->findChild<QToolButton *>(QStringLiteral("decWidth"));
        QVERIFY(p.wider != nullptr && p.narrower != nullptr);
        p.mode = [viewer] { return viewer->layout(); };
        p.width = [viewer](int layout) { return viewer->layoutWidth(layout) + trace::kBoxPadding; };
        p.top = [viewer] { return viewer->pager().page().currentTop; };
        p.sameMessage = [viewer, area, current] {
            const TracePage &page = viewer->pager().page();
            return page.currentPosition == current && page.currentTop >= 0 && page.currentTop < area->height();
        };
        // Far from both ends of the trace, the page can always be placed.
        p.atEnd = [] { return 0; };
        const int presses = walk(p);
        if (presses == 0)
            QSKIP("neither button is enabled: the page has the one width the window can give it in view");
    }
};

QTEST_MAIN(TestBcWindowWidthPresses)
#include "test_window_width_presses.moc"

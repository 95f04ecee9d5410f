// The controller window in the main window's area: "Шире" gives the list
// the widest mode's width where the area is exactly as wide as that takes,
// and is disabled a pixel short of it; and the message in view stays where
// it was while every row of the list changes height.  The widths reached on
// each screen and placement: test_window_width_table.cpp.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "settle.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>

using namespace bctest;
using msglayout::WidthMode;
using widthscreens::kWindowSystemMs;
using widthscreens::Place;

namespace {

// Swallows a list's timer events once a row has its place: a list laid out
// in batches lays out each further batch on one of them, so its first layout
// stays where it is for as long as this filter is installed.
class FirstLayoutHold : public QObject
{
public:
    FirstLayoutHold(QListView *list, const QModelIndex &row) : list_(list), row_(row) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == list_ && event->type() == QEvent::Timer && list_->visualRect(row_).isValid();
    }

private:
    QListView *list_;
    QPersistentModelIndex row_;
};

} // namespace

class TestBcWindowWidths : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;
    // The main window over a frame of 40 messages at the screen's size.
    void showMain(const QSize &screen) { widthscreens::showMain(rig, screen, 40); }
    // A window's width buttons and the part whose width they step through
    // its three modes.
    struct WidthButtons
    {
        zor::gui::MdiChild *child = nullptr;
        QWidget *part = nullptr;
        QAbstractButton *wider = nullptr;
        QAbstractButton *narrower = nullptr;
        std::function<int()> mode;
        std::function<int(int mode)> width; // the part's width in a mode
    };
    // The controller window's.
    static WidthButtons controllerButtons(BcWindow *window)
    {
        const Ui_BcWindow &ui = *window->form();
        WidthButtons buttons;
        buttons.child = window;
        buttons.part = ui.frameView;
        buttons.wider = ui.frameIncrement;
        buttons.narrower = ui.frameDecrement;
        buttons.mode = [window] { return int(window->frameModel()->widthMode()); };
        buttons.width = [window](int mode) { return window->modeListWidth(WidthMode(mode)); };
        return buttons;
    }
    // The mode the part's width shows.
    static int modeOfWidth(const WidthButtons &b, int width)
    {
        return width >= b.width(2) ? 2 : width >= b.width(1) ? 1 : 0;
    }
    // The width the sub-window takes to show the part `width` wide from the
    // form's left edge: what lies left of the part and the frame right of
    // the form's view beside it.
    static int roomFor(const WidthButtons &b, int width)
    {
        const QMdiSubWindow *sub = b.child->subWindow();
        const QScrollArea *scroll = b.child->scrollArea();
        const QWidget *view = scroll != nullptr ? scroll->viewport() : b.child;
        const int scrolled = scroll != nullptr ? scroll->horizontalScrollBar()->value() : 0;
        const int leftOfPart = b.part->mapTo(sub, QPoint(0, 0)).x() + scrolled;
        const int rightOfView = sub->width() - view->mapTo(sub, QPoint(view->width(), 0)).x();
        return leftOfPart + width + rightOfView;
    }
    static void place(zor::gui::MdiChild *child, Place where) { widthscreens::place(child, where); }

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    // The area exactly as wide as the sub-window must be to show the list
    // the widest mode's width from the form's left edge, or a pixel
    // narrower: "Шире" gives that width in the first case and is disabled in
    // the second.  Offscreen, where the test sizes the main window itself.
    void roomToThePixel_data()
    {
        QTest::addColumn<int>("spare");
        QTest::newRow("to the pixel") << 0;
        QTest::newRow("a pixel short") << -1;
    }
    void roomToThePixel()
    {
        QFETCH(int, spare);
        if (!widthscreens::screenTag().isEmpty())
            QSKIP("the window manager sizes the main window");
        showMain(QSize(1366, 768));
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        place(window, Place::AsOpened);
        const WidthButtons b = controllerButtons(window);
        QTRY_COMPARE_WITH_TIMEOUT(b.mode(), modeOfWidth(b, b.part->width()), kWindowSystemMs);
        // The widest mode one press away.
        if (b.mode() == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(b.wider->isEnabled(), kWindowSystemMs);
            QTest::mouseClick(b.wider, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(b.mode(), 1, kWindowSystemMs);
        }
        QCOMPARE(b.mode(), 1);
        const QWidget *area = window->subWindow()->mdiArea()->viewport();
        // The main window's width moves the area's edge, by part of what
        // it changes (the device tree takes its share); the sub-window and
        // its form follow it, which may move what lies beside the list.
        for (int round = 0, stuck = 0; round < 30; ++round) {
            const int missing = roomFor(b, b.width(2)) + spare - area->width();
            if (missing == 0)
                break;
            const int before = area->width();
            rig.window->resize(rig.window->width() + missing * (1 + stuck), rig.window->height());
            zor::test::settle();
            stuck = area->width() == before ? stuck + 1 : 0;
        }
        QCOMPARE(area->width(), roomFor(b, b.width(2)) + spare);
        QCOMPARE(b.mode(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(b.wider->isEnabled(), spare >= 0, kWindowSystemMs);
        if (spare < 0)
            return;
        QTest::mouseClick(b.wider, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(b.mode(), 2, kWindowSystemMs);
        QCOMPARE(b.part->width(), b.width(2));
        const QRect shown(b.part->mapTo(area, QPoint(0, 0)), b.part->size());
        QVERIFY2(shown.left() >= 0 && shown.right() < area->width(),
                 qPrintable(QStringLiteral("list from %1 to %2 in an area %3 wide")
                                .arg(shown.left())
                                .arg(shown.right())
                                .arg(area->width())));
    }

    // A change that makes every row taller or shorter leaves the message in
    // view where it was: the current one when it is in view, else the one at
    // the top; also when it comes while the list's first layout still runs
    // in batches, which give each row its new place only when its batch
    // comes.
    void messageInViewStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("currentInView");
        for (const char *change : {"details", "width mode", "minimum pause", "common minimum pause"}) {
            QTest::newRow(QByteArray(change) + ", current") << QString::fromLatin1(change) << true;
            QTest::newRow(QByteArray(change) + ", top row") << QString::fromLatin1(change) << false;
        }
    }
    void messageInViewStays() { checkMessageInViewStays(false); }
    void messageInViewStaysDuringFirstLayout_data() { messageInViewStays_data(); }
    void messageInViewStaysDuringFirstLayout() { checkMessageInViewStays(true); }

private:
    void checkMessageInViewStays(bool duringFirstLayout)
    {
        QFETCH(QString, change);
        QFETCH(bool, currentInView);
        if (!widthscreens::screenTag().isEmpty())
            QSKIP("the rows' heights do not depend on the window system");
        resetConfig();
        setFrame(mixedFrame(300));
        auto &bc = currentConfig()->bc;
        bc.min_pause_common = change == QLatin1String("common minimum pause");
        auto *window = openControllerWindow();
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        const QModelIndex current = window->frameModel()->index(duringFirstLayout ? 50 : 200);
        // Holds the first layout once the current row's batch is laid out:
        // the list's batches are its timer events.
        FirstLayoutHold hold(list, current);
        if (duringFirstLayout)
            list->installEventFilter(&hold);
        window->resize(1400, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QModelIndex last = window->frameModel()->index(299);
        if (duringFirstLayout) {
            QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(current).isValid(), kWindowSystemMs);
            QCOMPARE(list->layoutMode(), QListView::Batched);
            QVERIFY(!list->visualRect(last).isValid());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(last).isValid(), kWindowSystemMs);
            QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        }
        list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(current, QAbstractItemView::PositionAtCenter);
        if (!currentInView)
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() / 2);
        // The row at the top edge (indexAt finds none before the first
        // layout's last batch).
        QModelIndex shown = current;
        for (int row = 0; !currentInView && row < 300; ++row) {
            const QRect place = list->visualRect(window->frameModel()->index(row));
            if (place.isValid() && place.bottom() >= 0) {
                shown = window->frameModel()->index(row);
                break;
            }
        }
        QVERIFY(shown.isValid());
        const int top = list->visualRect(shown).top();
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(shown)));
        const int offset = list->verticalScrollBar()->value();

        if (change == QLatin1String("details")) {
            ui.cbDetails->click();
        } else if (change == QLatin1String("width mode")) {
            // The operator widens the window (the width buttons' presses:
            // test_window_width_presses.cpp).
            window->resize(window->width() + window->modeListWidth(WidthMode::Medium) - list->width(),
                           window->height());
            QTRY_COMPARE(int(window->frameModel()->widthMode()), 1);
        } else if (change == QLatin1String("minimum pause")) {
            // Far above every gap of the frame: each message gets its note.
            ui.minPause_cb->setChecked(false);
            ui.minPause->setValue(900);
        } else {
            currentConfig()->common.min_pqnc = 3600;
            currentConfig()->common.set_modified(true);
        }
        list->removeEventFilter(&hold);
        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(last).isValid(), kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        // The rows above it did change height.
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->value() != offset, kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->visualRect(shown).top(), top, kWindowSystemMs);
        if (!currentInView)
            QCOMPARE(list->indexAt(QPoint(0, qMax(0, top))), shown);
        bc.equip()->destroy();
        resetConfig();
    }
};

QTEST_MAIN(TestBcWindowWidths)
#include "test_window_widths.moc"

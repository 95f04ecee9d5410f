// The controller window in the main window's area at the sizes of small
// screens, and the trace viewer of the monitor window beside it: one press
// of "Шире" or "Уже" gives the list (the viewer's page) exactly the next
// width mode's width, or the button is disabled while the window cannot give
// it in view; and the message in view stays where it was while every row of
// the list changes height.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "look_check.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "mtwindow.h"
#include "tracewin.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace bctest;
using msglayout::WidthMode;

namespace {

enum class Place { AsOpened, AtRightEdge, Maximised };

} // namespace

Q_DECLARE_METATYPE(Place)

class TestBcWindowWidths : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // The main window at the screen's size over a frame of 40 messages.
    void showMain(const QSize &screen)
    {
        QVERIFY(rig.open());
        setFrame(mixedFrame(40));
        currentConfig()->bc.set_modified(false);
        rig.build();
        rig.window->resize(screen);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    }
    // Opens the child's window and puts it where the row says.
    static void place(zor::gui::MdiChild *child, Place where)
    {
        child->bringIntoView();
        QMdiSubWindow *sub = child->subWindow();
        QTRY_VERIFY(sub->isVisible());
        const QRect room = sub->mdiArea()->viewport()->rect();
        if (where == Place::Maximised) {
            sub->showMaximized();
            QTRY_COMPARE(sub->size(), room.size());
        } else if (where == Place::AtRightEdge) {
            sub->resize(room.width() / 2, sub->height());
            sub->move(room.right() + 1 - sub->width(), 0);
            QTRY_COMPARE(sub->geometry().right(), room.right());
        }
    }

private slots:
    void cleanup() { rig.close(); }

    void placements_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        // The widest mode whose list the area can show whole, from the
        // window's left edge: mode 2's list is wider than either area.
        QTest::addColumn<int>("widest");
        // The viewer's widest layout: every layout's page fits either area.
        QTest::addColumn<int>("widestPage");
        for (const QSize screen : {QSize(1366, 768), QSize(1024, 600)}) {
            const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
            QTest::newRow(size + ", as opened") << screen << Place::AsOpened << 1 << 2;
            QTest::newRow(size + ", at the area's right edge") << screen << Place::AtRightEdge << 1 << 2;
            QTest::newRow(size + ", maximised") << screen << Place::Maximised << 1 << 2;
        }
    }
    void placements()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(int, widest);
        showMain(screen);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        place(window, where);
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        const int room = window->subWindow()->mdiArea()->viewport()->width();
        const auto mode = [window] { return int(window->frameModel()->widthMode()); };
        QTRY_COMPARE(mode(), 0);
        QVERIFY(!ui.frameDecrement->isEnabled());

        for (int next = 1; next <= 2; ++next) {
            const int width = window->modeListWidth(WidthMode(next));
            if (next > widest) {
                // Wider than the area: it could not be seen whole.
                QVERIFY(width > room);
                QTRY_VERIFY(!ui.frameIncrement->isEnabled());
                break;
            }
            QTRY_VERIFY(ui.frameIncrement->isEnabled());
            ui.frameIncrement->click();
            QTRY_COMPARE(mode(), next);
            QCOMPARE(list->width(), width);
            QVERIFY(zor::test::saveRender(
                rig.window.get(),
                QStringLiteral("bc_widths_%1_mode%2")
                    .arg(QTest::currentDataTag())
                    .arg(next)
                    .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"))));
            // The list's whole width in view.
            const int left = list->mapTo(window->subWindow(), QPoint(0, 0)).x();
            QVERIFY2(left >= 0 && left + width <= window->subWindow()->width(),
                     qPrintable(QStringLiteral("list from %1, %2 wide").arg(left).arg(width)));
        }
        for (int next = widest - 1; next >= 0; --next) {
            QTRY_VERIFY(ui.frameDecrement->isEnabled());
            ui.frameDecrement->click();
            QTRY_COMPARE(mode(), next);
            QCOMPARE(list->width(), window->modeListWidth(WidthMode(next)));
        }
        QTRY_VERIFY(!ui.frameDecrement->isEnabled());
        QVERIFY(ui.frameIncrement->isEnabled());
        QVERIFY(!currentConfig()->bc.is_modified());
    }

    // The monitor window's viewer: after one press its page has exactly the
    // width of the next layout (its text's width and the boxes' margins).
    void viewerPlacements_data() { placements_data(); }
    void viewerPlacements()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(int, widestPage);
        const int widest = widestPage;
        showMain(screen);
        MtWindow *window = rig.mtWindow();
        QVERIFY(window != nullptr);
        place(window, where);
        auto *viewer = window->findChild<Tracewin *>();
        QVERIFY(viewer != nullptr);
        auto *inc = viewer->findChild<QToolButton *>(QStringLiteral("incWidth"));
        auto *dec = viewer->findChild<QToolButton *>(QStringLiteral("decWidth"));
        QVERIFY(inc != nullptr && dec != nullptr);
        QWidget *page = viewer->pageArea();
        const int room = window->subWindow()->mdiArea()->viewport()->width();
        QTRY_COMPARE(viewer->layout(), 0);
        QVERIFY(!dec->isEnabled());

        for (int next = 1; next <= 2; ++next) {
            const int width = viewer->layoutWidth(next) + 12;
            if (next > widest) {
                QVERIFY(width > room);
                QTRY_VERIFY(!inc->isEnabled());
                break;
            }
            QTRY_VERIFY(inc->isEnabled());
            inc->click();
            QTRY_COMPARE(viewer->layout(), next);
            QCOMPARE(page->width(), width);
        }
        for (int next = widest - 1; next >= 0; --next) {
            QTRY_VERIFY(dec->isEnabled());
            dec->click();
            QTRY_COMPARE(viewer->layout(), next);
            QCOMPARE(page->width(), viewer->layoutWidth(next) + 12);
        }
        QTRY_VERIFY(!dec->isEnabled());
        QVERIFY(inc->isEnabled());
    }

    // A change that makes every row taller or shorter leaves the message in
    // view where it was: the current one when it is in view, else the one at
    // the top.
    void messageInViewStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("currentInView");
        for (const char *change : {"details", "width mode", "minimum pause", "common minimum pause"}) {
            QTest::newRow(QByteArray(change) + ", current") << QString::fromLatin1(change) << true;
            QTest::newRow(QByteArray(change) + ", top row") << QString::fromLatin1(change) << false;
        }
    }
    void messageInViewStays()
    {
        QFETCH(QString, change);
        QFETCH(bool, currentInView);
        resetConfig();
        setFrame(mixedFrame(300));
        auto &bc = currentConfig()->bc;
        bc.min_pause_common = change == QLatin1String("common minimum pause");
        auto *window = openControllerWindow();
        window->resize(1400, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(window->frameModel()->index(299)).isValid(), 30000);
        const QModelIndex current = window->frameModel()->index(200);
        list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(current, QAbstractItemView::PositionAtCenter);
        if (!currentInView)
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() / 2);
        QModelIndex shown = currentInView ? current : list->indexAt(QPoint(0, 0));
        QVERIFY(shown.isValid());
        const int top = list->visualRect(shown).top();
        QTRY_VERIFY(list->viewport()->rect().intersects(list->visualRect(shown)));
        const int offset = list->verticalScrollBar()->value();

        if (change == QLatin1String("details")) {
            ui.cbDetails->click();
        } else if (change == QLatin1String("width mode")) {
            // The operator widens the window.  ("Шире" itself brings the
            // current message into view.)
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
        // The rows above it did change height.
        QTRY_VERIFY(list->verticalScrollBar()->value() != offset);
        QTRY_COMPARE(list->visualRect(shown).top(), top);
        if (!currentInView)
            QCOMPARE(list->indexAt(QPoint(0, qMax(0, top))), shown);
        bc.equip()->destroy();
        resetConfig();
    }
};

QTEST_MAIN(TestBcWindowWidths)
#include "test_window_widths.moc"

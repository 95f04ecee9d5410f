// The widths an operator reaches with "Шире" and "Уже", pressed until
// nothing changes, on the screens operators have and in each placement: the
// controller window "КШ" (40 and 2,000 messages), the monitor's viewer "МШ"
// and a saved trace's viewer.  The table below says which widths (the list's
// 4, 8 or 16 data words a line: modes 0, 1, 2; the viewer's layouts 0, 1, 2)
// each row must reach.  Every press of an enabled button reaches the next
// width exactly, with the list or page in view whole across, and leaves the
// window's row of buttons in sight or reached by the form's vertical scroll
// bar; a button is disabled only where the table says the next width is not
// there.  Offscreen every screen size runs; run by
// tests/support/on_screens.sh, the X server's own size, bare (the main window
// as the program opens it) and under a window manager (maximised).
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

using msglayout::WidthMode;
using widthscreens::kWindowSystemMs;
using widthscreens::Place;

namespace {

enum class Kind { Controller40, Controller2000, Monitor, SavedTrace };

// The widths each window reaches, by screen and placement.  In the tests'
// font the list's widths are 321, 549 and 1005 px (its text at 26, 46 and 86
// letters a line) and the viewer's page 184, 317 and 581 px; each is
// reached wherever the area's view (about 667 px wide on the narrowest
// screen, 892 px at 1366x768, 1256 px at 1920x1080 beside the device tree)
// shows the list or page at it from the form's left edge.  A maximised
// window narrows back to the narrowest like any other.
struct Expected
{
    const char *screen;
    Kind kind;
    const char *asOpened;
    const char *atRightEdge;
    const char *maximised;
    // In every placement on a bare X server, where it differs: the main
    // window as the program opens it, at three quarters of the screen, leaves
    // the area narrower.
    const char *onBareServer = nullptr;
    // In every placement under a window manager, where it differs: the main
    // window maximised there leaves the area at 1366x768 room for the widest
    // list.
    const char *underManager = nullptr;
};

const Expected kTable[] = {
    {"1024x600", Kind::Controller40, "0 1", "0 1", "0 1"},
    {"1024x600", Kind::Controller2000, "0 1", "0 1", "0 1"},
    {"1024x600", Kind::Monitor, "0 1 2", "0 1 2", "0 1 2", "0 1"},
    {"1024x600", Kind::SavedTrace, "0 1 2", "0 1 2", "0 1 2", "0 1"},
    {"1366x768", Kind::Controller40, "0 1", "0 1", "0 1", nullptr, "0 1 2"},
    {"1366x768", Kind::Controller2000, "0 1", "0 1", "0 1", nullptr, "0 1 2"},
    {"1366x768", Kind::Monitor, "0 1 2", "0 1 2", "0 1 2"},
    {"1366x768", Kind::SavedTrace, "0 1 2", "0 1 2", "0 1 2"},
    {"1920x1080", Kind::Controller40, "0 1 2", "0 1 2", "0 1 2"},
    {"1920x1080", Kind::Controller2000, "0 1 2", "0 1 2", "0 1 2"},
    {"1920x1080", Kind::Monitor, "0 1 2", "0 1 2", "0 1 2"},
    {"1920x1080", Kind::SavedTrace, "0 1 2", "0 1 2", "0 1 2"},
    {"2560x1440", Kind::Controller40, "0 1 2", "0 1 2", "0 1 2"},
    {"2560x1440", Kind::Controller2000, "0 1 2", "0 1 2", "0 1 2"},
    {"2560x1440", Kind::Monitor, "0 1 2", "0 1 2", "0 1 2"},
    {"2560x1440", Kind::SavedTrace, "0 1 2", "0 1 2", "0 1 2"},
};

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Controller40:
        return "controller, 40 messages";
    case Kind::Controller2000:
        return "controller, 2000 messages";
    case Kind::Monitor:
        return "monitor";
    case Kind::SavedTrace:
        break;
    }
    return "saved trace";
}

// Whether w's height is seen whole: inside the area's view and inside what
// the sub-window shows of its form.
bool seenDown(const zor::gui::MdiChild *child, const QWidget *w)
{
    const auto inside = [w](const QWidget *view) {
        const QRect place(w->mapTo(view, QPoint(0, 0)), w->size());
        return place.top() >= 0 && place.bottom() < view->height();
    };
    const QScrollArea *scroll = child->scrollArea();
    return inside(child->subWindow()->mdiArea()->viewport()) && (scroll == nullptr || inside(scroll->viewport()));
}

// Where the row of buttons is for the operator: "in sight", "by scrolling"
// (the form's vertical scroll bar brings it into sight), or "lost".
QString buttonRow(const zor::gui::MdiChild *child, const QWidget *row)
{
    if (seenDown(child, row))
        return QStringLiteral("in sight");
    const QScrollArea *scroll = child->scrollArea();
    if (scroll == nullptr || !scroll->verticalScrollBar()->isVisible())
        return QStringLiteral("lost");
    QScrollBar *bar = scroll->verticalScrollBar();
    const int was = bar->value();
    bar->setValue(bar->maximum());
    const bool reached = seenDown(child, row);
    bar->setValue(was);
    return reached ? QStringLiteral("by scrolling") : QStringLiteral("lost");
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestBcWindowWidthTable : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // A window's width buttons and the part whose width they step through
    // its three modes.
    struct WidthButtons
    {
        zor::gui::MdiChild *child = nullptr;
        QWidget *part = nullptr;
        QAbstractButton *wider = nullptr;
        QAbstractButton *narrower = nullptr;
        // The window's row of buttons; none for a saved trace's window.
        QWidget *row = nullptr;
        std::function<int()> mode;
        std::function<int(int mode)> width;
    };
    static int modeOfWidth(const WidthButtons &b, int width)
    {
        return width >= b.width(2) ? 2 : width >= b.width(1) ? 1 : 0;
    }

    // Clicks button and checks that the part has the next mode's width, in
    // view whole across, and the row of buttons is where the operator finds
    // it.
    void press(const WidthButtons &b, QAbstractButton *button, int next)
    {
        QMdiSubWindow *sub = b.child->subWindow();
        const int bar = sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sub);
        const bool rowSeen = b.row != nullptr && seenDown(b.child, b.row);
        const bool roomBelow = !sub->isMaximized()
                               && sub->geometry().bottom() + bar < sub->mdiArea()->viewport()->height();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(b.mode(), next, kWindowSystemMs);
        QCOMPARE(b.part->width(), b.width(next));
        zor::test::settle();
        QCOMPARE(b.mode(), next);
        QCOMPARE(b.part->width(), b.width(next));
        const int left = b.part->mapTo(sub, QPoint(0, 0)).x();
        QVERIFY2(left >= 0 && left + b.width(next) <= sub->width(),
                 qPrintable(QStringLiteral("part from %1, %2 wide in a window %3 wide")
                                .arg(left)
                                .arg(b.width(next))
                                .arg(sub->width())));
        const QWidget *area = sub->mdiArea()->viewport();
        const int inArea = b.part->mapTo(area, QPoint(0, 0)).x();
        QVERIFY(inArea >= 0 && inArea + b.width(next) <= area->width());
        if (b.row == nullptr)
            return;
        QVERIFY2(buttonRow(b.child, b.row) != QLatin1String("lost"), "the row of buttons cannot be reached");
        // A window with a scroll bar's height free below it in the area
        // keeps a row of buttons that was in sight there.
        if (rowSeen && roomBelow)
            QCOMPARE(buttonRow(b.child, b.row), QStringLiteral("in sight"));
    }

    // Presses "Шире" while it is enabled, then "Уже" while it is; the modes
    // seen, from the one the window opened with, into reached.
    void walk(const WidthButtons &b, QString &reached)
    {
        QTRY_COMPARE_WITH_TIMEOUT(b.mode(), modeOfWidth(b, b.part->width()), kWindowSystemMs);
        zor::test::settle();
        std::set<int> seen{b.mode()};
        QString widest;
        for (QAbstractButton *button : {b.wider, b.narrower}) {
            const int step = button == b.wider ? 1 : -1;
            // Three modes: two presses at most each way.
            for (int presses = 0; button->isEnabled(); ++presses) {
                if (presses == 2) {
                    QTest::qFail("a button stays enabled past the last mode", __FILE__, __LINE__);
                    return;
                }
                const int next = b.mode() + step;
                press(b, button, next);
                if (QTest::currentTestFailed())
                    return;
                seen.insert(next);
                if (step > 0 && b.row != nullptr)
                    widest = buttonRow(b.child, b.row);
            }
        }
        if (!widest.isEmpty())
            qInfo("%s: the row of buttons after the widest press: %s", QTest::currentDataTag(), qPrintable(widest));
        QStringList modes;
        for (int mode : seen)
            modes << QString::number(mode);
        reached = modes.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    void widths_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("expected");
        widthscreens::forEachPlacement([](const QByteArray &size, const QSize &screen, const char *place, Place where) {
            for (const Expected &e : kTable) {
                if (size != e.screen)
                    continue;
                const char *reached = where == Place::AsOpened      ? e.asOpened
                                      : where == Place::AtRightEdge ? e.atRightEdge
                                                                    : e.maximised;
                if (widthscreens::bareServer() && e.onBareServer != nullptr)
                    reached = e.onBareServer;
                else if (!widthscreens::screenTag().isEmpty() && !widthscreens::bareServer()
                         && e.underManager != nullptr)
                    reached = e.underManager;
                QTest::newRow(size + ", " + kindName(e.kind) + ", " + place)
                    << screen << where << e.kind << QString::fromLatin1(reached);
            }
        });
    }
    void widths()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        QFETCH(Kind, kind);
        QFETCH(QString, expected);
        const int messages = kind == Kind::Controller2000 ? 2000 : 40;
        widthscreens::showMain(rig, screen, messages);
        WidthButtons b;
        std::unique_ptr<TraceWindow> saved;
        if (kind == Kind::Controller40 || kind == Kind::Controller2000) {
            auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
            const Ui_BcWindow &ui = *window->form();
            b.child = window;
            b.part = ui.frameView;
            b.wider = ui.frameIncrement;
            b.narrower = ui.frameDecrement;
            b.row = ui.bottomPanel;
            b.mode = [window] { return int(window->frameModel()->widthMode()); };
            b.width = [window](int mode) { return window->modeListWidth(WidthMode(mode)); };
        } else {
            Tracewin *viewer = nullptr;
            if (kind == Kind::SavedTrace) {
                const QString path = rig.path(QStringLiteral("widths.zort"));
                {
                    TraceFile file;
                    QVERIFY(file.create(path));
                    for (quint64 i = 0; i < 100; ++i)
                        QVERIFY(tracetest::appendNumbered(file, i));
                    QVERIFY(file.close(true));
                }
                saved = std::make_unique<TraceWindow>(path);
                QVERIFY(saved->isOpen());
                b.child = saved.get();
                viewer = saved->viewer();
            } else {
                MtWindow *window = rig.mtWindow();
                QVERIFY(window != nullptr);
                b.child = window;
                viewer = window->viewer();
                b.row = window->findChild<QWidget *>(QStringLiteral("bottomPanel"));
                QVERIFY(b.row != nullptr);
            }
            b.part = viewer->pageArea();
            b.wider = viewer->findChild<QToolButton *>(QStringLiteral("incWidth"));
            b.narrower = viewer->findChild<QToolButton *>(QStringLiteral("decWidth"));
            QVERIFY(b.wider != nullptr && b.narrower != nullptr);
            b.mode = [viewer] { return viewer->layout(); };
            b.width = [viewer](int layout) { return viewer->layoutWidth(layout) + trace::kBoxPadding; };
        }
        widthscreens::place(b.child, where);
        zor::test::settle();
        QString reached;
        walk(b, reached);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reached, expected);
        saved.reset();
    }
};

QTEST_MAIN(TestBcWindowWidthTable)
#include "test_window_width_table.moc"

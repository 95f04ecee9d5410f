// Renders into renders/ for a look by eye: the device tree as the main
// window shows it, the status strip in its states, the button strip and the
// new-terminal dialog; and checks that no text is cut off and that every
// tree row has room for its two lines and its 32 x 32 picture.
#include "devicetreemodel.h"
#include "frame_test_roles.h"
#include "look_check.h"
#include "mainwindowform.h"
#include "newrtdlg.h"
#include "panelforms.h"
#include "standin_tracewindow.h"
#include "stdslots.h"

#include "devicesession.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using frame_test::bcControl;
using frame_test::controlOf;
using zor::device::Config;
using zor::device::RtConfig;
using zor::gui::DeviceTreeModel;
using zor::test::clippedTexts;
using zor::test::saveRender;

namespace {

// The flag decides whether the row shows the group picture. The object is handed over through
// addRt() and not deleted here.
RtConfig *terminal(unsigned number, bool group)
{
    auto *rt = new RtConfig;
    rt->RT_Number = std::uint16_t(number);
    rt->common_start = group;
    return rt;
}

// Rows of the view whose text does not fit beside the picture, or that are
// too low for two lines or for the picture.
QStringList crampedRows(QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    QStringList cramped;
    QAbstractItemModel *m = view->model();
    // Measured with the view's own font, as the rows are drawn in it.
    const QFontMetrics fm = view->fontMetrics();
    for (int row = 0; row < m->rowCount(parent); ++row) {
        const QModelIndex index = m->index(row, 0, parent);
        const QString text = index.data().toString();
        // The rectangle is empty for a row inside a collapsed parent, which would then be listed
        // as too low. The tree must be expanded and laid out before this is called.
        const QRect r = view->visualRect(index);
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        // Height must hold the larger of picture and text: with a 32 pixel icon and two lines of
        // 17 each, 34 is needed. Width is counted from the row's indented left edge: 40 + 32 + 120
        // = 192 must not exceed the viewport.
        if (r.height() < std::max(view->iconSize().height(), lines.size() * fm.height())
            || r.left() + view->iconSize().width() + widest > view->viewport()->width())
            cramped << text;
        // Children follow their parent in the list, so a failure reads in the order of the tree.
        cramped << crampedRows(view, index);
    }
    return cramped;
}

} // namespace

// The fixture holds just the shared area and the roles. Each test builds its own widgets on the
// stack, so they are gone before cleanup() resets the configuration.
class TestFrameLook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        area = std::make_unique<QMdiArea>();
        zor::gui::sharedMdiArea = area.get();
        frame_test::installRoles();
    }
    void cleanup()
    {
        DeviceSession::instance().destroyGui();
        currentConfig()->reset();
        frame_test::removeRoles();
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void deviceTree();
    void topPanelStates();
    void bottomPanel();
    void newTerminalDialog();

private:
    std::unique_ptr<QMdiArea> area;
};

// The module; the bus controller running, waiting, in the group; terminals
// 1 (running) and 3 (stopped); the monitor running; one trace.
void TestFrameLook::deviceTree()
{
    Config &config = *currentConfig();
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    DeviceTreeModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(Qt::UserRole + 1);
    proxy.sort(0, Qt::AscendingOrder);
    proxy.setDynamicSortFilter(true);
    // The view works on the proxy, so terminals added as 3, 1 are drawn as 1, 3.
    ui.devices->setModel(&proxy);

    model.addRt(terminal(3, true));
    model.addRt(terminal(1, false));
    config.bc.common_start = true;
    config.mt.common_start = false;
    DeviceSession::instance().createGui();
    bcControl(config)->waiting = true;
    controlOf(&config.bc)->start();
    // Index 1 in the session's list is terminal 1, which was added second.
    controlOf(config.rt[1])->start();
    controlOf(&config.mt)->start();
    TraceWindow trace(QStringLiteral("/home/operator/traces/flight 12.zort"));
    model.addTrace(&trace);
    // Comes after the last row is added, so that every branch is open for the picture and for
    // crampedRows().
    ui.devices->expandAll();

    window.resize(749, 519);
    // 300 + 449 fills the window's width of 749. The tree's share sets how much room its texts
    // have in the check below.
    ui.splitter->setSizes({300, 449});
    window.show();
    // Row rectangles and the viewport's width are settled only once the window has been shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(saveRender(ui.devices, QStringLiteral("frame_devicetree")));
    // The form around it, with its menus and tool bar.
    QVERIFY(saveRender(&window, QStringLiteral("frame_mainwindowform")));
    QCOMPARE(crampedRows(ui.devices), QStringList());
    // The trace was declared after the model and so is destroyed first; the model must let go of
    // it before that.
    model.removeTrace(&trace);
}

void TestFrameLook::topPanelStates()
{
    Config &config = *currentConfig();
    DeviceSession::instance().createGui();
    QWidget host;
    Ui_TopPanel top;
    top.setupUi(&host);
    QWidget bottomHost;
    Ui_BottomPanel bottom;
    bottom.setupUi(&bottomHost);
    StdSlots binder;
    // The binder takes both strips, so the lower one is set up too, though it is never shown here.
    binder.setup(&top, &bottom, config.bc.equip());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    auto *control = bcControl(config);
    struct Step
    {
        const char *name;
        bool modified, loaded, running, waiting;
    };
    // The names become file names, numbered so that the pictures sort in this order. The waiting
    // step also sets running, since it shows a started controller that waits.
    const Step steps[] = {
        {"1_saved_stopped", false, false, false, false},   {"2_loaded_stopped", false, true, false, false},
        {"3_modified_stopped", true, false, false, false}, {"4_loaded_running", false, true, true, false},
        {"5_loaded_waiting", false, true, true, true},     {"6_modified_running", true, true, true, false},
    };
    // All four flags are set in each step, so nothing carries over from the step before.
    for (const Step &s : steps) {
        config.bc.set_modified(s.modified);
        control->set_loaded(s.loaded);
        control->waiting = s.waiting;
        control->set_running(s.running);
        // Lets queued updates reach the strip before its texts are measured and it is drawn.
        QCoreApplication::processEvents();
        QCOMPARE(clippedTexts(&host), QStringList());
        QVERIFY(saveRender(&host, QStringLiteral("frame_toppanel_") + QLatin1String(s.name)));
    }
}

// The strip is checked as the form lays it out, with no binder attached.
void TestFrameLook::bottomPanel()
{
    QWidget host;
    Ui_BottomPanel bottom;
    bottom.setupUi(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(clippedTexts(&host), QStringList());
    QVERIFY(saveRender(&host, QStringLiteral("frame_bottompanel")));
}

void TestFrameLook::newTerminalDialog()
{
    // Shown with show() and not exec(), which would block the test until someone closed the
    // dialog.
    zor::gui::NewRtDlg dialog;
    dialog.setWindowTitle(QStringLiteral("Добавить ОУ"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(clippedTexts(&dialog), QStringList());
    QVERIFY(saveRender(&dialog, QStringLiteral("frame_newrtdlg")));
}

QTEST_MAIN(TestFrameLook)
#include "test_frame_look.moc"

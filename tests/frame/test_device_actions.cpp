// The shared equipment actions over recording controls: what load, start and
// stop do in each state, the order of the group walks, a load that fails
// never followed by a start, which actions are offered on which row, and a
// configuration file that cannot be saved.
#include "IHControl.h"
#include "devicetreemodel.h"
#include "device_actions.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mainwindow_test;
using zor::core::HControl;
using zor::device::RtConfig;
using zor::gui::MainWindow;

namespace {

// The cast is unchecked. It holds because the recording factories make controls derived from
// HControl, so installRecordingRoles must have run; the tests call this after build().
HControl *controlOf(zor::core::ISDConfig *config)
{
    return static_cast<HControl *>(config->equip()->control());
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Checks the equipment actions through a real main window and a recorded log. Qt Test runs init
// and cleanup around each test function and each data row, so every case has its own session,
// folder and window. A test adds its terminals, calls build(), sets the controls' flags directly,
// clears the log where needed, triggers an action and compares the calls logged.
class TestDeviceActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void currentEquipmentInEachState_data();
    void currentEquipmentInEachState();
    void failedLoadIsNeverFollowedByStart();
    void groupWalks();
    void enablingFollowsRowAndState();
    void groupActionsFollowMembersAndRunning();
    void unsavableFileStopsTheAction();

private:
    void build()
    {
        // Assigning the new window alone would construct it before destroying the old one.
        window.reset(); // the old window's destructor clears the pointers the new one sets
        window = std::make_unique<MainWindow>();
    }
    // The block belongs to the current window, so build() has to come first.
    zor::gui::DeviceActionBlock &actions() { return *zor::gui::deviceActionBlock; }

    // Declared before the window and so destroyed after it, as the folder holds the session's
    // configuration file.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

// A failed open returns from here at once, before the recording roles are installed. The settings
// windows are left out, as these tests use only the equipment's actions.
void TestDeviceActions::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(openSession(dir->path()));
    installRecordingRoles();
    installSettings(false);
}

// Takes things down in reverse: the window goes while the session and configuration it shows still
// exist, and the folder goes last because the session's file lies in it. The window is null when a
// test stopped before build().
void TestDeviceActions::cleanup()
{
    if (window) {
        window->close();
        window.reset();
    }
    closeSession();
    removeRoles();
    dir.reset();
}

// Each action meets six states: unloaded, edited or loaded, each stopped or running. The expected
// list is the exact sequence of calls, and saved tells whether the action writes the configuration
// first. That is so in three rows: loading an edited terminal, stopped or running, and starting an
// edited, stopped one.
void TestDeviceActions::currentEquipmentInEachState_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("saved");

    const QString load = QStringLiteral("load rt5");
    const QString start = QStringLiteral("start rt5");
    const QString stop = QStringLiteral("stop rt5");
    // An edit unloads, so loaded and modified never meet.
    QTest::newRow("load: unloaded, stopped") << "load" << false << false << false << QStringList{load} << false;
    QTest::newRow("load: edited, stopped") << "load" << false << false << true << QStringList{load} << true;
    // A running terminal is stopped for the load and started again after it, so it ends as it
    // began. One already loaded is left alone, as the last two load rows show.
    QTest::newRow("load: unloaded, running")
        << "load" << false << true << false << QStringList{stop, load, start} << false;
    QTest::newRow("load: edited, running") << "load" << false << true << true << QStringList{stop, load, start} << true;
    QTest::newRow("load: loaded, stopped") << "load" << true << false << false << QStringList{} << false;
    QTest::newRow("load: loaded, running") << "load" << true << true << false << QStringList{} << false;

    // Start brings in the load that is missing, but does nothing to a running terminal, even an
    // unloaded or edited one.
    QTest::newRow("start: unloaded, stopped")
        << "start" << false << false << false << QStringList{load, start} << false;
    QTest::newRow("start: edited, stopped") << "start" << false << false << true << QStringList{load, start} << true;
    QTest::newRow("start: unloaded, running") << "start" << false << true << false << QStringList{} << false;
    QTest::newRow("start: edited, running") << "start" << false << true << true << QStringList{} << false;
    QTest::newRow("start: loaded, stopped") << "start" << true << false << false << QStringList{start} << false;
    QTest::newRow("start: loaded, running") << "start" << true << true << false << QStringList{} << false;

    // Stop depends on the running flag alone and does not save edits.
    QTest::newRow("stop: unloaded, stopped") << "stop" << false << false << false << QStringList{} << false;
    QTest::newRow("stop: edited, stopped") << "stop" << false << false << true << QStringList{} << false;
    QTest::newRow("stop: unloaded, running") << "stop" << false << true << false << QStringList{stop} << false;
    QTest::newRow("stop: edited, running") << "stop" << false << true << true << QStringList{stop} << false;
    QTest::newRow("stop: loaded, stopped") << "stop" << true << false << false << QStringList{} << false;
    QTest::newRow("stop: loaded, running") << "stop" << true << true << false << QStringList{stop} << false;
}

void TestDeviceActions::currentEquipmentInEachState()
{
    QFETCH(QString, action);
    QFETCH(bool, loaded);
    QFETCH(bool, running);
    QFETCH(bool, modified);
    QFETCH(QStringList, expected);
    QFETCH(bool, saved);

    RtConfig *rt = addTerminal(5);
    build();
    HControl *control = controlOf(rt);
    // The mark is set before the flags because an edit unloads the terminal. The comparison below
    // makes sure that setting the flags has not cleared it.
    if (modified)
        rt->set_modified(true);
    control->set_loaded(loaded);
    control->set_running(running);
    QCOMPARE(rt->is_modified(), modified);
    // The flags were set without going through load or start; clearing the log leaves only what
    // the action itself causes.
    recorder().log.clear();
    // Taken before the trigger, so a row that expects no save can require the file to be the same
    // byte for byte.
    const QByteArray before = readFile(QString::fromStdString(DeviceSession::instance().confFile()->file_name()));

    selectRow(*window, rt);
    QAction *a = action == QLatin1String("load")    ? actions().acLoad
                 : action == QLatin1String("start") ? actions().acStart
                                                    : actions().acStop;
    a->trigger();

    QCOMPARE(recorder().log, expected);
    // Edited and then loaded, the mark is cleared by the save (true and not true gives false);
    // edited and then stopped, it stays (true and not false gives true).
    QCOMPARE(rt->is_modified(), modified && !saved);
    if (!saved)
        QCOMPARE(readFile(QString::fromStdString(DeviceSession::instance().confFile()->file_name())), before);
}

// A load told to fail is never followed by a start: alone, when it stopped
// a running terminal, and in a group start, which goes on with the next
// member.
void TestDeviceActions::failedLoadIsNeverFollowedByStart()
{
    // The terminal that fails stands between two that load, so the group walk must go on past it
    // to reach the third.
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt5 = addTerminal(5);
    RtConfig *rt7 = addTerminal(7);
    build();
    recorder().failingLoads = {QStringLiteral("rt5")};

    selectRow(*window, rt5);
    actions().acStart->trigger();
    QCOMPARE(recorder().log, QStringList{QStringLiteral("load rt5")});
    QVERIFY(!controlOf(rt5)->is_running());
    QCOMPARE(rowText(*window, rt5), utf8("ОУ 5\nСТОП"));

    // A running, edited terminal would normally get stop, load, start. With the load failing the
    // last step drops out, and the terminal is left stopped and unloaded.
    controlOf(rt5)->set_running(true);
    rt5->set_modified(true);
    recorder().log.clear();
    actions().acLoad->trigger();
    QCOMPARE(recorder().log, (QStringList{QStringLiteral("stop rt5"), QStringLiteral("load rt5")}));
    QVERIFY(!controlOf(rt5)->is_running());
    QVERIFY(!controlOf(rt5)->is_loaded());

    recorder().log.clear();
    // Terminals are taken from the end of the list: 7, 5, 3. Terminal 5 is tried again, since it
    // is still unloaded, and gets no start, while the terminal after it and the controller still
    // do.
    actions().acStartCommon->trigger();
    QCOMPARE(recorder().log, (QStringList{"load mt", "start mt", "load rt7", "start rt7", "load rt5", "load rt3",
                                          "start rt3", "load bc", "start bc"}));
    QVERIFY(!controlOf(rt5)->is_running());
    QVERIFY(controlOf(rt3)->is_running());
    QVERIFY(controlOf(rt7)->is_running());
}

// Group start: monitor, terminals from last to first, controller, members
// only, a running member left alone; group stop and stop-all walk forward.
void TestDeviceActions::groupWalks()
{
    addTerminal(3);
    RtConfig *rt9 = addTerminal(9, false);
    RtConfig *rt7 = addTerminal(7);
    build();
    // Terminal 7 is a member that already runs, so the group start has to pass it over.
    controlOf(rt7)->set_loaded(true);
    controlOf(rt7)->set_running(true);
    recorder().log.clear();

    actions().acStartCommon->trigger();
    // The list holds 3, 9, 7 in the order they were added. Walking back from the end skips 7,
    // which runs, and 9, which is no member, so terminal 3 alone is loaded and started.
    QCOMPARE(recorder().log, (QStringList{"load mt", "start mt", "load rt3", "start rt3", "load bc", "start bc"}));
    QVERIFY(!controlOf(rt9)->is_running());

    selectRow(*window, rt9);
    // Terminal 9 is started on its own, which gives the group stop a running terminal outside the
    // group to leave alone.
    actions().acStart->trigger();
    recorder().log.clear();
    actions().acStopCommon->trigger();
    QCOMPARE(recorder().log, (QStringList{"stop bc", "stop rt3", "stop rt7", "stop mt"}));
    QVERIFY(controlOf(rt9)->is_running());

    // With the group running again and terminal 9 still running, all five take part in stop-all.
    // The order follows the list, not the numbers: 3, 9, 7.
    actions().acStartCommon->trigger();
    recorder().log.clear();
    actions().acStopAll->trigger();
    QCOMPARE(recorder().log, (QStringList{"stop bc", "stop rt3", "stop rt9", "stop rt7", "stop mt"}));
}

void TestDeviceActions::enablingFollowsRowAndState()
{
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt7 = addTerminal(7);
    build();
    zor::device::Config &config = *currentConfig();
    // Gives the table its different states: a loaded but stopped controller, terminal 3 unloaded
    // and stopped, terminal 7 loaded and running, and a monitor left as it was built.
    controlOf(&config.bc)->set_loaded(true);
    controlOf(rt7)->set_loaded(true);
    controlOf(rt7)->set_running(true);

    // The flags are the enabled states expected once the row is current. The indexes are plain
    // QModelIndex values, good only while the model keeps its rows, and the loop below changes
    // just the selection.
    struct Case
    {
        const char *name;
        QModelIndex row;
        bool load, start, stop, remove, openWin;
    };
    const Case cases[] = {
        {"module", proxyIndexOf(*window, window->deviceModel()->indexOf(&config.common)), false, false, false, false,
         false},
        {"controller loaded", proxyIndexOf(*window, window->deviceModel()->indexOf(&config.bc)), false, true, false,
         false, true},
        {"terminals' folder", rtFolder(*window), false, false, false, false, false},
        {"terminal stopped", proxyIndexOf(*window, window->deviceModel()->indexOf(rt3)), true, true, false, true, true},
        {"terminal running", proxyIndexOf(*window, window->deviceModel()->indexOf(rt7)), false, false, true, false,
         true},
        {"add row", addRow(*window), false, false, false, false, false},
        {"monitor", proxyIndexOf(*window, window->deviceModel()->indexOf(&config.mt)), true, true, false, false, true},
        {"traces' folder", traceFolder(*window), false, false, false, false, false},
        {"open row", openRow(*window), false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // An invalid index would leave no row current, and a case that expects everything disabled
        // might then pass by accident.
        QVERIFY2(c.row.isValid(), c.name);
        window->deviceView()->setCurrentIndex(c.row);
        QVERIFY2(actions().acLoad->isEnabled() == c.load, c.name);
        QVERIFY2(actions().acStart->isEnabled() == c.start, c.name);
        QVERIFY2(actions().acStop->isEnabled() == c.stop, c.name);
        QVERIFY2(actions().acRemoveDevice->isEnabled() == c.remove, c.name);
        QVERIFY2(window->form()->acOpenWin->isEnabled() == c.openWin, c.name);
    }

    // The current row's actions follow its control at once.
    selectRow(*window, rt3);
    // The selection does not move between these changes and the checks, so the actions have to
    // react to the control's flags themselves.
    controlOf(rt3)->set_loaded(true);
    controlOf(rt3)->set_running(true);
    QVERIFY(!actions().acLoad->isEnabled());
    QVERIFY(actions().acStop->isEnabled());
    QVERIFY(!actions().acRemoveDevice->isEnabled());
}

void TestDeviceActions::groupActionsFollowMembersAndRunning()
{
    zor::device::Config &config = *currentConfig();
    // With the controller, the monitor and terminal 4 all outside it, the group is empty and
    // neither group action has anything to act on.
    config.bc.common_start = false;
    config.mt.common_start = false;
    RtConfig *rt4 = addTerminal(4, false);
    build();
    QVERIFY(!actions().acStartCommon->isEnabled());
    QVERIFY(!actions().acStopCommon->isEnabled());
    QVERIFY(!actions().acStopAll->isEnabled());

    // A running terminal outside the group enables stop-all only; the group's own actions look at
    // members.
    controlOf(rt4)->set_running(true);
    QVERIFY(!actions().acStartCommon->isEnabled());
    QVERIFY(!actions().acStopCommon->isEnabled());
    QVERIFY(actions().acStopAll->isEnabled());

    // The monitor becomes the only member. While it is stopped the group can be started but not
    // stopped, and once it runs the two swap.
    config.mt.common_start = true;
    controlOf(&config.mt)->set_running(false); // any change re-reads the group
    QVERIFY(actions().acStartCommon->isEnabled());
    QVERIFY(!actions().acStopCommon->isEnabled());
    controlOf(&config.mt)->set_running(true);
    QVERIFY(!actions().acStartCommon->isEnabled());
    QVERIFY(actions().acStopCommon->isEnabled());
}

// A file that cannot be written: one box, and nothing loaded or started,
// alone or in the group; the edits stay marked.
void TestDeviceActions::unsavableFileStopsTheAction()
{
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt5 = addTerminal(5);
    build();
    const QString file = QString::fromStdString(DeviceSession::instance().confFile()->file_name());
    // A folder takes the place of the file, so the save fails whatever rights the test runs with.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    rt3->set_modified(true);
    rt5->set_modified(true);
    // Three members are edited, yet one box is expected: the group start gives up at the first
    // failed save, and the unedited controller is not loaded either.
    currentConfig()->mt.set_modified(true);
    recorder().log.clear();

    zor::test::ModalAnswerer answerer;
    // The answer is queued before the trigger, because a modal box keeps trigger() from returning
    // until it is closed.
    answerer.answerNext(QMessageBox::Ok);
    actions().acStartCommon->trigger();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Ошибка"));
    QVERIFY(answerer.records().at(0).text.contains(file));
    QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
    QCOMPARE(recorder().log, QStringList{});
    QVERIFY(rt3->is_modified());

    answerer.answerNext(QMessageBox::Ok);
    selectRow(*window, rt5);
    actions().acLoad->trigger();
    // The records add up over the test, so the second attempt brings the count to two.
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(recorder().log, QStringList{});
    QVERIFY(!controlOf(rt5)->is_loaded());
    QCOMPARE(answerer.unexpected(), 0);

    QVERIFY(QDir(file).removeRecursively());
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its moc output is included after it.
QTEST_MAIN(TestDeviceActions)
#include "test_device_actions.moc"

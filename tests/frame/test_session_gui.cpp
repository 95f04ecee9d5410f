// The device session builds and tears down the user interface: the settings
// windows, then every equipment's control object and window in forward
// order; the stand-in roles the program uses until the roles arrive.
#include "HControl.h"
#include "SDWindow.h"
#include "devicesession.h"
#include "standinroles.h"

#include <QMdiArea>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace zor::device;
using zor::core::HControl;
using zor::core::IHControl;
using zor::core::ISDEquip;
using zor::core::RoleFactories;
using zor::core::SDWindow;

using BcEquip = zor::core::ISDEquipImpl<BcConfig, BcControl, BcWindow>;
using RtEquip = zor::core::ISDEquipImpl<RtConfig, RtControl, RtWindow>;
using MtEquip = zor::core::ISDEquipImpl<MtConfig, MtControl, MtWindow>;

// The settings windows live in a module this test does not link; these
// stand in for them under their names.
class ComCfgDlg : public SDWindow
{
public:
    ComCfgDlg() : SDWindow(nullptr) {}
};
class TxCfg : public SDWindow
{
public:
    TxCfg() : SDWindow(nullptr) {}
};

namespace {

// The shared log behind the order checks. Factories add an entry before they create something, the
// recording objects add one when destroyed, and the tests compare the whole list, so an extra or
// misplaced step fails as well as a missing one.
std::vector<std::string> events;

// Which equipment an ISDEquip* is, by the configuration it belongs to.
std::string nameOf(ISDEquip *e)
{
    // Compares addresses with the equipment of the current configuration. Terminals are named by
    // RT_Number and not by their position in the list; anything unknown becomes "?", which matches
    // no expected entry.
    Config &config = *currentConfig();
    if (e == config.bc.equip())
        return "bc";
    if (e == config.mt.equip())
        return "mt";
    for (RtConfig *rt : config.rt)
        if (e == rt->equip())
            return "rt" + std::to_string(rt->RT_Number);
    return "?";
}

// The name is looked up once in the constructor and kept, so the destructor can log it without
// asking the configuration again.
class RecordingControl : public HControl
{
public:
    explicit RecordingControl(ISDEquip *e) : HControl(e), name(nameOf(e)) {}
    ~RecordingControl() override { events.push_back("~control " + name); }
    std::string name;
};

// Logs an additional event if the equipment has no control yet. That entry is in none of the
// expected lists, so the wrong order fails the comparison.
class RecordingWindow : public SDWindow
{
public:
    explicit RecordingWindow(ISDEquip *e) : SDWindow(e), name(nameOf(e))
    {
        // The control comes first and is already in the equipment.
        if (e->control() == nullptr)
            events.push_back("window before control " + name);
    }
    ~RecordingWindow() override { events.push_back("~window " + name); }
    std::string name;
};

// Creation is logged by the factory, before the constructor runs, and destruction by the object's
// destructor. The destroy functions therefore only delete; logging there too would double the
// entries.
RoleFactories recordingFactories()
{
    RoleFactories f;
    f.create_control = [](ISDEquip *e) -> IHControl * {
        events.push_back("control " + nameOf(e));
        return new RecordingControl(e);
    };
    f.destroy_control = [](IHControl *c) { delete c; };
    f.create_window = [](ISDEquip *e) -> SDWindow * {
        events.push_back("window " + nameOf(e));
        return new RecordingWindow(e);
    };
    f.destroy_window = [](SDWindow *w) { delete w; };
    return f;
}

// The events get a "?" when a factory is handed a session or common configuration other than the
// current one. Destruction is logged in the destroy functions, because the two window classes
// above record nothing themselves.
CommonWindowFactories recordingCommonWindows()
{
    CommonWindowFactories f;
    f.create_com_cfg_dlg = [](DeviceSession *s, CommonConfig *c) {
        events.push_back(s == currentSession() && c == &currentConfig()->common ? "ComCfgDlg" : "ComCfgDlg?");
        return new ComCfgDlg;
    };
    f.destroy_com_cfg_dlg = [](ComCfgDlg *w) {
        events.push_back("~ComCfgDlg");
        delete w;
    };
    f.create_tx_cfg = [](DeviceSession *s, CommonConfig *c) {
        events.push_back(s == currentSession() && c == &currentConfig()->common ? "TxCfg" : "TxCfg?");
        return new TxCfg;
    };
    f.destroy_tx_cfg = [](TxCfg *w) {
        events.push_back("~TxCfg");
        delete w;
    };
    return f;
}

// The terminals are appended in the given order and handed over to the configuration as raw
// pointers; the tests do not delete them but leave that list to the reset in cleanup().
void addTerminals(std::initializer_list<unsigned> numbers)
{
    for (unsigned n : numbers) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(n);
        currentConfig()->rt.push_back(rt);
    }
}

} // namespace

class TestSessionGui : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        area = std::make_unique<QMdiArea>();
        // Has to be set before a test builds the interface, since the windows are expected to
        // appear in this area.
        zor::gui::sharedMdiArea = area.get();
        events.clear();
    }
    // The factories, the configuration and the shared area pointer outlive a single test, so each
    // is put back here, even after a test that stopped halfway.
    void cleanup()
    {
        BcEquip::factories() = RoleFactories();
        RtEquip::factories() = RoleFactories();
        MtEquip::factories() = RoleFactories();
        DeviceSession::commonWindowFactories() = CommonWindowFactories();
        currentConfig()->reset();
        // Cleared before the area is deleted, so the shared pointer does not dangle.
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        // Objects given to deleteLater() go only when their event is delivered. Sending the events
        // by type does that now, without an event loop, and keeps leftovers out of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void buildsAndTearsDownInOrder()
    {
        BcEquip::factories() = recordingFactories();
        RtEquip::factories() = recordingFactories();
        MtEquip::factories() = recordingFactories();
        DeviceSession::commonWindowFactories() = recordingCommonWindows();
        // Deliberately unsorted numbers: the expected lists show 4, 7, 1, so building follows the
        // configuration's list and not the terminal numbers.
        addTerminals({4, 7, 1});
        DeviceSession &s = DeviceSession::instance();
        Config &config = *s.config();

        // Building again after a teardown shows that destroyGui() leaves nothing behind that would
        // get in the way of the next createGui().
        for (int cycle = 0; cycle < 3; ++cycle) {
            events.clear();
            s.createGui();
            const std::vector<std::string> built = {"ComCfgDlg",   "TxCfg",      "control bc",  "window bc",
                                                    "control rt4", "window rt4", "control rt7", "window rt7",
                                                    "control rt1", "window rt1", "control mt",  "window mt"};
            QCOMPARE(events, built);
            QVERIFY(config.common.com_cfg_dlg() != nullptr);
            QVERIFY(config.common.tx_cfg() != nullptr);
            // A failed check in the lambda returns only from the lambda, but the test is still
            // marked as failed.
            s.forEachEquip([](ISDEquip *e) {
                QVERIFY(e->control() != nullptr);
                QVERIFY(e->window() != nullptr);
                QCOMPARE(e->window()->equip(), e);
            });
            // Two settings windows, the bc window, three terminal windows and the mt window: 2 + 1
            // + 3 + 1 = 7.
            QCOMPARE(area->subWindowList().size(), 7);

            // The configuration's edits reach the control.
            IHControl *rt7 = config.rt[1]->equip()->control();
            // Loaded first, so that the change to "not loaded" after set_modified() can be seen.
            // Were the control not told of the edit, it would go on claiming to be loaded.
            rt7->load();
            config.rt[1]->set_modified(true);
            QVERIFY(!rt7->is_loaded());

            events.clear();
            s.destroyGui();
            // Teardown visits the groups in the same order as building, but within each equipment
            // the window goes before the control, the reverse of how they were made.
            const std::vector<std::string> torn = {"~ComCfgDlg",  "~TxCfg",       "~window bc",  "~control bc",
                                                   "~window rt4", "~control rt4", "~window rt7", "~control rt7",
                                                   "~window rt1", "~control rt1", "~window mt",  "~control mt"};
            QCOMPARE(events, torn);
            QVERIFY(config.common.com_cfg_dlg() == nullptr);
            QVERIFY(config.common.tx_cfg() == nullptr);
            s.forEachEquip([](ISDEquip *e) {
                QVERIFY(e->control() == nullptr);
                QVERIFY(e->window() == nullptr);
            });
            // Subwindows may still be waiting for deferred deletion, so the area is looked at only
            // after those events are delivered.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(area->subWindowList().isEmpty());
        }
    }

    // No common factories are installed and no terminals added, so createGui() builds just bc and
    // mt and must cope with the absent settings windows.
    void settingsWindowsNotInstalledStayNull()
    {
        BcEquip::factories() = recordingFactories();
        RtEquip::factories() = recordingFactories();
        MtEquip::factories() = recordingFactories();
        DeviceSession &s = DeviceSession::instance();
        s.createGui();
        QCOMPARE(events, (std::vector<std::string>{"control bc", "window bc", "control mt", "window mt"}));
        QVERIFY(s.config()->common.com_cfg_dlg() == nullptr);
        QVERIFY(s.config()->common.tx_cfg() == nullptr);
        s.destroyGui();
    }

    void aSettingsWindowWithoutItsDestroyerIsRefused()
    {
        CommonWindowFactories f = recordingCommonWindows();
        f.destroy_tx_cfg = nullptr;
        DeviceSession::commonWindowFactories() = f;
        // The refusal has to come before anything is created. ComCfgDlg has both its functions,
        // yet the empty log shows that not even it was built, so there is no window left over that
        // nobody can destroy.
        QVERIFY_EXCEPTION_THROWN(DeviceSession::instance().createCommonWindows(&currentConfig()->common),
                                 std::logic_error);
        QVERIFY(events.empty());
    }

    void standInRolesClaimNoState()
    {
        RtEquip::factories() = recordingFactories(); // a role of its own stays
        installStandInRoles();
        addTerminals({3});
        DeviceSession &s = DeviceSession::instance();
        s.createGui();
        QCOMPARE(events, (std::vector<std::string>{"control rt3", "window rt3"}));
        for (ISDEquip *e : {s.config()->bc.equip(), s.config()->mt.equip()}) {
            IHControl *c = e->control();
            QVERIFY(c != nullptr);
            QVERIFY(e->window() != nullptr);
            QCOMPARE(e->window()->equip(), e);
            QSignalSpy changed(c, &IHControl::changed);
            c->load();
            c->start();
            QVERIFY(!c->is_loaded());
            QVERIFY(!c->is_running());
            c->stop();
            QCOMPARE(changed.count(), 0);
        }
        // The windows of bc, rt3 and mt; the settings windows are absent because no common
        // factories are installed.
        QCOMPARE(area->subWindowList().size(), 3);
        s.destroyGui();
        // The log was not cleared after building, so it holds creation and destruction of rt3
        // together.
        QCOMPARE(events, (std::vector<std::string>{"control rt3", "window rt3", "~window rt3", "~control rt3"}));
        QVERIFY(s.config()->bc.equip()->control() == nullptr);
    }

private:
    // Made anew for each test in init(), so one test's subwindows are not counted in another.
    std::unique_ptr<QMdiArea> area;
};

QTEST_MAIN(TestSessionGui)
#include "test_session_gui.moc"

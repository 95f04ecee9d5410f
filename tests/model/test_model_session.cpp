// Modified flags and their signals, the equipment framework's configuration
// side and the device session's walk over the equipments.

#include "config.h"
#include "devicesession.h"
#include "IHControl.h"
#include "model_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zor::device;

namespace {

// Records every signal of an IConfig in order; the connections end with
// the log.
struct SignalLog
{
    std::vector<std::string> events;
    // The receiver of the connections. Members are destroyed in reverse order, so the connections
    // end while the vector they write to still exists.
    QObject context;
    // May be called for several objects: all of them append to the same vector, which keeps their
    // relative order, and the prefix tells them apart. The name is captured by value because the
    // caller's string may be a temporary.
    void watch(zor::core::IConfig *c, const std::string &who)
    {
        QObject::connect(c, &zor::core::IConfig::modified_changed, &context,
                         [this, who](bool m) { events.push_back(who + ":modified_changed(" + (m ? "1" : "0") + ")"); });
        QObject::connect(c, &zor::core::IConfig::was_modified, &context,
                         [this, who] { events.push_back(who + ":was_modified"); });
    }
};

// A control object that only counts set_config_modified().
class CountingControl : public zor::core::IHControl
{
public:
    int stale = 0;
    bool is_loaded() const override { return false; }
    bool is_running() const override { return false; }
    void set_config_modified() override { ++stale; }
    void load() override {}
    void start() override {}
    void stop() override {}
    void set_unloaded() override {}
};

// The tests share the one session of the process. Its configuration is emptied after each of them,
// even when an assertion ended the test early, so the next one starts without terminals.
class ModelSession : public ::testing::Test
{
protected:
    void TearDown() override { DeviceSession::instance().config()->reset(); }
};

} // namespace

// Setting a flag to the value it already has still emits. A change to true sends modified_changed
// first and was_modified second, while a change to false sends modified_changed alone. A call
// without an argument means true.
TEST_F(ModelSession, SetModifiedEmitsEveryTimeInOrder)
{
    CommonConfig common;
    BcConfig bc(common);
    SignalLog log;
    log.watch(&bc, "bc");
    log.watch(&common, "common");
    // The casts give both list elements the same type, without which the braced list would not
    // compile.
    for (zor::core::IConfig *c : {static_cast<zor::core::IConfig *>(&bc), static_cast<zor::core::IConfig *>(&common)}) {
        EXPECT_FALSE(c->is_modified());
        c->set_modified(false);
        c->set_modified(true);
        EXPECT_TRUE(c->is_modified());
        c->set_modified(true);
        c->set_modified();
        c->set_modified(false);
        EXPECT_FALSE(c->is_modified());
    }
    // The five calls above give eight events: one for each of the two false calls and two for each
    // of the three true calls.
    const std::vector<std::string> once = {"modified_changed(0)", "modified_changed(1)", "was_modified",
                                           "modified_changed(1)", "was_modified",        "modified_changed(1)",
                                           "was_modified",        "modified_changed(0)"};
    std::vector<std::string> expected;
    for (const char *who : {"bc", "common"})
        for (const std::string &e : once)
            expected.push_back(std::string(who) + ":" + e);
    EXPECT_EQ(log.events, expected);
}

TEST_F(ModelSession, SetSavedEmitsWasSavedAndKeepsTheFlag)
{
    CommonConfig common;
    int saved = 0;
    QObject::connect(&common, &zor::core::ICComHelper::was_saved, [&] { ++saved; });
    common.set_modified(true);
    common.set_saved();
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(common.is_modified());
    common.reset();
    EXPECT_TRUE(common.is_modified()); // reset leaves the flag alone
    EXPECT_EQ(common.com_cfg_dlg(), nullptr);
    EXPECT_EQ(common.tx_cfg(), nullptr);
}

// The terminals are visited in list order, not by address, which is why 4 is added ahead of 2.
TEST_F(ModelSession, ClearAllModifiedGoesBusControllerTerminalsMonitorThenCommon)
{
    Config &config = *DeviceSession::instance().config();
    for (unsigned n : {4u, 2u}) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(n);
        config.rt.push_back(rt);
    }
    SignalLog log;
    log.watch(&config.bc, "bc");
    log.watch(config.rt[0], "rt4");
    log.watch(config.rt[1], "rt2");
    log.watch(&config.mt, "mt");
    log.watch(&config.common, "common");
    config.rt[1]->set_modified(true);
    // Drops the events caused by setting the flag, so that the log holds just those of
    // clearAllModified().
    log.events.clear();

    DeviceSession::instance().clearAllModified();
    // All five objects emit, although a single terminal had its flag set.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"bc:modified_changed(0)", "rt4:modified_changed(0)", "rt2:modified_changed(0)",
                                        "mt:modified_changed(0)", "common:modified_changed(0)"}));
    EXPECT_FALSE(config.rt[1]->is_modified());
}

// The second argument selects the direction: false walks from the bus controller through the
// terminals to the monitor, true walks exactly the other way. The common part is not visited.
TEST_F(ModelSession, ForEachEquipWalksForwardAndBackward)
{
    DeviceSession &s = DeviceSession::instance();
    Config &config = *s.config();
    std::vector<zor::core::ISDEquip *> seen;
    auto record = [&seen](zor::core::ISDEquip *e) { seen.push_back(e); };

    // With no terminals in the list, the walk still gives the controller and the monitor.
    s.forEachEquip(record, false);
    EXPECT_EQ(seen, (std::vector<zor::core::ISDEquip *>{config.bc.equip(), config.mt.equip()}));
    seen.clear();
    s.forEachEquip(record, true);
    EXPECT_EQ(seen, (std::vector<zor::core::ISDEquip *>{config.mt.equip(), config.bc.equip()}));

    // Added out of numeric order to show that the walk follows the list: 9 comes before 3 going
    // forward and after it going backward.
    for (unsigned n : {9u, 3u}) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(n);
        config.rt.push_back(rt);
    }
    seen.clear();
    s.forEachEquip(record, false);
    EXPECT_EQ(seen, (std::vector<zor::core::ISDEquip *>{config.bc.equip(), config.rt[0]->equip(), config.rt[1]->equip(),
                                                        config.mt.equip()}));
    seen.clear();
    s.forEachEquip(record, true);
    EXPECT_EQ(seen, (std::vector<zor::core::ISDEquip *>{config.mt.equip(), config.rt[1]->equip(), config.rt[0]->equip(),
                                                        config.bc.equip()}));
    EXPECT_TRUE(s.rtNumberInUse(3));
    EXPECT_TRUE(s.rtNumberInUse(9));
    EXPECT_FALSE(s.rtNumberInUse(0)); // the controller and the monitor have no address
}

TEST_F(ModelSession, NamesOfAClosedSession)
{
    DeviceSession &s = DeviceSession::instance();
    // The argument is the separator put between the three parts of the name; the key of the
    // configuration file uses the form with '#'.
    EXPECT_EQ(s.name('#'), "VXI#0#0");
    EXPECT_EQ(s.name('-'), "VXI-0-0");
    EXPECT_EQ(s.configFileKey(), "devices/VXI#0#0/configfile");
    EXPECT_EQ(s.driverSession(), 0u);
    EXPECT_EQ(s.memorySession(), nullptr);
    EXPECT_EQ(currentSession(), &s);
    EXPECT_EQ(currentConfig(), s.config());
}

// Control and window objects come from factories that are set per equipment type. The test goes
// from no factories, where create() throws, to a counting control that create() makes and
// destroy() gives up.
TEST_F(ModelSession, EquipmentBindsConfigurationAndControlThroughTheRoleFactories)
{
    using Equip = zor::core::ISDEquipImpl<MtConfig, MtControl, MtWindow>;
    CommonConfig common;
    MtConfig mt(common);
    Equip *equip = mt.equipImpl();
    EXPECT_EQ(equip->cfg(), &mt);
    EXPECT_EQ(equip->config(), static_cast<zor::core::ISDConfig *>(&mt));
    EXPECT_EQ(equip->control(), nullptr);
    EXPECT_EQ(equip->window(), nullptr);
    EXPECT_THROW(equip->create(), std::logic_error); // no role installed

    // Static, so that the lambdas below can reach them without capturing anything.
    static CountingControl *made = nullptr;
    static int windows_destroyed = 0;
    zor::core::RoleFactories f;
    // Also keeps the concrete pointer, since control() does not give access to the counter.
    f.create_control = [](zor::core::ISDEquip *) -> zor::core::IHControl * { return made = new CountingControl; };
    f.destroy_control = [](zor::core::IHControl *c) { delete c; };
    f.create_window = [](zor::core::ISDEquip *) -> zor::core::SDWindow * { return nullptr; };
    f.destroy_window = [](zor::core::SDWindow *) { ++windows_destroyed; };
    Equip::factories() = f;

    equip->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(equip->control(), made);
    // Two of these three calls set the flag to true, and those are the ones that emit
    // was_modified, hence a count of 2.
    mt.set_modified(true);
    mt.set_modified(false);
    mt.set_modified(true);
    EXPECT_EQ(made->stale, 2); // was_modified() reaches set_config_modified()
    // The control is gone after this call, so made must not be dereferenced any more.
    equip->destroy();
    EXPECT_EQ(equip->control(), nullptr);
    EXPECT_EQ(windows_destroyed, 0); // there was no window
    // The factories belong to the type and not to this object, so they would otherwise stay
    // installed for later tests.
    Equip::factories() = zor::core::RoleFactories();

    // An equipment may be built without a configuration; config() then returns null.
    zor::core::ISDEquipImpl<BcConfig, BcControl, BcWindow> empty(nullptr);
    EXPECT_EQ(empty.config(), nullptr);
}

TEST_F(ModelSession, SaveConfigClearsTheFlagsOnlyWhenTheSaveSucceeds)
{
    DeviceSession &s = DeviceSession::instance();
    Config &config = *s.config();
    auto *rt = new RtConfig;
    // The configuration owns the terminal from here on. The raw pointer stays usable until the
    // fixture resets the configuration.
    config.rt.push_back(rt);
    // The throw expected below depends on this. The fixture resets the configuration but not the
    // file name, so the test stops here if a name is already set.
    ASSERT_EQ(s.confFile()->file_name(), "");
    config.bc.set_modified(true);
    rt->set_modified(true);
    config.common.set_modified(true);

    EXPECT_THROW(s.saveConfig(), std::runtime_error); // no file name yet
    // A failed save must leave each flag as it was, because the changes are still not on disk.
    EXPECT_TRUE(config.bc.is_modified());
    EXPECT_TRUE(rt->is_modified());
    EXPECT_TRUE(config.common.is_modified());

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("session.zorcfg")).toStdString();
    // Gives the session the file name that saveConfig() needs.
    s.confFile()->save_as(path);
    // Changed between the two saves, so finding 9 in the file proves that saveConfig() wrote it
    // and not save_as().
    config.bc.repeat = 9;
    s.saveConfig();
    EXPECT_FALSE(config.bc.is_modified());
    EXPECT_FALSE(rt->is_modified());
    EXPECT_FALSE(config.mt.is_modified());
    EXPECT_FALSE(config.common.is_modified());

    Config back;
    // Reads the file into a separate configuration, so the check sees what is on disk and not what
    // the session holds in memory.
    qvo::io::ConfFile(&back).load(path);
    EXPECT_EQ(back.bc.repeat, 9u);
    ASSERT_EQ(back.rt.size(), 1u);
}

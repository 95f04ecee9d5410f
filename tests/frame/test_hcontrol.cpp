// The control object's default bodies as the equipment binds them to its
// configuration: the two flags and the order of the signals.
#include "HControl.h"
#include "IBCControl.h"
#include "ISDConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zor::core::HControl;
using zor::core::IHControl;
using zor::core::ISDEquip;
using zor::core::SDWindow;

// An incomplete type is enough here, because the alias below only names TestConfig as a template
// argument.
class TestConfig;
using TestEquip = zor::core::ISDEquipImpl<TestConfig, HControl, SDWindow>;

class TestConfig : public zor::core::ISDConfigImpl2<TestConfig, HControl, SDWindow>
{
public:
    // The base gets this before common_start is initialised, so its constructor must not read that
    // member through the pointer.
    TestConfig() : ISDConfigImpl2(this) {}
    bool common_start = true;
};

// A control object that also answers the bus controller's question.
class WaitingControl : public HControl, public zor::core::IBCControl
{
    Q_OBJECT
    Q_INTERFACES(zor::core::IBCControl)
public:
    explicit WaitingControl(ISDEquip *equip) : HControl(equip) {}
    bool waiting_for_start() const override { return true; }
};

// An equipment whose control is a plain HControl and which has no window.
class HControlTest : public ::testing::Test
{
protected:
    // The order matters: the factories must be in place before create() makes the control, and the
    // control must exist before its signals can be connected. Signals sent during create()
    // therefore never reach log.
    void SetUp() override
    {
        zor::core::RoleFactories f;
        f.create_control = [](ISDEquip *e) -> IHControl * { return new HControl(e); };
        f.create_window = [](ISDEquip *) -> SDWindow * { return nullptr; };
        f.destroy_window = [](SDWindow *) {};
        // The factories belong to the equipment type, not to config, so they would outlast this
        // test if TearDown did not reset them.
        TestEquip::factories() = f;
        config.equipImpl()->create();
        control = config.equipImpl()->ctl();
        // These connections have no receiver object, so they last as long as the control. The
        // lambdas write into this fixture, which must not go before the control does.
        QObject::connect(control, &IHControl::loaded_changed, [this](bool v) { log.push_back(v ? "L1" : "L0"); });
        QObject::connect(control, &IHControl::running_changed, [this](bool v) { log.push_back(v ? "R1" : "R0"); });
        QObject::connect(control, &IHControl::changed, [this] { log.push_back("C"); });
    }
    // A test may already have called destroy() itself, as TheEquipmentHandsOutItsParts does, so a
    // second call has to be harmless.
    void TearDown() override
    {
        config.equipImpl()->destroy();
        TestEquip::factories() = zor::core::RoleFactories();
    }

    TestConfig config;
    // Borrowed from the equipment and not reset: after destroy() it must not be dereferenced.
    HControl *control = nullptr;
    std::vector<std::string> log;
};

// One row of a running scenario: the flags are those expected after act, starting from what the
// previous row left. Inserting or moving a row can change the expectations of the rows below it.
struct Step
{
    const char *call;
    std::function<void(TestConfig &, HControl &)> act;
    bool loaded;
    bool running;
    std::vector<std::string> emitted;
};

// The two flags move independently. With both true, set_modified(true) clears only loaded and logs
// L0, C; the following stop clears running and logs R0, C. Repeated calls emit again although no
// flag changes, while set_modified(false) emits nothing.
TEST_F(HControlTest, CallsMoveTheFlagsAndEmitOnEveryCall)
{
    const std::vector<Step> steps = {
        {"load", [](TestConfig &, HControl &c) { c.load(); }, true, false, {"L1", "C"}},
        {"load again", [](TestConfig &, HControl &c) { c.load(); }, true, false, {"L1", "C"}},
        {"set_modified(false)", [](TestConfig &f, HControl &) { f.set_modified(false); }, true, false, {}},
        {"set_modified(true)", [](TestConfig &f, HControl &) { f.set_modified(true); }, false, false, {"L0", "C"}},
        {"set_modified(true) again",
         [](TestConfig &f, HControl &) { f.set_modified(true); },
         false,
         false,
         {"L0", "C"}},
        {"set_modified()", [](TestConfig &f, HControl &) { f.set_modified(); }, false, false, {"L0", "C"}},
        {"load", [](TestConfig &, HControl &c) { c.load(); }, true, false, {"L1", "C"}},
        {"start", [](TestConfig &, HControl &c) { c.start(); }, true, true, {"R1", "C"}},
        {"start again", [](TestConfig &, HControl &c) { c.start(); }, true, true, {"R1", "C"}},
        {"edited while running", [](TestConfig &f, HControl &) { f.set_modified(true); }, false, true, {"L0", "C"}},
        {"stop", [](TestConfig &, HControl &c) { c.stop(); }, false, false, {"R0", "C"}},
        {"stop again", [](TestConfig &, HControl &c) { c.stop(); }, false, false, {"R0", "C"}},
        {"set_loaded(true)", [](TestConfig &, HControl &c) { c.set_loaded(true); }, true, false, {"L1", "C"}},
        {"set_unloaded", [](TestConfig &, HControl &c) { c.set_unloaded(); }, false, false, {"L0", "C"}},
        {"set_unloaded again", [](TestConfig &, HControl &c) { c.set_unloaded(); }, false, false, {"L0", "C"}},
        {"set_running(true)", [](TestConfig &, HControl &c) { c.set_running(true); }, false, true, {"R1", "C"}},
        {"set_config_modified", [](TestConfig &, HControl &c) { c.set_config_modified(); }, false, true, {"L0", "C"}},
        {"set_running(false)", [](TestConfig &, HControl &c) { c.set_running(false); }, false, false, {"R0", "C"}},
    };
    EXPECT_FALSE(control->is_loaded());
    EXPECT_FALSE(control->is_running());
    for (const Step &s : steps) {
        // Cleared for each step, so emitted lists that step's signals alone.
        log.clear();
        s.act(config, *control);
        EXPECT_EQ(control->is_loaded(), s.loaded) << s.call;
        EXPECT_EQ(control->is_running(), s.running) << s.call;
        EXPECT_EQ(log, s.emitted) << s.call;
    }
}

TEST_F(HControlTest, TheEquipmentHandsOutItsParts)
{
    ISDEquip *equip = config.equip();
    EXPECT_EQ(equip->control(), control);
    EXPECT_EQ(equip->window(), nullptr);
    EXPECT_EQ(equip->config(), &config);
    // From here the fixture's control pointer is stale, so the equipment is asked instead.
    config.equipImpl()->destroy();
    EXPECT_EQ(equip->control(), nullptr);
    config.set_modified(true); // the connection went with the control
    EXPECT_TRUE(log.empty());
}

// Q_INTERFACES makes the interface visible to qobject_cast. The cast starts from IHControl, which
// has no static relation to IBCControl; the plain control lacks the declaration and yields null.
TEST(IBCControl, ReachedByTheMetaObjectCastOnlyWhereDeclared)
{
    WaitingControl waiting(nullptr);
    HControl plain(nullptr);
    IHControl *asControl = &waiting;
    zor::core::IBCControl *bc = qobject_cast<zor::core::IBCControl *>(asControl);
    // Fatal on failure, since the next line dereferences bc.
    ASSERT_NE(bc, nullptr);
    EXPECT_TRUE(bc->waiting_for_start());
    EXPECT_EQ(qobject_cast<zor::core::IBCControl *>(static_cast<IHControl *>(&plain)), nullptr);
    EXPECT_TRUE(waiting.inherits("zor::core::IHControl"));
}

} // namespace

#include "test_hcontrol.moc"

// The module's sync lines: the two outputs raised by the words the module
// hears (rules in rt_bm_rules and bm_mask), and sync_in_2 with its internal
// generator as the controller's start signal.
#include "bus_fixture.h"

namespace bustest {
namespace {

// Bits of com_cfg: the switches for the sync input and the two outputs, and the internal generator
// that drives sync_in_2.
constexpr uint32_t kSyncIn2 = 1u << 9, kSyncOut1 = 1u << 10, kSyncOut2 = 1u << 11, kGen2 = 1u << 29;
// Bits of the rules register that choose which words raise sync_1_out. Without kCmdSync only data
// words count, and with neither bus bit only bus A does. The same register holds the terminal
// address for sync_2_out from bit 3 up and the generator period from bit 16 up.
constexpr uint32_t kCmdSync = 1u << 8, kOnError = 1u << 9, kAfterPause = 1u << 10, kAnyBus = 1u << 11,
                   kBusBRule = 1u << 12;
// Read from creg; either bit set counts as a running frame.
constexpr uint32_t kBusyBits = 1u << 21 | 1u << 25;

class SyncTest : public BusTest
{
public:
    struct Put
    {
        int bus;
        // Ticks after the common start that traffic() picks, not an absolute time.
        uint64_t at;
        uint16_t value;
        bool cs;
        uint32_t status;
    };

protected:
    // Puts the words on the buses, lets them pass and returns the pulses of one line.
    std::vector<SyncPulse> traffic(const std::vector<Put> &puts, SyncLine line)
    {
        // The 100 ticks of lead keep the first word in the future while the list is being queued.
        const uint64_t t0 = bus->now() + 100;
        // Both logs are emptied first, so that what is read back below belongs to these words
        // alone.
        bus->takeLog();
        bus->takeSyncLog();
        for (const Put &p : puts) {
            RawWord w;
            w.bus = p.bus;
            w.start = t0 + p.at;
            w.value = p.value;
            w.commandSync = p.cs;
            w.status = p.status;
            bus->putWord(w);
        }
        // Long enough for kTraffic, whose last word ends 1280 ticks after the call.
        run(4000);
        // Kept for endOf(), which therefore knows only the words of the latest traffic() call.
        ends_.clear();
        for (const BusLogEntry &e : bus->takeLog())
            ends_.push_back({e.value, e.end});
        std::vector<SyncPulse> out;
        for (const SyncPulse &p : bus->takeSyncLog())
            if (p.line == line)
                out.push_back(p);
        return out;
    }
    static std::vector<uint16_t> values(const std::vector<SyncPulse> &pulses)
    {
        std::vector<uint16_t> v;
        for (const SyncPulse &p : pulses)
            v.push_back(p.value);
        return v;
    }
    // Looks a word up by its value and returns the first match, so the values in one traffic list
    // must differ. An unknown value gives 0, which no real pulse time equals, so the comparison in
    // the test fails.
    uint64_t endOf(uint16_t value) const
    {
        for (const auto &e : ends_)
            if (e.first == value)
                return e.second;
        return 0;
    }
    bool busy() { return readRegister(kCreg) & kBusyBits; }

    std::vector<std::pair<uint16_t, uint64_t>> ends_;
};

// The values are chosen for their fields. Four data words share the high byte 0x12, so one mask
// selects them and the other rules tell them apart. Shifted right by 11, 0x2821 and 0x2C00 both
// give address 5, 0x3000 gives 6, and the data word 0x1234 gives 2.
const std::vector<SyncTest::Put> kTraffic = {
    {0, 0, 0x2821, true, 0},                                          // command word, terminal 5
    {0, 80, 0x1234, false, 0},                                        // contiguous data word
    {0, 300, 0x12FF, false, 0},                                       // data word after a pause
    {1, 500, 0x1256, false, 0},                                       // data word on bus B
    {0, 700, 0x1277, false, kRecParErr | kRecError | ferbField(20u)}, // faulty data word
    {1, 900, 0x2C00, true, 0},                                        // status word of terminal 5 on bus B
    {0, 1100, 0x3000, true, 0},                                       // command word, terminal 6
};

TEST_F(SyncTest, SyncOut1FollowsTheWordRulesAndTheCompareWord)
{
    struct Case
    {
        const char *name;
        uint32_t comCfg;
        uint32_t rules;
        // A word matches if it equals the content in the bits set in the mask. With 0xFF001200
        // only the high byte 0x12 counts, and a mask of 0 lets any value through.
        uint32_t mask; // compare mask in 31..16, content in 15..0
        std::vector<uint16_t> pulses;
    };
    // In the command/status case 0xFC002800 compares the top six bits: 0x2821 & 0xFC00 is 0x2800
    // and matches, while 0x2C00 differs in bit 10 and 0x3000 in the address. A faulty word still
    // raises a pulse without kOnError; that bit only shuts out the good ones.
    const Case cases[] = {
        {"data words on bus A under the mask", kSyncOut1, 0, 0xFF001200, {0x1234, 0x12FF, 0x1277}},
        {"only after a pause", kSyncOut1, kAfterPause, 0xFF001200, {0x12FF, 0x1277}},
        {"only faulty words", kSyncOut1, kOnError, 0xFF001200, {0x1277}},
        {"bus B only", kSyncOut1, kBusBRule, 0xFF001200, {0x1256}},
        {"either bus, no mask", kSyncOut1, kAnyBus, 0, {0x1234, 0x12FF, 0x1256, 0x1277}},
        {"whole word compared", kSyncOut1, kAnyBus, 0xFFFF12FF, {0x12FF}},
        {"command/status sync", kSyncOut1, kAnyBus | kCmdSync, 0xFC002800, {0x2821}},
        {"command/status sync, bus B", kSyncOut1, kBusBRule | kCmdSync, 0, {0x2C00}},
        {"output off", 0, kAnyBus, 0, {}},
        {"receiver A off", kSyncOut1 | 1u << 4, kAnyBus, 0, {0x1256}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one module, so all three registers are written anew each time and
        // nothing carries over.
        writeRegister(kComCfg, c.comCfg);
        writeRegister(kRules, c.rules);
        writeRegister(15, c.mask);
        const auto pulses = traffic(kTraffic, SyncLine::Out1);
        EXPECT_EQ(values(pulses), c.pulses);
        for (const SyncPulse &p : pulses)
            EXPECT_EQ(p.time, endOf(p.value)) << "pulse at the end of the word";
    }
}

TEST_F(SyncTest, SyncOut2MarksCommandAndStatusWordsOfOneTerminal)
{
    struct Case
    {
        uint32_t comCfg;
        unsigned address;
        std::vector<uint16_t> pulses;
    };
    // Address 5 is matched on both buses, by a command on A and a status word on B, so this output
    // does not depend on the bus. The last case has the output switched off.
    for (const Case &c : {Case{kSyncOut2, 5, {0x2821, 0x2C00}}, Case{kSyncOut2, 6, {0x3000}},
                          Case{kSyncOut2, 2, {}} /* 0x1234 has the field 2 but is a data word */, Case{0, 5, {}}}) {
        SCOPED_TRACE(c.address);
        writeRegister(kComCfg, c.comCfg);
        // The address sits from bit 3 up, so terminal 5 gives 0x28. kAnyBus is added only to show
        // that it has no effect on this line.
        writeRegister(kRules, c.address << 3 | kAnyBus); // sync_1_out rules do not matter
        EXPECT_EQ(values(traffic(kTraffic, SyncLine::Out2)), c.pulses);
    }
    // A faulty command word raises nothing.
    writeRegister(kComCfg, kSyncOut2);
    // The same command word as in the first case, which did raise a pulse there, but now marked
    // with a parity error.
    writeRegister(kRules, 5u << 3);
    EXPECT_TRUE(traffic({{0, 0, 0x2821, true, kRecParErr | kRecError | ferbField(20u)}}, SyncLine::Out2).empty());
}

TEST_F(SyncTest, SyncOut2SeesTheControllersCommandAndTheTerminalsAnswer)
{
    answer(5, 1, true, 63, block(0, {0x1111, 0x2222}));
    writeRegister(kRtEna, 1u << 5);
    // Sent on bus B, so both pulses must carry bus 1.
    loadFrame({{cmd(1, commandWord(5, true, 1, 2))}}, {1});
    writeRegister(kRules, 5u << 3);
    writeRegister(kComCfg, kSyncOut2);
    bus->takeSyncLog();
    startFrame();
    run(4000);
    std::vector<SyncPulse> out2;
    for (const SyncPulse &p : bus->takeSyncLog())
        if (p.line == SyncLine::Out2)
            out2.push_back(p);
    // Four words pass, but the two data words have no command sync and leave the line quiet.
    ASSERT_EQ(out2.size(), 2u);
    EXPECT_EQ(out2[0].value, commandWord(5, true, 1, 2));
    EXPECT_EQ(out2[1].value, 0x2800);
    EXPECT_EQ(out2[0].bus, 1);
    EXPECT_EQ(out2[1].bus, 1);
    EXPECT_LT(out2[0].time, out2[1].time);
}

TEST_F(SyncTest, SyncIn2StartsTheArmedFrameWhenEnabled)
{
    // A broadcast draws no status word, so a frame that ran leaves exactly two records, the
    // command and its data word.
    const uint16_t cw = commandWord(31, false, 1, 1);
    loadFrame({{cmd(0, cw), data(0, 7)}}, {1});
    startMonitor();
    struct Case
    {
        const char *name;
        uint32_t comCfg;
        // Whether creg 0x20 is written after com_cfg has armed the controller. Bit 1 then still
        // stands in com_cfg, yet the pulse must not start the frame.
        bool stoppedBefore;
        bool starts;
    };
    // In the low bits, 1 keeps the monitor enabled and 2 arms the controller. The monitor bit is
    // set in every case because the records are counted.
    const Case cases[] = {
        {"input enabled, controller armed", kSyncIn2 | 3, false, true},
        {"input not enabled", 3, false, false},
        {"controller not enabled", kSyncIn2 | 1, false, false},
        {"controller stopped by creg 0x20 since it was armed", kSyncIn2 | 3, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeRegister(kComCfg, c.comCfg);
        if (c.stoppedBefore)
            writeRegister(kCreg, 0x20);
        // Drains the records of the previous case, which would otherwise be counted in this one.
        records();
        // Arming alone must not start anything; only the pulse below may.
        run(1000);
        EXPECT_FALSE(busy());
        bus->takeSyncLog();
        bus->syncIn2();
        EXPECT_EQ(busy(), c.starts);
        run(4000);
        EXPECT_FALSE(busy());
        EXPECT_EQ(records().size(), c.starts ? 2u : 0u);
        const auto log = bus->takeSyncLog();
        // The log depends on the input switch alone: a pulse is logged even when the controller is
        // disabled or stopped and no frame starts.
        EXPECT_EQ(log.size(), (c.comCfg & kSyncIn2) ? 1u : 0u) << "a pulse is taken only while the input is on";
    }
}

TEST_F(SyncTest, Generator2StartsTheFrameEveryPeriod)
{
    const uint16_t cw = commandWord(31, false, 1, 1);
    struct Case
    {
        // The period in units of 400 ticks, 16 bits wide. 10 gives 4000 ticks and 3 gives 1200,
        // while 0 stands for 65536 units, or 26,214,400 ticks.
        uint32_t ist2;
        uint64_t period;
    };
    for (const Case &c : {Case{10, 4000}, Case{3, 1200}, Case{0, 65536ull * 400}}) {
        SCOPED_TRACE(c.ist2);
        SetUp();
        loadFrame({{cmd(0, cw), data(0, 7)}}, {1});
        writeRegister(kRules, c.ist2 << 16);
        // kSyncIn2 stays clear: the generator's pulses start the frame without the external input
        // being enabled.
        writeRegister(kComCfg, kGen2 | 2); // deferred start on the internal generator
        // The generator counts from the write above, so the time is taken before anything runs.
        const uint64_t t0 = bus->now();
        bus->takeLog();
        // Stopping half a period after the third pulse keeps the count at three without depending
        // on the exact edge.
        run(3 * c.period + c.period / 2);
        std::vector<uint64_t> pulses, starts;
        for (const SyncPulse &p : bus->takeSyncLog())
            if (p.line == SyncLine::In2 && p.internal)
                pulses.push_back(p.time - t0);
        for (const BusLogEntry &e : bus->takeLog())
            if (e.value == cw && e.commandSync)
                starts.push_back(e.start - t0);
        EXPECT_EQ(pulses, (std::vector<uint64_t>{c.period, 2 * c.period, 3 * c.period}));
        // The command word begins on the very tick of the pulse. The frame is only two words, 160
        // ticks, so it is over well before the next pulse even at the shortest period of 1200.
        EXPECT_EQ(starts, pulses) << "each pulse begins the frame again";
        // Stopping the controller keeps the generator from starting it again.
        writeRegister(kCreg, 0x20);
        // Two more periods would bring two more starts if the controller were still armed. The log
        // was emptied when the starts were collected, so only later words are counted.
        run(2 * c.period);
        size_t after = 0;
        for (const BusLogEntry &e : bus->takeLog())
            after += e.value == cw;
        EXPECT_EQ(after, 0u);
        TearDown();
    }
}

} // namespace
} // namespace bustest

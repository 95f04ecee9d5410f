// Running the controller's frame: repeat counts and chunks, the end flag
// written by the host during an endless frame, the immediate stop, the
// deferred start, and the creg state bits the host polls.
#include "bus_fixture.h"

namespace bustest {
namespace {

constexpr uint32_t kBusyBits = 1u << 21 | 1u << 25;
const uint16_t kCw = commandWord(31, false, 1, 1); // a broadcast: no answer, fixed length

class FrameTest : public BusTest
{
protected:
    // One message of two words, then a pause of 400 ticks.
    std::vector<Item> message(uint16_t cw, int bus = 0) { return {cmd(bus, cw), data(bus, 0x77), pause(bus, 400)}; }
    size_t countCommands(const std::vector<Record> &recs, uint16_t cw)
    {
        size_t n = 0;
        for (const Record &r : recs)
            n += r.cs() && r.value() == cw;
        return n;
    }
    bool busy() { return readRegister(kCreg) & kBusyBits; }
};

TEST_F(FrameTest, RepeatCountsRunEveryChunkThenTheFrameEnds)
{
    struct Case
    {
        std::vector<uint32_t> repeats;
        size_t passes;
    };
    for (const Case &c : {Case{{1}, 1}, Case{{3}, 3}, Case{{2, 1}, 3}, Case{{1023, 1}, 1024}}) {
        SCOPED_TRACE(c.passes);
        SetUp();
        loadFrame({message(kCw)}, c.repeats);
        startMonitor();
        startFrame();
        EXPECT_TRUE(busy());
        run(600 * c.passes + 1000);
        EXPECT_FALSE(busy());
        EXPECT_FALSE(bus->controllerRunning());
        EXPECT_EQ(bus->framesCompleted(), 1u);
        EXPECT_EQ(countCommands(records(), kCw), c.passes);
        TearDown();
    }
}

TEST_F(FrameTest, EndFlagWrittenIntoAnEndlessFrameStopsAtTheEndOfThePass)
{
    const uint16_t second = commandWord(31, false, 2, 1);
    const uint32_t table = loadFrame({message(kCw), message(second)}, {0});
    startMonitor();
    startFrame();
    run(40000); // 10 ms: many passes
    EXPECT_TRUE(busy());
    // What the host does to stop at the end of the frame: repeat count cleared, end flag set.
    const uint32_t header = module->readMemory(0x400000 + table);
    module->writeMemory(0x400000 + table, (header & 0x3FFFFF) | 0x100000);
    run(5000);
    EXPECT_FALSE(busy());
    const auto recs = records();
    const size_t first = countCommands(recs, kCw);
    EXPECT_GT(first, 10u);
    EXPECT_EQ(countCommands(recs, second), first) << "the running pass was completed";
    // Restoring the header lets the same table run again from the start.
    module->writeMemory(0x400000 + table, header);
    writeRegister(kCreg, 0x100);
    run(1000);
    EXPECT_TRUE(busy());
}

TEST_F(FrameTest, StopCommandEndsTheFrameAtOnce)
{
    loadFrame({message(kCw)}, {0});
    startMonitor();
    startFrame();
    run(10000 + 40); // in the middle of a word
    writeRegister(kCreg, 0x20);
    EXPECT_FALSE(busy());
    bus->takeLog();
    run(10000);
    const auto log = bus->takeLog();
    ASSERT_LE(log.size(), 1u) << "only the word on the bus is finished";
    const auto recs = records();
    ASSERT_FALSE(recs.empty());
}

TEST_F(FrameTest, DeferredStartWaitsForTheExternalStartSignal)
{
    loadFrame({message(kCw)}, {2});
    startMonitor();
    writeRegister(kComCfg, readRegister(kComCfg) | 2); // armed, creg not written
    run(4000);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(records().empty());
    bus->externalStart();
    EXPECT_TRUE(busy());
    run(4000);
    EXPECT_FALSE(busy());
    EXPECT_EQ(countCommands(records(), kCw), 2u);
}

TEST_F(FrameTest, ControllerNeedsItsEnableBit)
{
    loadFrame({message(kCw)}, {1});
    startMonitor();
    writeRegister(kCreg, 0x100);
    run(4000);
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(bus->controllerRunning());
}

TEST_F(FrameTest, ActivityBitFollowsTheTraffic)
{
    loadFrame({message(kCw)}, {1});
    EXPECT_FALSE(readRegister(kCreg) & 0x80000000u);
    startFrame();
    run(4000);
    EXPECT_TRUE(readRegister(kCreg) & 0x80000000u);
    run(4000000 / 4 + 4000); // more than 250 ms without a word
    EXPECT_FALSE(readRegister(kCreg) & 0x80000000u);
}

TEST_F(FrameTest, AFramePeriodFollowsTheModuleClock)
{
    // A 100 ms frame: one message and an idle pause that fills the period.
    const uint32_t idle = 400000 - 160;
    loadFrame({{cmd(0, kCw), data(0, 1)},
               {pause(0, 0xFFFF), pause(0, 0xFFFF), pause(0, 0xFFFF), pause(0, 0xFFFF), pause(0, 0xFFFF),
                pause(0, 0xFFFF), pause(0, idle - 6 * 0xFFFF)}},
              {0});
    startMonitor();
    startFrame();
    run(4000000); // one second
    const auto recs = records();
    std::vector<uint64_t> starts;
    for (const Record &r : recs)
        if (r.cs())
            starts.push_back(r.start(0));
    ASSERT_EQ(starts.size(), 10u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(double(starts[i] - starts[i - 1]), 400000.0, 8.0);
}

} // namespace
} // namespace bustest

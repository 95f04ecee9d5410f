// How the controller counts the pause before each word: from its own
// segment's start or end, from a response, from sync_in_1, with a time-out,
// through pause items, and across the two buses of an overlay.
#include "bus_fixture.h"

#include <chrono>
#include <thread>

namespace bustest {
namespace {

const uint16_t kBroadcast = commandWord(31, false, 1, 1); // no answer
const uint16_t kTx5 = commandWord(5, true, 1, 2);         // answered with status + 2 words

class TimingTest : public BusTest
{
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        answer(5, 1, true, 63, block(0, {0x1111, 0x2222}));
        answer(3, 2, false, 63, 0, 20);
        writeRegister(kRtEna, 1u << 5 | 1u << 3);
    }
    std::vector<Record> runFrame(const std::vector<std::vector<Item>> &blocks, uint64_t ticks = 8000)
    {
        loadFrame(blocks, {1});
        startMonitor();
        startFrame();
        run(ticks);
        return records();
    }
    // Index of the first record with this command-sync value.
    static size_t find(const std::vector<Record> &recs, uint16_t v, size_t from = 0)
    {
        for (size_t i = from; i < recs.size(); ++i)
            if (recs[i].value() == v && recs[i].cs())
                return i;
        return recs.size();
    }
};

TEST_F(TimingTest, PausesCountFromTheOwnSegment)
{
    const uint16_t next = commandWord(31, false, 2, 1);
    struct Case
    {
        const char *name;
        uint32_t wg;      // counting fields and gap of the second message's first word
        int64_t expected; // its start minus the first message's start
    };
    const Case cases[] = {
        {"start of own segment", kFromStart | gapField(400), 400},
        {"start within the words sent: a new message after 14 us of silence", kFromStart | gapField(100), 160 + 56},
        {"start just beyond the words: at least a bit time", kFromStart | gapField(161), 164},
        {"end of own segment", gapField(100), 260},
        {"end of own segment, no gap: one bit time", gapField(0), 164},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto recs = runFrame({{cmd(0, kBroadcast), data(0, 1), cmd(0, next, c.wg), data(0, 2)}});
        const size_t a = find(recs, kBroadcast), b = find(recs, next);
        ASSERT_LT(b, recs.size());
        EXPECT_EQ(int64_t(recs[b].start(0) - recs[a].start(0)), c.expected);
        TearDown();
    }
}

TEST_F(TimingTest, MessagesWithoutPausesStillGetTheirAnswers)
{
    // Every word counts 0 ticks from its own segment's start, as in the driver's
    // own test program: each message waits for the answers of the one before.
    const uint16_t rx3 = commandWord(3, false, 2, 2);
    const auto recs = runFrame({{cmd(0, kTx5), cmd(0, rx3), cmd(0, kTx5), cmd(0, kTx5)}});
    const std::vector<uint16_t> expected{kTx5, 0x2800, 0x1111, 0x2222,                 // message 1
                                         rx3,  kTx5,   0x2800, 0x1111, 0x2222, 0x1800, // terminal to terminal
                                         kTx5, 0x2800, 0x1111, 0x2222};
    std::vector<uint16_t> got;
    for (const Record &r : recs)
        got.push_back(r.value());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(recs[4].start(0) - recs[3].end(0), 56u);
}

TEST_F(TimingTest, MessageOnTheOtherBusWaitsForThePreviousMessagesEnd)
{
    // Message 2 counts from its own segment on bus B, which says nothing about
    // message 1 on bus A: it starts after message 1's answers.
    const uint16_t rx3 = commandWord(3, false, 2, 2);
    const uint16_t onB = commandWord(31, false, 2, 1);
    struct Case
    {
        const char *name;
        std::vector<Item> first;
        size_t lastOfFirst; // index of message 1's last record
    };
    const Case cases[] = {
        {"answered", {cmd(0, kTx5)}, 3},
        {"terminal to terminal", {cmd(0, rx3), cmd(0, kTx5)}, 5},
        {"broadcast", {cmd(0, kBroadcast), data(0, 1)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto recs = runFrame({c.first, {cmd(1, onB), data(1, 9)}});
        const size_t b = find(recs, onB);
        ASSERT_EQ(b, c.lastOfFirst + 1);
        EXPECT_TRUE(recs[b].busB());
        EXPECT_EQ(recs[b].start(0) - recs[c.lastOfFirst].end(0), 4u);
        TearDown();
    }
}

TEST_F(TimingTest, PauseCountedFromTheResponse)
{
    const uint16_t next = commandWord(31, false, 2, 1);
    for (uint32_t fromStart : {0u, kFromStart}) {
        SCOPED_TRACE(fromStart);
        SetUp();
        const auto recs = runFrame({{cmd(0, kTx5), cmd(0, next, kFromOther | fromStart | gapField(40)), data(0, 2)}});
        const size_t status = find(recs, 0x2800);
        const size_t b = find(recs, next);
        ASSERT_EQ(b, status + 3);
        const uint64_t ref = fromStart ? recs[status].start(0) : recs[status + 2].end(0);
        const uint64_t expected = fromStart ? recs[status + 2].end(0) + 4 : ref + 40; // never into the answer
        EXPECT_EQ(recs[b].start(0), std::max(expected, ref + 40));
        TearDown();
    }
}

TEST_F(TimingTest, MissingResponseEndsWithTheTimeOut)
{
    writeRegister(kRtEna, 0);
    const uint16_t next = commandWord(31, false, 2, 1);
    for (uint32_t limitUs : {0u, 30u}) {
        SCOPED_TRACE(limitUs);
        const auto recs = runFrame(
            {{cmd(0, kTx5), cmd(0, next, kFromOther | gapLimit(limitUs) | gapField(10)), data(0, 2)}});
        ASSERT_EQ(recs.size(), 3u);
        const uint64_t limit = (limitUs ? limitUs : 14) * 4;
        EXPECT_EQ(recs[1].start(0) - recs[0].end(0), limit + 10);
    }
}

TEST_F(TimingTest, WaitItemLetsTheNextWordCountFromTheSecondResponse)
{
    // Terminal to terminal: 3 receives from 5; the next message counts 20 ticks
    // from the end of the receiving terminal's status word.
    const uint16_t rx3 = commandWord(3, false, 2, 2);
    const uint16_t next = commandWord(31, false, 2, 1);
    const auto recs = runFrame(
        {{cmd(0, rx3), cmd(0, kTx5)}, {{0xFFC4, 0}, cmd(0, next, kFromOther | gapField(20)), data(0, 2)}});
    const size_t second = find(recs, 0x1800);
    ASSERT_LT(second, recs.size());
    EXPECT_EQ(recs[second].start(0) - recs[second - 1].end(0), 20u) << "receiver's own gap";
    ASSERT_EQ(find(recs, next), second + 1);
    EXPECT_EQ(recs[second + 1].start(0) - recs[second].end(0), 20u);
}

TEST_F(TimingTest, SyncInputStartsTheWordCountedFromIt)
{
    writeRegister(kComCfg, 1u << 8);
    const uint16_t next = commandWord(31, false, 2, 1);
    loadFrame({{cmd(0, kBroadcast), data(0, 1), cmd(0, next, kFromSync | gapField(40)), data(0, 2)}}, {1});
    startMonitor();
    startFrame();
    run(4000);
    EXPECT_EQ(records().size(), 2u) << "waits for the pulse";
    bus->syncIn1();
    run(4000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].start(0), module->clockTicks() - 4000 + 40);
}

TEST_F(TimingTest, SyncTimeOutStandsForAMissingPulse)
{
    const uint16_t next = commandWord(31, false, 2, 1);
    const auto recs = runFrame(
        {{cmd(0, kBroadcast), data(0, 1), cmd(0, next, kFromSync | gapLimit(50) | gapField(40)), data(0, 2)}});
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[2].start(0) - recs[1].end(0), 50u * 4 + 40);
}

TEST_F(TimingTest, PauseItemsAddUpBeforeTheWord)
{
    const uint16_t next = commandWord(31, false, 2, 1);
    const auto recs = runFrame(
        {{cmd(0, kBroadcast), data(0, 1), pause(0, 0xFFFF), pause(0, 1000), cmd(0, next, gapField(30)), data(0, 2)}},
        80000);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[2].start(0) - recs[1].end(0), 0xFFFFu + 1000 + 30);
}

TEST_F(TimingTest, OverlayRunsBothBusesAtOnceAndRecordsStayInTimeOrder)
{
    // Block of a merged pair: A's words, B's first word 8 ticks after A's start.
    const uint16_t onB = commandWord(31, false, 3, 2);
    const auto recs = runFrame(
        {{cmd(0, kBroadcast), cmd(1, onB, kOtherBus | kFromStart | gapField(8)), data(0, 1), data(1, 7), data(1, 8)}});
    ASSERT_EQ(recs.size(), 5u);
    const bool busB[] = {false, true, false, true, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recs[i].busB(), busB[i]) << i;
        if (i) {
            EXPECT_GE(recs[i].end(0), recs[i - 1].end(0)) << i;
        }
    }
    EXPECT_EQ(recs[1].start(0) - recs[0].start(0), 8u);
    EXPECT_EQ(recs[3].start(0), recs[1].end(0)) << "B's words follow each other";
    EXPECT_EQ(recs[2].start(0), recs[0].end(0)) << "A's words follow each other";
}

} // namespace
} // namespace bustest

namespace bustest {
namespace {

TEST_F(TimingTest, InternalGeneratorPulsesSyncIn1EveryPeriod)
{
    // ist1 = 2: a pulse every 200 us; every pass waits for the next one.
    writeRegister(kWgBcPt, 2u << 16);
    writeRegister(kComCfg, 1u << 13);
    loadFrame({{cmd(0, kBroadcast, kFromSync | gapField(12)), data(0, 1)}}, {0});
    startMonitor();
    startFrame();
    run(800 * 10 + 100);
    std::vector<uint64_t> starts;
    for (const Record &r : records())
        if (r.cs())
            starts.push_back(r.start(0));
    ASSERT_GE(starts.size(), 9u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 800u);
}

TEST_F(TimingTest, WithTheHostClockTheFrameRunsByItself)
{
    module->setClockManual(false);
    // A 10 ms frame: one message, then idle.
    loadFrame({{cmd(0, kBroadcast), data(0, 1)}, {pause(0, 40000 - 160)}}, {0});
    startMonitor();
    startFrame();
    std::vector<uint64_t> starts;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (starts.size() < 5 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const Record &r : records())
            if (r.cs())
                starts.push_back(r.start(0));
    }
    ASSERT_GE(starts.size(), 5u) << "live traffic without stepping the clock";
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 40000u);
}

// The engine's thread sleeps while nothing is due on the bus, and what puts
// something on it wakes it: the word's record reaches the FIFO without any
// host access to catch the bus up.
class SleepingBusTest : public BusTest
{
protected:
    // Entries in channel 0, read without going through the bus, at one
    // moment: the bus thread fills a packet between two separate readings.
    size_t fifoEntries() const { return module->inputEntries(); }
    bool waitForEntries(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fifoEntries() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return fifoEntries() >= n;
    }
    void putWordNow()
    {
        RawWord w;
        w.start = bus->now();
        w.value = 0x1234;
        w.commandSync = true;
        bus->putWord(w);
    }
};

TEST_F(SleepingBusTest, AnIdleBusLeavesTheThreadAsleep)
{
    module->setClockManual(false);
    startMonitor();
    const uint64_t before = bus->threadPasses();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Every millisecond would be some 300 passes.
    EXPECT_LE(bus->threadPasses() - before, 5u);
}

TEST_F(SleepingBusTest, AWordPutWakesTheSleepingBusWithTheHostClock)
{
    module->setClockManual(false);
    startMonitor();
    ASSERT_EQ(fifoEntries(), 0u);
    putWordNow();
    EXPECT_TRUE(waitForEntries(2)) << "the record of a word put on an idle bus";
}

TEST_F(SleepingBusTest, StepsOfTheModuleClockWakeTheSleepingBus)
{
    startMonitor();
    putWordNow();
    EXPECT_EQ(fifoEntries(), 0u); // the clock has not moved yet
    module->advanceClock(200);    // the module's own clock, not the bus's advance()
    EXPECT_TRUE(waitForEntries(2)) << "the record of a word the stepped clock has passed";
}

TEST_F(SleepingBusTest, SwitchingToTheHostClockWakesTheSleepingBus)
{
    startMonitor();
    putWordNow();
    EXPECT_EQ(fifoEntries(), 0u);
    module->setClockManual(false);
    EXPECT_TRUE(waitForEntries(2)) << "the record of a word on a clock that now runs by itself";
}

} // namespace
} // namespace bustest

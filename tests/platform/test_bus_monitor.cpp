// The monitor: records of words put on the buses from outside (faulty ones
// included), their order across the buses, stop and restart with the module
// clock, switched-off receivers.
#include "bus_fixture.h"

#include <map>

namespace bustest {
namespace {

class MonitorTest : public BusTest
{
protected:
    RawWord raw(int busNo, uint64_t at, uint16_t v, bool cs, uint32_t status = 0, uint64_t length = 80)
    {
        RawWord w;
        w.bus = busNo;
        w.start = bus->now() + at;
        w.value = v;
        w.commandSync = cs;
        w.status = status;
        w.length = length;
        return w;
    }
};

TEST_F(MonitorTest, RawWordsBecomeRecordsInTimeOrderAcrossBothBuses)
{
    startMonitor();
    const uint64_t t0 = module->clockTicks();
    struct Put
    {
        int bus;
        uint64_t at;
        uint16_t value;
        bool cs;
        uint32_t status;
    };
    const Put puts[] = {
        {0, 0, 0x1001, true, 0},
        {1, 40, 0x2001, true, kRecGapErr}, // noise in the pause before it
        {0, 80, 0x1002, false, 0},         // contiguous with 0x1001
        {1, 120, 0x2002, false, kRecParErr | kRecError | ferbField(20u)},
        {0, 300, 0x1003, true, kRecDtErr},
        {1, 300, 0x2003, false, 0}, // same instant: bus A first
    };
    for (const Put &p : puts)
        bus->putWord(raw(p.bus, p.at, p.value, p.cs, p.status));
    run(2000);
    const auto recs = records();
    const uint16_t order[] = {0x1001, 0x2001, 0x1002, 0x2002, 0x1003, 0x2003};
    ASSERT_EQ(recs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].value(), order[i]);
        const Put *p = nullptr;
        for (const Put &q : puts)
            if (q.value == order[i])
                p = &q;
        EXPECT_EQ(recs[i].busB(), p->bus == 1);
        EXPECT_EQ(recs[i].cs(), p->cs);
        EXPECT_EQ(recs[i].errors(), p->status);
        EXPECT_EQ(recs[i].start(0), t0 + p->at);
        EXPECT_FALSE(recs[i].responseMark());
    }
    EXPECT_TRUE(recs[0].first & kRecContigNext);
    EXPECT_TRUE(recs[2].first & kRecContigPrev);
    EXPECT_TRUE(recs[1].first & kRecContigNext);
    EXPECT_TRUE(recs[3].first & kRecContigPrev);
    EXPECT_FALSE(recs[4].first & (kRecContigPrev | kRecContigNext));
}

TEST_F(MonitorTest, OverlappingWordsOnOneBusCollide)
{
    startMonitor();
    bus->putWord(raw(0, 0, 0x1111, true));
    bus->putWord(raw(0, 40, 0x2222, true));
    run(1000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].errors() & ~ferbField(0x1F), kRecError | kRecEncErr);
    EXPECT_EQ(recs[0].ferb(), 11u) << "garbled from the bit where the second word came in";
    EXPECT_EQ(recs[1].errors() & ~ferbField(0x1F), kRecError | kRecEncErr | kRecDtErr);
}

TEST_F(MonitorTest, ResponseMarkIsKeptForRawWords)
{
    startMonitor();
    RawWord w = raw(1, 0, 0x2800, true);
    w.responseMark = true;
    bus->putWord(w);
    run(1000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(recs[0].responseMark());
}

TEST_F(MonitorTest, StopAndRestartWithTheClockFromZero)
{
    startMonitor();
    bus->putWord(raw(0, 0, 1, true));
    run(1000);
    EXPECT_EQ(records().size(), 1u);
    writeRegister(kCreg, 0x80);
    bus->putWord(raw(0, 0, 2, true));
    run(1000);
    EXPECT_TRUE(records().empty()) << "stopped";
    run(4000000); // a second later
    writeRegister(kCreg, 8);
    EXPECT_LT(module->clockTicks(), 10u) << "the clock counts from 0 again";
    const uint32_t lsb = readRegister(3);
    EXPECT_LT(lsb & 0x3FFFFF, 10u);
    bus->putWord(raw(0, 100, 3, true));
    run(1000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].start(0), 100u);
}

TEST_F(MonitorTest, MonitorNeedsItsEnableBit)
{
    writeRegister(kCreg, 8);
    bus->putWord(raw(0, 0, 1, true));
    run(1000);
    EXPECT_TRUE(records().empty());
}

// A switched-off receiver (com_cfg bit 4 for bus A, bit 5 for bus B) hides
// its bus from the monitor and from the terminals; the other bus goes on.
TEST_F(MonitorTest, SwitchedOffReceiverHidesItsBus)
{
    answer(5, 1, true, 63, block(0, {0x1111}));
    writeRegister(kRtEna, 1u << 5);
    const uint16_t command = commandWord(5, true, 1, 1);
    struct Case
    {
        uint32_t comCfg;
        bool heardIsB;
    } cases[] = {{1u << 4, true}, {1u << 5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comCfg);
        writeRegister(kComCfg, c.comCfg);
        startMonitor();
        bus->putWord(raw(0, 0, command, true));
        bus->putWord(raw(1, 0, command, true));
        run(2000);
        const auto recs = records();
        // On the bus that is heard: the command and the terminal's status and data word.
        ASSERT_EQ(recs.size(), 3u);
        const uint16_t values[] = {command, 0x2800, 0x1111};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(recs[i].value(), values[i]) << i;
            EXPECT_EQ(recs[i].busB(), c.heardIsB) << i;
        }
    }
}

// A pause shorter than one bit time (4 ticks) is no pause: the words are
// contiguous.  A pause of exactly one bit time is a pause.
TEST_F(MonitorTest, APauseOfOneBitTimeSeparatesWords)
{
    struct Case
    {
        uint64_t pause;
        bool contiguous;
    } cases[] = {{0, true}, {3, true}, {4, false}, {5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pause);
        startMonitor();
        bus->putWord(raw(0, 0, 0x1001, true));
        bus->putWord(raw(0, 80 + c.pause, 0x1002, false));
        run(1000);
        const auto recs = records();
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(bool(recs[0].first & kRecContigNext), c.contiguous);
        EXPECT_EQ(bool(recs[1].first & kRecContigPrev), c.contiguous);
        EXPECT_EQ(recs[1].start(0) - recs[0].end(0), c.pause);
        EXPECT_EQ(recs[0].errors() | recs[1].errors(), 0u);
    }
}

TEST_F(MonitorTest, SwitchedOffTransmitterSendsNothing)
{
    answer(5, 1, true, 63, block(0, {1, 2}));
    writeRegister(kRtEna, 1u << 5);
    writeRegister(kComCfg, 1u << 2); // transmitter A off
    loadFrame({{cmd(0, commandWord(5, true, 1, 2))}, {cmd(1, commandWord(5, true, 1, 2))}}, {1});
    startMonitor();
    startFrame();
    run(4000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 4u);
    for (const Record &r : recs)
        EXPECT_TRUE(r.busB());
}

TEST_F(MonitorTest, SustainedFullLoadOnBothBusesDeliversEveryWord)
{
    // An endless frame of merged pairs: 32 data words to terminal 5 on A while
    // terminal 6 sends 32 words on B, both buses busy nearly all the time.
    answer(5, 1, false);
    std::vector<uint16_t> words(32);
    for (unsigned i = 0; i < 32; ++i)
        words[i] = uint16_t(0x6000 + i);
    answer(6, 2, true, 63, block(0, words));
    writeRegister(kRtEna, 1u << 5 | 1u << 6);
    std::vector<Item> pair{cmd(0, commandWord(5, false, 1, 0)),
                           cmd(1, commandWord(6, true, 2, 0), kOtherBus | kFromStart | gapField(8))};
    for (unsigned i = 0; i < 32; ++i)
        pair.push_back(data(0, uint16_t(i)));
    loadFrame({pair}, {0});
    startMonitor();
    startFrame();

    uint64_t count = 0;
    std::map<uint16_t, uint64_t> cs;
    uint64_t lastEnd = 0;
    bool ordered = true;
    for (int drain = 0; drain < 40; ++drain) { // 2 s of bus time, drained every 50 ms
        run(200000);
        const uint64_t base = lastEnd > 100000 ? lastEnd - 100000 : 0;
        for (const Record &r : records()) {
            const uint64_t e = r.end(base);
            ordered = ordered && e >= lastEnd;
            lastEnd = e;
            ++count;
            if (r.cs())
                ++cs[r.value()];
        }
    }
    writeRegister(kCreg, 0x20);
    run(4000);
    for (const Record &r : records()) {
        ++count;
        if (r.cs())
            ++cs[r.value()];
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(count, bus->wordsCarried());
    EXPECT_EQ(count, bus->recordsDelivered());
    EXPECT_EQ(module->droppedInputs(), 0u);
    // About 50,000 words a second on each bus.
    EXPECT_GT(count, 180000u);
    // Every message got its answer (but perhaps the one the stop cut short).
    const uint64_t toA = cs[commandWord(5, false, 1, 0)], toB = cs[commandWord(6, true, 2, 0)];
    EXPECT_GT(toA, 1000u);
    EXPECT_LE(toA - cs[0x2800], 1u);
    EXPECT_LE(toB - cs[0x3000], 1u);
    EXPECT_EQ(cs.size(), 4u);
}

} // namespace
} // namespace bustest

namespace bustest {
namespace {

TEST_F(MonitorTest, BusLogNamesWhoSentEveryWord)
{
    answer(5, 1, true, 63, block(0, {0x1111}));
    writeRegister(kRtEna, 1u << 5);
    loadFrame({{cmd(0, commandWord(5, true, 1, 1))}}, {1});
    bus->takeLog();
    startFrame();
    bus->putWord(raw(1, 500, 0x4444, false, kRecParErr | kRecError));
    run(2000);
    const auto log = bus->takeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].sender, Sender::Controller);
    EXPECT_EQ(log[0].value, commandWord(5, true, 1, 1));
    EXPECT_TRUE(log[0].commandSync);
    EXPECT_EQ(log[1].sender, Sender::Terminal);
    EXPECT_EQ(log[1].terminal, 5);
    EXPECT_EQ(log[1].value, 0x2800);
    EXPECT_EQ(log[1].start, log[0].end + 8);
    EXPECT_EQ(log[2].sender, Sender::Terminal);
    EXPECT_EQ(log[2].value, 0x1111);
    EXPECT_TRUE(log[2].status & kRecContigPrev);
    EXPECT_EQ(log[3].sender, Sender::Outside);
    EXPECT_EQ(log[3].bus, 1);
    EXPECT_EQ(log[3].status, uint32_t(kRecParErr | kRecError));
    EXPECT_TRUE(records().empty()) << "the monitor was not started";
}

} // namespace
} // namespace bustest

// The bus driven through the real driver library, as the workbench drives it:
// tables written through the host-to-module ring, registers through the
// driver's 32-bit access, monitored words read with karzor_fifo_read in the
// monitor's batches of 10,000 entries.
#include "bus_fixture.h"

#include <libzor/karzor.h>

#include <chrono>
#include <thread>

namespace bustest {
namespace {

// Runs frames on the simulated bus through the driver library and checks the monitored words that
// come back. A test queues terminal answers and data blocks with write(), enables the terminals,
// and loads and starts a frame. It then moves simulated time with bus->advance() and collects
// records with drain() or flushAndDrain(). Queued tables have to be pushed before the frame
// starts. The module and bus pointers reach into the simulator directly, for the clock and the
// counters the results are compared with.
class DriverBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorsim::resetWorld();
        ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
        ASSERT_EQ(karzor_init(kResource, 1, 1, &s), VI_SUCCESS);
        ASSERT_GE(karzor_attach(s, carrier, 1, 1, 1), 0);
        module = zorsim::module(kResource, 1);
        ASSERT_TRUE(module);
        // From here on bus time moves when a test calls bus->advance(), however long the host
        // takes.
        module->setClockManual(true);
        bus = zorsim::bus::busOf(*module);
        ASSERT_NE(bus, nullptr);
    }
    void TearDown() override
    {
        // The driver session goes first because it is attached to the carrier.
        karzor_close(s);
        karbase_close(carrier);
        zorsim::resetWorld();
    }

    void write(uint32_t address, const std::vector<uint32_t> &words)
    {
        ViUInt32 accepted = 0;
        ASSERT_EQ(karzor_mem_write(s, address, words.data(), ViUInt32(words.size()), &accepted), VI_SUCCESS);
        // A partly accepted table counts as a failure, since a frame would run on incomplete
        // memory.
        ASSERT_EQ(accepted, words.size());
    }
    void push()
    {
        ASSERT_EQ(karzor_fifo_push(s), VI_SUCCESS);
        ViUInt16 state = 1;
        // The limit is host time, not simulated time. `state` starts at 1 so that the ring is
        // asked at least once, and a value still nonzero after the loop means the minute ran out.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (state && std::chrono::steady_clock::now() < end) {
            ASSERT_EQ(karzor_fifo_state(s, 1, &state), VI_SUCCESS);
            if (state)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(state, 0) << "the ring delivered everything";
    }
    void reg(ViUInt16 r, ViUInt32 v) { ASSERT_EQ(karzor_reg_write(s, r, v), VI_SUCCESS); }
    ViUInt32 reg(ViUInt16 r)
    {
        ViUInt32 v = 0;
        EXPECT_EQ(karzor_reg_read(s, r, &v), VI_SUCCESS);
        return v;
    }
    void answer(unsigned rt, unsigned sa, bool tx, uint32_t block = 0, uint32_t base = 0x480000)
    {
        // Four words per direction: for terminal 5, subaddress 1, transmit, they start at 0x480000
        // + 0x500 + 8 + 4 = 0x48050C. The first asks for the status word 8 ticks after the
        // command, and the second holds that status, 0x2800 for terminal 5, under the sync bit.
        // They are only queued here, so a push must follow.
        write(base + rt * 0x100 + sa * 8 + (tx ? 4 : 0), {1 | 8u << 16, 0x10000u | rt << 11, 63, block});
    }
    void loadAndStart(const std::vector<std::vector<Item>> &blocks, uint32_t repeat)
    {
        for (const auto &part : frameImage(blocks, {repeat}, 0x40))
            write(part.first, part.second);
        // This also delivers the answers and data blocks the test queued earlier, so memory is
        // complete before the registers start anything.
        push();
        reg(kBcPt, 0x40);
        reg(kBmPt, 0);
        reg(kCreg, 8);
        // The monitor is enabled before the controller, so that the frame's first command word is
        // already recorded.
        reg(kComCfg, reg(kComCfg) | 1);
        reg(kComCfg, reg(kComCfg) | 2);
        reg(kCreg, 0x100);
    }
    // One drain as the monitor's acquisition makes it.
    void drain(std::vector<Record> &out)
    {
        // Each FIFO entry takes two 32-bit words, a tag and a payload.
        std::vector<ViUInt32> buf(2 * 10000);
        for (;;) {
            ViUInt32 got = 0;
            ASSERT_EQ(karzor_fifo_read(s, buf.data(), 10000, &got), VI_SUCCESS);
            for (ViUInt32 i = 0; i < got; ++i) {
                if (buf[2 * i] & 0x40000000u)
                    continue;
                // A record is two payloads, and a batch may end between them. The odd one waits in
                // half_, across reads and across calls, until its partner arrives.
                half_.push_back(buf[2 * i + 1]);
                if (half_.size() == 2) {
                    out.push_back(Record{half_[0], half_[1]});
                    half_.clear();
                }
            }
            // A short batch means the FIFO is empty for now; a full one may have more behind it.
            if (got < 10000)
                break;
        }
    }
    void flushAndDrain(std::vector<Record> &out)
    {
        // For the end of a run, when a test needs every word and not just those already delivered.
        ASSERT_EQ(karzor_fifo_flush(s), VI_SUCCESS);
        drain(out);
    }

    ViSession carrier = 0, s = 0;
    std::shared_ptr<zorsim::Module> module;
    zorsim::bus::BusEngine *bus = nullptr;

private:
    std::vector<uint32_t> half_;
};

TEST_F(DriverBusTest, FrameOfAllTenFormatsComesBackThroughTheFifo)
{
    // The terminal setup receives its writes as callbacks, so that they take the driver's path
    // here. Whatever they queue goes out with the push in loadAndStart.
    setUpTenFormatTerminals(
        [this](unsigned rt, unsigned sa, bool tx, uint32_t block, uint32_t base) { answer(rt, sa, tx, block, base); },
        [this](uint32_t address, const std::vector<uint32_t> &words) { write(address, words); },
        [this](ViUInt16 r, ViUInt32 value) { reg(r, value); });
    loadAndStart(tenFormatFrame(), 1);

    const uint16_t rx5 = commandWord(5, false, 1, 2), tx5 = commandWord(5, true, 1, 2);
    const uint16_t rx3 = commandWord(3, false, 2, 2), bc31 = commandWord(31, false, 1, 2);
    bus->advance(40000);
    EXPECT_EQ(reg(kCreg) & (1u << 21 | 1u << 25), 0u) << "the frame has ended";
    std::vector<Record> recs;
    flushAndDrain(recs);

    // Status words are the terminal address shifted by 11: 0x2800 from terminal 5, 0x1800 from
    // terminal 3. Commands to address 31 are broadcasts and get no status from the receivers, but
    // a terminal transmitting to all still sends its own, as in the message that starts at record
    // 25.
    const std::vector<std::pair<uint16_t, bool>> expected{
        {rx5, true},
        {0xA1, false},
        {0xA2, false},
        {0x2800, true},
        {tx5, true},
        {0x2800, true},
        {0x1111, false},
        {0x2222, false},
        {rx3, true},
        {tx5, true},
        {0x2800, true},
        {0x1111, false},
        {0x2222, false},
        {0x1800, true},
        {commandWord(5, true, 0, 1), true},
        {0x2800, true},
        {commandWord(5, true, 0, 16), true},
        {0x2800, true},
        {0xBEEF, false},
        {commandWord(5, false, 0, 17), true},
        {0x1234, false},
        {0x2800, true},
        {bc31, true},
        {7, false},
        {8, false},
        {bc31, true},
        {tx5, true},
        {0x2800, true},
        {0x1111, false},
        {0x2222, false},
        {commandWord(31, true, 0, 1), true},
        {commandWord(31, false, 0, 17), true},
        {0x55, false},
    };
    ASSERT_EQ(recs.size(), expected.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].value(), expected[i].first);
        EXPECT_EQ(recs[i].cs(), expected[i].second);
        // Records 22 to 29 are the two broadcast messages sent on bus B.
        EXPECT_EQ(recs[i].busB(), i >= 22 && i < 30);
        EXPECT_EQ(recs[i].errors(), 0u);
        if (i) {
            EXPECT_GE(recs[i].end(0), recs[i - 1].end(0));
        }
    }
}

TEST_F(DriverBusTest, SustainedFullLoadDrainedEvery50Milliseconds)
{
    answer(5, 1, false);
    answer(6, 2, true, kRtData);
    std::vector<uint32_t> blockWords;
    for (unsigned i = 0; i < 32; ++i) {
        blockWords.push_back(0x21);
        blockWords.push_back(0x6000 + i);
    }
    write(kRtData, blockWords);
    reg(kRtEna, 1u << 5 | 1u << 6);
    // A word count of 0 means 32 data words. The transmit command goes out on bus B while the
    // receive data follow on bus A, so both buses are busy together. One pass carries 2 commands,
    // 2 status words and 64 data words, 68 in all.
    std::vector<Item> pair{cmd(0, commandWord(5, false, 1, 0)),
                           cmd(1, commandWord(6, true, 2, 0), kOtherBus | kFromStart | gapField(8))};
    for (unsigned i = 0; i < 32; ++i)
        pair.push_back(data(0, uint16_t(i)));
    loadAndStart({pair}, 0);

    std::vector<Record> recs;
    for (int i = 0; i < 20; ++i) { // one second of bus time
        // 200,000 ticks are 50 ms at 4 MHz. At 80 ticks a word that is at most 2,500 words per
        // bus, or 10,000 payloads for both, about one full read batch.
        bus->advance(200000);
        drain(recs);
    }
    reg(kCreg, 0x20);
    // Leaves room for a message still under way: 34 words take 2,720 ticks.
    bus->advance(4000);
    flushAndDrain(recs);
    EXPECT_EQ(recs.size(), bus->wordsCarried());
    // Two buses can carry at most 100,000 words in a second, so this demands over 90 percent load.
    EXPECT_GT(recs.size(), 90000u);
    EXPECT_EQ(module->droppedInputs(), 0u);
}

} // namespace
} // namespace bustest

namespace bustest {
namespace {

TEST_F(DriverBusTest, DriversOwnProgramLayoutRunsWithTheAnswers)
{
    // The layout the driver's exchange and self test write at 0x400000: word 0
    // with bit 22 and the number of messages, one header per message (first
    // item's offset, item words << 19), the end word, then the items, each
    // item's control word 0x21 (bus A) with every pause 0.
    answer(5, 1, false);
    write(kRtData, {0x21, 0x1111, 0x21, 0x2222});
    answer(5, 1, true, kRtData);
    reg(kRtEna, 1u << 5);
    const uint16_t rx = commandWord(5, false, 1, 2), tx = commandWord(5, true, 1, 2);
    // Two messages: the first has its items at offset 4, six words for a command and two data
    // words; the second starts at 4 + 6 = 10 with two words for its command. The end word sits at
    // offset 3, between headers and items.
    write(0x400000, {0x400002, 4 | 6u << 19, 10 | 2u << 19, 0x100000, 0x21, 0x10000u | rx, 0x21, 0xD1, 0x21, 0xD2, 0x21,
                     0x10000u | tx});
    push();
    reg(kBcPt, 0);
    reg(kBmPt, 0x500000);
    reg(kComCfg, 3);
    reg(kCreg, 256);
    bus->advance(8000);
    std::vector<Record> recs;
    flushAndDrain(recs);
    std::vector<uint16_t> got;
    for (const Record &r : recs)
        got.push_back(r.value());
    EXPECT_EQ(got, (std::vector<uint16_t>{rx, 0xD1, 0xD2, 0x2800, tx, 0x2800, 0x1111, 0x2222}));
    // Runs are closed by a record without the "more follow" bit.
    const bool more[] = {true, true, false, false, false, true, true, false};
    // The bit drops at D2 and at the transmit command, because the terminal pauses before its
    // status. The bound of 8 protects `more`, as a failed EXPECT above does not end the test.
    for (size_t i = 0; i < recs.size() && i < 8; ++i)
        EXPECT_EQ(bool(recs[i].first & kRecContigNext), more[i]) << i;
}

} // namespace
} // namespace bustest

// The two carrier channels: the host-to-module ring and the module-to-host packets.
#include "sim_fixture.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zorsim::RingEntry;

int16_t state(ViSession s, ViUInt16 channel)
{
    // The preset -7 is neither idle (0) nor busy (1), so a call that succeeds without storing a
    // state cannot pass for either.
    ViInt16 v = -7;
    EXPECT_EQ(karbase_m_state(s, channel, &v), VI_SUCCESS);
    return v;
}

// Polls state(1) the way the driver does, with a bound.
bool waitIdle(ViSession s, std::chrono::milliseconds bound)
{
    // The bound is checked before each poll, so a bound of zero gives false without asking for the
    // state. False means the channel was not seen idle in time, which the stall test expects.
    const auto end = Clock::now() + bound;
    while (Clock::now() < end) {
        if (state(s, 1) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Builds entries for consecutive addresses with values counting up from seed. The flag that more
// entries follow goes on all but the last: first 0x400100 and count 3 give the tags 0x80400100,
// 0x80400101 and 0x00400102. With count 1 the single entry carries no flag.
std::vector<RingEntry> writeEntries(uint32_t first, uint32_t count, uint32_t seed)
{
    std::vector<RingEntry> e(count);
    for (uint32_t i = 0; i < count; ++i)
        e[i] = {(first + i) | (i + 1 < count ? zorsim::kRingMoreFollow : 0u), seed + i};
    return e;
}

using OutputChannelTest = SimModuleTest;

TEST_F(OutputChannelTest, EntriesReachMemoryOnlyAfterSubblockStart)
{
    setUpStreams();
    const auto entries = writeEntries(0x486000, 200, 0x1000);
    ASSERT_EQ(karbase_m_write_block(session, 10, 200, entries.data()), VI_SUCCESS);
    // Checking that nothing happens needs some time to pass: without the pause, an entry applied
    // too early but a little late for the next line would go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(module->readMemory(0x486000), 0u);
    EXPECT_EQ(state(session, 1), 0);

    // Held busy, so that the host sees the transfer under way whatever the load.
    module->setOutputStalled(true);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 10, 200), VI_SUCCESS);
    EXPECT_EQ(state(session, 1), 1);
    // Slot 210 lies just past the running sub-block (slots 10 to 209), so the refusal comes from
    // the transfer under way and not from an overlap.
    EXPECT_EQ(karbase_m_subblock_start(session, 1, 210, 1), KARBASE_ERROR_BUSY);
    module->setOutputStalled(false);
    ASSERT_TRUE(waitIdle(session, std::chrono::seconds(60)));
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(module->readMemory(0x486000 + i), 0x1000 + i) << i;
    // Exactly 200 also shows that the refused start for slot 210 added nothing.
    EXPECT_EQ(module->appliedOutputEntries(), 200u);
}

TEST_F(OutputChannelTest, RingSlotsReadBackAsWritten)
{
    EXPECT_EQ(module->ringEntries(), 0u);
    EXPECT_EQ(module->peekRing(0).tag, 0u);
    // An entry takes 8 bytes, so 80 bytes make 10 slots. The three entries written from slot 7
    // fill the ring up to its last slot, 9, and slot 10 is the first one outside.
    ASSERT_EQ(karbase_m_alloc(session, 1, 80), VI_SUCCESS);
    EXPECT_EQ(module->ringEntries(), 10u);
    const auto entries = writeEntries(0x400100, 3, 0xAB00);
    ASSERT_EQ(karbase_m_write_block(session, 7, 3, entries.data()), VI_SUCCESS);
    const uint32_t tags[] = {0x80400100u, 0x80400101u, 0x00400102u};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(module->peekRing(7 + i).tag, tags[i]) << i;
        EXPECT_EQ(module->peekRing(7 + i).value, 0xAB00 + i) << i;
    }
    EXPECT_EQ(module->peekRing(10).tag, 0u); // outside the ring
}

TEST_F(OutputChannelTest, EntriesApplyInOrderAndAddressUsesBits22To0)
{
    setUpStreams();
    // Same address twice: the later entry wins.  Bit 31 and bits 30..23 do not
    // take part in the address.
    const RingEntry e[] = {{0x80400010u, 1}, {0x80400010u, 2}, {0x7F400011u, 3}, {0x00600000u, 4}};
    // The third tag, 0x7F400011, has bits 30 to 24 set and still lands at 0x400011. It also lacks
    // bit 31, yet the fourth entry is applied: the count given to the start decides where the
    // sub-block ends, not the flag.
    ASSERT_EQ(karbase_m_write_block(session, 0, 4, e), VI_SUCCESS);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 4), VI_SUCCESS);
    ASSERT_TRUE(module->waitOutputIdle(std::chrono::seconds(60)));
    EXPECT_EQ(module->readMemory(0x400010), 2u);
    EXPECT_EQ(module->readMemory(0x400011), 3u);
    EXPECT_EQ(module->readMemory(0x600000), 4u);
}

TEST_F(OutputChannelTest, StalledChannelStaysBusyUntilStopped)
{
    setUpStreams();
    module->setOutputStalled(true);
    const auto entries = writeEntries(0x400000, 3, 7);
    ASSERT_EQ(karbase_m_write_block(session, 0, 3, entries.data()), VI_SUCCESS);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 3), VI_SUCCESS);
    // The stall must outlast the whole 50 ms here. The memory check after it shows that the
    // entries are held back, not just the idle state.
    EXPECT_FALSE(waitIdle(session, std::chrono::milliseconds(50)));
    EXPECT_EQ(module->readMemory(0x400000), 0u);
    // Releasing the switch lets the transfer finish.
    module->setOutputStalled(false);
    EXPECT_TRUE(waitIdle(session, std::chrono::seconds(60)));
    // The third entry carries seed + 2, that is 7 + 2 = 9. Checking the last address shows that
    // the whole sub-block went through.
    EXPECT_EQ(module->readMemory(0x400002), 9u);

    // A stop or reset abandons a stalled sub-block.
    module->setOutputStalled(true);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 3), VI_SUCCESS);
    EXPECT_EQ(state(session, 1), 1);
    // The stall is still on at this point, so the channel can become idle only because the reset
    // drops the sub-block, not because the transfer finishes.
    ASSERT_EQ(karbase_m_reset(session, 1), VI_SUCCESS);
    EXPECT_EQ(state(session, 1), 0);
}

TEST_F(OutputChannelTest, SpeedLimitsTheTransfer)
{
    setUpStreams();
    module->setOutputSpeed(100000);
    const uint32_t n = 5000; // 50 ms at that speed
    const auto entries = writeEntries(0x500000, n, 0);
    ASSERT_EQ(karbase_m_write_block(session, 0, n, entries.data()), VI_SUCCESS);
    const auto start = Clock::now();
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, n), VI_SUCCESS);
    ASSERT_TRUE(waitIdle(session, std::chrono::seconds(60)));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // 5000 entries at 100000 a second take 50 ms, and 45 leaves some room for timer error. There
    // is no upper limit, since a loaded host can only make the transfer look slower.
    EXPECT_GE(ms, 45);
    EXPECT_EQ(module->readMemory(0x500000 + n - 1), n - 1);
}

TEST_F(OutputChannelTest, ErrorsOfRingCalls)
{
    RingEntry e{0x400000, 1};
    // Before alloc there is no buffer.
    EXPECT_EQ(karbase_m_write_block(session, 0, 1, &e), KARBASE_ERROR_NOT_ALLOCATED);
    EXPECT_EQ(karbase_m_subblock_start(session, 1, 0, 1), KARBASE_ERROR_NOT_ALLOCATED);
    ASSERT_EQ(karbase_m_alloc(session, 1, 800), VI_SUCCESS); // 100 entries
    // Slot 99 is the last of 100, so one entry fits there and two do not.
    EXPECT_EQ(karbase_m_write_block(session, 99, 1, &e), VI_SUCCESS);
    EXPECT_EQ(karbase_m_write_block(session, 99, 2, &e), KARBASE_ERROR_RANGE);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass a plain comparison of the sum with
    // the ring size. The range check has to hold without that wrap.
    EXPECT_EQ(karbase_m_write_block(session, 0xFFFFFFFF, 2, &e), KARBASE_ERROR_RANGE);
    EXPECT_EQ(karbase_m_write_block(session, 0, 1, nullptr), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(karbase_m_subblock_start(session, 1, 50, 51), KARBASE_ERROR_RANGE);
    EXPECT_EQ(karbase_m_subblock_start(session, 0, 0, 1), KARBASE_ERROR_CHANNEL);
    // The block size caps a sub-block below the ring size: 11 entries would fit in the 100 slots
    // but are refused, and exactly 10 are accepted.
    ASSERT_EQ(karbase_m_block_size(session, 1, 10), VI_SUCCESS);
    EXPECT_EQ(karbase_m_subblock_start(session, 1, 0, 11), KARBASE_ERROR_RANGE);
    EXPECT_EQ(karbase_m_subblock_start(session, 1, 0, 10), VI_SUCCESS);
    // Channel number 2 means both channels for stop and reset, but alloc does not take it. Number
    // 3 is refused by state and stop alike.
    EXPECT_EQ(karbase_m_alloc(session, 2, 8), KARBASE_ERROR_CHANNEL);
    ViInt16 s;
    EXPECT_EQ(karbase_m_state(session, 3, &s), KARBASE_ERROR_CHANNEL);
    EXPECT_EQ(karbase_m_state(session, 1, nullptr), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(karbase_m_stop(session, 3), KARBASE_ERROR_CHANNEL);
}

TEST_F(OutputChannelTest, AllocReplacesTheRingAndRecordsParameters)
{
    setUpStreams();
    module->setOutputStalled(true);
    RingEntry e{0x400000, 5};
    ASSERT_EQ(karbase_m_write_block(session, 0, 1, &e), VI_SUCCESS);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 1), VI_SUCCESS);
    ASSERT_EQ(karbase_m_alloc(session, 1, 64), VI_SUCCESS); // aborts the transfer, 8 entries
    EXPECT_EQ(state(session, 1), 0);
    module->setOutputStalled(false);
    // The new ring is empty: starting slot 0 writes zero to address 0 (outside the map).
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 1), VI_SUCCESS);
    ASSERT_TRUE(waitIdle(session, std::chrono::seconds(60)));
    // The value 5 was waiting in the old ring when alloc replaced it. Zero here, after the stall
    // is lifted and another transfer has run, shows that the aborted entry was not applied late.
    EXPECT_EQ(module->readMemory(0x400000), 0u);
    EXPECT_EQ(karbase_m_write_block(session, 8, 1, &e), KARBASE_ERROR_RANGE);

    ASSERT_EQ(karbase_m_sample_width(session, 1, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_first_delay(session, 0, 3), VI_SUCCESS);
    ASSERT_EQ(karbase_m_clock(session, 0, 32), VI_SUCCESS);
    ASSERT_EQ(karbase_m_mode(session, 0, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_config_trigger(session, 0, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_packet_size(session, 0, 500000), VI_SUCCESS);
    // The settings are kept per channel: the sample width was given to channel 1 and the rest to
    // channel 0. The allocated size is that of the latest alloc, 64 bytes.
    const auto c0 = module->channelSettings(0);
    EXPECT_EQ(c0.firstDelay, 3u);
    EXPECT_EQ(c0.clock, 32u);
    EXPECT_EQ(c0.mode, 2u);
    EXPECT_EQ(c0.trigger, 2u);
    EXPECT_EQ(c0.packetSize, 500000u);
    EXPECT_EQ(module->channelSettings(1).sampleWidth, 2u);
    EXPECT_EQ(module->channelSettings(1).allocBytes, 64u);
}

using InputChannelTest = SimModuleTest;

// A packet is 16 words, eight pairs of tag and value, and delivered counts packets, not words. The
// buffer has room for one packet more than asked for, and its fill pattern shows which words the
// read left alone.
std::vector<uint32_t> readPackets(ViSession s, uint32_t n, uint32_t *delivered)
{
    std::vector<uint32_t> buffer(16 * n + 16, 0xEEEEEEEE);
    EXPECT_EQ(karbase_m_read_packet(s, n, buffer.data(), delivered), VI_SUCCESS);
    return buffer;
}

TEST_F(InputChannelTest, OnlyFullPacketsAreSent)
{
    // 19 entries make two full packets of 8 and leave 3 in the unfinished one. Asking for 4
    // packets therefore yields 2, and the first untouched word is 2 * 16 = 32.
    setUpStreams();
    for (uint32_t i = 0; i < 19; ++i)
        module->pushInput(0x100 + i, 0x200 + i);
    uint32_t got = 99;
    auto buffer = readPackets(session, 4, &got);
    ASSERT_EQ(got, 2u);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer[2 * i], 0x100 + i);
        EXPECT_EQ(buffer[2 * i + 1], 0x200 + i);
    }
    EXPECT_EQ(buffer[32], 0xEEEEEEEEu); // nothing beyond what was delivered
    EXPECT_EQ(module->partialEntries(), 3u);
    readPackets(session, 4, &got);
    EXPECT_EQ(got, 0u); // never blocks, nothing there
}

TEST_F(InputChannelTest, HandOverPadsThePartialPacket)
{
    setUpStreams();
    for (uint32_t i = 0; i < 3; ++i)
        module->pushInput(i, 0xA0 + i);
    EXPECT_EQ(module->inputEntries(), 3u);
    out16(34, zorsim::mezcmd::hand_over);
    // The padded packet, whole.
    EXPECT_EQ(module->inputEntries(), 8u);
    // The padding counts as entries once the packet is handed over, which is why 3 became 8.
    // Reading the packet takes all 8 away together.
    uint32_t got = 0;
    auto buffer = readPackets(session, 1, &got);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(module->inputEntries(), 0u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer[2 * i], i);
        EXPECT_EQ(buffer[2 * i + 1], 0xA0 + i);
    }
    // Padding is recognised by its tag alone; the value words beside it are not checked.
    for (uint32_t i = 3; i < 8; ++i)
        EXPECT_EQ(buffer[2 * i], zorsim::kNoDataTag) << i;
    // An empty hand-over sends nothing.
    out16(34, zorsim::mezcmd::hand_over);
    readPackets(session, 1, &got);
    EXPECT_EQ(got, 0u);
}

// A host thread hands the unfinished packet over and reads it while an
// entry always stays behind: counted at any moment, the input is never
// empty, though the waiting packets and the unfinished one, read one after
// the other, can each be caught empty in turn.
TEST_F(InputChannelTest, InputEntriesAreCountedAtOneMoment)
{
    setUpStreams();
    // This entry must be there before the thread starts, or the first readings could rightly find
    // the input empty.
    module->pushInput(0, 1);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        uint32_t buffer[16];
        uint32_t got = 0;
        // The order of the three calls keeps the input from running empty: the waiting entry moves
        // into a packet, a new one is pushed, and only then is the packet read. Reading before
        // pushing would leave a moment with nothing there, and the count of 0 would be correct.
        for (uint32_t n = 0; !stop.load(); ++n) {
            module->handOver();
            module->pushInput(n % 8, n);
            module->carrierReadPacket(1, buffer, &got);
        }
    });
    size_t emptyReadings = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end)
        if (module->inputEntries() == 0)
            ++emptyReadings;
    stop.store(true);
    host.join();
    EXPECT_EQ(emptyReadings, 0u);
    // Each pass reads the handed-over packet and leaves the entry it has just pushed, so one entry
    // remains wherever the loop ends.
    EXPECT_EQ(module->inputEntries(), 1u);
}

TEST_F(InputChannelTest, StopResetAndAllocDropWhatIsPending)
{
    setUpStreams();
    struct Case
    {
        const char *name;
        ViStatus (*drop)(ViSession);
    };
    const Case cases[] = {
        {"stop", [](ViSession s) { return karbase_m_stop(s, 0); }},
        {"stop both", [](ViSession s) { return karbase_m_stop(s, 2); }},
        {"reset", [](ViSession s) { return karbase_m_reset(s, 0); }},
        {"reset both", [](ViSession s) { return karbase_m_reset(s, 2); }},
        {"alloc", [](ViSession s) { return karbase_m_alloc(s, 0, kRingBytes); }},
    };
    for (const Case &c : cases) {
        // 12 entries leave one full packet waiting and 4 entries in the unfinished one, so each
        // case has to clear both places.
        for (uint32_t i = 0; i < 12; ++i)
            module->pushInput(i, i);
        ASSERT_EQ(c.drop(session), VI_SUCCESS) << c.name;
        EXPECT_EQ(module->sentPackets(), 0u) << c.name;
        EXPECT_EQ(module->partialEntries(), 0u) << c.name;
        // A stopped channel delivers nothing even when packets wait. Without this start, the read
        // below would return 0 whether or not the entries had been dropped.
        ASSERT_EQ(karbase_m_start(session, 0), VI_SUCCESS);
        uint32_t got = 5;
        readPackets(session, 2, &got);
        EXPECT_EQ(got, 0u) << c.name;
    }
}

TEST_F(InputChannelTest, StoppedChannelDeliversNothingAndNoBufferIsAnError)
{
    uint32_t got = 0;
    uint32_t buffer[16];
    EXPECT_EQ(karbase_m_read_packet(session, 1, buffer, &got), KARBASE_ERROR_NOT_ALLOCATED);
    EXPECT_EQ(karbase_m_start(session, 0), KARBASE_ERROR_NOT_ALLOCATED);
    // A packet is 16 words of 4 bytes, 64 bytes in all. The 24 entries pushed next make three
    // packets: two fit, and the third is lost with its 8 entries. Packets collect although the
    // channel has not been started.
    ASSERT_EQ(karbase_m_alloc(session, 0, 64 * 2), VI_SUCCESS); // room for two packets
    for (uint32_t i = 0; i < 24; ++i)
        module->pushInput(i, i);
    EXPECT_EQ(module->sentPackets(), 2u);
    EXPECT_EQ(module->droppedInputs(), 8u);
    // Reading a stopped channel succeeds and reports 0 packets; the 9 shows that the count is
    // really written.
    got = 9;
    EXPECT_EQ(karbase_m_read_packet(session, 1, buffer, &got), VI_SUCCESS);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(state(session, 0), 0);
    ASSERT_EQ(karbase_m_start(session, 0), VI_SUCCESS);
    EXPECT_EQ(state(session, 0), 1);
    EXPECT_EQ(karbase_m_read_packet(session, 1, buffer, &got), VI_SUCCESS);
    // Starting keeps the packets that were already waiting, unlike stop, reset and alloc, which
    // drop them.
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(karbase_m_read_packet(session, 1, buffer, nullptr), VI_ERROR_INV_PARAMETER);
}

} // namespace

// Host-to-module ring: capacity and wrap, autopush, push and state, the
// poll thread keeping sub-blocks going, failures.
#include "driver_rig.h"

#include <gtest/gtest.h>

#include <thread>

using namespace driver_test;

namespace {

constexpr ViUInt32 R = KARZOR_RING_ENTRIES;
constexpr ViUInt32 kSpan = 0x200000; // RAM words the big writes cycle through

// Entry i of a big write: address cycles through RAM, value i + salt.
std::vector<RingEntry> entries(ViUInt32 count, ViUInt32 salt = 0)
{
    std::vector<RingEntry> out(count);
    for (ViUInt32 i = 0; i < count; ++i)
        out[i] = RingEntry{KARZOR_RAM_START + i % kSpan, i + salt};
    return out;
}

struct Block
{
    uint64_t first, count;
    bool operator==(const Block &o) const { return first == o.first && count == o.count; }
};
std::ostream &operator<<(std::ostream &out, const Block &b)
{
    return out << "(" << b.first << "," << b.count << ")";
}

std::vector<Block> blocks(const char *function)
{
    std::vector<Block> out;
    for (const auto &e : calls(function)) {
        const size_t i = e.arguments.size() == 3 ? 1 : 0; // subblock_start has the channel first
        out.push_back({e.arguments.at(i), e.arguments.at(i + 1)});
    }
    return out;
}

class Ring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.open(), VI_SUCCESS);
        module = rig.module();
        zorsim::clearJournal();
    }
    void TearDown() override { karzor_set_options(KARZOR_OPT_AUTOPUSH | KARZOR_OPT_STREAMS); }
    ViUInt32 write(const std::vector<RingEntry> &e, ViStatus expected = VI_SUCCESS)
    {
        ViUInt32 accepted = 0xDEAD;
        EXPECT_EQ(karzor_fifo_write(rig.session, e.data(), static_cast<ViUInt32>(e.size()), &accepted), expected);
        return accepted;
    }
    Rig rig;
    std::shared_ptr<zorsim::Module> module;
};

// A = 0, W = 0: the ring takes R - 1 entries, then nothing more.
TEST_F(Ring, EmptyRingTakesAllButOneSlot)
{
    karzor_set_options(KARZOR_OPT_STREAMS); // no autopush
    const auto big = entries(R);
    EXPECT_EQ(write(big), R - 1);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{0, R - 1}}));

    zorsim::clearJournal();
    EXPECT_EQ(write(entries(1)), 0u);
    EXPECT_EQ(write(entries(5)), 0u);
    EXPECT_TRUE(calls("karbase_m_write_block").empty());
    EXPECT_TRUE(calls("karbase_m_subblock_start").empty());

    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{0, R - 1}}));
    // Last accepted entry R - 2 landed; entry R - 1 was not taken, so its
    // address keeps the value of the entry one span earlier.
    EXPECT_EQ(module->readMemory(KARZOR_RAM_START + (R - 2) % kSpan), R - 2);
    EXPECT_EQ(module->readMemory(KARZOR_RAM_START + (R - 1) % kSpan), R - 1 - kSpan);
}

// W = R - 2, A = 5: ten entries give 2 at the ring end and 4 from slot 0;
// pushing that wrapped range sends S .. R - 1 first, then 0 .. P - 1.
TEST_F(Ring, WriteAndPushAcrossTheRingEnd)
{
    karzor_set_options(KARZOR_OPT_STREAMS);
    ASSERT_EQ(write(entries(5)), 5u);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());                     // A = S = P = W = 5
    ASSERT_EQ(write(entries(R - 7, 100)), R - 7); // W = R - 2
    zorsim::clearJournal();

    std::vector<RingEntry> ten(10);
    for (ViUInt32 i = 0; i < 10; ++i)
        ten[i] = RingEntry{0x600100 + i, 0xC0DE0000u + i};
    EXPECT_EQ(write(ten), 6u);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{R - 2, 2}, {0, 4}}));
    const ViUInt32 slots[6] = {R - 2, R - 1, 0, 1, 2, 3};
    for (ViUInt32 i = 0; i < 6; ++i)
        EXPECT_EQ(module->peekRing(slots[i]).value, ten[i].value) << "slot " << slots[i];
    EXPECT_EQ(module->peekRing(4).value, 4u); // slot A - 1 stays as it was

    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{5, R - 5}, {0, 4}}));
    for (ViUInt32 i = 0; i < 10; ++i)
        EXPECT_EQ(module->readMemory(0x600100 + i), i < 6 ? 0xC0DE0000u + i : 0u) << i;

    // Empty again (A = W = 4): the next write goes on from slot 4.
    zorsim::clearJournal();
    EXPECT_EQ(write(entries(3)), 3u);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{4, 3}}));
}

TEST_F(Ring, AutopushAt332UnpushedEntries)
{
    std::vector<ViUInt32> values(400);
    for (ViUInt32 i = 0; i < values.size(); ++i)
        values[i] = 0x1000 + i;
    ViUInt32 accepted = 0;
    ASSERT_EQ(karzor_mem_write(rig.session, 0x401000, values.data(), 331, &accepted), VI_SUCCESS);
    EXPECT_EQ(accepted, 331u);
    EXPECT_TRUE(calls("karbase_m_subblock_start").empty());
    ASSERT_EQ(karzor_mem_write(rig.session, 0x401000 + 331, values.data() + 331, 1, &accepted), VI_SUCCESS);
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{0, 332}}));
    ASSERT_TRUE(rig.drain());
    for (ViUInt32 i = 0; i < 332; ++i)
        ASSERT_EQ(module->readMemory(0x401000 + i), 0x1000 + i) << i;

    // Without autopush nothing moves until the explicit push.
    karzor_set_options(KARZOR_OPT_STREAMS);
    zorsim::clearJournal();
    ASSERT_EQ(karzor_mem_write(rig.session, 0x402000, values.data(), 400, &accepted), VI_SUCCESS);
    EXPECT_TRUE(calls("karbase_m_subblock_start").empty());
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{332, 400}}));
}

TEST_F(Ring, MemWriteBuildsConsecutiveEntries)
{
    const ViUInt32 values[3] = {11, 22, 33};
    ViUInt32 accepted = 9;
    EXPECT_EQ(karzor_mem_write(rig.session, 0x480010, values, 0, &accepted), VI_SUCCESS);
    EXPECT_EQ(accepted, 0u);
    EXPECT_TRUE(calls("karbase_m_write_block").empty());

    ASSERT_EQ(karzor_mem_write(rig.session, 0x480010, values, 3, &accepted), VI_SUCCESS);
    EXPECT_EQ(accepted, 3u);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{0, 3}}));
    // Bit 31 on every entry but the last of the write.
    const uint32_t tags[3] = {0x80480010u, 0x80480011u, 0x00480012u};
    for (ViUInt32 i = 0; i < 3; ++i) {
        EXPECT_EQ(module->peekRing(i).tag, tags[i]) << i;
        EXPECT_EQ(module->peekRing(i).value, values[i]) << i;
    }
    ASSERT_EQ(karzor_mem_write(rig.session, 0x480020, values, 1, &accepted), VI_SUCCESS);
    EXPECT_EQ(module->peekRing(3).tag, 0x00480020u);
    EXPECT_EQ(module->ringEntries(), R);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());
    for (ViUInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(module->readMemory(0x480010 + i), values[i]);
    EXPECT_EQ(module->readMemory(0x480020), values[0]);

    // An address past the entry's 23 bits would land elsewhere: refused.
    zorsim::clearJournal();
    EXPECT_EQ(karzor_mem_write(rig.session, 0x7FFFFE, values, 3, &accepted), KARZOR_ERROR_ADDRESS);
    EXPECT_EQ(accepted, 0u);
    EXPECT_TRUE(calls("karbase_m_write_block").empty());
    EXPECT_EQ(karzor_mem_write(rig.session, 0x7FFFFD, values, 3, &accepted), VI_SUCCESS);
}

TEST_F(Ring, FailingCarrierWriteLeavesPositionAlone)
{
    zorsim::failCall("karbase_m_write_block", 1, KARBASE_ERROR_RANGE);
    write(entries(10), KARBASE_ERROR_RANGE);
    EXPECT_EQ(write(entries(10)), 10u);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{0, 10}, {0, 10}}));
}

// The poll thread starts what was pushed while a sub-block was in flight;
// the state says 1 until everything pushed has been transferred, and asking
// it never waits.
TEST_F(Ring, PollThreadStartsTheNextSubBlock)
{
    ViUInt16 state = 9;
    ASSERT_EQ(karzor_fifo_state(rig.session, 0, &state), VI_SUCCESS);
    EXPECT_EQ(state, 1); // input stream on
    ASSERT_EQ(karzor_fifo_state(rig.session, 1, &state), VI_SUCCESS);
    EXPECT_EQ(state, 0);

    module->setOutputStalled(true);
    const ViUInt32 values[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ViUInt32 accepted = 0;
    ASSERT_EQ(karzor_mem_write(rig.session, 0x403000, values, 10, &accepted), VI_SUCCESS);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_EQ(karzor_mem_write(rig.session, 0x40300A, values + 10, 5, &accepted), VI_SUCCESS);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS); // in flight: only P moves
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{0, 10}}));

    // Asking the state while the sub-block is in flight starts nothing new.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(karzor_fifo_state(rig.session, 1, &state), VI_SUCCESS);
        EXPECT_EQ(state, 1);
    }
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{0, 10}}));

    module->setOutputStalled(false);
    // Left to the poll thread alone, without anybody asking the state. The
    // module applies a sub-block on its own thread, so the last word can land
    // before the call that started it is logged: wait for both.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((module->readMemory(0x40300E) != 15 || blocks("karbase_m_subblock_start").size() < 2)
           && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(blocks("karbase_m_subblock_start"), (std::vector<Block>{{0, 10}, {10, 5}}));
    ASSERT_TRUE(rig.drain());
    for (ViUInt32 i = 0; i < 15; ++i)
        EXPECT_EQ(module->readMemory(0x403000 + i), values[i]);
    for (const auto &e : calls("karbase_m_subblock_start"))
        EXPECT_EQ(e.status, VI_SUCCESS);
}

// A sub-block whose start failed is not taken as transferred: the state
// stays 1 and the poll thread starts it again.
TEST_F(Ring, FailedSubBlockStartIsRetried)
{
    const ViUInt32 values[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    ViUInt32 accepted = 0;
    ASSERT_EQ(karzor_mem_write(rig.session, 0x404000, values, 4, &accepted), VI_SUCCESS);
    zorsim::failCall("karbase_m_subblock_start", 1, KARBASE_ERROR_BUSY);
    EXPECT_EQ(karzor_fifo_push(rig.session), KARBASE_ERROR_BUSY);
    ASSERT_TRUE(rig.drain());
    for (ViUInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(module->readMemory(0x404000 + i), values[i]) << i;
    const auto starts = blocks("karbase_m_subblock_start");
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], (Block{0, 4}));
    EXPECT_EQ(starts.back(), (Block{0, 4}));
}

TEST_F(Ring, OutputResetStartsFromEmptyPositions)
{
    ASSERT_EQ(write(entries(100)), 100u);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());
    ASSERT_EQ(karzor_reset(rig.session, 1), VI_SUCCESS);
    zorsim::clearJournal();
    ASSERT_EQ(write(entries(7)), 7u);
    EXPECT_EQ(blocks("karbase_m_write_block"), (std::vector<Block>{{0, 7}}));
}

// The poll thread is gone when close returns: nothing touches the carrier
// (or the freed context) afterwards.
TEST_F(Ring, CloseWhileTransferringJoinsThePollThread)
{
    for (int round = 0; round < 5; ++round) {
        if (rig.session == VI_NULL) {
            ASSERT_EQ(rig.open(), VI_SUCCESS);
        }
        rig.module()->setOutputSpeed(2e6);
        ASSERT_EQ(write(entries(50000)), 50000u);
        ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
        ASSERT_EQ(write(entries(20000)), 20000u);
        ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ASSERT_EQ(pollThreads(), 1u);
        ASSERT_EQ(rig.close(), VI_SUCCESS);
        EXPECT_EQ(pollThreadsAfterJoins(), 0u) << "round " << round;
        const size_t after = zorsim::journal().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(zorsim::journal().size(), after) << "round " << round;
        rig.module()->setOutputSpeed(0);
    }
}

} // namespace

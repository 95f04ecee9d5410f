// Memory manager shadow: writes through the ring into module and shadow,
// all-or-nothing writes, failures that leave the shadow alone, range checks
// in 64 bits, block bounds and the two views.
#include "karzor_ctx.h"
#include "mm_rig.h"

#include <numeric>
#include <thread>

using namespace mm_test;

namespace {

constexpr ViUInt32 R = KARZOR_RING_ENTRIES;

std::vector<ViUInt32> series(ViUInt32 count, ViUInt32 salt)
{
    std::vector<ViUInt32> v(count);
    for (ViUInt32 i = 0; i < count; ++i)
        v[i] = salt + i * 0x01010101u;
    return v;
}

// Raw ring entries that only land in bus-monitor data, away from the words
// the tests check.
std::vector<RingEntry> filler(ViUInt32 count)
{
    std::vector<RingEntry> out(count);
    for (ViUInt32 i = 0; i < count; ++i)
        out[i] = RingEntry{KARZOR_MT_DATA_START + i % 0x1000, i};
    return out;
}

size_t writeBlocks()
{
    return driver_test::calls("karbase_m_write_block").size();
}

class Shadow : public MemoryManager
{
protected:
    std::vector<ViUInt32> shadow(ViUInt32 address, ViUInt32 count)
    {
        std::vector<ViUInt32> v(count, 0xDEADBEEF);
        EXPECT_EQ(zor_read(mm, v.data(), address, count), 0);
        return v;
    }
    std::vector<ViUInt32> memory(ViUInt32 address, ViUInt32 count)
    {
        std::vector<ViUInt32> v(count);
        for (ViUInt32 i = 0; i < count; ++i)
            v[i] = module->readMemory(address + i);
        return v;
    }
    // Fills the ring with raw entries so that exactly `room` slots stay free
    // (the carrier is stalled, so nothing is acknowledged meanwhile).
    void leaveRoom(ViUInt32 room)
    {
        module->setOutputStalled(true);
        const auto entries = filler(R - 1 - room);
        ViUInt32 accepted = 0;
        ASSERT_EQ(karzor_fifo_write(rig.session, entries.data(), static_cast<ViUInt32>(entries.size()), &accepted),
                  VI_SUCCESS);
        ASSERT_EQ(accepted, entries.size());
    }
};

TEST_F(Shadow, WriteReachesModuleAndShadow)
{
    const auto values = series(100, 0x11000000);
    ASSERT_EQ(zor_write(mm, values.data(), 0x486010, 100), VI_SUCCESS);
    EXPECT_EQ(shadow(0x486010, 100), values);
    EXPECT_EQ(zor_read_word(mm, 0x486010 + 99), values[99]);
    EXPECT_EQ(zor_read_word(mm, 0x486010 + 100), 0u); // untouched neighbour
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x486010, 100), values);
}

TEST_F(Shadow, ReadBackBeforeTheCarrierHasFinished)
{
    module->setOutputStalled(true);
    const auto values = series(8, 0x22000000);
    ASSERT_EQ(zor_write(mm, values.data(), 0x400100, 8), VI_SUCCESS);
    // Pushed but in flight: the module does not hold it yet, the shadow does.
    ViUInt16 state = 0;
    ASSERT_EQ(karzor_fifo_state(rig.session, 1, &state), VI_SUCCESS);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(memory(0x400100, 8), std::vector<ViUInt32>(8, 0));
    EXPECT_EQ(shadow(0x400100, 8), values);

    module->setOutputStalled(false);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x400100, 8), values);
}

// One ring entry per word for consecutive addresses; "more follow" on all
// but the last entry of the write.
TEST_F(Shadow, WriteBuildsOneEntryPerWordMarkingAllButTheLast)
{
    module->setOutputStalled(true);
    const ViUInt32 one = 0x99;
    ASSERT_EQ(zor_write(mm, &one, 0x480010, 1), VI_SUCCESS); // slot 0
    const auto three = series(3, 0x10000000);
    ASSERT_EQ(zor_write(mm, three.data(), 0x4FFFFD, 3), VI_SUCCESS); // slots 1..3
    const zorsim::RingEntry expect[] = {
        {0x480010, 0x99},
        {0x4FFFFD | KARZOR_RING_MORE, three[0]},
        {0x4FFFFE | KARZOR_RING_MORE, three[1]},
        {0x4FFFFF, three[2]},
    };
    for (ViUInt32 slot = 0; slot < 4; ++slot) {
        const zorsim::RingEntry e = module->peekRing(slot);
        EXPECT_EQ(e.tag, expect[slot].tag) << slot;
        EXPECT_EQ(e.value, expect[slot].value) << slot;
    }
    module->setOutputStalled(false);
    ASSERT_TRUE(rig.drain());
}

// A write that does not fit the ring is refused as a whole: nothing of it
// goes into the ring, the shadow keeps the old words, and a write that fits
// the same room still goes through completely.
TEST_F(Shadow, WriteIsAllOrNothingWhenTheRingIsShort)
{
    const auto before = series(6, 0x33000000);
    ASSERT_EQ(zor_write(mm, before.data(), 0x486000, 6), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());

    leaveRoom(5);
    zorsim::clearJournal();
    const auto six = series(6, 0x44000000);
    EXPECT_EQ(zor_write(mm, six.data(), 0x486000, 6), KARZOR_ERROR_WRITE);
    EXPECT_EQ(writeBlocks(), 0u);
    EXPECT_EQ(shadow(0x486000, 6), before);

    const auto five = series(5, 0x55000000);
    EXPECT_EQ(zor_write(mm, five.data(), 0x486100, 5), VI_SUCCESS); // exactly the room left
    EXPECT_EQ(shadow(0x486100, 5), five);
    EXPECT_EQ(zor_write(mm, five.data(), 0x486200, 1), KARZOR_ERROR_WRITE); // and now none

    module->setOutputStalled(false);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x486000, 6), before); // the refused write never reached the module
    EXPECT_EQ(memory(0x486100, 5), five);
    EXPECT_EQ(memory(0x486200, 1), std::vector<ViUInt32>(1, 0));
}

TEST_F(Shadow, WriteAcrossTheRingEndIsSplitAndComplete)
{
    const auto entries = filler(R - 3);
    ViUInt32 accepted = 0;
    ASSERT_EQ(karzor_fifo_write(rig.session, entries.data(), R - 3, &accepted), VI_SUCCESS);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain()); // A = W = R - 3
    zorsim::clearJournal();

    const auto values = series(10, 0x66000000);
    ASSERT_EQ(zor_write(mm, values.data(), 0x4F0000, 10), VI_SUCCESS);
    const auto blocks = driver_test::calls("karbase_m_write_block");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].arguments.at(0), R - 3);
    EXPECT_EQ(blocks[0].arguments.at(1), 3u);
    EXPECT_EQ(blocks[1].arguments.at(0), 0u);
    EXPECT_EQ(blocks[1].arguments.at(1), 7u);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x4F0000, 10), values);
    EXPECT_EQ(shadow(0x4F0000, 10), values);
}

// A carrier failure on either part of a split write leaves nothing behind:
// the next write reuses the same ring slots, and the failed words never
// reach the module.
TEST_F(Shadow, FailingCarrierWriteLeavesNothingInTheRing)
{
    const auto entries = filler(R - 3);
    ViUInt32 accepted = 0;
    ASSERT_EQ(karzor_fifo_write(rig.session, entries.data(), R - 3, &accepted), VI_SUCCESS);
    ASSERT_EQ(karzor_fifo_push(rig.session), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());

    for (unsigned failingPart : {1u, 2u}) {
        SCOPED_TRACE(failingPart);
        zorsim::failCall("karbase_m_write_block", failingPart, KARBASE_ERROR_RANGE);
        const auto bad = series(10, 0x77000000 + failingPart);
        EXPECT_EQ(zor_write(mm, bad.data(), 0x4F1000, 10), KARBASE_ERROR_RANGE);
        EXPECT_EQ(shadow(0x4F1000, 10), std::vector<ViUInt32>(10, 0));
        zorsim::clearFaults();
    }
    zorsim::clearJournal();
    const auto good = series(10, 0x78000000);
    ASSERT_EQ(zor_write(mm, good.data(), 0x4F2000, 10), VI_SUCCESS);
    EXPECT_EQ(driver_test::calls("karbase_m_write_block").at(0).arguments.at(0), R - 3); // same slots
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x4F1000, 10), std::vector<ViUInt32>(10, 0));
    EXPECT_EQ(memory(0x4F2000, 10), good);
}

// A write whose push fails leaves nothing behind that reaches the module
// later: the poll thread, which starts pushed entries again after a failed
// start, finds nothing of it once the carrier takes starts again.  Module
// memory (read through the simulator) and the shadow keep the old words, and
// the next write reuses the same ring slots.
TEST_F(Shadow, FailingPushLeavesNothingForTheModule)
{
    const auto before = series(4, 0x0B000000);
    ASSERT_EQ(zor_write(mm, before.data(), 0x480000, 4), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());

    zorsim::clearJournal();
    // Every start fails, whether the push or the poll thread gets there first.
    zorsim::failCall("karbase_m_subblock_start", 1, KARBASE_ERROR_BUSY, true);
    const auto failed = series(4, 0x12340000);
    EXPECT_EQ(zor_write(mm, failed.data(), 0x480000, 4), KARBASE_ERROR_BUSY);
    EXPECT_EQ(shadow(0x480000, 4), before);
    ViUInt16 state = 9;
    ASSERT_EQ(karzor_fifo_state(rig.session, 1, &state), VI_SUCCESS);
    EXPECT_EQ(state, 0) << "nothing of the failed write is pending";
    zorsim::clearFaults();

    const auto next = series(2, 0x56780000);
    ASSERT_EQ(zor_write(mm, next.data(), 0x480100, 2), VI_SUCCESS);
    const auto blocks = driver_test::calls("karbase_m_write_block");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].arguments.at(0), blocks[0].arguments.at(0)) << "the withdrawn slots are used again";
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(0x480000, 4), before);
    EXPECT_EQ(shadow(0x480000, 4), before);
    EXPECT_EQ(memory(0x480100, 2), next);
}

// One failing start: the poll thread may start the write before it can be
// withdrawn.  Either way the result, the shadow and the module agree.
TEST_F(Shadow, OneFailingStartLeavesShadowAndModuleAgreeing)
{
    for (ViUInt32 round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const ViUInt32 address = 0x486000 + round * 8;
        const auto values = series(8, 0x2A000000 + round);
        zorsim::failCall("karbase_m_subblock_start", 1, KARBASE_ERROR_BUSY);
        const ViStatus st = zor_write(mm, values.data(), address, 8);
        ASSERT_TRUE(st == VI_SUCCESS || st == KARBASE_ERROR_BUSY) << st;
        ASSERT_TRUE(rig.drain());
        const auto expected = st == VI_SUCCESS ? values : std::vector<ViUInt32>(8, 0);
        EXPECT_EQ(memory(address, 8), expected);
        EXPECT_EQ(shadow(address, 8), expected);
        zorsim::clearFaults();
    }
}

// After a failing start the write's entries stay pushed, and the poll thread
// may start them, and the carrier finish them, before the writer looks at the
// ring again.  The writer is held right there (its wake-up of the poll thread
// waits for park_lock) while this thread does what the poll thread would;
// the write then reached the module and must count as done.
TEST_F(Shadow, WriteFinishedAfterAFailingStartIsReportedDone)
{
    karzor::karzor_ctx *ctx = karzor::attached(rig.session);
    ASSERT_NE(ctx, nullptr);
    const ViUInt32 address = 0x487000;
    const auto values = series(8, 0x3B000000);
    zorsim::failCall("karbase_m_subblock_start", 1, KARBASE_ERROR_BUSY);
    const auto failedStarts = [] {
        size_t n = 0;
        for (const auto &call : driver_test::calls("karbase_m_subblock_start"))
            n += call.status == KARBASE_ERROR_BUSY ? 1 : 0;
        return n;
    };
    ViStatus st = VI_SUCCESS - 1;
    std::thread writer;
    {
        std::unique_lock<std::mutex> held(ctx->park_lock);
        writer = std::thread([&] { st = zor_write(mm, values.data(), address, 8); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (failedStarts() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(failedStarts(), 1u);
        // Starts the pending entries and waits until the carrier has them all.
        EXPECT_TRUE(rig.drain());
        EXPECT_EQ(memory(address, 8), values);
    }
    writer.join();
    zorsim::clearFaults();
    EXPECT_EQ(st, VI_SUCCESS);
    EXPECT_EQ(shadow(address, 8), values);

    // The ring is still whole: a later write goes through.
    const auto later = series(8, 0x4C000000);
    ASSERT_EQ(zor_write(mm, later.data(), address, 8), VI_SUCCESS);
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(memory(address, 8), later);
    EXPECT_EQ(shadow(address, 8), later);
}

TEST_F(Shadow, WriteOnADetachedDriverSessionFails)
{
    zor_session *other = nullptr;
    ASSERT_EQ(zor_create(&other, 0x7777), 0); // never a driver session
    const ViUInt32 v = 1;
    EXPECT_EQ(zor_write(other, &v, 0x400000, 1), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(zor_read_word(other, 0x400000), 0u);
    EXPECT_EQ(zor_destroy(other), 0);
}

TEST_F(Shadow, NullSessionsAndArguments)
{
    EXPECT_EQ(zor_create(nullptr, rig.session), -1);
    EXPECT_EQ(zor_destroy(nullptr), -1);
    ViUInt32 word = 0;
    EXPECT_EQ(zor_read(nullptr, &word, 0x400000, 1), -1);
    EXPECT_EQ(zor_read(mm, nullptr, 0x400000, 1), -1);
    EXPECT_EQ(zor_read(mm, nullptr, 0x400000, 0), 0);
    EXPECT_EQ(zor_read_word(nullptr, 0x400000), 0u);
    EXPECT_EQ(zor_write(nullptr, &word, 0x400000, 1), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(zor_write(mm, nullptr, 0x400000, 1), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(zor_block_free_all(nullptr, 3), -1);
    EXPECT_EQ(zor_block_read(nullptr, &word, 0, 1), -1);
    EXPECT_EQ(zor_block_write(nullptr, &word, 0, 1), -1);
    EXPECT_EQ(zor_block_addr(nullptr), 0u);
    EXPECT_EQ(zor_block_size(nullptr), 0u);
    EXPECT_EQ(zor_block_word(nullptr, 0), 0u);
}

// Ranges are checked in 64 bits against the shadow (addresses 0..0x5FFFFF).
TEST_F(Shadow, RangesOutsideTheShadowAreRefused)
{
    struct Case
    {
        ViUInt32 address, count;
        bool inside;
    } cases[] = {
        {0x5FFFFF, 1, true},       {0x5FFFF0, 0x10, true},        {0, 1, true},
        {0x5FFFFF, 2, false},      {0x600000, 1, false},          {0xFFFFFFFF, 2, false},
        {0xFFFFFFF0, 0x20, false}, {0x400000, 0xFFFFFFFF, false},
    };
    std::vector<ViUInt32> buffer(0x20, 0xABCD);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " " << c.count);
        zorsim::clearJournal();
        const ViUInt32 count = std::min<ViUInt32>(c.count, 0x20);
        if (c.count > 0x20)
            EXPECT_EQ(zor_write(mm, buffer.data(), c.address, c.count), KARZOR_ERROR_ADDRESS);
        else
            EXPECT_EQ(zor_write(mm, buffer.data(), c.address, count), c.inside ? VI_SUCCESS : KARZOR_ERROR_ADDRESS);
        EXPECT_EQ(writeBlocks(), c.inside ? 1u : 0u);
        if (c.count <= 0x20) {
            EXPECT_EQ(zor_read(mm, buffer.data(), c.address, count), c.inside ? 0 : -1);
        }
    }
    EXPECT_EQ(zor_read_word(mm, 0x5FFFFF), 0xABCDu);
    EXPECT_EQ(zor_read_word(mm, 0x600000), 0u);
    EXPECT_EQ(zor_read_word(mm, 0xFFFFFFFF), 0u);
}

TEST_F(Shadow, BlockBounds)
{
    zor_chunk *block = nullptr;
    ASSERT_EQ(zor_block_alloc(mm, KARZOR_MMID_RT_DATA, 16, &block), 0);
    const ViUInt32 two[2] = {0xA1, 0xA2};

    struct Case
    {
        ViUInt32 offset, count;
        bool inside;
    } cases[] = {
        {15, 1, true},  {0, 16, true},           {16, 0, true},           {15, 2, false},
        {16, 1, false}, {0x80000000u, 0, false}, {0xFFFFFFFFu, 2, false}, {0xFFFFFFF1u, 0x10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.count);
        std::vector<ViUInt32> values(std::min<ViUInt32>(c.count, 16), 0xB0);
        zorsim::clearJournal();
        EXPECT_EQ(zor_block_write(block, values.data(), c.offset, c.count), c.inside ? VI_SUCCESS : -1);
        EXPECT_EQ(writeBlocks(), c.inside && c.count != 0 ? 1u : 0u);
        EXPECT_EQ(zor_block_read(block, values.data(), c.offset, c.count), c.inside ? 0 : -1);
    }
    ASSERT_EQ(zor_block_write(block, two, 14, 2), VI_SUCCESS);
    ViUInt32 back[2] = {};
    ASSERT_EQ(zor_block_read(block, back, 14, 2), 0);
    EXPECT_EQ(back[0], 0xA1u);
    EXPECT_EQ(back[1], 0xA2u);
    EXPECT_EQ(zor_block_word(block, 15), 0xA2u);
    EXPECT_EQ(zor_block_word(block, 16), 0u);
    EXPECT_EQ(zor_read_word(mm, zor_block_addr(block) + 16), 0u); // the neighbour stays untouched
    ASSERT_TRUE(rig.drain());
    EXPECT_EQ(module->readMemory(zor_block_addr(block) + 15), 0xA2u);
}

TEST_F(Shadow, Views)
{
    zor_chunk *block = nullptr;
    ASSERT_EQ(zor_block_alloc(mm, KARZOR_MMID_BC_DATA, 3, &block), 0);
    const ViUInt32 values[3] = {5, 6, 7};
    ASSERT_EQ(zor_block_write(block, values, 0, 3), VI_SUCCESS);

    const zor_shadow_view all(mm);
    EXPECT_EQ(all[0x400000], 5u);
    EXPECT_EQ(all[0x400002], 7u);
    EXPECT_EQ(all[0x400003], 0u);
    EXPECT_EQ(all[0x600000], 0u);

    const zor_block_view view(block);
    EXPECT_EQ(view.session(), mm);
    EXPECT_NE(view.pool(), nullptr);
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(view[1], 6u);
    EXPECT_EQ(view[3], 0u);
}

} // namespace

// Threads sharing one session: a writer filling and pushing the ring while
// the poll thread keeps the carrier going, a waiter asking the ring state,
// and a monitor-like thread using registers, memory words and the FIFO.
// Meant to run under ThreadSanitizer as well.
#include "driver_rig.h"
#include "sanitizer_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace driver_test;

namespace {

// Sanitizers slow the code down many times over, so the entries, word rounds and rounds all shrink
// under one.
const bool kSanitized = zor::test::underSanitizer();
const ViUInt32 kEntries = kSanitized ? 150000 : 1000000;
const int kWordRounds = kSanitized ? 300 : 2000;
const int kRounds = kSanitized ? 1 : 4; // a lost race shows only now and then

constexpr ViUInt32 kBase = KARZOR_RAM_START;
constexpr ViUInt32 kWordBase = KARZOR_IRAM_START;

// The ASSERT macros return from this function only, so the caller has to look for a failure
// itself. The two that can return early stand before the threads start or after they are joined:
// destroying a joinable std::thread ends the program.
void runRound(unsigned seed)
{
    Rig rig;
    ASSERT_EQ(rig.open(), VI_SUCCESS);
    auto module = rig.module();
    module->setOutputSpeed(5e6); // a carrier that needs a while per sub-block
    // The sum of sent entries below must cover this round alone.
    zorsim::clearJournal();

    std::atomic<bool> writerDone{false};
    std::atomic<int> errors{0};

    std::thread writer([&] {
        std::mt19937 random(seed);
        std::vector<ViUInt32> values;
        ViUInt32 next = 0;
        while (next < kEntries) {
            const ViUInt32 count = std::min<ViUInt32>(1 + random() % 400, kEntries - next);
            values.resize(count);
            // Each entry carries its own index, so a lost or misplaced one shows: entry 3 holds
            // 0x5A000003. Indexes stay below 0x1000000 and leave the top byte alone.
            for (ViUInt32 i = 0; i < count; ++i)
                values[i] = 0x5A000000u ^ (next + i);
            ViUInt32 done = 0;
            // The ring may take only part of a batch. If 150 of 400 are accepted, the next call
            // offers the other 250, with address and pointer both moved on by 150.
            while (done < count) {
                ViUInt32 accepted = 0;
                if (karzor_mem_write(rig.session, kBase + next + done, values.data() + done, count - done, &accepted)
                    != VI_SUCCESS)
                    ++errors;
                done += accepted;
                if (done < count)
                    std::this_thread::yield(); // ring full for now
            }
            next += count;
            // About half of the batches are pushed at once, the others wait for a later push. Only
            // negative statuses are errors, as VISA warnings are positive.
            if (random() % 2 == 0 && karzor_fifo_push(rig.session) < VI_SUCCESS)
                ++errors;
        }
        // The last batch may have gone unpushed, and the drain below waits for all of it.
        if (karzor_fifo_push(rig.session) < VI_SUCCESS)
            ++errors;
        writerDone.store(true);
    });

    std::thread waiter([&] {
        while (!writerDone.load()) {
            ViUInt16 state = 0;
            if (karzor_fifo_state(rig.session, 1, &state) != VI_SUCCESS)
                ++errors;
            std::this_thread::yield();
        }
    });

    std::thread monitor([&] {
        std::vector<ViUInt32> buffer(2 * 64);
        for (int i = 0; i < kWordRounds; ++i) {
            const ViUInt32 address = kWordBase + static_cast<ViUInt32>(i);
            if (karzor_ram_write(rig.session, address, ~address) != VI_SUCCESS)
                ++errors;
            ViUInt32 back = 0;
            if (karzor_ram_read(rig.session, address, &back) != VI_SUCCESS || back != ~address)
                ++errors;
            ViUInt32 reg = 0;
            if (karzor_reg_read(rig.session, KARZOR_REG_RTENA, &reg) != VI_SUCCESS)
                ++errors;
            module->pushInput(static_cast<uint32_t>(i), 0);
            // Rounds 0, 16, 32 and so on flush, which makes 19 flushes in 300 rounds.
            if (i % 16 == 0 && karzor_fifo_flush(rig.session) != VI_SUCCESS)
                ++errors;
            ViUInt32 got = 0;
            if (karzor_fifo_read(rig.session, buffer.data(), 64, &got) != VI_SUCCESS)
                ++errors;
        }
    });

    writer.join();
    waiter.join();
    monitor.join();
    EXPECT_EQ(errors.load(), 0);
    ASSERT_TRUE(rig.drain(std::chrono::seconds(60)));

    // Every entry landed, and no sub-block was ever started twice.
    for (ViUInt32 k = 0; k < kEntries; ++k)
        ASSERT_EQ(module->readMemory(kBase + k), 0x5A000000u ^ k) << k;
    // A dropped journal record would make the sum below too small for no fault of the driver.
    ASSERT_EQ(zorsim::journalDropped(), 0u) << "journal too small for the sum of sent entries";
    const auto starts = calls("karbase_m_subblock_start");
    EXPECT_FALSE(starts.empty());
    uint64_t sent = 0;
    // Argument 2 is summed as the entries of one start: a sub-block started twice lifts the total
    // above kEntries, a skipped one leaves it below.
    for (const auto &e : starts) {
        EXPECT_EQ(e.status, VI_SUCCESS);
        sent += e.arguments.at(2);
    }
    EXPECT_EQ(sent, kEntries);
    EXPECT_EQ(module->peekWord(zorsim::kMezCmdWord) & KARZOR_MEZ_CMD_STREAM, KARZOR_MEZ_CMD_STREAM);
    EXPECT_EQ(rig.close(), VI_SUCCESS);
}

TEST(Stress, WriterPollThreadWaiterAndMonitorShareASession)
{
    zorsim::setJournalCapacity(1000000); // about 70,000 a round
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The seed is the round number plus one, so batch sizes differ between rounds yet repeat
        // from run to run.
        runRound(static_cast<unsigned>(round) + 1);
        if (::testing::Test::HasFailure())
            break;
    }
    zorsim::setJournalCapacity(200000);
}

} // namespace

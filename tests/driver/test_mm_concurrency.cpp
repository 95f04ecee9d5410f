// One memory-manager session shared by several threads: a block writer, a
// shadow reader, an allocator and the FIFO poller.  Every zor_write is seen
// whole by zor_read; meant for ThreadSanitizer as well.
#include "mm_rig.h"
#include "sanitizer_runtime.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace mm_test;

namespace {

const int kRounds = zor::test::underSanitizer() ? 300 : 2000;
constexpr ViUInt32 kWords = 64;

TEST_F(MemoryManager, WritersReadersAllocatorAndPollerShareASession)
{
    zor_chunk *block = nullptr;
    ASSERT_EQ(zor_block_alloc(mm, KARZOR_MMID_RT_DATA, kWords, &block), 0);

    std::atomic<ViUInt32> polled{0};
    auto callback = [](void *user, const FifoEntry *, ViUInt32 count) {
        *static_cast<std::atomic<ViUInt32> *>(user) += count;
    };
    ASSERT_EQ(zor_fifo_set_callback(mm, &polled, callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);

    std::atomic<bool> done{false};
    std::atomic<int> errors{0}, torn{0};

    std::thread writer([&] {
        std::vector<ViUInt32> values(kWords);
        for (int round = 1; round <= kRounds; ++round) {
            std::fill(values.begin(), values.end(), static_cast<ViUInt32>(round));
            ViStatus st;
            while ((st = zor_block_write(block, values.data(), 0, kWords)) == KARZOR_ERROR_WRITE)
                std::this_thread::yield(); // ring full for now
            if (st != VI_SUCCESS)
                ++errors;
        }
        done = true;
    });
    std::thread reader([&] {
        std::vector<ViUInt32> values(kWords);
        const zor_block_view view(block);
        while (!done) {
            if (zor_block_read(block, values.data(), 0, kWords) != 0)
                ++errors;
            for (ViUInt32 i = 1; i < kWords; ++i)
                if (values[i] != values[0])
                    ++torn;
            (void)view[kWords - 1]; // lock-free word reads beside the writer
            (void)zor_read_word(mm, zor_block_addr(block));
        }
    });
    std::thread allocator([&] {
        std::mt19937 random(3);
        std::vector<zor_chunk *> live;
        while (!done) {
            zor_chunk *b = nullptr;
            if (zor_block_alloc(mm, KARZOR_MMID_BC_DATA, 1 + random() % 64, &b) == 0)
                live.push_back(b);
            if (live.size() > 20 || (random() % 2 && !live.empty())) {
                if (zor_block_free(live.back()) != 0)
                    ++errors;
                live.pop_back();
            }
        }
        if (zor_block_free_all(mm, KARZOR_MMID_BC_DATA) != 0)
            ++errors;
    });
    std::thread producer([&] {
        ViUInt32 n = 0;
        // At least one entry, however early the writer is done.
        while (!done || n == 0)
            if (module->pushInput(0x10, n))
                ++n;
            else
                std::this_thread::yield();
        module->handOver();
    });

    writer.join();
    reader.join();
    allocator.join();
    producer.join();
    ASSERT_TRUE(rig.drain());
    // The poller's thread reads what was pushed, however late it gets a core.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         polled.load() == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(zor_fifo_stop(mm), 0);
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(zor_block_word(block, kWords - 1), static_cast<ViUInt32>(kRounds));
    EXPECT_EQ(module->readMemory(zor_block_addr(block) + kWords - 1), static_cast<ViUInt32>(kRounds));
    EXPECT_GT(polled.load(), 0u);
}

} // namespace

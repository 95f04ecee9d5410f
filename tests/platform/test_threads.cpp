// The module used from several threads at once, as the workbench does: the
// user-interface thread with registers and memory words, the driver's poll
// thread with the ring, the monitor's acquisition thread with the packets and
// the hand-over bit, and the module itself producing entries.
#include "sim_fixture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using ThreadTest = SimModuleTest;

TEST_F(ThreadTest, ConcurrentUseKeepsEveryAccessWhole)
{
    setUpStreams();
    constexpr uint32_t kBlocks = 200, kBlockEntries = 64, kProduced = 20000;
    std::atomic<bool> producing{true};
    std::mutex mezCmd; // the driver serialises its mez_cmd sequences per session

    // Driver poll thread: ring blocks, each started and waited for.
    std::thread ring([&] {
        std::vector<zorsim::RingEntry> e(kBlockEntries);
        for (uint32_t b = 0; b < kBlocks; ++b) {
            const uint32_t slot = (b * kBlockEntries) % 0x10000;
            for (uint32_t i = 0; i < kBlockEntries; ++i)
                e[i] = {0x480000 + (b * kBlockEntries + i) % 0x4000, b};
            ASSERT_EQ(karbase_m_write_block(session, slot, kBlockEntries, e.data()), VI_SUCCESS);
            ASSERT_EQ(karbase_m_subblock_start(session, 1, slot, kBlockEntries), VI_SUCCESS);
            ViInt16 s = 1;
            while (s != 0)
                ASSERT_EQ(karbase_m_state(session, 1, &s), VI_SUCCESS);
        }
    });

    // The module side: entries numbered in order.
    std::thread producer([&] {
        for (uint32_t i = 0; i < kProduced; ++i) {
            while (!module->pushInput(i, ~i))
                std::this_thread::yield();
            if (i % 1000 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        producing = false;
    });

    // Acquisition thread: drains packets, hands over partial ones when idle.
    std::vector<uint32_t> received;
    std::thread acquisition([&] {
        std::vector<uint32_t> buffer(16 * 32);
        bool handedOverAfterEnd = false;
        for (;;) {
            const bool ended = !producing;
            uint32_t got = 0;
            ASSERT_EQ(karbase_m_read_packet(session, 32, buffer.data(), &got), VI_SUCCESS);
            for (uint32_t i = 0; i < 8 * got; ++i)
                if (!(buffer[2 * i] & zorsim::kNoDataTag)) {
                    EXPECT_EQ(buffer[2 * i + 1], ~buffer[2 * i]);
                    received.push_back(buffer[2 * i]);
                }
            if (got == 0) {
                // Done once a hand-over made after the producer ended brought nothing more.
                if (ended && handedOverAfterEnd)
                    break;
                std::lock_guard<std::mutex> guard(mezCmd);
                ViUInt16 cmd = 0;
                ASSERT_EQ(karbase_m_in16(session, 34, &cmd), VI_SUCCESS);
                ASSERT_EQ(karbase_m_out16(session, 34, cmd | zorsim::mezcmd::hand_over), VI_SUCCESS);
                handedOverAfterEnd = ended;
            }
        }
    });

    // User-interface thread: 32-bit registers by halves and memory words by strobes.
    for (uint32_t i = 0; i < 3000; ++i) {
        writeRegister(zorsim::reg::rtena, i * 0x00010001u);
        EXPECT_EQ(readRegister(zorsim::reg::rtena), i * 0x00010001u);
        std::lock_guard<std::mutex> guard(mezCmd);
        writeRegister(zorsim::reg::acntrl_1, 0x600000 + i % 64);
        writeRegister(zorsim::reg::acntrl_2, i);
        const uint16_t cmd = in16(34);
        out16(34, static_cast<uint16_t>((cmd & 0x0501) | zorsim::mezcmd::write_strobe));
        out16(34, static_cast<uint16_t>((cmd & 0x0501) | zorsim::mezcmd::read_strobe));
        EXPECT_EQ(readRegister(zorsim::reg::acntrl_2), i);
    }

    ring.join();
    producer.join();
    acquisition.join();

    ASSERT_EQ(received.size(), kProduced);
    for (uint32_t i = 0; i < kProduced; ++i)
        ASSERT_EQ(received[i], i);
    for (uint32_t a = 0; a < 0x4000 && a < kBlocks * kBlockEntries; ++a) {
        // The last block that covered an address wrote its number there.
        const uint32_t lastBlock = ((kBlocks * kBlockEntries - 1 - a) / 0x4000 * 0x4000 + a) / kBlockEntries;
        ASSERT_EQ(module->readMemory(0x480000 + a), lastBlock) << a;
    }
    EXPECT_EQ(module->appliedOutputEntries(), uint64_t{kBlocks} * kBlockEntries);
}

TEST_F(ThreadTest, WorldResetWhileIdleStopsWorkers)
{
    setUpStreams();
    module->setOutputStalled(true);
    zorsim::RingEntry e{0x400000, 1};
    ASSERT_EQ(karbase_m_write_block(session, 0, 1, &e), VI_SUCCESS);
    ASSERT_EQ(karbase_m_subblock_start(session, 1, 0, 1), VI_SUCCESS);
    // A stalled transfer must not keep the reset from finishing.
    zorsim::resetWorld();
    EXPECT_EQ(zorsim::openHandles(), 0u);
    EXPECT_TRUE(module->outputBusy()); // the old module object is kept alive by the test only
}

} // namespace

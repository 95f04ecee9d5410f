// Register window of the simulated module through the carrier's 16-bit access.
#include "sim_fixture.h"

#include <thread>
#include <vector>

namespace {

using zorsim::mezcmd::hand_over;
using zorsim::mezcmd::read_strobe;
using zorsim::mezcmd::write_strobe;

// Keeps each register write the module passes to its engine, in order, and alters one word on
// read, so a test can tell the hook's view from the stored one.
struct RecordingEngine : zorsim::Engine
{
    std::vector<std::pair<unsigned, uint32_t>> writes;
    void registerWritten(unsigned reg, uint32_t value) override { writes.emplace_back(reg, value); }
    uint16_t registerWordRead(unsigned word, uint16_t stored) override
    {
        // The word index counts 16-bit words, so creg + 16 is the high half of creg. The bit goes
        // only into the returned copy; the stored word stays as it was.
        return word == zorsim::reg::creg + 16 ? static_cast<uint16_t>(stored | 0x8000) : stored; // a live status bit
    }
};

using RegisterTest = SimModuleTest;

// A 32-bit register r is split over two words 32 bytes apart: the low half at byte offset 2 * r,
// the high half at 2 * r + 32.
TEST_F(RegisterTest, HostRegistersAreWordRAndWordRPlus16)
{
    const unsigned regs[] = {zorsim::reg::com_cfg,  zorsim::reg::rtena, zorsim::reg::creg,     zorsim::reg::tx_cntrl_a,
                             zorsim::reg::wg_bc_pt, zorsim::reg::bm_pt, zorsim::reg::acntrl_1, zorsim::reg::bm_mask};
    for (unsigned r : regs) {
        // The register number goes into both halves, so swapped halves or mixed-up registers would
        // show. For r = 3 the value is 0xA0305A5D: 0x5A5D is read at offset 6 and 0xA030 at offset
        // 38.
        const uint32_t value = 0xA0000000u | (r << 20) | (0x5A5Au + r);
        writeRegister(r, value);
        EXPECT_EQ(module->peekRegister(r), value) << "register " << r;
        EXPECT_EQ(in16(2 * r), static_cast<uint16_t>(value)) << "low half of " << r;
        EXPECT_EQ(in16(2 * r + 32), static_cast<uint16_t>(value >> 16)) << "high half of " << r;
    }
    // Neighbouring registers are untouched by a write.
    writeRegister(zorsim::reg::bc_pt, 0);
    // wm_pt is not in the list above and must still be zero, while bm_pt must keep the value the
    // loop gave it.
    EXPECT_EQ(module->peekRegister(zorsim::reg::wm_pt), 0u);
    EXPECT_NE(module->peekRegister(zorsim::reg::bm_pt), 0u);
}

// The high half has to be written first: it is only stored, and the write of the low half then
// delivers both halves to the engine as one 32-bit value.
TEST_F(RegisterTest, RegisterTakesEffectWhenLowHalfIsWritten)
{
    auto engine = std::make_shared<RecordingEngine>();
    module->setEngine(engine);
    out16(2 * zorsim::reg::creg + 32, 0x0001);
    EXPECT_TRUE(engine->writes.empty());
    out16(2 * zorsim::reg::creg, 0x0100);
    using W = std::pair<unsigned, uint32_t>;
    EXPECT_EQ(engine->writes, (std::vector<W>{{zorsim::reg::creg, 0x00010100u}}));
    // The engine's live bits show in what the host reads, not in the storage.
    EXPECT_EQ(in16(2 * zorsim::reg::creg + 32), 0x8001);
    // peekWord takes a word index, not a byte offset, and shows storage without the engine's bit.
    EXPECT_EQ(module->peekWord(zorsim::reg::creg + 16), 0x0001);
    // mez_cmd, mez_id and the clock are the module's own: no hook.
    out16(34, 0x0400);
    out16(2, 1);
    out16(6, 1);
    // Still the single creg entry from above, so none of the three writes reached the engine.
    EXPECT_EQ(engine->writes.size(), 1u);
    module->setEngine(nullptr);
    // With no engine attached the host reads the bare stored word again.
    EXPECT_EQ(in16(2 * zorsim::reg::creg + 32), 0x0001);
}

TEST_F(RegisterTest, IdentityAndRevisionAreReadOnly)
{
    const uint16_t id = in16(2);
    EXPECT_EQ(id, 0x1553);
    out16(2, 0x1234);
    EXPECT_EQ(in16(2), id);

    module->setHardwareRevision(5);
    EXPECT_EQ(in16(34) >> 12, 5);
    out16(34, 0xF501); // revision nibble ignored, semaphore, kept and stream bits stored
    // The top four bits come from the revision, the lower twelve from the write: 5 and 0x501 give
    // 0x5501.
    EXPECT_EQ(in16(34), 0x5501);
    out16(34, 0);
    EXPECT_EQ(in16(34), 0x5000);
}

// acntrl_1 holds the address and acntrl_2 the data. The transfer is complete when the write of the
// strobe returns, so the test reads the result without polling.
TEST_F(RegisterTest, MemoryStrobesActAtOnceAndClearThemselves)
{
    module->writeMemory(0x400123, 0xCAFEBABE);
    out16(34, 0x0400);
    writeRegister(zorsim::reg::acntrl_1, 0x400123);
    out16(34, 0x0400 | read_strobe);
    EXPECT_EQ(readRegister(zorsim::reg::acntrl_2), 0xCAFEBABEu);
    // The mask drops the revision nibble. Of the two bits written, 0x0400 stays and the strobe is
    // gone.
    EXPECT_EQ(in16(34) & 0x0FFF, 0x0400);

    writeRegister(zorsim::reg::acntrl_1, 0x600010); // IRAM
    writeRegister(zorsim::reg::acntrl_2, 0x12345678);
    // Address and data must both be in place by now, because the strobe uses them at once.
    out16(34, 0x0400 | write_strobe);
    EXPECT_EQ(module->readMemory(0x600010), 0x12345678u);
    EXPECT_EQ(in16(34) & 0x0FFF, 0x0400);

    // Read-back through the strobe gives the word just written.
    writeRegister(zorsim::reg::acntrl_2, 0);
    // acntrl_1 still holds 0x600010. acntrl_2 was zeroed first, so the value can only have come
    // from memory.
    out16(34, read_strobe);
    EXPECT_EQ(readRegister(zorsim::reg::acntrl_2), 0x12345678u);
}

TEST_F(RegisterTest, HandOverBitClearsItself)
{
    setUpStreams();
    module->pushInput(1, 2);
    out16(34, 0x0400 | hand_over);
    EXPECT_EQ(in16(34) & 0x0FFF, 0x0400);
    // One entry does not fill a packet, so it is the hand-over that sends it and leaves no partial
    // entries behind.
    EXPECT_EQ(module->sentPackets(), 1u);
    EXPECT_EQ(module->partialEntries(), 0u);
}

TEST_F(RegisterTest, BadOffsetsAreRefusedAndValueKept)
{
    // Two odd offsets, the first one past the window, and a huge even one that would slip through
    // a check that overflows when it adds the access size.
    for (uint32_t offset : {1u, 33u, 64u, 0xFFFFFFFEu}) {
        ViUInt16 v = 0xBEEF;
        EXPECT_EQ(karbase_m_in16(session, offset, &v), KARBASE_ERROR_OFFSET) << offset;
        EXPECT_EQ(v, 0xBEEF);
        EXPECT_EQ(karbase_m_out16(session, offset, 1), KARBASE_ERROR_OFFSET) << offset;
    }
    // 62 is the last valid offset, so only the null pointer can be the cause of the error.
    EXPECT_EQ(karbase_m_in16(session, 62, nullptr), VI_ERROR_INV_PARAMETER);
}

// The tick within the second takes bits 0 to 21, the second within the day bits 22 to 38, and the
// day starts at bit 39. Day 2, second 3723, tick 1234567 puts 3723 >> 10 = 3 plus 2 << 7 = 256
// into the upper register, which reads 259.
TEST_F(RegisterTest, TimeTagsReadTheClockInPackedForm)
{
    struct Case
    {
        uint64_t day, second, tick;
    };
    const Case cases[] = {{0, 0, 0}, {2, 3723, 1234567}, {365, 86399, 3999999}, {17, 40000, 4096}};
    // The clock must stand still, or it would move between the reads and the comparison.
    module->setClockManual(true);
    for (const Case &c : cases) {
        module->restartClock(((c.day * 86400 + c.second) * 4000000) + c.tick);
        const uint64_t expected = c.tick | (c.second << 22) | (c.day << 39);
        EXPECT_EQ(readRegister(zorsim::reg::time_tag_lsb), static_cast<uint32_t>(expected)) << c.day << "/" << c.second;
        EXPECT_EQ(readRegister(zorsim::reg::time_tag_msb), static_cast<uint32_t>(expected >> 32)) << c.day;
    }
    // Day 366 wraps to day 0.
    module->restartClock(366ull * 86400 * 4000000 + 7);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_lsb), 7u);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_msb), 0u);
    // Time-tag registers are not writable.
    writeRegister(zorsim::reg::time_tag_lsb, 0xFFFFFFFF);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_lsb), 7u);
}

// Reading the low half freezes the matching high half for the next read. The clock goes from
// 0xFFF0 to 0x10010 between the two reads; without the latch the halves would combine to 0x1FFF0,
// a time that never was.
TEST_F(RegisterTest, LowHalfReadLatchesTheHighHalf)
{
    module->setClockManual(true);
    module->restartClock(0xFFF0);
    const uint16_t low = in16(2 * zorsim::reg::time_tag_lsb);
    module->advanceClock(0x20); // carries into the high half
    const uint16_t high = in16(2 * zorsim::reg::time_tag_lsb + 32);
    EXPECT_EQ((static_cast<uint32_t>(high) << 16) | low, 0xFFF0u);
    // A new read of the low half takes a new latch, so the advanced time appears.
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_lsb), 0x10010u);
}

TEST_F(RegisterTest, UnsettledClockNeverReadsTheSameUpperHalfTwice)
{
    module->setClockManual(true);
    module->restartClock(5ull * 86400 * 4000000);
    const uint32_t settled = readRegister(zorsim::reg::time_tag_msb);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_msb), settled);
    module->setClockUnsettled(true);
    uint32_t last = settled;
    for (int i = 0; i < 10; ++i) {
        const uint32_t now = readRegister(zorsim::reg::time_tag_msb);
        // Each value is compared with the one just before it; earlier values may come back.
        EXPECT_NE(now, last) << i;
        last = now;
    }
    // The clock itself did not move, and the low register reads it as ever.
    EXPECT_EQ(module->clockTicks(), 5ull * 86400 * 4000000);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_lsb), static_cast<uint32_t>(module->time48()));
    // Peeking bypasses the unsettled behaviour, which affects host reads only.
    EXPECT_EQ(module->peekRegister(zorsim::reg::time_tag_msb), settled);
    module->setClockUnsettled(false);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_msb), settled);
    EXPECT_EQ(readRegister(zorsim::reg::time_tag_msb), settled);
}

TEST_F(RegisterTest, ClockRunsAtFourMegahertz)
{
    const auto start = std::chrono::steady_clock::now();
    const uint64_t before = module->clockTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t after = module->clockTicks();
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // The sleep lasts at least 20000 microseconds at 4 ticks each. The 400 ticks of slack are 100
    // microseconds.
    EXPECT_GE(after - before, 4u * 20000 - 400);
    // A sleep may overrun, so the upper bound uses the measured time, whose two readings enclose
    // both clock readings.
    EXPECT_LE(after - before, 4u * static_cast<uint64_t>(us) + 400);
}

} // namespace

namespace {

struct CountingEngine : zorsim::Engine
{
    int shutdowns = 0;
    void shutdown() override { ++shutdowns; }
};

// The test holds its own references to module and engine, so it can still inspect both after the
// world has let go of them.
TEST(ModuleEngine, WorldResetShutsTheEngineDownOnce)
{
    zorsim::resetWorld();
    auto module = zorsim::module(kResource, 1);
    ASSERT_TRUE(module);
    auto engine = std::make_shared<CountingEngine>();
    module->setEngine(engine);
    zorsim::resetWorld();
    EXPECT_EQ(engine->shutdowns, 1);
    // The old module is still held here, so the new one cannot reuse its address and the pointer
    // comparison is meaningful.
    EXPECT_NE(zorsim::module(kResource, 1), module); // a fresh module
    module.reset();                                  // destroying the old module does not shut the engine down again
    EXPECT_EQ(engine->shutdowns, 1);
    // Replacing an engine shuts the old one down.
    auto fresh = zorsim::module(kResource, 1);
    auto first = std::make_shared<CountingEngine>();
    fresh->setEngine(first);
    fresh->setEngine(std::make_shared<CountingEngine>());
    EXPECT_EQ(first->shutdowns, 1);
    zorsim::resetWorld();
}

} // namespace

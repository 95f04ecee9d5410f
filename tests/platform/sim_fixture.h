// Opens the default simulated module the way the driver library does: a
// carrier session, a mezzanine session linked to a VISA session, both streams
// set up.
#pragma once

#include <gtest/gtest.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <cstdint>

// Gives each test a freshly reset simulated world and the handles to reach it. SetUp opens the
// sessions and fetches the module behind them. It leaves the streams alone, so a derived fixture
// that needs them calls setUpStreams afterwards. The register helpers are built on in16 and out16,
// which go through the VISA session.
constexpr const char *kResource = "VXI0::5::INSTR";
constexpr uint32_t kRingBytes = 0x3C00000;

class SimModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorsim::resetWorld();
        ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
        ASSERT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_SUCCESS);
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
        ASSERT_EQ(viOpen(rm, kResource, 0, 0, &session), VI_SUCCESS);
        ASSERT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, session), VI_SUCCESS);
        module = zorsim::moduleOf(session);
        ASSERT_TRUE(module);
    }

    void TearDown() override { zorsim::resetWorld(); }

    void setUpStreams()
    {
        // The block is an eighth of the ring: 62,914,560 / 8 = 7,864,320 bytes.
        ASSERT_EQ(karbase_m_alloc(session, 1, kRingBytes), VI_SUCCESS);
        ASSERT_EQ(karbase_m_block_size(session, 1, kRingBytes / 8), VI_SUCCESS);
        ASSERT_EQ(karbase_m_alloc(session, 0, kRingBytes), VI_SUCCESS);
        ASSERT_EQ(karbase_m_start(session, 0), VI_SUCCESS);
    }

    uint16_t in16(uint32_t offset)
    {
        // EXPECT is used here because ASSERT cannot leave a function that returns a value.
        ViUInt16 v = 0xDEAD;
        EXPECT_EQ(karbase_m_in16(session, offset, &v), VI_SUCCESS) << "offset " << offset;
        return v;
    }
    void out16(uint32_t offset, uint16_t v)
    {
        EXPECT_EQ(karbase_m_out16(session, offset, v), VI_SUCCESS) << "offset " << offset;
    }
    // 32-bit register access as the driver library makes it.
    uint32_t readRegister(unsigned reg) { return in16(2 * reg) | (static_cast<uint32_t>(in16(2 * reg + 32)) << 16); }
    // Register 5 has its low half at offset 10 and its high half at 42. Register 16 would land on
    // the high half of register 0, so numbers stay below 16.
    void writeRegister(unsigned reg, uint32_t v)
    {
        out16(2 * reg + 32, static_cast<uint16_t>(v >> 16));
        out16(2 * reg, static_cast<uint16_t>(v));
    }

    ViSession carrier = 0, mezzanine = 0, rm = 0, session = 0;
    std::shared_ptr<zorsim::Module> module;
};

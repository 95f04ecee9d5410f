// The carrier calls of the driver library's session set-up and close, made
// directly, with what the library relies on at each step.
#include "sim_fixture.h"

#include <string>
#include <vector>

namespace {

class DriverSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zorsim::loadTopology("instrument VXI0::5::INSTR slot=5 model=0x177 mezzanines=3-1- revision=3\n"));
    }
    void TearDown() override { zorsim::resetWorld(); }

    // Opens the driver's VISA session and binds it to the mezzanine at the
    // position; returns the type found there.
    ViUInt16 attach(ViSession carrier, ViUInt16 position, ViSession *rm, ViSession *session, ViSession *mezzanine)
    {
        int context = 0;
        EXPECT_EQ(viOpenDefaultRM(rm), VI_SUCCESS);
        EXPECT_EQ(viOpen(*rm, kResource, 0, 0, session), VI_SUCCESS);
        EXPECT_EQ(viSetAttribute(*session, VI_ATTR_USER_DATA, reinterpret_cast<ViAttrState>(&context)), VI_SUCCESS);
        EXPECT_EQ(karbase_m_init(carrier, position, mezzanine), VI_SUCCESS);
        EXPECT_EQ(karbase_m_set_attribute(*mezzanine, KARBASE_ATTR_LINK_SESSION, *session), VI_SUCCESS);
        EXPECT_EQ(karbase_m_set_attribute(*session, KARBASE_ATTR_DRIVER_MODE, 1), VI_SUCCESS);
        EXPECT_EQ(karbase_m_set_attribute(*session, KARBASE_ATTR_CONTEXT, reinterpret_cast<ViAttrState>(&context)),
                  VI_SUCCESS);
        ViUInt16 present = 0, type = 0;
        EXPECT_EQ(karbase_m_type_q(carrier, position, &present, &type), VI_SUCCESS);
        return present ? type : 0;
    }
};

TEST_F(DriverSequenceTest, AttachStreamsAndCloseOnTheBusInterfaceMezzanine)
{
    ViSession carrier = 0, rm = 0, session = 0, mezzanine = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    ASSERT_EQ(attach(carrier, 1, &rm, &session, &mezzanine) & 0xFF, '3');
    ViUInt16 cmd = 0;
    ASSERT_EQ(karbase_m_in16(session, 34, &cmd), VI_SUCCESS);
    EXPECT_EQ((cmd >> 12) & 0xF, 3);
    ASSERT_EQ(karbase_m_out16(session, 34, 0), VI_SUCCESS);
    // Stop: both channels, creg := 1 (high half, then low half), channel reset.
    ASSERT_EQ(karbase_m_stop(session, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_out16(session, 42, 0), VI_SUCCESS);
    ASSERT_EQ(karbase_m_out16(session, 10, 1), VI_SUCCESS);
    ASSERT_EQ(karbase_m_reset(session, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_trig_length(session, 1), VI_SUCCESS);
    ASSERT_EQ(karbase_m_config_event(session, 0), VI_SUCCESS);
    // Output stream, then input stream, with the values the library passes.
    ASSERT_EQ(karbase_m_alloc(session, 1, 0x3C00000), VI_SUCCESS);
    ASSERT_EQ(karbase_m_sample_width(session, 1, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_first_delay(session, 1, 3), VI_SUCCESS);
    ASSERT_EQ(karbase_m_clock(session, 1, 32), VI_SUCCESS);
    ASSERT_EQ(karbase_m_mode(session, 1, 1), VI_SUCCESS);
    ASSERT_EQ(karbase_m_config_trigger(session, 1, 0), VI_SUCCESS);
    ASSERT_EQ(karbase_m_block_size(session, 1, 0x780000), VI_SUCCESS);
    ASSERT_EQ(karbase_m_alloc(session, 0, 0x3C00000), VI_SUCCESS);
    ASSERT_EQ(karbase_m_sample_width(session, 0, 16), VI_SUCCESS);
    ASSERT_EQ(karbase_m_first_delay(session, 0, 3), VI_SUCCESS);
    ASSERT_EQ(karbase_m_clock(session, 0, 32), VI_SUCCESS);
    ASSERT_EQ(karbase_m_mode(session, 0, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_config_trigger(session, 0, 2), VI_SUCCESS);
    ASSERT_EQ(karbase_m_packet_size(session, 0, 500000), VI_SUCCESS);
    ASSERT_EQ(karbase_m_start(session, 0), VI_SUCCESS);
    ASSERT_EQ(karbase_m_out16(session, 34, 0x0400), VI_SUCCESS);
    auto module = zorsim::moduleOf(session);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->peekRegister(zorsim::reg::creg), 1u);
    EXPECT_EQ(module->peekWord(zorsim::kMezCmdWord), 0x3400);

    // The whole ring is one sub-block at most; the last slot is usable.
    zorsim::RingEntry e{0x4FFFFF, 0x77};
    ASSERT_EQ(karbase_m_write_block(session, 0x780000 - 1, 1, &e), VI_SUCCESS);
    ASSERT_EQ(karbase_m_subblock_start(mezzanine, 1, 0x780000 - 1, 1), VI_SUCCESS);
    ASSERT_TRUE(module->waitOutputIdle(std::chrono::seconds(60)));
    EXPECT_EQ(module->readMemory(0x4FFFFF), 0x77u);

    // Close: stop, creg := 1, mez_cmd := 0, context cleared, mezzanine closed
    // through the driver session, then the VISA sessions and the carrier.
    EXPECT_EQ(karbase_m_stop(session, 2), VI_SUCCESS);
    EXPECT_EQ(karbase_m_out16(session, 34, 0), VI_SUCCESS);
    EXPECT_EQ(karbase_m_set_attribute(session, KARBASE_ATTR_CONTEXT, 0), VI_SUCCESS);
    EXPECT_EQ(karbase_m_close(session), VI_SUCCESS);
    ViAttrState context = 1;
    EXPECT_EQ(karbase_m_get_attribute(session, KARBASE_ATTR_CONTEXT, &context), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(session), VI_SUCCESS);
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(karbase_close(carrier), VI_SUCCESS);
    EXPECT_EQ(zorsim::openHandles(), 0u);
}

TEST_F(DriverSequenceTest, WrongOrMissingMezzanineIsFoundByTheTypeQuery)
{
    ViSession carrier = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    struct Case
    {
        ViUInt16 position;
        ViUInt16 type;
    };
    for (const Case &c : {Case{2, 0}, Case{3, '1'}, Case{4, 0}}) {
        ViSession rm = 0, session = 0, mezzanine = 0;
        EXPECT_EQ(attach(carrier, c.position, &rm, &session, &mezzanine), c.type) << c.position;
        // The library closes the mezzanine session it opened for the test.
        EXPECT_EQ(karbase_m_close(mezzanine), VI_SUCCESS);
        ViUInt16 v;
        EXPECT_EQ(karbase_m_in16(session, 34, &v), VI_ERROR_INV_OBJECT);
        EXPECT_EQ(viClose(rm), VI_SUCCESS);
    }
    // Without the identity test a type '1' mezzanine is reachable too.
    ViSession rm = 0, session = 0, mezzanine = 0;
    attach(carrier, 3, &rm, &session, &mezzanine);
    ViUInt16 cmd = 0;
    EXPECT_EQ(karbase_m_in16(session, 34, &cmd), VI_SUCCESS);
    EXPECT_EQ(karbase_m_out16(session, 34, 0x0400), VI_SUCCESS);
}

} // namespace

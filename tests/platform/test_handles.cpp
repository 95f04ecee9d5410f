// Handle rules, attributes, carrier sessions, mezzanine links and status texts.
#include "sim_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Resets the simulated world on both sides of a test. The checks count handles absolutely,
// comparing openHandles() with 0, so a session left behind by another test would break them.
// Several tests here also end with sessions still open and leave the closing to TearDown.
class HandleTest : public ::testing::Test
{
protected:
    void SetUp() override { zorsim::resetWorld(); }
    void TearDown() override { zorsim::resetWorld(); }
};

// Every mezzanine call with a handle; each must give INV_OBJECT for a handle
// that is unknown or closed.
std::vector<std::pair<const char *, std::function<ViStatus(ViSession)>>> mezzanineCalls()
{
    // The outputs are static so that the lambdas can use them without a capture and after this
    // function has returned. The calls overwrite each other's results here, which is harmless
    // because only the status is compared. A new entry that needs its output checked must have its
    // own storage.
    static uint32_t buffer[64];
    static ViUInt16 u16;
    static ViInt16 i16;
    static ViAttrState attr;
    static ViUInt32 u32;
    return {
        {"m_close", [](ViSession s) { return karbase_m_close(s); }},
        {"m_set_attribute", [](ViSession s) { return karbase_m_set_attribute(s, KARBASE_ATTR_CONTEXT, 1); }},
        {"m_get_attribute", [](ViSession s) { return karbase_m_get_attribute(s, KARBASE_ATTR_CONTEXT, &attr); }},
        {"m_in16", [](ViSession s) { return karbase_m_in16(s, 34, &u16); }},
        {"m_out16", [](ViSession s) { return karbase_m_out16(s, 34, 0); }},
        {"m_reset", [](ViSession s) { return karbase_m_reset(s, 2); }},
        {"m_stop", [](ViSession s) { return karbase_m_stop(s, 2); }},
        {"m_start", [](ViSession s) { return karbase_m_start(s, 0); }},
        {"m_state", [](ViSession s) { return karbase_m_state(s, 1, &i16); }},
        {"m_trig_length", [](ViSession s) { return karbase_m_trig_length(s, 1); }},
        {"m_config_event", [](ViSession s) { return karbase_m_config_event(s, 0); }},
        {"m_alloc", [](ViSession s) { return karbase_m_alloc(s, 1, 64); }},
        {"m_sample_width", [](ViSession s) { return karbase_m_sample_width(s, 1, 2); }},
        {"m_first_delay", [](ViSession s) { return karbase_m_first_delay(s, 1, 3); }},
        {"m_clock", [](ViSession s) { return karbase_m_clock(s, 1, 32); }},
        {"m_mode", [](ViSession s) { return karbase_m_mode(s, 1, 1); }},
        {"m_config_trigger", [](ViSession s) { return karbase_m_config_trigger(s, 1, 0); }},
        {"m_block_size", [](ViSession s) { return karbase_m_block_size(s, 1, 8); }},
        {"m_packet_size", [](ViSession s) { return karbase_m_packet_size(s, 0, 8); }},
        {"m_write_block", [](ViSession s) { return karbase_m_write_block(s, 0, 1, buffer); }},
        {"m_subblock_start", [](ViSession s) { return karbase_m_subblock_start(s, 1, 0, 1); }},
        {"m_read_packet", [](ViSession s) { return karbase_m_read_packet(s, 1, buffer, &u32); }},
    };
}

// Runs the whole call table twice: first with numbers that were never mezzanine handles while a
// real mezzanine is open, then with that mezzanine's own handle after its close. The second pass
// starts with m_close, so closing twice has to be an error and not a silent success.
TEST_F(HandleTest, UnknownAndClosedHandlesGiveInvalidObject)
{
    ViSession carrier = 0, mezzanine = 0, rm = 0, session = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    ASSERT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_SUCCESS);
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    // Opened on the same resource as the carrier, so a rejection below cannot come from a wrong
    // instrument. Only the missing link makes this session unusable for mezzanine calls.
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &session), VI_SUCCESS);
    // A plain VISA session (not linked), the carrier, 0 and a never-issued
    // number are no mezzanine handles.
    for (ViSession bad : {session, carrier, ViSession(0), ViSession(0x7FFFFFF0)})
        for (auto &call : mezzanineCalls())
            EXPECT_EQ(call.second(bad), VI_ERROR_INV_OBJECT) << call.first << " " << bad;

    ASSERT_EQ(karbase_m_close(mezzanine), VI_SUCCESS);
    for (auto &call : mezzanineCalls())
        EXPECT_EQ(call.second(mezzanine), VI_ERROR_INV_OBJECT) << call.first;

    ASSERT_EQ(karbase_close(carrier), VI_SUCCESS);
    // Left without values because the calls have to fail on the closed carrier and only their
    // status is read.
    ViUInt16 present, type;
    EXPECT_EQ(karbase_m_type_q(carrier, 1, &present, &type), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karbase_close(carrier), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karbase_close(session), VI_ERROR_INV_OBJECT); // a VISA session is no carrier

    // Closed before its resource manager on purpose: viClose(rm) would close this session too, and
    // the checks for a closed VISA session would no longer test its own viClose.
    ASSERT_EQ(viClose(session), VI_SUCCESS);
    ViAttrState data;
    EXPECT_EQ(viGetAttribute(session, VI_ATTR_USER_DATA, &data), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(session), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(0), VI_ERROR_INV_OBJECT);
    ASSERT_EQ(viClose(rm), VI_SUCCESS);
    // Carrier, mezzanine, VISA session and resource manager were each closed explicitly above, so
    // a count other than 0 means that a close left something registered.
    EXPECT_EQ(zorsim::openHandles(), 0u);
}

// Two resource managers are open at once, with a, b and a find list under the first and c under
// the second. Closing the first must take exactly its own children with it.
TEST_F(HandleTest, ClosingTheResourceManagerClosesItsSessions)
{
    ViSession rm = 0, a = 0, b = 0, rm2 = 0, c = 0;
    ViFindList list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpenDefaultRM(&rm2), VI_SUCCESS);
    EXPECT_NE(rm, rm2);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &a), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &b), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm2, kResource, 0, 0, &c), VI_SUCCESS);
    // A find list is a handle as well and belongs to the resource manager that made it, so it is
    // checked together with the sessions.
    ASSERT_EQ(viFindRsrc(rm, "?*::INSTR", &list, &count, desc), VI_SUCCESS);
    EXPECT_NE(a, b);
    ASSERT_EQ(viClose(rm), VI_SUCCESS);
    ViAttrState data;
    // A second close serves as the probe: VI_ERROR_INV_OBJECT shows that the handle went away with
    // rm.
    for (ViObject h : {a, b, list})
        EXPECT_EQ(viClose(h), VI_ERROR_INV_OBJECT) << h;
    EXPECT_EQ(viGetAttribute(c, VI_ATTR_USER_DATA, &data), VI_SUCCESS);
    // c is not closed by hand, so the count of 0 below also depends on this call closing it.
    ASSERT_EQ(viClose(rm2), VI_SUCCESS);
    EXPECT_EQ(zorsim::openHandles(), 0u);
}

TEST_F(HandleTest, HandlesAreNeverReused)
{
    ViSession rm = 0, first = 0, second = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &first), VI_SUCCESS);
    ASSERT_EQ(viClose(first), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &second), VI_SUCCESS);
    // The first handle is already closed here, so an allocator that recycles numbers could return
    // it again. A stale copy of the old handle would then silently reach the new session.
    EXPECT_NE(first, second);
    // A reset has to invalidate sessions that are still open, otherwise a handle kept from before
    // the reset would stay usable.
    zorsim::resetWorld();
    ViAttrState data;
    EXPECT_EQ(viGetAttribute(second, VI_ATTR_USER_DATA, &data), VI_ERROR_INV_OBJECT);
}

TEST_F(HandleTest, InstrumentAttributesOfVisaAndCarrierSessions)
{
    ViSession rm = 0, session = 0, carrier = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &session), VI_SUCCESS);
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    struct Case
    {
        ViAttr attr;
        uint16_t expected;
    };
    // Expected values for the instrument of the default world. A change to the default topology
    // has to be matched here.
    const Case cases[] = {{VI_ATTR_INTF_NUM, 0}, {VI_ATTR_MAINFRAME_LA, 0}, {VI_ATTR_SLOT, 5},
                          {VI_ATTR_VXI_LA, 5},   {VI_ATTR_MANF_ID, 0x0FF6}, {VI_ATTR_MODEL_CODE, 0x0177}};
    // The handle from karbase_init is passed to the VISA attribute calls as well, since a carrier
    // session must answer them like a session from viOpen.
    for (ViSession s : {session, carrier})
        for (const Case &c : cases) {
            // Exactly 16 bits are written.
            uint16_t value[2] = {0xEEEE, 0xEEEE};
            // value[1] is a guard word. The call only sees an untyped pointer, so a 32-bit store
            // would compile and run, but would overwrite the second 0xEEEE and fail the check
            // below.
            EXPECT_EQ(viGetAttribute(s, c.attr, value), VI_SUCCESS) << std::hex << c.attr;
            EXPECT_EQ(value[0], c.expected) << std::hex << c.attr;
            EXPECT_EQ(value[1], 0xEEEE);
            EXPECT_EQ(viSetAttribute(s, c.attr, 1), VI_ERROR_ATTR_READONLY);
        }
    uint16_t v;
    // Three different refusals: an attribute that does not exist, a valid attribute with a null
    // output, and a valid instrument attribute asked of a resource manager, which has no slot.
    EXPECT_EQ(viGetAttribute(session, 0x3FFF0001, &v), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viGetAttribute(session, VI_ATTR_SLOT, nullptr), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(viGetAttribute(rm, VI_ATTR_SLOT, &v), VI_ERROR_NSUP_ATTR);
}

TEST_F(HandleTest, UserDataIsPointerWideAndPerSession)
{
    ViSession rm = 0, a = 0, b = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &a), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &b), VI_SUCCESS);
    int object = 0;
    // A real address uses the full pointer width. If the value were stored in 32 bits on a 64-bit
    // platform, the upper half would be lost and the comparison could fail.
    const auto pointer = reinterpret_cast<ViAttrState>(&object);
    ASSERT_EQ(viSetAttribute(a, VI_ATTR_USER_DATA, pointer), VI_SUCCESS);
    ViAttrState got = 1;
    ASSERT_EQ(viGetAttribute(a, VI_ATTR_USER_DATA, &got), VI_SUCCESS);
    EXPECT_EQ(got, pointer);
    // got still holds the pointer read from a, so reading 0 shows both that the call wrote its
    // output and that b does not share a's user data.
    ASSERT_EQ(viGetAttribute(b, VI_ATTR_USER_DATA, &got), VI_SUCCESS);
    EXPECT_EQ(got, 0u);
}

TEST_F(HandleTest, LinkedSessionReachesTheMezzanineUntilClosed)
{
    ViSession carrier = 0, mezzanine = 0, rm = 0, session = 0, other = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    ASSERT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_SUCCESS);
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &session), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &other), VI_SUCCESS);

    ViAttrState context = 0;
    // Before the link the VISA session is no mezzanine handle, so even reading an attribute fails.
    // The link must therefore be set through the mezzanine handle, and only afterwards can the
    // session itself be used in the calls that follow.
    EXPECT_EQ(karbase_m_get_attribute(session, KARBASE_ATTR_CONTEXT, &context), VI_ERROR_INV_OBJECT);
    ASSERT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, session), VI_SUCCESS);
    ASSERT_EQ(karbase_m_set_attribute(session, KARBASE_ATTR_DRIVER_MODE, 1), VI_SUCCESS);
    int ctx = 0;
    ASSERT_EQ(karbase_m_set_attribute(session, KARBASE_ATTR_CONTEXT, reinterpret_cast<ViAttrState>(&ctx)), VI_SUCCESS);
    ASSERT_EQ(karbase_m_get_attribute(session, KARBASE_ATTR_CONTEXT, &context), VI_SUCCESS);
    EXPECT_EQ(context, reinterpret_cast<ViAttrState>(&ctx));
    // The mezzanine session and the linked session are one: same attributes, same module.
    ASSERT_EQ(karbase_m_get_attribute(mezzanine, KARBASE_ATTR_CONTEXT, &context), VI_SUCCESS);
    EXPECT_EQ(context, reinterpret_cast<ViAttrState>(&ctx));
    EXPECT_EQ(zorsim::moduleOf(session), zorsim::moduleOf(mezzanine));
    EXPECT_EQ(zorsim::moduleOf(session), zorsim::module(kResource, 1));
    // Written through one handle and read back through the other, so both must reach the same
    // register storage.
    ASSERT_EQ(karbase_m_out16(session, 0, 0x1234), VI_SUCCESS);
    ViUInt16 v = 0;
    ASSERT_EQ(karbase_m_in16(mezzanine, 0, &v), VI_SUCCESS);
    EXPECT_EQ(v, 0x1234);
    // The link belongs to one session and not to the instrument: other is open on the same
    // resource and is still refused.
    EXPECT_EQ(karbase_m_in16(other, 0, &v), VI_ERROR_INV_OBJECT);

    // Only a VISA session on the same instrument can be linked.
    EXPECT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, carrier), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, 0x7FFFFFF0), VI_ERROR_NSUP_ATTR_STATE);
    // An unknown attribute gives VI_ERROR_NSUP_ATTR, while a known attribute with an unacceptable
    // value gives VI_ERROR_NSUP_ATTR_STATE as above.
    EXPECT_EQ(karbase_m_set_attribute(mezzanine, 0x3FFF0999, 0), VI_ERROR_NSUP_ATTR);

    // Closing through the linked session closes the mezzanine; the VISA session stays.
    ASSERT_EQ(karbase_m_close(session), VI_SUCCESS);
    EXPECT_EQ(karbase_m_in16(mezzanine, 0, &v), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karbase_m_in16(session, 0, &v), VI_ERROR_INV_OBJECT);
    ViAttrState data;
    EXPECT_EQ(viGetAttribute(session, VI_ATTR_USER_DATA, &data), VI_SUCCESS);

    // Closing the VISA session drops the link of a new mezzanine session.
    ASSERT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_SUCCESS);
    ASSERT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, other), VI_SUCCESS);
    ASSERT_EQ(viClose(other), VI_SUCCESS);
    // Starts at 1 so that the 0 expected below must have been written by the call. The successful
    // read also shows that the mezzanine session outlives the VISA session it was linked to.
    ViAttrState link = 1;
    ASSERT_EQ(karbase_m_get_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, &link), VI_SUCCESS);
    EXPECT_EQ(link, 0u);
    // Closing the carrier closes its mezzanine sessions.
    ASSERT_EQ(karbase_close(carrier), VI_SUCCESS);
    EXPECT_EQ(karbase_m_in16(mezzanine, 0, &v), VI_ERROR_INV_OBJECT);
}

TEST_F(HandleTest, TypeQueryAndMezzaninePositions)
{
    ViSession carrier = 0, mezzanine = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    // Indexed by position - 1, as positions count from 1. Only position 1 is occupied.
    const std::pair<uint16_t, uint16_t> expected[] = {{1, '3'}, {0, 0}, {0, 0}, {0, 0}};
    for (ViUInt16 p = 1; p <= 4; ++p) {
        // The 9s make sure that the zeros of an empty position are really written. An empty
        // position is no error for the query: the status is VI_SUCCESS and present tells the
        // difference.
        ViUInt16 present = 9, type = 9;
        ASSERT_EQ(karbase_m_type_q(carrier, p, &present, &type), VI_SUCCESS);
        EXPECT_EQ(present, expected[p - 1].first) << p;
        EXPECT_EQ(type & 0xFF, expected[p - 1].second) << p;
    }
    ViUInt16 present, type;
    // 0 and 5 lie just outside the valid positions 1 to 4.
    EXPECT_EQ(karbase_m_type_q(carrier, 0, &present, &type), KARBASE_ERROR_POSITION);
    EXPECT_EQ(karbase_m_type_q(carrier, 5, &present, &type), KARBASE_ERROR_POSITION);
    EXPECT_EQ(karbase_m_init(carrier, 5, &mezzanine), KARBASE_ERROR_POSITION);
    // An empty position opens, but has no module behind it.
    ASSERT_EQ(karbase_m_init(carrier, 2, &mezzanine), VI_SUCCESS);
    ViUInt16 v;
    EXPECT_EQ(karbase_m_in16(mezzanine, 34, &v), KARBASE_ERROR_NO_MEZZANINE);
    // Attributes belong to the session and not to the module, so setting one works on an empty
    // position where register access fails.
    EXPECT_EQ(karbase_m_set_attribute(mezzanine, KARBASE_ATTR_CONTEXT, 5), VI_SUCCESS);
    EXPECT_EQ(karbase_m_close(mezzanine), VI_SUCCESS);
}

TEST_F(HandleTest, CarrierInitChecksNameAndIdentity)
{
    ASSERT_TRUE(zorsim::loadTopology("instrument VXI0::5::INSTR slot=5 model=0x177 mezzanines=3---\n"
                                     "instrument VXI0::9::INSTR slot=9 model=0x176 mezzanines=3---\n"));
    // A recognisable value that no failed init may replace. It is checked after all four failures
    // and before the first success.
    ViSession carrier = 0x55;
    EXPECT_EQ(karbase_init("VXI0::7::INSTR", 1, 1, &carrier), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(karbase_init("garbage", 1, 1, &carrier), VI_ERROR_INV_RSRC_NAME);
    EXPECT_EQ(karbase_init(nullptr, 1, 1, &carrier), VI_ERROR_INV_RSRC_NAME);
    EXPECT_EQ(karbase_init("VXI0::9::INSTR", 1, 1, &carrier), KARBASE_ERROR_TYPE);
    EXPECT_EQ(carrier, 0x55u); // untouched on failure
    // The same instrument that failed with KARBASE_ERROR_TYPE opens once the flags are 0. Both
    // flags change together, so this does not show which of them controls the identity check.
    EXPECT_EQ(karbase_init("VXI0::9::INSTR", 0, 0, &carrier), VI_SUCCESS);
    // Equivalent spellings of a name.
    ViSession rm = 0, s = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    // Covers lower case, an omitted board number and an omitted INSTR suffix. s is overwritten on
    // each pass, and the sessions are left to TearDown.
    for (const char *name : {"vxi0::5::instr", "VXI::5::INSTR", "VXI0::5"})
        EXPECT_EQ(viOpen(rm, name, 0, 0, &s), VI_SUCCESS) << name;
}

TEST_F(HandleTest, ErrorMessagesAreWindows1251AndUnknownCodesFail)
{
    const ViStatus known[] = {KARBASE_ERROR_POSITION, KARBASE_ERROR_NO_MEZZANINE,  KARBASE_ERROR_CHANNEL,
                              KARBASE_ERROR_OFFSET,   KARBASE_ERROR_NOT_ALLOCATED, KARBASE_ERROR_RANGE,
                              KARBASE_ERROR_BUSY,     KARBASE_ERROR_TYPE,          VI_ERROR_INV_OBJECT,
                              VI_ERROR_RSRC_NFOUND,   VI_ERROR_NSUP_ATTR,          VI_ERROR_TMO,
                              VI_ERROR_INV_EXPR,      VI_ERROR_NIMPL_OPER,         VI_ERROR_INV_SETUP};
    for (ViStatus status : known) {
        char text[256];
        // Removes every zero byte, so the terminator that strlen finds within the buffer must come
        // from the call.
        std::memset(text, 'x', sizeof text);
        ASSERT_EQ(karbase_error_message(0, status, text), VI_SUCCESS) << std::hex << status;
        const size_t length = std::strlen(text);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 255u);
        // Russian text, one byte per letter: Cyrillic in 0xC0..0xFF, no UTF-8 lead bytes 0xD0/0xD1 pairs.
        bool cyrillic = false;
        for (size_t i = 0; i < length; ++i) {
            // Where plain char is signed, bytes above 0x7F are negative and would never compare as
            // >= 0xC0.
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0xC0)
                cyrillic = true;
            // Catches UTF-8 through its continuation bytes: a capital Н is 0xCD in Windows-1251
            // but 0xD0 0x9D in UTF-8, and 0x9D falls in the refused range. The range stops before
            // 0xA8 because that is the letter Ё in Windows-1251.
            EXPECT_FALSE(c >= 0x80 && c < 0xA8) << std::hex << status << " byte " << i;
        }
        EXPECT_TRUE(cyrillic) << std::hex << status;
    }
    char text[256] = "unchanged";
    // "Недопустимый номер канала" in Windows-1251.
    ASSERT_EQ(karbase_error_message(0, KARBASE_ERROR_CHANNEL, text), VI_SUCCESS);
    // One byte per letter gives 12 + 1 + 5 + 1 + 6 = 25 bytes.
    EXPECT_STREQ(text,
                 "\xCD\xE5\xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xFB\xE9 \xED\xEE\xEC\xE5\xF0 \xEA\xE0\xED\xE0\xEB\xE0");
    // The successful call replaced the text, so the marker is restored before checking that
    // unknown codes leave the buffer alone.
    std::strcpy(text, "unchanged");
    // ViStatus is signed: the first two codes are negative, as errors are, and the last two are
    // positive, so both kinds of unknown code are covered.
    for (ViStatus unknown : {ViStatus(-1), ViStatus(0xBFFC0A00), ViStatus(0x3FFC0A03), ViStatus(0x12345678)}) {
        EXPECT_NE(karbase_error_message(0, unknown, text), VI_SUCCESS) << std::hex << unknown;
        EXPECT_STREQ(text, "unchanged");
    }
    EXPECT_NE(karbase_error_message(0, KARBASE_ERROR_TYPE, nullptr), VI_SUCCESS);
}

} // namespace

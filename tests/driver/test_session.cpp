// Driver sessions: the context check, attach with and without the type
// test, the carrier calls of attach and close, options and revisions.
#include "driver_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace driver_test;

namespace {

// Every entry point that reaches the module through the session's carrier
// attribute.
std::vector<std::pair<const char *, std::function<ViStatus(ViSession)>>> checkedFunctions()
{
    // The lambdas capture nothing and run after this function has returned, so the buffers they
    // use must be static. Their contents are shared between calls and are not checked.
    static ViUInt32 word;
    static ViUInt16 half;
    static ViUInt32 block[4];
    static RingEntry entry{KARZOR_RAM_START, 1};
    static char text[KARZOR_TEXT_BUFLEN], text2[KARZOR_TEXT_BUFLEN];
    // The arguments are ordinary ones, so that a refusal can be put down to the handle. An entry
    // point added to the driver is covered by the refusal tests only once it is listed here.
    return {
        {"reg_read", [](ViSession s) { return karzor_reg_read(s, 1, &word); }},
        {"reg_write", [](ViSession s) { return karzor_reg_write(s, 1, 5); }},
        {"mez_cmd_read", [](ViSession s) { return karzor_mez_cmd_read(s, &half); }},
        {"mez_cmd_write", [](ViSession s) { return karzor_mez_cmd_write(s, 0); }},
        {"ram_read", [](ViSession s) { return karzor_ram_read(s, KARZOR_RAM_START, &word); }},
        {"ram_write", [](ViSession s) { return karzor_ram_write(s, KARZOR_RAM_START, 1); }},
        {"ram_read_block", [](ViSession s) { return karzor_ram_read_block(s, KARZOR_RAM_START, block, 4); }},
        {"ram_write_block", [](ViSession s) { return karzor_ram_write_block(s, KARZOR_RAM_START, block, 4); }},
        {"sem_check", [](ViSession s) { return karzor_sem_check(s); }},
        {"sem_release", [](ViSession s) { return karzor_sem_release(s); }},
        {"reset", [](ViSession s) { return karzor_reset(s, 2); }},
        {"stop", [](ViSession s) { return karzor_stop(s); }},
        {"fifo_write", [](ViSession s) { return karzor_fifo_write(s, &entry, 1, &word); }},
        {"mem_write", [](ViSession s) { return karzor_mem_write(s, KARZOR_RAM_START, block, 1, &word); }},
        {"fifo_push", [](ViSession s) { return karzor_fifo_push(s); }},
        {"fifo_state", [](ViSession s) { return karzor_fifo_state(s, 1, &half); }},
        {"fifo_read", [](ViSession s) { return karzor_fifo_read(s, block, 2, &word); }},
        {"fifo_flush", [](ViSession s) { return karzor_fifo_flush(s); }},
        {"revision_query", [](ViSession s) { return karzor_revision_query(s, text, text2); }},
    };
}

// Gives the form in which the journal prints arguments, upper case without leading zeros, so that
// a session handle can be put into an expected trace.
std::string hex(unsigned long long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", v);
    return text;
}

// No carrier access may happen for a refused handle.
void expectAllRefused(ViSession handle, const char *what)
{
    for (const auto &f : checkedFunctions()) {
        if (handle == VI_NULL && std::strcmp(f.first, "revision_query") == 0)
            continue; // no session is a valid question there
        // Clearing before each call ties any access found afterwards to this one function.
        zorsim::clearJournal();
        EXPECT_EQ(f.second(handle), VI_ERROR_INV_OBJECT) << what << ": karzor_" << f.first;
        EXPECT_TRUE(accesses().empty()) << what << ": karzor_" << f.first;
    }
}

TEST(Session, ContextCheckRefusesHandlesWithoutContext)
{
    Rig rig;
    expectAllRefused(VI_NULL, "null handle");
    expectAllRefused(0x7654321, "unknown handle");
    expectAllRefused(rig.carrier, "carrier session");

    // A real VISA session that karzor_init did not create: the handle itself is valid, but it
    // carries no driver context.
    ViSession rm = VI_NULL, vi = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, kResource, 0, 0, &vi), VI_SUCCESS);
    expectAllRefused(vi, "plain VISA session");
    ViSession mez = 1;
    EXPECT_EQ(karzor_m_session(vi, &mez), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karzor_attach(vi, rig.carrier, 1, 1, 1), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karzor_close(vi), VI_ERROR_INV_OBJECT);
    // Closing the resource manager session also closes vi, which was opened through it.
    viClose(rm);

    // Initialised but never attached: no carrier attribute yet.
    ASSERT_EQ(rig.init(), VI_SUCCESS);
    expectAllRefused(rig.session, "session not attached");
    // Asking for the mezzanine session needs only an initialised session, so it is not in the list
    // above. Before attach it succeeds and reports VI_NULL.
    EXPECT_EQ(karzor_m_session(rig.session, &mez), VI_SUCCESS);
    EXPECT_EQ(mez, static_cast<ViSession>(VI_NULL));
}

TEST(Session, ContextCheckRefusesClosedHandles)
{
    Rig rig;
    ASSERT_EQ(rig.open(), VI_SUCCESS);
    // The handle is copied first, so that the test does not depend on what close does with
    // rig.session.
    const ViSession closed = rig.session;
    ASSERT_EQ(rig.close(), VI_SUCCESS);
    expectAllRefused(closed, "closed session");
    ViSession mez = 0;
    // Any error status will do for these three calls, since VISA errors are negative. The listed
    // functions are held to VI_ERROR_INV_OBJECT exactly.
    EXPECT_LT(karzor_m_session(closed, &mez), VI_SUCCESS);
    EXPECT_LT(karzor_close(closed), VI_SUCCESS);
    EXPECT_LT(karzor_attach(closed, rig.carrier, 1, 1, 1), VI_SUCCESS);
}

// One attach attempt. The string describes the carrier's four positions from the first on, with a
// dash for an empty one, and position counts from 1. The stage is what karzor_init_stage must
// report after attach returns.
struct AttachCase
{
    const char *mezzanines;
    ViUInt16 position;
    ViUInt16 id_query;
    ViStatus status;
    int stage;
};

class AttachTypes : public ::testing::TestWithParam<AttachCase>
{};

TEST_P(AttachTypes, StatusStageAndSessions)
{
    const AttachCase c = GetParam();
    Rig rig(c.mezzanines);
    ASSERT_EQ(rig.init(), VI_SUCCESS);
    // Taken after init, so it counts the carrier, the resource manager and the instrument session:
    // 3 handles. A successful attach makes it 4, a failed one leaves 3, and close brings it down
    // to the carrier's 1.
    const size_t before = zorsim::openHandles();
    EXPECT_EQ(rig.attach(c.position, c.id_query, 1), c.status);
    EXPECT_EQ(karzor_init_stage(), c.stage);

    ViSession mez = 0;
    ASSERT_EQ(karzor_m_session(rig.session, &mez), VI_SUCCESS);
    ViUInt32 value = 0;
    if (c.status == VI_SUCCESS) {
        EXPECT_NE(mez, static_cast<ViSession>(VI_NULL));
        EXPECT_EQ(zorsim::openHandles(), before + 1); // the mezzanine session
        EXPECT_EQ(karzor_reg_read(rig.session, 2, &value), VI_SUCCESS);
    } else {
        // The mezzanine session opened for the test is closed again; the
        // session stays created, so only close works on it.
        EXPECT_EQ(mez, static_cast<ViSession>(VI_NULL));
        EXPECT_EQ(zorsim::openHandles(), before);
        EXPECT_EQ(karzor_reg_read(rig.session, 2, &value), VI_ERROR_INV_OBJECT);
        EXPECT_TRUE(calls("karbase_m_start").empty());
    }
    const size_t carrierOnly = before - 2; // without the RM and instrument sessions
    EXPECT_EQ(rig.close(), VI_SUCCESS);
    EXPECT_EQ(zorsim::openHandles(), carrierOnly);
}

// The type test changes where an attach fails, not just whether it does. With position 2 empty,
// the test reports a type error at stage 81; without it the attach gets as far as the first
// mez_cmd access and fails there with the carrier's own status at stage 9. Position 5 lies beyond
// the four positions and is refused at stage 5 already.
INSTANTIATE_TEST_SUITE_P(Driver, AttachTypes,
                         ::testing::Values(AttachCase{"3---", 1, 1, VI_SUCCESS, 10},                //
                                           AttachCase{"3---", 1, 0, VI_SUCCESS, 10},                //
                                           AttachCase{"1---", 1, 1, KARZOR_ERROR_TYPE, 9},          // wrong type
                                           AttachCase{"1---", 1, 0, VI_SUCCESS, 10},                // type not tested
                                           AttachCase{"13--", 2, 1, VI_SUCCESS, 10},                // second position
                                           AttachCase{"3---", 2, 1, KARZOR_ERROR_TYPE, 81},         // nothing fitted
                                           AttachCase{"3---", 2, 0, KARBASE_ERROR_NO_MEZZANINE, 9}, // fails at mez_cmd
                                           AttachCase{"3---", 5, 1, KARBASE_ERROR_POSITION, 5}));

TEST(Session, InitFailureClosesWhatItOpened)
{
    Rig rig;
    const size_t before = zorsim::openHandles();
    // A recognisable value, to show that a failed init leaves the caller's variable alone.
    ViSession session = 0x1111;
    EXPECT_EQ(karzor_init("VXI0::9::INSTR", 1, 1, &session), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(session, 0x1111u);
    // At stage 2 the resource manager is already open, so the unchanged handle count below proves
    // that it was closed again. In the second case opening the resource manager itself fails,
    // which is stage 1.
    EXPECT_EQ(karzor_init_stage(), 2);
    EXPECT_EQ(zorsim::openHandles(), before);

    zorsim::failCall("viOpenDefaultRM", 1, VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(karzor_init(kResource, 1, 1, &session), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(karzor_init_stage(), 1);
    EXPECT_EQ(zorsim::openHandles(), before);
}

// What attach passes to the carrier, in order, and what it writes into the
// module's registers: mez_cmd read for the revision, cleared, the reset
// (creg := 1), then both streams, each setting the stream bit.
TEST(Session, AttachCarrierCallsAndRegisterAccesses)
{
    // The second argument is the hardware revision, 0xA. It appears in the top four bits of
    // mez_cmd, hence the reads of 0xA000 below, and comes out of the revision query as decimal
    // "10".
    Rig rig("3---", 0xA);
    // The stored word is cleared so that the values read back are predictable: only the revision
    // bits and what attach itself writes.
    rig.module()->pokeWord(zorsim::kMezCmdWord, 0x0000);
    ASSERT_EQ(rig.init(), VI_SUCCESS);
    zorsim::clearJournal();
    ASSERT_EQ(rig.attach(), VI_SUCCESS);
    // Stream 1, the output, is set up before stream 0, the input, and attach starts only the
    // input. The stream bit is set by reading, dropping the revision bits and or-ing in 0x0400:
    // 0xA000 becomes 0x0400, and for the second stream 0xA400 becomes 0x0400 again. A change in
    // the order of the carrier calls fails here even if the final state is the same.
    const std::vector<std::string> expected = {
        "karbase_m_init(0x1)",
        "karbase_m_set_attribute(0x3FFF080C," + hex(rig.session) + ")",
        "karbase_m_set_attribute(0x3FFF080B,0x1)",
        "karbase_m_set_attribute(0x3FFF0808,CTX)",
        "karbase_m_type_q(0x1)",
        "R 34=0xA000",
        "W 34=0x0000",
        "karbase_m_stop(0x2)",
        "W 42=0x0000",
        "W 10=0x0001",
        "karbase_m_reset(0x2)",
        "karbase_m_trig_length(0x1)",
        "karbase_m_config_event(0x0)",
        "karbase_m_alloc(0x1,0x3C00000)",
        "karbase_m_sample_width(0x1,0x2)",
        "karbase_m_first_delay(0x1,0x3)",
        "karbase_m_clock(0x1,0x20)",
        "karbase_m_mode(0x1,0x1)",
        "karbase_m_config_trigger(0x1,0x0)",
        "karbase_m_block_size(0x1,0x780000)",
        "R 34=0xA000",
        "W 34=0x0400",
        "karbase_m_alloc(0x0,0x3C00000)",
        "karbase_m_sample_width(0x0,0x10)",
        "karbase_m_first_delay(0x0,0x3)",
        "karbase_m_clock(0x0,0x20)",
        "karbase_m_mode(0x0,0x2)",
        "karbase_m_config_trigger(0x0,0x2)",
        "karbase_m_packet_size(0x0,0x7A120)",
        "karbase_m_start(0x0)",
        "R 34=0xA400",
        "W 34=0x0400",
    };
    std::vector<std::string> trace = carrierTrace();
    // The context pointer is not predictable; everything else is.
    for (auto &t : trace)
        if (t.rfind("karbase_m_set_attribute(0x3FFF0808,", 0) == 0)
            t = "karbase_m_set_attribute(0x3FFF0808,CTX)";
    EXPECT_EQ(trace, expected) << describe(trace);

    char drv[KARZOR_TEXT_BUFLEN], hw[KARZOR_TEXT_BUFLEN];
    ASSERT_EQ(karzor_revision_query(rig.session, drv, hw), VI_SUCCESS);
    EXPECT_STREQ(drv, "1.0");
    EXPECT_STREQ(hw, "10");
}

TEST(Session, CloseStopsClearsAndReleases)
{
    Rig rig;
    ASSERT_EQ(rig.open(), VI_SUCCESS);
    const ViSession session = rig.session;
    // A value other than 1 makes the reset visible: the register holds 1 at the end only if close
    // really wrote it.
    rig.module()->pokeRegister(zorsim::reg::creg, 0x12345678);
    EXPECT_EQ(pollThreads(), 1u);
    zorsim::clearJournal();
    ASSERT_EQ(rig.close(), VI_SUCCESS);
    // Checked after the joins, because a thread that is just ending might still be counted.
    EXPECT_EQ(pollThreadsAfterJoins(), 0u) << "the poll thread ends with its session";
    // The module is stopped and reset and its command word cleared while the carrier session is
    // still usable. The context attribute is zeroed last before the close, so the session does not
    // keep a pointer to a context that is gone.
    const std::vector<std::string> expected = {
        "karbase_m_stop(0x2)", "W 42=0x0000", "W 10=0x0001", "W 34=0x0000", "karbase_m_set_attribute(0x3FFF0808,0x0)",
        "karbase_m_close()",
    };
    const std::vector<std::string> trace = carrierTrace();
    EXPECT_EQ(trace, expected) << describe(trace);
    const auto closes = calls("karbase_m_close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].session, session);
    // One call for the instrument session and one for the resource manager; the mezzanine session
    // goes through karbase_m_close.
    EXPECT_EQ(calls("viClose").size(), 2u);
    EXPECT_EQ(rig.module()->peekRegister(zorsim::reg::creg), 1u);
    // The top four bits show the revision and are not cleared by a write, so they are masked out.
    EXPECT_EQ(rig.module()->peekWord(zorsim::kMezCmdWord) & 0x0FFF, 0u);
    EXPECT_EQ(zorsim::openHandles(), 1u); // the carrier alone
    EXPECT_EQ(karzor_init_stage(), 11);
}

TEST(Session, OptionsDecideWhetherAttachStartsTheStreams)
{
    // The options belong to the library and not to a session, so this test relies on the default
    // of 6 and has to leave it that way for the tests after it.
    EXPECT_EQ(karzor_get_options(), 6);
    EXPECT_EQ(karzor_set_options(4), 0);
    EXPECT_EQ(karzor_get_options(), 4);
    {
        // The inner scope ends this rig before the options are changed again.
        Rig rig;
        ASSERT_EQ(rig.init(), VI_SUCCESS);
        zorsim::clearJournal();
        ASSERT_EQ(rig.attach(), VI_SUCCESS);
        EXPECT_TRUE(calls("karbase_m_alloc").empty());
        EXPECT_TRUE(calls("karbase_m_start").empty());
        // The 9 is there to show that the call really stores a 0 for a stream that was not
        // started.
        ViUInt16 state = 9;
        EXPECT_EQ(karzor_fifo_state(rig.session, 0, &state), VI_SUCCESS);
        EXPECT_EQ(state, 0);
        state = 9;
        EXPECT_EQ(karzor_fifo_state(rig.session, 1, &state), VI_SUCCESS);
        EXPECT_EQ(state, 0);
    }
    // The return value tells whether bit 1 is set in the new options: 1 for 2 and for 0xFFFFFFFF,
    // 0 for 4 and for 0.
    EXPECT_EQ(karzor_set_options(2), 1);
    EXPECT_EQ(karzor_get_options(), 2);
    EXPECT_EQ(karzor_set_options(0), 0);
    EXPECT_EQ(karzor_get_options(), 0);
    // Only bits 1 and 2 are kept, so all ones read back as 6, which also restores the default.
    EXPECT_EQ(karzor_set_options(0xFFFFFFFF), 1);
    EXPECT_EQ(karzor_get_options(), 6);
}

TEST(Session, RevisionQueryWithoutSession)
{
    char drv[KARZOR_TEXT_BUFLEN] = "x", hw[KARZOR_TEXT_BUFLEN] = "x";
    EXPECT_EQ(karzor_revision_query(VI_NULL, drv, hw), VI_SUCCESS);
    EXPECT_STREQ(drv, "1.0");
    EXPECT_STREQ(hw, "n/a");
}

TEST(Session, ErrorQueryIsNotImplemented)
{
    Rig rig;
    ASSERT_EQ(rig.open(), VI_SUCCESS);
    // Both outputs are preset to show that the refused call writes to neither of them.
    ViStatus code = 7;
    char text[KARZOR_TEXT_BUFLEN] = "untouched";
    EXPECT_EQ(karzor_error_query(rig.session, &code, text), VI_ERROR_NIMPL_OPER);
    EXPECT_EQ(code, 7);
    EXPECT_STREQ(text, "untouched");
}

TEST(Session, AttachFailureAfterStreamsLeavesNoThreadBehind)
{
    Rig rig;
    ASSERT_EQ(rig.init(), VI_SUCCESS);
    // The input stream's start fails after the output stream and its poll
    // thread were started.
    zorsim::failCall("karbase_m_start", 1, KARBASE_ERROR_BUSY);
    EXPECT_EQ(rig.attach(), KARBASE_ERROR_BUSY);
    // The failed attach has to end the poll thread itself; the session is still open at this point
    // and close comes only later.
    EXPECT_EQ(pollThreadsAfterJoins(), 0u);
    ViUInt32 value = 0;
    // The session is back to its state before attach: module access is refused, yet close works
    // and leaves just the carrier's handle.
    EXPECT_EQ(karzor_reg_read(rig.session, 1, &value), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(rig.close(), VI_SUCCESS);
    EXPECT_EQ(zorsim::openHandles(), 1u);
}

} // namespace

// Journal of carrier calls and fault injection.
#include "sim_fixture.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using zorsim::JournalEntry;

using JournalTest = SimModuleTest;

// Makes five carrier calls, one of them failing, and compares the journal with them field by
// field. Entries are matched by index, so an extra or missing record shifts everything after it.
TEST_F(JournalTest, RecordsCallsAndAccessesInOrder)
{
    // Drops whatever was recorded before this point, which would otherwise change the size and the
    // indexes.
    zorsim::clearJournal();
    ViUInt16 v = 0;
    ASSERT_EQ(karbase_m_out16(session, 54, 0x0050), VI_SUCCESS);
    ASSERT_EQ(karbase_m_out16(session, 22, 0x0000), VI_SUCCESS);
    ASSERT_EQ(karbase_m_in16(session, 54, &v), VI_SUCCESS);
    ASSERT_EQ(karbase_m_alloc(session, 1, 0x3C00000), VI_SUCCESS);
    // An odd offset is refused, yet the attempt is still journalled, with value 0 and the error
    // status.
    EXPECT_EQ(karbase_m_in16(session, 3, &v), KARBASE_ERROR_OFFSET);

    const auto entries = zorsim::journal();
    ASSERT_EQ(entries.size(), 5u);
    struct Expect
    {
        JournalEntry::Kind kind;
        const char *function;
        uint32_t offset;
        // For a write this is the value sent and for a read the value returned, so the third entry
        // repeats the 0x0050 written by the first. A plain call carries 0 here and has its
        // parameters in arguments.
        uint16_t value;
        ViStatus status;
    };
    const Expect expected[] = {{JournalEntry::Write16, "karbase_m_out16", 54, 0x0050, VI_SUCCESS},
                               {JournalEntry::Write16, "karbase_m_out16", 22, 0x0000, VI_SUCCESS},
                               {JournalEntry::Read16, "karbase_m_in16", 54, 0x0050, VI_SUCCESS},
                               {JournalEntry::Call, "karbase_m_alloc", 0, 0, VI_SUCCESS},
                               {JournalEntry::Read16, "karbase_m_in16", 3, 0, KARBASE_ERROR_OFFSET}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(entries[i].function, expected[i].function) << i;
        EXPECT_EQ(entries[i].session, session) << i;
        EXPECT_EQ(entries[i].offset, expected[i].offset) << i;
        EXPECT_EQ(entries[i].value, expected[i].value) << i;
        EXPECT_EQ(entries[i].status, expected[i].status) << i;
        // Sequence numbers only have to rise; gaps between them are accepted.
        if (i > 0) {
            EXPECT_GT(entries[i].sequence, entries[i - 1].sequence);
        }
    }
    // The session handle is not among the arguments, as it has its own field.
    EXPECT_EQ(entries[3].arguments, (std::vector<uint64_t>{1, 0x3C00000}));

    // Direct test access is no carrier call.
    module->pokeWord(0, 1);
    module->peekWord(0);
    EXPECT_EQ(zorsim::journal().size(), 5u);
    // Switching the journal off stops recording but neither blocks the call nor discards the five
    // entries already held.
    zorsim::setJournalEnabled(false);
    ASSERT_EQ(karbase_m_in16(session, 0, &v), VI_SUCCESS);
    zorsim::setJournalEnabled(true);
    EXPECT_EQ(zorsim::journal().size(), 5u);
}

TEST_F(JournalTest, DumpWritesOneLinePerEntry)
{
    zorsim::clearJournal();
    ViUInt16 v = 0;
    ASSERT_EQ(karbase_m_out16(session, 34, 0x0400), VI_SUCCESS);
    ASSERT_EQ(karbase_m_in16(session, 34, &v), VI_SUCCESS);
    ASSERT_EQ(karbase_m_state(session, 1, reinterpret_cast<ViInt16 *>(&v)), VI_SUCCESS);
    const std::string path = ::testing::TempDir() + "journal_dump.txt";
    ASSERT_TRUE(zorsim::dumpJournal(path));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    char handle[16];
    // The dump prints handles as eight upper-case hex digits, so the expected text is built the
    // same way.
    std::snprintf(handle, sizeof handle, "0x%08X", session);
    EXPECT_NE(lines[0].find(std::string("write16 ") + handle + " offset=34 value=0x0400 -> 0x00000000"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("read16"), std::string::npos);
    // 0x0400 was written but 0x1400 is read: the top four bits come from the module and not from
    // the write. The dump must show the value actually returned.
    EXPECT_NE(lines[1].find("value=0x1400"), std::string::npos) << lines[1];
    // Only the input argument, channel 1, appears in the line; the output pointer is left out.
    EXPECT_NE(lines[2].find(std::string("karbase_m_state ") + handle + " 0x1 -> 0x00000000"), std::string::npos)
        << lines[2];
    EXPECT_FALSE(zorsim::dumpJournal("/nonexistent-dir/journal.txt"));
}

TEST_F(JournalTest, CapacityKeepsTheLatestEntriesAndCountsTheRest)
{
    zorsim::clearJournal();
    zorsim::setJournalCapacity(10);
    ViUInt16 v = 0;
    // Writes 0 to 24 into a journal of 10, so 15 to 24 remain and the 15 older entries are counted
    // as dropped.
    for (uint16_t i = 0; i < 25; ++i)
        ASSERT_EQ(karbase_m_out16(session, 0, i), VI_SUCCESS);
    auto entries = zorsim::journal();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front().value, 15);
    EXPECT_EQ(entries.back().value, 24);
    EXPECT_EQ(zorsim::journalDropped(), 15u);
    // Lowering the capacity trims at once, without waiting for the next call: of 15 to 24 only 21
    // to 24 stay, and the dropped count grows by 6 from 15 to 21.
    zorsim::setJournalCapacity(4);
    EXPECT_EQ(zorsim::journal().front().value, 21);
    EXPECT_EQ(zorsim::journalDropped(), 21u);
    // Lifts the limit of 4 again before the last steps. Clearing afterwards must reset the dropped
    // count as well as the entries.
    zorsim::setJournalCapacity(200000);
    zorsim::clearJournal();
    EXPECT_EQ(zorsim::journalDropped(), 0u);
    ASSERT_EQ(karbase_m_in16(session, 0, &v), VI_SUCCESS);
    EXPECT_EQ(zorsim::journal().size(), 1u);
}

using FaultTest = SimModuleTest;

TEST_F(FaultTest, NthCallOfAFunctionFails)
{
    setUpStreams();
    // Armed after setUpStreams(), so calls made during set-up cannot use up the count. Calls 1 and
    // 2 pass, the third fails, and the fourth passes because the fault fires once.
    zorsim::failCall("karbase_m_state", 3, VI_ERROR_TMO);
    ViInt16 s = 0;
    EXPECT_EQ(karbase_m_state(session, 1, &s), VI_SUCCESS);
    EXPECT_EQ(karbase_m_state(session, 1, &s), VI_SUCCESS);
    s = 42;
    EXPECT_EQ(karbase_m_state(session, 1, &s), VI_ERROR_TMO);
    EXPECT_EQ(s, 42); // a failed call does nothing
    EXPECT_EQ(karbase_m_state(session, 1, &s), VI_SUCCESS);

    // From the 2nd on, every call; a failing alloc leaves the channel as it was.
    zorsim::failCall("karbase_m_alloc", 2, VI_ERROR_ALLOC, true);
    EXPECT_EQ(karbase_m_alloc(session, 1, 64), VI_SUCCESS);
    EXPECT_EQ(karbase_m_alloc(session, 1, 128), VI_ERROR_ALLOC);
    EXPECT_EQ(karbase_m_alloc(session, 1, 128), VI_ERROR_ALLOC);
    // The 64 bytes of the first call are still in force, so neither failed request for 128 touched
    // the channel.
    EXPECT_EQ(module->channelSettings(1).allocBytes, 64u);

    // The journal shows the injected status.
    const auto entries = zorsim::journal();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().function, "karbase_m_alloc");
    EXPECT_EQ(entries.back().status, VI_ERROR_ALLOC);

    // The repeating fault would otherwise go on failing each alloc, including the one below.
    zorsim::clearFaults();
    EXPECT_EQ(karbase_m_alloc(session, 1, 128), VI_SUCCESS);
}

TEST_F(FaultTest, VisaAndInitCallsCanFail)
{
    // A count of 1 hits the very next call. The outputs stay 0, so a caller is not left with a
    // handle from a failed open.
    zorsim::failCall("viOpen", 1, VI_ERROR_RSRC_NFOUND);
    ViSession s = 0;
    EXPECT_EQ(viOpen(rm, kResource, 0, 0, &s), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(viOpen(rm, kResource, 0, 0, &s), VI_SUCCESS);
    zorsim::failCall("karbase_init", 1, KARBASE_ERROR_TYPE);
    ViSession c = 0;
    EXPECT_EQ(karbase_init(kResource, 1, 1, &c), KARBASE_ERROR_TYPE);
    EXPECT_EQ(c, 0u);
}

TEST_F(FaultTest, EveryAccessAtAnOffsetFails)
{
    zorsim::failOffset(34, VI_ERROR_SYSTEM_ERROR, zorsim::Access::Write);
    zorsim::failOffset(12, VI_ERROR_TMO, zorsim::Access::Read);
    // Without an access argument the fault covers both directions, as the read and the write at
    // offset 20 below show.
    zorsim::failOffset(20, VI_ERROR_INV_SETUP);
    // The revision appears in the top four bits of the word at offset 34, so a read gives 0x2000.
    // Had a write of 0x0400 got through, it would give 0x2400.
    module->setHardwareRevision(2);
    ViUInt16 v = 0;
    // Repeated to show that an offset fault stays active, unlike a single failCall.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(karbase_m_out16(session, 34, 0x0400), VI_ERROR_SYSTEM_ERROR);
        EXPECT_EQ(karbase_m_in16(session, 34, &v), VI_SUCCESS);
        EXPECT_EQ(v, 0x2000); // the failed writes did not reach the module
        EXPECT_EQ(karbase_m_out16(session, 12, 7), VI_SUCCESS);
        v = 0xABCD;
        EXPECT_EQ(karbase_m_in16(session, 12, &v), VI_ERROR_TMO);
        EXPECT_EQ(v, 0xABCD);
        EXPECT_EQ(karbase_m_in16(session, 20, &v), VI_ERROR_INV_SETUP);
        EXPECT_EQ(karbase_m_out16(session, 20, 1), VI_ERROR_INV_SETUP);
    }
    // peekWord counts 16-bit words, so byte offset 12 is word 6 and offset 20 is word 10. It also
    // bypasses the faults, which makes the 7 visible although carrier reads there fail.
    EXPECT_EQ(module->peekWord(6), 7);
    EXPECT_EQ(module->peekWord(10), 0);
}

} // namespace

// Kd4Device against the simulated carrier and module through the real driver
// library (built without the memory manager, as the standalone viewer links it).
#include "kd4device.h"

#include "sim_journal.h"
#include "syshelpers.h"

#include <libzor/karzor.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// loadWorld gives the simulated carrier this name and the tests open it by the same string, so the
// two must stay alike; the 5 in it matches la=5 of the topology line.
constexpr const char *kResource = "VXI0::5::INSTR";
constexpr ViStatus kWarning = 0x3FFF0077; // any positive status

// One failure to inject through zorsim::failCall. The nth count starts at 1: {"karbase_m_type_q",
// 2, ...} hits the query of position 2, because the search asks the positions in rising order from
// 1.
struct Fault
{
    const char *function;
    unsigned nth;
    ViStatus status;
};

// One carrier in crate 3, slot 12, with the given mezzanines at positions 1..4.
void loadWorld(const std::string &mezzanines)
{
    // The mezzanine string has one character per position, '-' for an empty one, so "--3-" is a
    // type 3 at position 3. The crate 3 and slot 12 written here are the values the crate() and
    // slot() checks expect.
    const std::string topology = std::string("instrument ") + kResource
                                 + " crate=3 slot=12 la=5 manufacturer=0x0FF6 model=0x0177 mezzanines=" + mezzanines
                                 + "\n";
    std::string error;
    // A fatal assertion needs a function returning void and leaves just this helper; the calling
    // test runs on with whatever world there is.
    ASSERT_TRUE(zorsim::loadTopology(topology, &error)) << error;
}

using zor::test::journal::accesses;
using zor::test::journal::calls;

// Position of the first journal call of `function` on `session`; -1 if none.
long indexOfCall(const std::string &function, ViSession session)
{
    // The index counts journal entries of every kind, so the results of two calls to this function
    // on the same journal can be compared to tell which call came first.
    const auto entries = zorsim::journal();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == zorsim::JournalEntry::Call && entries[i].function == function
            && entries[i].session == session)
            return static_cast<long>(i);
    // Callers must rule out -1 before they compare positions: it is less than any real index, so a
    // close that was never made would pass as an early one.
    return -1;
}

// Injected faults live in the simulator, not in the test, so one that was not met would strike a
// later test. TearDown also runs after a failed assertion, which a clear at the end of a test body
// would not.
class Viewer : public ::testing::Test
{
protected:
    void TearDown() override { zorsim::clearFaults(); }
};

// ------------------------------------------------------------------ open

struct OpenCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char *what;
    const char *mezzanines;
    std::vector<Fault> faults;
    // What open() must return. Its sign also selects the branch of the test: negative means that
    // both handles must be zero afterwards.
    ViStatus status;
    ViUInt16 position; // where the driver session is attached on success
};

class Open : public ::testing::TestWithParam<OpenCase>
{
protected:
    void TearDown() override { zorsim::clearFaults(); }
};

// The faults are set before open(), so a case can break any stage of it: carrier, type search,
// driver session or attach. Each case ends with no open handle, whichever stage failed.
TEST_P(Open, FindsThePositionOrClosesWhatItOpened)
{
    const OpenCase c = GetParam();
    loadWorld(c.mezzanines);
    for (const Fault &f : c.faults)
        zorsim::failCall(f.function, f.nth, f.status);

    Kd4Device device;
    EXPECT_EQ(device.open(kResource), c.status);
    // Ownership does not tell whether the open worked: it is true after a failed open too. The
    // handles tell that.
    EXPECT_TRUE(device.owns());

    if (c.status >= VI_SUCCESS) {
        ASSERT_NE(device.carrierSession(), static_cast<ViSession>(VI_NULL));
        ASSERT_NE(device.driverSession(), static_cast<ViSession>(VI_NULL));
        const auto init = calls("karbase_m_init");
        // A single attach shows that the search asks for types without attaching to the positions
        // it passes over.
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(init[0].session, device.carrierSession());
        EXPECT_EQ(init[0].arguments.at(0), c.position);
        // The journal shows what was asked for; this shows which module the driver session really
        // ended up on.
        EXPECT_EQ(zorsim::moduleOf(device.driverSession()), zorsim::module(kResource, c.position));
        EXPECT_EQ(device.crate(), 3);
        EXPECT_EQ(device.slot(), 12);
        EXPECT_EQ(device.close(), VI_SUCCESS);
    } else {
        EXPECT_EQ(device.carrierSession(), static_cast<ViSession>(VI_NULL));
        EXPECT_EQ(device.driverSession(), static_cast<ViSession>(VI_NULL));
        // Every handle that the failed open made was closed again.
        EXPECT_EQ(zorsim::openHandles(), 0u);
        // Nothing is left for a close (or the destructor) to close.
        zorsim::clearJournal();
        EXPECT_EQ(device.close(), VI_SUCCESS);
        EXPECT_TRUE(zorsim::journal().empty());
    }
    EXPECT_EQ(zorsim::openHandles(), 0u);
}

// In "warningGoesOn" both positions 1 and 2 hold a type 3, but the query of 1 gives a positive
// status: it neither matches nor ends the search, and position 2 is taken. A negative status in
// "typeQueryFailsAtTwo" does end it and is returned. The failing cases give position 0, which is
// not looked at.
INSTANTIATE_TEST_SUITE_P(
    Viewer, Open,
    ::testing::Values(
        OpenCase{"type3AtOne", "3---", {}, VI_SUCCESS, 1}, OpenCase{"onlyAtThree", "--3-", {}, VI_SUCCESS, 3},
        OpenCase{"lowestOfTwoWins", "-33-", {}, VI_SUCCESS, 2},
        OpenCase{"warningGoesOn", "33--", {{"karbase_m_type_q", 1, kWarning}}, VI_SUCCESS, 2},
        OpenCase{"type1AtOne", "1---", {}, KARZOR_ERROR_TYPE, 0},
        OpenCase{"noType3AttachesAtOne", "---1", {}, KARZOR_ERROR_TYPE, 0},
        OpenCase{"carrierInitFails", "3---", {{"karbase_init", 1, VI_ERROR_RSRC_NFOUND}}, VI_ERROR_RSRC_NFOUND, 0},
        OpenCase{
            "typeQueryFailsAtTwo", "-3--", {{"karbase_m_type_q", 2, VI_ERROR_SYSTEM_ERROR}}, VI_ERROR_SYSTEM_ERROR, 0},
        OpenCase{"driverInitFails", "3---", {{"viOpen", 1, VI_ERROR_ALLOC}}, VI_ERROR_ALLOC, 0},
        OpenCase{"driverAttachFails", "3---", {{"karbase_m_init", 1, VI_ERROR_SYSTEM_ERROR}}, VI_ERROR_SYSTEM_ERROR, 0},
        OpenCase{"attachFailsLate", "3---", {{"karbase_m_trig_length", 1, VI_ERROR_TMO}}, VI_ERROR_TMO, 0}),
    [](const ::testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.what); });

// A search without a match is no error of its own. open() goes on to attach at position 1 and lets
// the driver refuse the module, which is where KARZOR_ERROR_TYPE comes from.
TEST_F(Viewer, NoType3AtOneTriesEveryPositionThenAttachesAtOne)
{
    loadWorld("1---");
    Kd4Device device;
    EXPECT_EQ(device.open(kResource), KARZOR_ERROR_TYPE);
    std::vector<uint64_t> positions;
    for (const auto &e : calls("karbase_m_type_q"))
        positions.push_back(e.arguments.at(0));
    // Four queries of the search, then the driver's own identity check at 1.
    EXPECT_EQ(positions, (std::vector<uint64_t>{1, 2, 3, 4, 1}));
    const auto init = calls("karbase_m_init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].arguments.at(0), 1u);
}

// Position 2 does hold a type 3, but its query fails, so the search stops there instead of falling
// back to position 1. The carrier session is already open by then and must be closed once.
TEST_F(Viewer, FailedTypeQueryOpensNoDriverSession)
{
    loadWorld("-3--");
    zorsim::failCall("karbase_m_type_q", 2, VI_ERROR_SYSTEM_ERROR);
    Kd4Device device;
    EXPECT_EQ(device.open(kResource), VI_ERROR_SYSTEM_ERROR);
    EXPECT_TRUE(calls("viOpenDefaultRM").empty());
    EXPECT_EQ(calls("karbase_close").size(), 1u);
}

// The attach is refused when both sessions are open, so the failed open has two things to undo,
// and the driver session, which was being attached to the carrier's, must go first.
TEST_F(Viewer, FailedAttachClosesDriverBeforeCarrier)
{
    loadWorld("1---");
    Kd4Device device;
    ASSERT_EQ(device.open(kResource), KARZOR_ERROR_TYPE);
    const auto entries = zorsim::journal();
    // The last viClose is kept by overwriting and the first karbase_close by the test for a
    // negative value. If the one is before the other, all the viClose calls came before any close
    // of the carrier.
    long lastVisaClose = -1, carrierClose = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != zorsim::JournalEntry::Call)
            continue;
        if (entries[i].function == "viClose")
            lastVisaClose = static_cast<long>(i);
        if (entries[i].function == "karbase_close" && carrierClose < 0)
            carrierClose = static_cast<long>(i);
    }
    ASSERT_GE(lastVisaClose, 0);
    ASSERT_GE(carrierClose, 0);
    EXPECT_LT(lastVisaClose, carrierClose);
    EXPECT_EQ(calls("karbase_close").size(), 1u);
}

// ------------------------------------------------------- attach and close

// Sessions opened as the workbench's device session opens them.
struct OpenSessions
{
    ViSession carrier = VI_NULL;
    ViSession driver = VI_NULL;

    // Expectations do not stop here, since a constructor cannot use the fatal assertions. The
    // attach comes last because it needs both handles.
    OpenSessions()
    {
        EXPECT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
        EXPECT_EQ(karzor_init(kResource, 1, 1, &driver), VI_SUCCESS);
        EXPECT_EQ(karzor_attach(driver, carrier, 1, 1, 1), VI_SUCCESS);
    }
    // The reverse of the opening order: the driver session is attached to the carrier session, so
    // it is closed while that one still exists.
    ~OpenSessions()
    {
        karzor_close(driver);
        karbase_close(carrier);
    }
};

TEST_F(Viewer, AttachedObjectNeverClosesTheSessions)
{
    loadWorld("3---");
    OpenSessions sessions;
    // Counted with the two sessions already open, so that an equal count later means the object
    // neither closed a handle nor left one of its own.
    const size_t handles = zorsim::openHandles();
    zorsim::clearJournal();
    {
        // The inner block makes the destructor run before the journal and the handle count are
        // checked.
        Kd4Device device;
        EXPECT_EQ(device.attach(sessions.carrier, sessions.driver), VI_SUCCESS);
        EXPECT_FALSE(device.owns());
        EXPECT_EQ(device.carrierSession(), sessions.carrier);
        EXPECT_EQ(device.driverSession(), sessions.driver);
        EXPECT_EQ(device.crate(), 3);
        EXPECT_EQ(device.slot(), 12);
    }
    EXPECT_TRUE(calls("karbase_close").empty());
    EXPECT_TRUE(calls("viClose").empty());
    EXPECT_EQ(zorsim::openHandles(), handles);
    ViUInt32 value = 0;
    // An unchanged handle count does not prove that the session still works; a real register read
    // does. The mask keeps the low half, which is the identity word that read16(1) returns
    // elsewhere.
    EXPECT_EQ(karzor_reg_read(sessions.driver, 1, &value), VI_SUCCESS);
    EXPECT_EQ(value & 0xFFFFu, 0x1553u);

    // An explicit close of an attached object only forgets the handles.
    Kd4Device device;
    device.attach(sessions.carrier, sessions.driver);
    // The object is empty after this, so its destructor has nothing to close, and the sessions are
    // left for OpenSessions to end.
    EXPECT_EQ(device.close(), VI_SUCCESS);
    EXPECT_EQ(device.carrierSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(device.driverSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(zorsim::openHandles(), handles);
    EXPECT_EQ(karzor_reg_read(sessions.driver, 1, &value), VI_SUCCESS);
}

TEST_F(Viewer, OwningCloseStopsTheModuleThenClosesDriverBeforeCarrier)
{
    loadWorld("3---");
    Kd4Device device;
    ASSERT_EQ(device.open(kResource), VI_SUCCESS);
    // Both handles are copied now because close() sets them to zero, and the journal is searched
    // by them afterwards.
    const ViSession carrier = device.carrierSession();
    const ViSession driver = device.driverSession();
    auto module = zorsim::module(kResource, 1);
    // A value other than the expected 1 is put in first, so the check after the close can be met
    // just by a write that close() made.
    module->pokeRegister(zorsim::reg::creg, 0x80000000u);
    zorsim::clearJournal();

    EXPECT_EQ(device.close(), VI_SUCCESS);
    EXPECT_FALSE(device.owns());
    EXPECT_EQ(device.carrierSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(device.driverSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(zorsim::openHandles(), 0u);

    // creg := 1 (byte offsets 42 and 10) and mez_cmd := 0 (byte offset 34).
    bool cregHigh = false, cregLow = false, mezCmd = false;
    for (const auto &a : accesses()) {
        if (a.kind != zorsim::JournalEntry::Write16 || a.session != driver)
            continue;
        // A 32-bit register is two 16-bit words, 32 bytes apart: creg is word 5 (byte 10) for the
        // low half and word 21 (byte 42) for the high half, so the value 1 goes out as 0 at 42 and
        // 1 at 10. The flags gather over all writes and do not check their order.
        cregHigh |= a.offset == 42 && a.value == 0;
        cregLow |= a.offset == 10 && a.value == 1;
        mezCmd |= a.offset == 34 && a.value == 0;
    }
    EXPECT_TRUE(cregHigh && cregLow && mezCmd);
    EXPECT_EQ(module->peekRegister(zorsim::reg::creg), 1u);
    // Word 0x11 is byte offset 34, the mez_cmd word written above.
    EXPECT_EQ(module->peekWord(0x11) & 0x0FFFu, 0u); // bits 15..12 are the revision

    const long driverClosed = indexOfCall("viClose", driver);
    const long carrierClosed = indexOfCall("karbase_close", carrier);
    ASSERT_GE(driverClosed, 0);
    ASSERT_GE(carrierClosed, 0);
    EXPECT_LT(driverClosed, carrierClosed);
}

TEST_F(Viewer, DestroyingAnOwningObjectClosesBothSessions)
{
    loadWorld("3---");
    {
        Kd4Device device;
        ASSERT_EQ(device.open(kResource), VI_SUCCESS);
        // Without this the zero count after the block would also hold for an open that made no
        // handles at all.
        EXPECT_GT(zorsim::openHandles(), 0u);
    }
    EXPECT_EQ(zorsim::openHandles(), 0u);
    EXPECT_EQ(calls("karbase_close").size(), 1u);
}

struct CloseCase
{
    const char *what;
    ViStatus driverClose;  // status injected into the driver's mezzanine close (0: none)
    ViStatus carrierClose; // status injected into karbase_close (0: none)
    // A negative status of the driver's close wins over the carrier's; otherwise the carrier's
    // status is the result in these cases, a warning included.
    ViStatus result;
};

class CloseStatus : public ::testing::TestWithParam<CloseCase>
{
protected:
    void TearDown() override { zorsim::clearFaults(); }
};

TEST_P(CloseStatus, FirstNegativeStatusOfTheTwoCloses)
{
    const CloseCase c = GetParam();
    loadWorld("3---");
    Kd4Device device;
    ASSERT_EQ(device.open(kResource), VI_SUCCESS);
    // The faults are set after the open has succeeded, so they meet the calls of close() and
    // cannot disturb the setup.
    if (c.driverClose != VI_SUCCESS)
        zorsim::failCall("karbase_m_close", 1, c.driverClose);
    if (c.carrierClose != VI_SUCCESS)
        zorsim::failCall("karbase_close", 1, c.carrierClose);
    zorsim::clearJournal();

    EXPECT_EQ(device.close(), c.result);
    // Both closes were made, whatever the first one gave.
    EXPECT_EQ(calls("karbase_m_close").size(), 1u);
    EXPECT_EQ(calls("karbase_close").size(), 1u);
    // The handles are forgotten even when a close failed, so the destructor does not try them a
    // second time.
    EXPECT_EQ(device.carrierSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(device.driverSession(), static_cast<ViSession>(VI_NULL));
    EXPECT_FALSE(device.owns());
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, CloseStatus,
    ::testing::Values(CloseCase{"bothSucceed", VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
                      CloseCase{"driverFails", VI_ERROR_SYSTEM_ERROR, VI_SUCCESS, VI_ERROR_SYSTEM_ERROR},
                      CloseCase{"carrierFails", VI_SUCCESS, VI_ERROR_INV_OBJECT, VI_ERROR_INV_OBJECT},
                      CloseCase{"bothFail", VI_ERROR_SYSTEM_ERROR, VI_ERROR_INV_OBJECT, VI_ERROR_SYSTEM_ERROR},
                      CloseCase{"carrierWarns", VI_SUCCESS, kWarning, kWarning}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.what); });

// ------------------------------------------------------ crate and slot

TEST_F(Viewer, OpenSucceedsWhileCrateAndSlotCannotBeRead)
{
    loadWorld("3---");
    // A clean open shows where the location reads come: the last two
    // attribute reads, on the carrier session.
    unsigned reads = 0;
    {
        Kd4Device device;
        ASSERT_EQ(device.open(kResource), VI_SUCCESS);
        const auto attrs = calls("viGetAttribute");
        // Also guards the index arithmetic below: reads is unsigned, and reads - 2 would wrap
        // round to a huge index with fewer than two entries.
        ASSERT_GE(attrs.size(), 2u);
        reads = static_cast<unsigned>(attrs.size());
        EXPECT_EQ(attrs[reads - 2].session, device.carrierSession());
        EXPECT_EQ(attrs[reads - 2].arguments.at(0), VI_ATTR_MAINFRAME_LA);
        EXPECT_EQ(attrs[reads - 1].session, device.carrierSession());
        EXPECT_EQ(attrs[reads - 1].arguments.at(0), VI_ATTR_SLOT);
    }

    // The same world again, so that the second open makes the same calls in the same order as the
    // one just counted. The size check further down also relies on the journal starting empty
    // here.
    loadWorld("3---");
    // The count starts at 1, so with six attribute reads these two faults would hit the fifth, the
    // mainframe address, and the sixth, the slot. They are counted instead of fixed, so a change
    // in the number of earlier reads does not break the test.
    zorsim::failCall("viGetAttribute", reads - 1, VI_ERROR_NSUP_ATTR);
    zorsim::failCall("viGetAttribute", reads, VI_ERROR_NSUP_ATTR);
    Kd4Device device;
    EXPECT_EQ(device.open(kResource), VI_SUCCESS);
    zorsim::clearFaults();
    EXPECT_NE(device.carrierSession(), static_cast<ViSession>(VI_NULL));
    // Zero stands for a location that could not be read; the failed reads do not change the status
    // of open().
    EXPECT_EQ(device.crate(), 0);
    EXPECT_EQ(device.slot(), 0);
    const auto attrs = calls("viGetAttribute");
    // An equal count proves that the failed reads were still the last two and that neither was
    // repeated.
    ASSERT_EQ(attrs.size(), reads);
    EXPECT_EQ(attrs[reads - 2].status, VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(attrs[reads - 1].status, VI_ERROR_NSUP_ATTR);
    // The module is still usable.
    ViUInt16 id = 0;
    EXPECT_EQ(device.read16(1, &id), VI_SUCCESS);
    EXPECT_EQ(id, 0x1553);
}

// --------------------------------------------------- registers and memory

class OpenDevice : public Viewer
{
protected:
    // A fatal failure here keeps the test body from running. The journal is cleared last, so that
    // accesses() holds the test's own accesses and none from the open.
    void SetUp() override
    {
        loadWorld("3---");
        ASSERT_EQ(device.open(kResource), VI_SUCCESS);
        module = zorsim::module(kResource, 1);
        zorsim::clearJournal();
    }
    // Destroyed after TearDown has cleared the faults, so the close made by its destructor meets
    // no injected failure.
    Kd4Device device;
    // The module's own state, to compare with what the device reports or to see what a write
    // really left.
    std::shared_ptr<zorsim::Module> module;
};

TEST_F(OpenDevice, WordIndexIsTwiceTheByteOffsetOnTheDriverSession)
{
    struct Case
    {
        int word;
        uint32_t offset;
    };
    // Word 0x11 is 17, so its byte offset is 34; 0x1F gives 62, the last word of the 64-byte
    // window these cases span.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{9, 18}, Case{0x11, 34}, Case{0x1F, 62}}) {
        zorsim::clearJournal();
        ViUInt16 value = 0;
        EXPECT_EQ(device.read16(c.word, &value), VI_SUCCESS) << c.word;
        const auto a = accesses();
        ASSERT_EQ(a.size(), 1u) << c.word;
        EXPECT_EQ(a[0].kind, zorsim::JournalEntry::Read16);
        EXPECT_EQ(a[0].offset, c.offset) << c.word;
        EXPECT_EQ(a[0].session, device.driverSession());
    }
    ViUInt16 id = 0;
    EXPECT_EQ(device.read16(1, &id), VI_SUCCESS);
    EXPECT_EQ(id, 0x1553);

    // Words 9 and 0x19 are the two halves of one register, 16 words apart. After both writes wm_pt
    // therefore holds the same pattern twice.
    for (const Case c : {Case{9, 18}, Case{0x19, 50}}) {
        zorsim::clearJournal();
        EXPECT_EQ(device.write16(c.word, 0xA5C3), VI_SUCCESS);
        const auto a = accesses();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].kind, zorsim::JournalEntry::Write16);
        EXPECT_EQ(a[0].offset, c.offset);
        EXPECT_EQ(a[0].value, 0xA5C3);
        EXPECT_EQ(a[0].session, device.driverSession());
    }
    EXPECT_EQ(module->peekRegister(zorsim::reg::wm_pt), 0xA5C3A5C3u);
}

// 0x101 is cut to 1, and register 1 is read as two words, the low one at byte 2 and then the high
// one at byte 34. The cut comes before the range check: 0x10F becomes 0x0F and is accepted, while
// 16 stays 16 and is refused.
TEST_F(OpenDevice, Read32CutsTheIndexToEightBits)
{
    ViUInt32 value = 0;
    EXPECT_EQ(device.read32(0x101, &value), VI_SUCCESS);
    EXPECT_EQ(value & 0xFFFFu, 0x1553u);
    std::vector<uint32_t> offsets;
    for (const auto &a : accesses())
        offsets.push_back(a.offset);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{2, 34}));

    zorsim::clearJournal();
    // A marker value, to show that a refused read leaves the caller's variable as it was.
    value = 0xCAFEF00D;
    EXPECT_EQ(device.read32(16, &value), KARZOR_ERROR_ADDRESS);
    EXPECT_EQ(value, 0xCAFEF00Du);
    EXPECT_EQ(device.write32(16, 1), KARZOR_ERROR_ADDRESS);
    // The index was refused before the bus was touched, for the write as well as for the read.
    EXPECT_TRUE(accesses().empty());

    EXPECT_EQ(device.write32(0x10F, 0x89ABCDEF), VI_SUCCESS);
    EXPECT_EQ(module->peekRegister(zorsim::reg::bm_mask), 0x89ABCDEFu);
    EXPECT_EQ(device.read32(0x0F, &value), VI_SUCCESS);
    EXPECT_EQ(value, 0x89ABCDEFu);
}

TEST_F(OpenDevice, MemoryWordsRoundTripInRamAndIram)
{
    struct Case
    {
        ViUInt32 address;
        ViUInt32 value;
    };
    for (const Case c : {Case{0x400000, 0xDEADBEEF}, Case{0x4ABCDE, 0x00000001}, Case{0x600000, 0x12345678},
                         Case{0x60FFFF, 0xFFFFFFFF}}) {
        EXPECT_EQ(device.writeRam(c.address, c.value), VI_SUCCESS);
        // Looked up in the module itself: a write and a read that both went to the same wrong
        // address would still agree with each other.
        EXPECT_EQ(module->readMemory(c.address), c.value);
        ViUInt32 back = 0;
        EXPECT_EQ(device.readRam(c.address, &back), VI_SUCCESS);
        EXPECT_EQ(back, c.value);
    }
}

// ------------------------------------------------------------ status texts

TEST_F(OpenDevice, ErrorTextOfALibraryStatus)
{
    char text[256];
    // The buffer is filled without a terminator, so the comparison depends on errorText() writing
    // a complete string with its own end.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(device.errorText(KARZOR_ERROR_ADDRESS, text), VI_SUCCESS);
    EXPECT_EQ(fromCp1251(text), QStringLiteral("Недействительный адрес"));
    // The driver library knew this status itself, so the carrier library was not asked.
    EXPECT_TRUE(calls("karbase_error_message").empty());
}

TEST_F(OpenDevice, ErrorTextOfACarrierStatusAsksWithTheDriverSession)
{
    char text[256];
    EXPECT_EQ(device.errorText(KARBASE_ERROR_NO_MEZZANINE, text), VI_SUCCESS);
    EXPECT_EQ(fromCp1251(text), QStringLiteral("В позиции мезонин не установлен"));
    const auto asked = calls("karbase_error_message");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].session, device.driverSession());
}

// With no driver session the question goes to the carrier library under the carrier's handle. The
// attached object does not own that session, so the test closes it itself.
TEST_F(Viewer, ErrorTextWithoutDriverSessionAsksWithTheCarrierSession)
{
    loadWorld("3---");
    ViSession carrier = VI_NULL;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    Kd4Device device;
    device.attach(carrier, VI_NULL);
    char text[256];
    EXPECT_EQ(device.errorText(KARBASE_ERROR_TYPE, text), VI_SUCCESS);
    EXPECT_EQ(fromCp1251(text), QStringLiteral("Ошибка идентификации: тип модуля не соответствует"));
    const auto asked = calls("karbase_error_message");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].session, carrier);
    karbase_close(carrier);
}

TEST_F(Viewer, ErrorTextOfAnEmptyObject)
{
    loadWorld("3---");
    Kd4Device device;
    char text[256];
    // Old text in the buffer shows that errorText() empties it: the failed lookup leaves it alone,
    // yet it must end up empty.
    std::strcpy(text, "stale");
    // A status that nobody knows: the lookup fails and writes nothing.
    EXPECT_LT(device.errorText(0x3FFF1234, text), VI_SUCCESS);
    EXPECT_STREQ(text, "");
    const auto asked = calls("karbase_error_message");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].session, static_cast<ViSession>(VI_NULL));
}

// The object does not check for missing sessions itself; it hands zero to the libraries, and their
// refusal is what the caller gets. Closing such an object is still a success.
TEST_F(Viewer, AnEmptyObjectPassesHandleZero)
{
    loadWorld("3---");
    Kd4Device device;
    // Both failed reads must leave this value alone.
    ViUInt32 value = 0x11111111;
    EXPECT_EQ(device.read32(2, &value), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(device.readRam(0x400000, &value), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(value, 0x11111111u);
    ViUInt16 word = 0;
    EXPECT_LT(device.read16(2, &word), VI_SUCCESS);
    EXPECT_EQ(device.close(), VI_SUCCESS);
}

} // namespace

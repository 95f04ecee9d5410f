// Opening and closing the device session on the simulated module: the
// mezzanine search, every failing step closing what earlier steps (and the
// failing call itself) opened, crate and slot, and the status texts.
#include "devicesession.h"
#include "sanitizer_runtime.h"
#include "syshelpers.h"

#include <libzor/karzor.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


namespace {

// The same address that carrier() writes into its topology line.
const char kResource[] = "VXI0::5::INSTR";

// The mezzanine text has one character per position, from 1 to 4. In "1-3-" position 3 holds the 3
// that marks a bus-interface mezzanine, and a dash is an empty position.
std::string carrier(const std::string &mezzanines, const std::string &more = "")
{
    return "instrument VXI0::5::INSTR crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x0177 mezzanines=" + mezzanines
           + " " + more + "\n";
}

// Calls of one function in the journal, and the positions they were given.
std::vector<unsigned> positionsOf(const std::string &function)
{
    // Takes the first argument of a call as the position, so it suits only functions that pass the
    // position there. Calls journaled without arguments are left out.
    std::vector<unsigned> positions;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        if (e.kind == zorsim::JournalEntry::Call && e.function == function && !e.arguments.empty())
            positions.push_back(unsigned(e.arguments[0]));
    return positions;
}

// Works on its own copy; the minimum keeps resize() from padding a shorter list with zeros.
std::vector<unsigned> firstOf(std::vector<unsigned> v, size_t n)
{
    v.resize(std::min(v.size(), n));
    return v;
}

int callsOf(const std::string &function)
{
    int n = 0;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        n += e.kind == zorsim::JournalEntry::Call && e.function == function ? 1 : 0;
    return n;
}

// The session is a process-wide singleton, so tests share it and each has to leave it closed.
class SessionOpen : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Closes while the simulated world the handles belong to is still there; the reset follows
        // last.
        DeviceSession::instance().close();
        zorsim::clearFaults();
        zorsim::resetWorld();
    }
    void load(const std::string &topology)
    {
        std::string error;
        ASSERT_TRUE(zorsim::loadTopology(topology, &error)) << error;
    }
};

// One way for open() to fail: the world, an optional fault in the given call of a function, and
// the traces the attempt must leave in the journal.
struct OpenCase
{
    const char *what;
    std::string topology;
    const char *failFunction; // null: no fault
    unsigned failCall;
    ViStatus failStatus;
    ViStatus expected;
    std::vector<unsigned> typeQueries; // positions asked about: the search, then the driver's check
    std::vector<unsigned> attachedAt;  // karbase_m_init positions
    int carrierCloses;                 // karbase_close calls
    int visaCloses;                    // viClose calls (the driver's two sessions)
};

// All three handles must be back to null, not merely isOpen() false, since other code reads them
// through the current-session functions.
void expectClosed(const DeviceSession &s, const char *what)
{
    EXPECT_FALSE(s.isOpen()) << what;
    EXPECT_EQ(s.carrierSession(), 0u) << what;
    EXPECT_EQ(s.driverSession(), 0u) << what;
    EXPECT_EQ(s.memorySession(), nullptr) << what;
}

TEST_F(SessionOpen, FailuresCloseEverythingOpenedBefore)
{
    // In the first case the search asks positions 1 to 4, finds nothing and falls back to 1; the
    // driver attaches there, asks the type again and refuses, hence 1, 2, 3, 4, 1. A failed
    // carrier open leaves no carrier to close, so its counts are 0.
    const std::vector<OpenCase> cases = {
        {"no bus-interface mezzanine anywhere",
         carrier("----"),
         nullptr,
         0,
         0,
         ViStatus(0xBFFC0011),
         {1, 2, 3, 4, 1},
         {1},
         1,
         2},
        {"type query fails at position 2",
         carrier("1-3-"),
         "karbase_m_type_q",
         2,
         ViStatus(0xBFFF0000),
         ViStatus(0xBFFF0000),
         {1, 2},
         {},
         1,
         0},
        {"carrier of model 0x176",
         "instrument VXI0::5::INSTR slot=5 model=0x176 mezzanines=3---\n",
         nullptr,
         0,
         0,
         ViStatus(0xBFFC0011),
         {},
         {},
         0,
         0},
        {"no such instrument",
         carrier("3---"),
         "karbase_init",
         1,
         ViStatus(0xBFFF0011),
         ViStatus(0xBFFF0011),
         {},
         {},
         0,
         0},
        {"VISA open fails inside karzor_init",
         carrier("3---"),
         "viOpen",
         1,
         ViStatus(0xBFFF0011),
         ViStatus(0xBFFF0011),
         {1},
         {},
         1,
         1},
        {"mezzanine open fails inside karzor_attach",
         carrier("3---"),
         "karbase_m_init",
         1,
         ViStatus(0xBFFC0002),
         ViStatus(0xBFFC0002),
         {1},
         {1},
         1,
         2},
        {"channel set-up fails inside karzor_attach",
         carrier("3---"),
         "karbase_m_alloc",
         1,
         ViStatus(0xBFFF003C),
         ViStatus(0xBFFF003C),
         {1, 1},
         {1},
         1,
         2},
    };
    // One session serves all cases, so something left open by one failure would disturb the next.
    DeviceSession &s = DeviceSession::instance();
    for (const OpenCase &c : cases) {
        load(c.topology);
        if (c.failFunction != nullptr)
            zorsim::failCall(c.failFunction, c.failCall, c.failStatus);
        // Cleared after the set-up, so the journal holds only what open() does.
        zorsim::clearJournal();

        EXPECT_EQ(s.open(kResource), c.expected) << c.what;
        expectClosed(s, c.what);
        EXPECT_EQ(zorsim::openHandles(), 0u) << c.what;
        EXPECT_EQ(positionsOf("karbase_m_type_q"), c.typeQueries) << c.what;
        EXPECT_EQ(positionsOf("karbase_m_init"), c.attachedAt) << c.what;
        // Counted before the close() below, so these closes must have been made by open() itself.
        EXPECT_EQ(callsOf("karbase_close"), c.carrierCloses) << c.what;
        EXPECT_EQ(callsOf("viClose"), c.visaCloses) << c.what;
        // Closing after a failed open has nothing left to do and must still report success.
        EXPECT_EQ(s.close(), VI_SUCCESS) << c.what;
        zorsim::clearFaults();
    }
}

TEST_F(SessionOpen, NoDriverSessionAfterAFailedTypeQuery)
{
    load(carrier("1-3-"));
    zorsim::failCall("karbase_m_type_q", 2, ViStatus(0xBFFF0000));
    zorsim::clearJournal();
    EXPECT_EQ(DeviceSession::instance().open(kResource), ViStatus(0xBFFF0000));
    EXPECT_EQ(callsOf("viOpenDefaultRM"), 0); // karzor_init never ran
    EXPECT_EQ(callsOf("viOpen"), 0);
}

// Uses the world left by resetWorld(), without a topology of its own.
TEST_F(SessionOpen, DefaultWorldOpensAtPositionOne)
{
    DeviceSession &s = DeviceSession::instance();
    zorsim::clearJournal();
    ASSERT_EQ(s.open(kResource), VI_SUCCESS);
    EXPECT_TRUE(s.isOpen());
    EXPECT_NE(s.carrierSession(), 0u);
    EXPECT_NE(s.driverSession(), 0u);
    EXPECT_NE(s.memorySession(), nullptr);
    EXPECT_EQ(currentDriverSession(), s.driverSession());
    EXPECT_EQ(currentMemorySession(), s.memorySession());
    EXPECT_EQ(s.crate(), 0);
    EXPECT_EQ(s.slot(), 5);
    // The argument is the separator: '#' gives the form used in settings keys, '-' a form without
    // that sign.
    EXPECT_EQ(s.name('#'), "VXI#0#5");
    EXPECT_EQ(s.name('-'), "VXI-0-5");
    EXPECT_EQ(s.configFileKey(), "devices/VXI#0#5/configfile");
    // Only the first query is compared; it is enough to show that the search starts at position 1.
    EXPECT_EQ(firstOf(positionsOf("karbase_m_type_q"), 1), std::vector<unsigned>{1});
    EXPECT_EQ(positionsOf("karbase_m_init"), std::vector<unsigned>{1});

    ViUInt32 id = 0;
    ASSERT_EQ(karzor_reg_read(currentDriverSession(), KARZOR_REG_MEZ_ID, &id), VI_SUCCESS);
    // Reading a register through the stored handle proves that it works. The mask compares the low
    // 16 bits and leaves the upper half open.
    EXPECT_EQ(id & 0xFFFFu, 0x1553u);
    EXPECT_GT(zorsim::openHandles(), 0u);

    zorsim::clearJournal();
    EXPECT_EQ(s.close(), VI_SUCCESS);
    expectClosed(s, "closed");
    EXPECT_EQ(zorsim::openHandles(), 0u);
    EXPECT_EQ(callsOf("karbase_close"), 1);
    EXPECT_EQ(s.close(), VI_SUCCESS); // twice
    // Still 1: the second close() succeeds without closing the carrier again.
    EXPECT_EQ(callsOf("karbase_close"), 1);
}

TEST_F(SessionOpen, TheOnlyBusInterfaceMezzanineAtPositionThree)
{
    load(carrier("1-3-"));
    zorsim::clearJournal();
    DeviceSession &s = DeviceSession::instance();
    ASSERT_EQ(s.open(kResource), VI_SUCCESS);
    // The search stops at position 3; the driver checks the type there again.
    EXPECT_EQ(positionsOf("karbase_m_type_q"), (std::vector<unsigned>{1, 2, 3, 3}));
    EXPECT_EQ(positionsOf("karbase_m_init"), std::vector<unsigned>{3});
    // The driver must be attached to the module at position 3, not merely have been asked about
    // it.
    EXPECT_EQ(zorsim::moduleOf(s.driverSession()), zorsim::module(kResource, 3));
}

// Logical address 8 differs from crate 2 and slot 3, so the names show that they are built from
// crate and slot and not from the resource name.
TEST_F(SessionOpen, CrateAndSlotNameTheModule)
{
    load("instrument VXI0::8::INSTR crate=2 slot=3 la=8 model=0x10D mezzanines=3---\n");
    DeviceSession &s = DeviceSession::instance();
    ASSERT_EQ(s.open("VXI0::8::INSTR"), VI_SUCCESS);
    EXPECT_EQ(s.crate(), 2);
    EXPECT_EQ(s.slot(), 3);
    EXPECT_EQ(s.name('#'), "VXI#2#3");
    EXPECT_EQ(s.name('-'), "VXI-2-3");
    EXPECT_EQ(s.settingsGroup(), "devices/VXI#2#3");
    EXPECT_EQ(s.configFileKey(), "devices/VXI#2#3/configfile");
}

TEST_F(SessionOpen, AWarningFromTheCarrierOpenStillEndsOpen)
{
    // The simulated fault returns the warning without opening, so nothing
    // is written; the session must not call a handle of 0 open.
    zorsim::failCall("karbase_init", 1, ViStatus(0x3FFF0084));
    DeviceSession &s = DeviceSession::instance();
    // The status is positive, so a check for negative values alone would take it for success.
    // open() hands it back unchanged and stays closed.
    EXPECT_EQ(s.open(kResource), ViStatus(0x3FFF0084));
    expectClosed(s, "carrier warning");
    EXPECT_EQ(zorsim::openHandles(), 0u);
}

TEST_F(SessionOpen, AWarningFromTheDriverOpenLeavesNoSessionStored)
{
    // karzor_init passes the warning on and writes its handle.
    zorsim::failCall("viSetAttribute", 1, ViStatus(0x3FFF0084));
    zorsim::clearJournal();
    DeviceSession &s = DeviceSession::instance();
    ViStatus status;
    {
        // The simulated warning skips storing the driver's context, so the
        // driver cannot find it again to free it.
        zor::test::LeakCheckOff lostByTheDriver;
        status = s.open(kResource);
    }
    EXPECT_EQ(status, ViStatus(0x3FFF0084));
    expectClosed(s, "driver warning");
    // The carrier was opened before the driver gave its warning, so it has to be closed again,
    // exactly once.
    EXPECT_EQ(callsOf("karbase_close"), 1);
    EXPECT_EQ(s.close(), VI_SUCCESS);
}

TEST_F(SessionOpen, CloseOfASessionNeverOpened)
{
    zorsim::clearJournal();
    EXPECT_EQ(DeviceSession::instance().close(), VI_SUCCESS);
    EXPECT_EQ(DeviceSession::instance().close(), VI_SUCCESS);
    // An empty journal shows that close() makes no driver or carrier call when there is nothing to
    // close.
    EXPECT_TRUE(zorsim::journal().empty());
}

TEST_F(SessionOpen, ErrorTextsOfDriverCarrierAndUnknownStatuses)
{
    DeviceSession &s = DeviceSession::instance();
    // The texts must not depend on an open session, so the same checks run first closed and then
    // open.
    for (bool open : {false, true}) {
        if (open) {
            ASSERT_EQ(s.open(kResource), VI_SUCCESS);
        }
        const char *when = open ? "open" : "closed";
        EXPECT_EQ(fromCp1251(s.errorText(ViStatus(0xBFFC0A05)).c_str()),
                  QStringLiteral("Ошибка записи данных (BFFC0A05)"))
            << when;
        EXPECT_EQ(fromCp1251(s.errorText(ViStatus(0xBFFC0007)).c_str()),
                  QStringLiteral("Канал занят передачей (BFFC0007)"))
            << when;
        // "Неизвестная ошибка" in Windows-1251.
        EXPECT_EQ(s.errorText(-1), "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xEE\xF8\xE8\xE1\xEA\xE0 (FFFFFFFF)")
            << when;
        // The code is always given as eight hex digits: 0x12 is padded to 00000012, and -1 above
        // becomes FFFFFFFF.
        EXPECT_EQ(s.errorText(0x12), "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xEE\xF8\xE8\xE1\xEA\xE0 (00000012)")
            << when;
    }
    // When the driver's way to the carrier's text fails, the carrier is
    // asked itself.
    zorsim::failCall("karbase_error_message", 1, ViStatus(0xBFFF0000));
    // The session is still open from the second pass, so the driver is asked first and takes the
    // one planted fault. The text must come out the same by the second way.
    EXPECT_EQ(fromCp1251(s.errorText(ViStatus(0xBFFC0007)).c_str()),
              QStringLiteral("Канал занят передачей (BFFC0007)"));
}

} // namespace

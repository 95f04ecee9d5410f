// Test and simulation API of the simulated platform.
//
// The process holds one simulated world: the VXI instruments of the topology
// (ZOR_SIM_TOPOLOGY names a topology file, see platform/README.md; without it
// one carrier "VXI0::5::INSTR" with a bus-interface mezzanine at position 1),
// the open VISA and carrier handles, the journal of carrier calls and the
// injected faults.  Tests reach the simulated modules, read the journal,
// inject faults and reset the world between cases through this header.
#pragma once

#include <platform/sim_module.h>
#include <platform/visa.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorsim {

// ------------------------------------------------------------------- world

// Rebuilds the world from the topology file named by ZOR_SIM_TOPOLOGY (or the
// default topology): every handle becomes invalid (handle numbers are never
// reused), modules start from power-on state, journal and faults are cleared.
// Callers make sure no other thread uses the platform meanwhile.
void resetWorld();
// Rebuilds the world from a topology text or file.  On a bad topology the
// world has no instruments, viOpenDefaultRM fails with VI_ERROR_INV_SETUP and
// the function returns false with the reason in *error.
bool loadTopology(const std::string &text, std::string *error = nullptr);
bool loadTopologyFile(const std::string &path, std::string *error = nullptr);
// Why the current topology was refused; empty when it was accepted.
std::string topologyError();

// The default topology as a topology text.
std::string defaultTopology();

struct InstrumentInfo
{
    std::string name;
    uint16_t interfaceNumber = 0;
    uint16_t crate = 0; // mainframe logical address
    uint16_t slot = 0;
    uint16_t logicalAddress = 0;
    uint16_t manufacturer = 0;
    uint16_t modelCode = 0;
    char mezzanines[4] = {0, 0, 0, 0}; // type per position 1..4; 0 = none
    uint16_t revision = 1;             // hardware revision of its mezzanines
};
std::vector<InstrumentInfo> instruments();

// The module at a carrier position (1..4) of an instrument; null when the
// instrument is unknown or the position is empty.
std::shared_ptr<Module> module(const std::string &resource, unsigned position = 1);
// The module a handle reaches: a mezzanine session, or a session linked to
// one with KARBASE_ATTR_LINK_SESSION.  Null otherwise.
std::shared_ptr<Module> moduleOf(ViSession session);
// Number of handles currently open (all kinds).
size_t openHandles();

// ----------------------------------------------------------------- journal

struct JournalEntry
{
    enum Kind { Call, Read16, Write16 };
    uint64_t sequence = 0;
    Kind kind = Call;
    std::string function; // "karbase_m_alloc", "viOpen", ...
    ViSession session = 0;
    std::vector<uint64_t> arguments; // the call's numeric arguments after the session
    std::string text;                // a text argument (resource name, search expression)
    uint32_t offset = 0;             // Read16/Write16: byte offset
    uint16_t value = 0;              // Read16/Write16: the word read or written
    ViStatus status = VI_SUCCESS;
};

// Every carrier call and VISA call in order, a 16-bit access as Read16 or
// Write16.  The journal keeps the latest 200,000 entries.
std::vector<JournalEntry> journal();
// Entries pushed out of the journal by newer ones since the last clear.
uint64_t journalDropped();
// How many entries the journal keeps (default 200,000); a test that needs a
// complete journal of a long run raises it.  resetWorld keeps the setting.
void setJournalCapacity(size_t entries);
void clearJournal();
void setJournalEnabled(bool enabled);
std::string formatJournalEntry(const JournalEntry &entry);
// Writes the journal, one formatted entry a line; false when the file cannot
// be written.  With ZOR_SIM_JOURNAL set, every entry is also appended to that
// file as it happens.
bool dumpJournal(const std::string &path);

// ------------------------------------------------------------------ faults

enum class Access { Any, Read, Write };

// The nth call (1-based, counted from now) of the named function returns the
// status without acting; with andLater, every call from the nth on.
void failCall(const std::string &function, unsigned nth, ViStatus status, bool andLater = false);
// Every 16-bit access at the byte offset (of the given kind) fails.
void failOffset(uint32_t offset, ViStatus status, Access access = Access::Any);
void clearFaults();

} // namespace zorsim

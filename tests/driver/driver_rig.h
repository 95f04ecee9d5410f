// A simulated carrier with its module, opened through the real driver
// library, plus journal helpers for the driver tests and benchmarks.
#pragma once

#include "sim_journal.h"

#include <libzor/karzor.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace driver_test {

constexpr const char *kResource = "VXI0::5::INSTR";

// A carrier "VXI0::5::INSTR" with the given mezzanine types at positions
// 1..4 ('-' for none) and the given hardware revision.
std::string topology(const std::string &mezzanines = "3---", unsigned revision = 1);

class Rig
{
public:
    // Rebuilds the simulated world and opens the carrier session.
    explicit Rig(const std::string &mezzanines = "3---", unsigned revision = 1);
    ~Rig();
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    // karzor_init; the status of the call.
    ViStatus init();
    // karzor_attach of the initialised session.
    ViStatus attach(ViUInt16 position = 1, ViUInt16 id_query = 1, ViUInt16 reset = 1);
    // init and attach, both required to succeed (checked by the caller).
    ViStatus open(ViUInt16 position = 1);
    ViStatus close();

    ViSession carrier = VI_NULL;
    ViSession session = VI_NULL;
    std::shared_ptr<zorsim::Module> module(unsigned position = 1) const;

    // Waits until every pushed ring entry has been transferred.
    bool drain(std::chrono::milliseconds limit = std::chrono::seconds(120)) const;
};

// Driver poll threads running in this process (the driver names them).
size_t pollThreads();
// The same once a thread the driver has joined is gone from the list: the
// kernel takes an ended thread's task away a moment after the join returns,
// so this waits (up to a minute) for the count to reach none.
size_t pollThreadsAfterJoins();

// Journal entries of one function, and the 16-bit register accesses.
using zor::test::journal::accesses;
using zor::test::journal::calls;
// Carrier calls (karbase_*) and 16-bit accesses, formatted "name(args)" or
// "R 34=0x0400" / "W 34=0x0400".
std::vector<std::string> carrierTrace();
std::string describe(const std::vector<std::string> &trace);

} // namespace driver_test

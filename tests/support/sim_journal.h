#pragma once
// Filters over the simulated platform's journal, for the tests of every label
// that drive the simulated module (plain C++, no test framework).

#include <platform/sim.h>

#include <string>
#include <vector>

namespace zor::test::journal {

// The journal's calls of `function`, in order.
inline std::vector<zorsim::JournalEntry> calls(const std::string &function)
{
    std::vector<zorsim::JournalEntry> out;
    for (const auto &e : zorsim::journal())
        if (e.kind == zorsim::JournalEntry::Call && e.function == function)
            out.push_back(e);
    return out;
}

// The journal's 16-bit register accesses (every entry that is no call), in order.
inline std::vector<zorsim::JournalEntry> accesses()
{
    std::vector<zorsim::JournalEntry> out;
    for (const auto &e : zorsim::journal())
        if (e.kind != zorsim::JournalEntry::Call)
            out.push_back(e);
    return out;
}

} // namespace zor::test::journal

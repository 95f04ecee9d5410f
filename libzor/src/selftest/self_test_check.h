// The messages the self test expects to see on the bus, built from its
// program and terminal tables, and their comparison with the monitor's records.
#pragma once

#include "bus_records.h"
#include "self_test_vectors.h"

#include <cstddef>
#include <vector>

namespace karzor {
namespace selftest {

// One expected message: the controller's transmission (no first word, its
// items) or a terminal's answer (the status word from its descriptor, then
// the items of its data block).  Items are (control word, bus word) pairs.
struct Expected
{
    const ViUInt32 *first = nullptr; // descriptor whose second word is the status word
    const ViUInt32 *items = nullptr; // following words' items
    ViUInt32 words = 0;              // number of following words
    unsigned bus = 0;
    bool answer() const { return first != nullptr; }
};

// Header by header: the transmission, then the answers it calls for.
std::vector<Expected> expectedMessages(const Vectors &v);

// True when the records are exactly the expected messages, in order, each
// word clean, on its bus and equal to its item; nothing left over.
bool recordsMatch(const std::vector<Expected> &expected, const bus::Record *records, std::size_t count);

} // namespace selftest
} // namespace karzor

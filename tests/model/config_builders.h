#pragma once

// Configurations filled with many different values, for the round-trip
// tests and the benchmark.

#include "config.h"

#include <cstdint>

namespace modeltest {

// A response to (rt, tx, subaddress, count or mode code) with n data words,
// every word and flag derived from seed.
zor::device::RtResponse *make_response(unsigned rt, bool tx, unsigned sa, unsigned count, unsigned n,
                                       std::uint32_t seed);
// A message of the given format with command and data words from seed.
zor::device::BcMessage *make_message(int format, unsigned data_words, std::uint32_t seed);

// Three terminals (addresses 1, 5 and 30) with all three tables filled, 20
// messages covering every format, non-default values in every section.
void fill_rich(zor::device::Config &config);

// 31 terminals (addresses 0..30), each with a response for every subaddress
// 1..30 and every mode code in both directions (mode codes also for
// subaddress 31), 32 data words each; 2000 bus-controller messages.
void fill_maximal(zor::device::Config &config);

} // namespace modeltest

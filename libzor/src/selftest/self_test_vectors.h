// The module's self-test data: a bus-controller program of 20 messages and
// the tables and data blocks of simulated terminals 0 and 1 that answer it.
#pragma once

#include <libzor/karzor.h>

#include <array>

namespace karzor {
namespace selftest {

constexpr ViUInt32 kProgramWords = 334;
constexpr ViUInt32 kDescriptorWords = 512;
constexpr ViUInt32 kModeDescriptorWords = 512;
constexpr ViUInt32 kDataWords = 516;
constexpr ViUInt32 kMessages = 20;

struct Vectors
{
    // Block 1 at KARZOR_BC_DATA_START.
    std::array<ViUInt32, kProgramWords> program;
    // Block 2 at KARZOR_RT_SW_START: terminal t, subaddress s, direction d at
    // word t * 256 + (s * 2 + d) * 4; four words: status word's control and
    // bus word, response flags, data block address (0: none).
    std::array<ViUInt32, kDescriptorWords> descriptors;
    // Block 3 at KARZOR_RT_SW_MC_START: the same per mode code.
    std::array<ViUInt32, kModeDescriptorWords> modeDescriptors;
    // Block 4 at KARZOR_RT_DATA_START: data blocks, two words per data word.
    std::array<ViUInt32, kDataWords> data;
};

// Built once; the same values for the life of the process.
const Vectors &vectors();

} // namespace selftest
} // namespace karzor

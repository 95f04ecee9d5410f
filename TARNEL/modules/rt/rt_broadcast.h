#pragma once

#include <libzor/karzor.h>

#include <array>
#include <cstdint>

namespace zor::device {
class Config;
}

// The broadcast masks: for each subaddress sa one word at 0x481F02 + sa * 8
// (w2 of terminal 31's receive descriptor for sa) in which bit r lets
// terminal r take broadcast receive commands on sa.  Built from every
// configured terminal, not only the one being loaded.
std::array<std::uint32_t, 32> rt_broadcast_masks(const zor::device::Config &config);

// Writes the 32 mask words as one ring write on the driver session, around
// the memory manager (its shadow does not hold them).  Returns the driver's
// status; *accepted tells how many of the 32 entries the ring took.
ViStatus write_rt_broadcast_masks(ViSession driver, const zor::device::Config &config, ViUInt32 *accepted);

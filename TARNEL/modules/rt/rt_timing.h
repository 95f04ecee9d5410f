#pragma once

#include <cstdint>

namespace zor::device {
class CommonConfig;
class RtConfig;
} // namespace zor::device

// A terminal's pauses and timeout as the module and the terminal window use
// them.  Pauses are 0.25 us ticks; the gap that a status word's wg_pw carries
// in bits 31..16 is the pause less the 8 ticks the module adds itself.

// The gap before a status word for a pause: pause - 8 above 8 ticks, else 0;
// at most 0xFFFF, what bits 31..16 hold.
std::uint32_t rtGapOfPause(std::uint32_t pause);
// The gap of the terminal's resp_pause: what its empty descriptors carry.
std::uint32_t rtResponseGap(const zor::device::RtConfig &rt);
// The minimum pause before a status word in force: the common one while the
// terminal's min_pqnr_common is set, else its own.
std::uint32_t rtEffectiveMinPause(const zor::device::RtConfig &rt, const zor::device::CommonConfig &common);
// The response timeout in force (us), likewise from resp_tout_common.
std::uint32_t rtEffectiveResponseTimeout(const zor::device::RtConfig &rt, const zor::device::CommonConfig &common);

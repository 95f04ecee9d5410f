#include "rt_timing.h"

#include "common_config.h"
#include "rt_config.h"

#include <algorithm>

std::uint32_t rtGapOfPause(std::uint32_t pause)
{
    // A pause read from a file may exceed what the 16-bit field holds; shifted
    // into place unclamped it would lose its high bits and become a short gap.
    return pause > 8 ? std::min<std::uint32_t>(pause - 8, 0xFFFFu) : 0;
}

std::uint32_t rtResponseGap(const zor::device::RtConfig &rt)
{
    return rtGapOfPause(rt.resp_pause);
}

std::uint32_t rtEffectiveMinPause(const zor::device::RtConfig &rt, const zor::device::CommonConfig &common)
{
    return rt.min_pqnr_common ? common.min_pqnr : rt.min_pqnr;
}

std::uint32_t rtEffectiveResponseTimeout(const zor::device::RtConfig &rt, const zor::device::CommonConfig &common)
{
    return rt.resp_tout_common ? common.resp_tout : rt.resp_tout;
}

#include "rtwordchecker.h"

namespace {

constexpr std::uint32_t kCd = 1u << 16;

bool codDataOk(std::uint32_t coDa, bool statusWord)
{
    return ((coDa & kCd) != 0) == statusWord && (coDa >> 17) == 0;
}

} // namespace

bool RtWordChecker::statusCodDataOk(std::uint32_t coDa)
{
    return codDataOk(coDa, true);
}

bool RtWordChecker::dataCodDataOk(std::uint32_t coDa)
{
    return codDataOk(coDa, false);
}

bool RtWordChecker::statusWgPwOk(std::uint32_t wgPw) const
{
    const std::uint32_t gap = gapOf(wgPw);
    return (wgPw & kWordPause) != 0 && (wgPw & 0x3Eu) == 0 && gapLimOf(wgPw) == 0 && minGap_ <= gap
           && gap <= 4 * responseTimeout_;
}

bool RtWordChecker::dataWgPwOk(std::uint32_t wgPw)
{
    return (wgPw & kWordPause) != 0 && (wgPw & 0x1Eu) == 0 && (wgPw & 0x20u) != 0 && gapLimOf(wgPw) == 0
           && gapOf(wgPw) == 0;
}

/*
 * Decides by bit masks whether a coding word and a transmission-control word are acceptable for a
 * status word or a data word. The plain checks are silent; the reporting ones call them, print the
 * fields when the check fails and return the same result. The two limits given at construction
 * decide the status word's gap alone.
 */
#include "rtwordchecker.h"

#include "wgword.h"

#include <cstdio>

namespace {

// The command-sync bit must match the kind of word: 0x10800 passes as a status word and fails as a
// data word. Any bit from 17 up fails both, as in 0x30800.
bool codDataOk(std::uint32_t coDa, bool statusWord)
{
    return ((coDa & zor::device::kCoDaCommandSync) != 0) == statusWord && (coDa >> 17) == 0;
}

void printCodData(std::uint32_t v)
{
    std::printf("cod_data.b.c_d = %x\n", (v >> 16) & 1u);
    std::printf("cod_data.b.et = %x\n", (v >> 17) & 7u);
    std::printf("cod_data.b.bn = %x\n", (v >> 20) & 0x3Fu);
    std::printf("cod_data.b.el = %x\n", (v >> 26) & 0x3Fu);
}

// The gap in bits 16-31 is left to the callers, which print it in different forms.
void printWgPw(std::uint32_t v)
{
    std::printf("wg_pw.b.word_pause = %x\n", v & 1u);
    std::printf("wg_pw.b.ch_b_a = %x\n", (v >> 1) & 1u);
    std::printf("wg_pw.b.cou_aact = %x\n", (v >> 2) & 1u);
    std::printf("wg_pw.b.cou_alt_same_ = %x\n", (v >> 3) & 1u);
    std::printf("wg_pw.b.cou_esync = %x\n", (v >> 4) & 1u);
    std::printf("wg_pw.b.cou_start_end_ = %x\n", (v >> 5) & 1u);
    std::printf("wg_pw.b.gap_lim = %x\n", RtWordChecker::gapLimOf(v));
}

bool reportCodData(std::uint32_t coDa, bool statusWord)
{
    const bool ok = codDataOk(coDa, statusWord);
    if (!ok)
        printCodData(coDa);
    return ok;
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

// The timeout is in microseconds and the gap in quarter-microsecond ticks, hence the factor 4.
// With a minimum of 16 ticks and a timeout of 14 us, gaps 16 to 56 pass, so 0x140001 (gap 20) is
// accepted.
bool RtWordChecker::statusWgPwOk(std::uint32_t wgPw) const
{
    const std::uint32_t gap = gapOf(wgPw);
    return (wgPw & kWordPause) != 0 && (wgPw & 0x3Eu) == 0 && gapLimOf(wgPw) == 0 && minGap_ <= gap
           && gap <= 4 * responseTimeout_;
}

// These conditions fix all 32 bits, so 0x21 is the one value that passes.
bool RtWordChecker::dataWgPwOk(std::uint32_t wgPw)
{
    return (wgPw & kWordPause) != 0 && (wgPw & 0x1Eu) == 0 && (wgPw & 0x20u) != 0 && gapLimOf(wgPw) == 0
           && gapOf(wgPw) == 0;
}

bool RtWordChecker::reportStatusCodData(std::uint32_t coDa)
{
    return reportCodData(coDa, true);
}

bool RtWordChecker::reportDataCodData(std::uint32_t coDa)
{
    return reportCodData(coDa, false);
}

bool RtWordChecker::reportStatusWgPw(std::uint32_t wgPw) const
{
    const bool ok = statusWgPwOk(wgPw);
    if (!ok) {
        const unsigned gap = gapOf(wgPw);
        printWgPw(wgPw);
        std::printf("wg_pw.b.gap = %x(%d)\n", gap, int(gap));
        std::printf("min_silence / 4 = %.2f, resp_tout = %d\n", double(minGap_) / 4, int(responseTimeout_));
    }
    return ok;
}

// minPause is just printed; neither it nor the timeout affects the result for a data word.
bool RtWordChecker::reportDataWgPw(std::uint32_t wgPw, std::uint32_t minPause) const
{
    const bool ok = dataWgPwOk(wgPw);
    if (!ok) {
        printWgPw(wgPw);
        std::printf("wg_pw.b.gap = %x\n", gapOf(wgPw));
        std::printf("4 * m_min_pqnr = %d, resp_tout = %d\n", int(4 * minPause), int(responseTimeout_));
    }
    return ok;
}

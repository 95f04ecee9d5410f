#pragma once

#include <cstdint>

// The checks that a response's status word and data words must pass before the
// terminal window paints them blue (red otherwise).  A word is a coding word
// (co_da: the value in bits 0-15, the c_d bit 16 set for a status word and
// clear for a data word, nothing above) and a transmission-control word
// (wg_pw: word_pause in bit 0, the count and alternation bits 1-5, gap_lim in
// bits 6-15, the gap in bits 16-31, in ticks of 0.25 us).
class RtWordChecker
{
public:
    // wg_pw bit 0: the word is sent after its pause.  Every word the
    // terminal sends has it set.
    static constexpr std::uint32_t kWordPause = 1u;

    // minGap: the smallest status-word gap (ticks) the minimum pause in force
    // allows; responseTimeout: the response timeout in force (us).
    RtWordChecker(std::uint32_t minGap, std::uint32_t responseTimeout)
        : minGap_(minGap), responseTimeout_(responseTimeout)
    {}

    static bool statusCodDataOk(std::uint32_t coDa);
    static bool dataCodDataOk(std::uint32_t coDa);
    // word_pause on, bits 1-5 and gap_lim clear, a gap from the minimum up to
    // four times the timeout.
    bool statusWgPwOk(std::uint32_t wgPw) const;
    // word_pause on, bits 1-4 clear, counted from the segment's start (bit 5),
    // gap_lim and gap 0.
    static bool dataWgPwOk(std::uint32_t wgPw);

    bool statusWordOk(std::uint32_t coDa, std::uint32_t wgPw) const
    {
        return statusCodDataOk(coDa) && statusWgPwOk(wgPw);
    }
    static bool dataWordOk(std::uint32_t coDa, std::uint32_t wgPw) { return dataCodDataOk(coDa) && dataWgPwOk(wgPw); }

    // The checks as the terminal window runs them: a failing word's fields
    // are printed, one a line, with the limits in force (minPause: the
    // minimum pause before the status word, 0.25 us ticks).
    static bool reportStatusCodData(std::uint32_t coDa);
    static bool reportDataCodData(std::uint32_t coDa);
    bool reportStatusWgPw(std::uint32_t wgPw) const;
    bool reportDataWgPw(std::uint32_t wgPw, std::uint32_t minPause) const;

    static unsigned gapOf(std::uint32_t wgPw) { return wgPw >> 16; }
    static unsigned gapLimOf(std::uint32_t wgPw) { return (wgPw >> 6) & 0x3FFu; }

private:
    std::uint32_t minGap_;
    std::uint32_t responseTimeout_;
};

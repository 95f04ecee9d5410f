/*
 * Edits and checks one word of a response, either its status word or the data word at an index,
 * chosen at construction. Edits go straight into the response, and for a data word the low 16 bits
 * are also copied to the editor's word list, so that both stay equal. word() does no range check,
 * so valid() must hold before the other calls; setWgPw() makes its own test.
 */
#include "rtwordeditor.h"

#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rtwordchecker.h"

#include <cstdio>

using zor::device::RtResponse;
using zor::device::wgword;

// The response and the word list are referred to, not copied, so both must outlive this object.
RtWordEditor::RtWordEditor(RtResponse &response, bool statusWord, int index, std::vector<unsigned short> *words)
    : response_(response), statusWord_(statusWord), index_(index), words_(words)
{}

bool RtWordEditor::hasDataWord() const
{
    return words_ != nullptr && index_ >= 0 && std::size_t(index_) < response_.datawords.size();
}

// A data word must exist in the response and in the word list, whose sizes may differ. A status
// word needs neither index nor list.
bool RtWordEditor::valid() const
{
    return statusWord_ || (hasDataWord() && std::size_t(index_) < words_->size());
}

wgword &RtWordEditor::word() const
{
    return statusWord_ ? response_.statusword : response_.datawords[std::size_t(index_)];
}

// The response keeps the full value, the list the low half: 0x1ABCD is stored as such in co_da and
// as 0xABCD in the list.
void RtWordEditor::setCodData(std::uint32_t value)
{
    word().co_da = value;
    if (!statusWord_)
        (*words_)[std::size_t(index_)] = static_cast<unsigned short>(value & 0xFFFFu);
}

bool RtWordEditor::setWgPw(std::uint32_t value)
{
    std::printf("wgPwChanged %X\n", value);
    // The pause bit is forced on, since both checks reject a word without it: 0x140000 is stored
    // as 0x140001.
    value |= RtWordChecker::kWordPause;
    std::printf("wgPwChanged with corrected value %X\n", value);
    // The list's size does not matter here, because the control word is not copied into it.
    if (!statusWord_ && !hasDataWord())
        return false;
    word().wg_pw = value;
    std::printf("wg_pw_s().i = 0x%x\n", value);
    return true;
}

void RtWordEditor::reset(std::uint16_t value, std::uint32_t gap, unsigned rtNumber)
{
    wgword &w = word();
    w.reset();
    // The reset cleared the old contents, so the value is put back into bits 0-15 while the upper
    // half stays as the reset left it.
    w.co_da = (w.co_da & ~0xFFFFu) | value;
    if (statusWord_) {
        // The line shows the address in place, before the coding bit.
        w.co_da = rt_response::addressedStatusCode(w.co_da, rtNumber);
        std::printf("rtc->rtNumber = %d, sw = %X\n", int(rtNumber), w.co_da);
    }
    // A data word gets gap 0 whatever the caller passed, the one gap its check accepts.
    rt_response::resetWordCode(w, !statusWord_, statusWord_ ? gap : 0u, rtNumber);
    // Copied last, so the list receives the word as the steps above left it.
    if (!statusWord_)
        (*words_)[std::size_t(index_)] = static_cast<unsigned short>(w.co_da & 0xFFFFu);
}

bool RtWordEditor::check(const RtWordChecker &checker, std::uint32_t minPause) const
{
    const wgword &w = word();
    // The second check is skipped when the first fails, so the fields of one word at most are
    // printed.
    if (statusWord_)
        return RtWordChecker::reportStatusCodData(w.co_da) && checker.reportStatusWgPw(w.wg_pw);
    return RtWordChecker::reportDataCodData(w.co_da) && checker.reportDataWgPw(w.wg_pw, minPause);
}

bool RtWordEditor::checkCodDataEdit(const RtWordChecker &checker, std::uint32_t minPause) const
{
    return checkEdit(checker, minPause, true);
}

bool RtWordEditor::checkWgPwEdit(const RtWordChecker &checker, std::uint32_t minPause) const
{
    return checkEdit(checker, minPause, false);
}

// Both words are checked whichever was edited, and the first failure ends the run. After a co_da
// edit the order is co_da, wg_pw; after a wg_pw edit it is reversed.
bool RtWordEditor::checkEdit(const RtWordChecker &checker, std::uint32_t minPause, bool codDataEdited) const
{
    const wgword &w = word();
    const bool sw = statusWord_;
    // Kept as a lambda because the check prints on failure: it must run at its place in the order,
    // and the conditions below let it run once per call.
    const auto codDataOk = [&] {
        return sw ? RtWordChecker::reportStatusCodData(w.co_da) : RtWordChecker::reportDataCodData(w.co_da);
    };
    const auto wgPwOk = [&] {
        return sw ? checker.reportStatusWgPw(w.wg_pw) : checker.reportDataWgPw(w.wg_pw, minPause);
    };
    // The edited word is checked first; the other one's line carries its value.
    if (codDataEdited && !codDataOk()) {
        std::printf(sw ? "test_sw_c9s(&cd_tmp) FAILED\n" : "test_dw_c9s(&cd_tmp) FAILED\n");
        return false;
    }
    if (!wgPwOk()) {
        if (codDataEdited)
            std::printf(sw ? "test_sw_c9s(&wg_pw_tmp) FAILED on 0x%x\n" : "test_dw_c9s(&wg_pw_tmp) FAILED on 0x%x\n",
                        w.wg_pw);
        else
            std::printf(sw ? "test_sw_c9s(&wg_pw_tmp) FAILED\n" : "test_dw_c9s(&wg_pw_tmp) FAILED\n");
        return false;
    }
    if (!codDataEdited && !codDataOk()) {
        std::printf(sw ? "test_sw_c9s(&cod_data_tmp) FAILED on 0x%x\n" : "test_dw_c9s(&cod_data_tmp) FAILED on 0x%x\n",
                    w.co_da);
        return false;
    }
    // Reached when both words have passed, so the two values are reported together.
    std::printf(sw ? "test_sw_c9s(&cod_data_tmp) OK on 0x%x\ntest_sw_c9s(&wg_pw_tmp) OK on 0x%x\n"
                   : "test_dw_c9s(&cod_data_tmp) OK on 0x%x\ntest_dw_c9s(&wg_pw_tmp) OK on 0x%x\n",
                w.co_da, w.wg_pw);
    return true;
}

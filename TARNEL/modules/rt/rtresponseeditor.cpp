/*
 * Reads and edits the control words of a terminal's responses, and builds, renumbers and looks up
 * those responses, without touching a widget. RtResponseEditor works on one response through a
 * reference, so the response has to outlive it; setField reads the old value through field to tell
 * a real change from a repeated one. The free functions hold the rules: newResponse fills the tag
 * and status word first, then takes the word count from defaultWordCount before the final flags
 * are set. Functions that walk a whole RtConfig skip the subaddress-31 table while its pointer is
 * null.
 */
#include "rtresponseeditor.h"

#include "gost/command_word.h"
#include "gost/mode_codes.h"
#include "rt_config.h"

#include <algorithm>

using zor::device::RtConfig;
using zor::device::RtResponse;
using zor::device::RtResponseTable;
using zor::device::wgword;

namespace {

// The rt_des bit of a one-bit selector.
unsigned selectorBit(int selector)
{
    // WA is its own bit number, 8; the others count down from 31, so DBCA, 25, gives bit 6. BRWARX
    // and DW_COU have to be handled before this call: BRWARX, -1, would give 32, too far for a
    // 32-bit shift.
    return selector == rt_response::WA ? 8u : unsigned(31 - selector);
}

} // namespace

bool rt_response::knownField(int selector)
{
    // A selector added to the enum needs a case here too, or field and setField turn it away.
    switch (selector) {
    case BRWARX:
    case WA:
    case COM_ILLEGAL:
    case LEGAL_TABLE:
    case SW_DIS:
    case WRONG_CH:
    case LCMD_DW:
    case SWB_SAV:
    case DBCA_BCSTART:
    case DBCA:
    case DW_COU:
        return true;
    default:
        return false;
    }
}

std::optional<int> RtResponseEditor::field(int selector) const
{
    if (!rt_response::knownField(selector))
        return std::nullopt;
    if (selector == rt_response::BRWARX)
        return response_.brwarx ? 1 : 0;
    if (selector == rt_response::DW_COU)
        return int(response_.rt_des & rt_response::kCountField);
    return int((response_.rt_des >> selectorBit(selector)) & 1u);
}

bool RtResponseEditor::setField(int selector, int value)
{
    if (!rt_response::knownField(selector))
        return false;
    // The optional holds a value here, because field answers for each selector that knownField
    // accepts.
    const int old = *field(selector);
    int stored = 0;
    if (selector == rt_response::BRWARX) {
        stored = value != 0 ? 1 : 0;
        response_.brwarx = stored != 0;
    } else if (selector == rt_response::DW_COU) {
        // Higher bits are dropped: 64 is stored as 0, and -1 as 63, which means the count comes
        // from the command word.
        stored = value & int(rt_response::kCountField);
        response_.rt_des = (response_.rt_des & ~rt_response::kCountField) | std::uint32_t(stored);
    } else {
        stored = value & 1;
        const std::uint32_t bit = 1u << selectorBit(selector);
        response_.rt_des = stored != 0 ? (response_.rt_des | bit) : (response_.rt_des & ~bit);
    }
    // Compares with what was stored, not with value: writing 2 to a clear one-bit field stores 0
    // and reports no change.
    return old != stored;
}

int rt_response::defaultWordCount(std::uint32_t rtDes, RtSection section, std::uint16_t tag)
{
    // dbca is tested first, so it wins when lcmd_dw is set as well.
    if (rtDes & kDbca)
        return 0;
    if (rtDes & kLcmdDw)
        return 1;
    switch (section) {
    case RtSection::Receive:
        return 0;
    case RtSection::Transmit:
        return 32;
    case RtSection::ModeCodes0:
    case RtSection::ModeCodes31:
        // Bit 10 is the transmit bit and bit 4 is set for codes 16-31; both are needed. Transmit
        // code 18 (0x412) gives 1, receive code 17 (0x011) gives 0.
        return (tag & 0x410u) == 0x410u ? 1 : 0;
    default:
        return 0;
    }
}

bool rt_response::countFromCommand(std::uint32_t rtDes)
{
    return (rtDes & kCountField) == kCountFromCommand;
}

int rt_response::shownWordCount(std::uint32_t rtDes, int defaultCount)
{
    return countFromCommand(rtDes) ? defaultCount : int(rtDes & kCountField);
}

bool rt_response::typedCountApplies(int typed, int words, std::uint32_t rtDes)
{
    // With 5 words and a count field of 63, typing 5 still applies, because the field does not
    // hold 5 yet.
    return typed != words || std::uint32_t(typed) != (rtDes & kCountField);
}

bool rt_response::countLocked(std::uint32_t rtDes)
{
    return (rtDes & (kLcmdDw | kDbca)) != 0;
}

bool RtResponseEditor::resizeWords(int n)
{
    // n must not be negative, as the cast would make it a huge size. Shrinking drops words from
    // the end, and the loop below then has nothing to do.
    const std::size_t old = response_.datawords.size();
    response_.datawords.resize(std::size_t(n));
    for (std::size_t i = old; i < std::size_t(n); ++i) {
        response_.datawords[i].reset();
        rt_response::resetWordCode(response_.datawords[i], true, 0, 0);
    }
    return old != std::size_t(n);
}

bool RtResponseEditor::storeWordValues(const std::vector<unsigned short> &words)
{
    bool changed = false;
    const std::size_t n = std::min(words.size(), response_.datawords.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t low = words[i];
        std::uint32_t &co_da = response_.datawords[i].co_da;
        if ((co_da & 0xFFFFu) != low) {
            co_da = (co_da & 0xFFFF0000u) | low;
            changed = true;
        }
    }
    return changed;
}

void RtResponseEditor::setStatusWordValue(std::uint16_t value)
{
    response_.statusword.co_da = (response_.statusword.co_da & 0xFFFF0000u) | value;
}

void rt_response::resetWordCode(wgword &word, bool dataWord, std::uint32_t gap, unsigned rtNumber)
{
    std::uint32_t pw = word.wg_pw;
    // Bit 0 goes on, bits 1-4 and 6-15 off, bit 5 on for a data word alone, and the gap fills the
    // top half. A data word ends as 0x21, a status word with a gap of 24 as 0x180001.
    pw |= 1u;
    pw &= ~0x1Eu;
    pw = dataWord ? (pw | 0x20u) : (pw & ~0x20u);
    pw &= ~(0x3FFu << 6);
    word.wg_pw = (pw & 0xFFFFu) | ((dataWord ? 0u : gap) << 16);
    if (!dataWord)
        word.co_da = addressedStatusCode(word.co_da, rtNumber);
    word.co_da = dataWord ? (word.co_da & ~zor::device::kCoDaCommandSync)
                          : (word.co_da | zor::device::kCoDaCommandSync);
    word.co_da &= 0x1FFFFu;
}

std::uint32_t rt_response::addressedStatusCode(std::uint32_t coDa, unsigned rtNumber)
{
    // Address 5 gives 0x2800; the mask keeps a larger number from spilling into the bits above 15.
    return (coDa & ~0xFFFFu) | ((rtNumber & 31u) << 11);
}

std::optional<RtSection> rt_response::sectionOfType(unsigned type)
{
    // The dialog's types: SEND 0, RECV 1, MC00 2, MC31 3, MC00N31 4.
    switch (type) {
    case 0:
        return RtSection::Transmit;
    case 1:
        return RtSection::Receive;
    case 2:
    case 4:
        return RtSection::ModeCodes0;
    case 3:
        return RtSection::ModeCodes31;
    default:
        return std::nullopt;
    }
}

RtResponse rt_response::newResponse(unsigned rt, RtSection section, unsigned tx, unsigned sa, unsigned code,
                                    std::uint32_t gap)
{
    const bool subaddress = isSubaddressSection(section);
    RtResponse response;
    response.reset();
    // In a subaddress command the low five bits are a word count, not a mode code, so code is
    // ignored there and the bits stay 0.
    response.entry_tag = make_command_word(rt, tx, sa, subaddress ? 0 : code);
    response.statusword.reset();
    resetWordCode(response.statusword, false, gap, rt);
    // The count comes from the command word: a transmit subaddress sends
    // what the controller asks.
    response.rt_des = (response.rt_des & ~kCountField) | kCountFromCommand;
    // The words of the response's kind: a transmitted mode command 16-31
    // keeps one word, whatever its flags below.
    const int n = defaultWordCount(response.rt_des, section, response.entry_tag);
    // The subaddress branch adds its flag and so keeps the count field at 63; the other branch
    // assigns the whole of rt_des, which also sets the count field to 0.
    if (subaddress) {
        response.rt_des |= kSwbSav;
    } else {
        // A mode command's flags start over: the module sends the data word
        // its code carries without a count, and code 18 answers with the
        // last command word.
        response.rt_des = code == 18 ? (kSwbSav | kLcmdDw) : kSwbSav;
    }
    wgword dataWord;
    dataWord.reset();
    resetWordCode(dataWord, true, 0, rt);
    response.datawords.assign(std::size_t(n), dataWord);
    return response;
}

RtResponse rt_response::subaddress31Copy(const RtResponse &response)
{
    RtResponse copy = response;
    const gost::CommandWord tag(copy.entry_tag);
    // The tag is taken apart and rebuilt with subaddress 31, so 0x2C02 becomes 0x2FE2; flags,
    // status word and data words stay as copied.
    copy.entry_tag = make_command_word(tag.address(), tag.transmit() ? 1u : 0u, 31, tag.mode_code());
    return copy;
}

bool rt_response::tagMatches(std::uint16_t tag, unsigned value, int shift, unsigned tx)
{
    return ((unsigned(tag) >> shift) & 31u) == value && (gost::CommandWord(tag).transmit() ? 1u : 0u) == tx;
}

RtResponseTable *rt_response::sectionTable(RtConfig &rt, RtSection section)
{
    switch (section) {
    case RtSection::Receive:
    case RtSection::Transmit:
        return &rt.responsies;
    case RtSection::ModeCodes0:
        return &rt.mc00responsies;
    case RtSection::ModeCodes31:
        // This member is itself a pointer and may be null, so callers have to test the result.
        return rt.mc31responsies;
    default:
        return nullptr;
    }
}

bool rt_response::isDefinedModeCode(std::uint16_t tag)
{
    const gost::CommandWord word(tag);
    const gost::ModeCodeInfo *info = gost::find_mode_code(word.mode_code());
    return info != nullptr && info->tr == (word.transmit() ? 1u : 0u);
}

std::uint16_t rt_response::retagged(std::uint16_t tag, unsigned address)
{
    // Bits 0-10 hold direction, subaddress and code and are kept: 0x2C02 moved from address 5 to 9
    // becomes 0x4C02.
    return std::uint16_t((tag & 0x07FFu) | ((address & 31u) << 11));
}

void rt_response::renumber(RtConfig &rt, unsigned oldAddress, unsigned newAddress)
{
    const unsigned addressBits = (newAddress & 31u) << 11;
    for (RtResponseTable *table : {&rt.responsies, &rt.mc00responsies, rt.mc31responsies}) {
        if (table == nullptr)
            continue;
        for (RtResponse *r : table->data) {
            // oldAddress is compared unmasked, so it has to be within 0-31. The tag below changes
            // even when the status word keeps its own address.
            if (((r->statusword.co_da >> 11) & 31u) == oldAddress)
                r->statusword.co_da = (r->statusword.co_da & ~(31u << 11)) | addressBits;
            r->entry_tag = retagged(r->entry_tag, newAddress);
        }
    }
}

int rt_response::addressLimit(bool broadcastsOff, unsigned current)
{
    return std::max(broadcastsOff ? 31 : 30, int(current));
}

void rt_response::applyGapToAll(RtConfig &rt, std::uint32_t gap)
{
    for (RtResponseTable *table : {&rt.responsies, &rt.mc00responsies, rt.mc31responsies}) {
        if (table == nullptr)
            continue;
        for (RtResponse *r : table->data)
            r->statusword.wg_pw = (r->statusword.wg_pw & 0xFFFFu) | (gap << 16);
    }
}

std::uint32_t rt_response::pauseTicks(double microseconds)
{
    // 6.3 us gives 25.2 and so 25 ticks. The value must not be negative, since the result is
    // unsigned.
    return std::uint32_t(microseconds * 4.0);
}

std::uint32_t rt_response::pauseFloor(std::uint32_t commonMinPause)
{
    return std::max<std::uint32_t>(commonMinPause, 24);
}

rt_response::FlagsState rt_response::flagsState(const FlagsInput &in)
{
    // swDis disables each box but hides none; visibility depends on the section alone. With dbca
    // set, lcmdDw and wa are disabled and dbcaBcstart becomes usable. brwarx looks at the state of
    // wa, not at whether wa can be used.
    FlagsState s;
    s.dbcaEnabled = !in.swDis;
    s.dbcaBcstartEnabled = !in.swDis && in.dbca;
    s.comIllegalEnabled = !in.swDis;
    s.lcmdDwEnabled = !in.swDis && !in.dbca;
    s.nSwbSavEnabled = !in.swDis;
    s.wrongChEnabled = !in.swDis;
    s.legalTableEnabled = !in.swDis && !in.comIllegal && !in.modeCode;
    s.waVisible = !in.modeCode;
    s.waEnabled = !in.swDis && !in.dbca && !in.lcmdDw && !in.modeCode;
    s.brwarxVisible = in.receive;
    s.brwarxEnabled = in.wa && !in.swDis;
    return s;
}

/*
 * Edits the responses of one terminal directly in the tables of rt_, keeping no list of its own. A
 * response is reached by section and tag: the section picks a table, and the packed tag picks the
 * entry within it. The tables hold raw pointers that they own, so pointers handed out by find() or
 * add() stay good only until that response is removed or its table is dropped. The bulk
 * configuration lists its candidates first, and exists() then tells which of them are already
 * there. Changes are made at once, and several methods return whether anything changed so that the
 * caller can mark the configuration modified.
 */
#include "rtterminaleditor.h"

#include "common_config.h"
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rt_timing.h"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <memory>

using zor::device::RtResponse;
using zor::device::RtResponseTable;

namespace {

// The mode commands "Конфигурировать все ПА и КУ" adds, with the direction
// each is defined in.
struct ModeCodeDirection
{
    unsigned code;
    unsigned tx;
};
// Codes 9 to 15 and 22 to 31 are not in the list, so configuring everything does not offer them.
constexpr ModeCodeDirection kDefinedModeCodes[] = {{0, 1}, {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1},
                                                   {8, 1}, {16, 1}, {17, 0}, {18, 1}, {19, 1}, {20, 0}, {21, 0}};

} // namespace

RtResponse *RtTerminalEditor::find(RtSection section, std::uint16_t tag) const
{
    // A section may have no table, as subaddress 31 does until its separate set is made; that
    // counts as not found.
    if (RtResponseTable *table = rt_response::sectionTable(rt_, section)) {
        // The whole tag is compared, direction bit included, and the first match in table order
        // wins.
        for (RtResponse *r : table->data)
            if (r->entry_tag == tag)
                return r;
    }
    return nullptr;
}

bool RtTerminalEditor::exists(RtSection section, unsigned value, int shift, unsigned tx, const Comparison &report) const
{
    for (const std::uint16_t tag : tags(section)) {
        const bool match = rt_response::tagMatches(tag, value, shift, tx);
        // For tag 0x0865 a shift of 5 gives subaddress 3, while a shift of 0 gives the low field,
        // 5.
        const unsigned field = (unsigned(tag) >> shift) & 31u;
        const unsigned tagTx = (tag >> 10) & 1u;
        if (report) {
            std::printf("looking for (%d =? %d) && TX == 0x%x\n", int(value), int(field), tagTx);
            report(field, tagTx, match);
        }
        // The search ends at the first match, so the report hears of no tag after it.
        if (match)
            return true;
    }
    return false;
}

std::vector<std::uint16_t> RtTerminalEditor::tags(RtSection section) const
{
    std::vector<std::uint16_t> out;
    if (const RtResponseTable *table = rt_response::sectionTable(rt_, section)) {
        // Comparing the direction bit with the section's index works because receive has index 0
        // and transmit index 1, the same values as the bit.
        for (const RtResponse *r : table->data)
            if (!isSubaddressSection(section) || ((r->entry_tag >> 10) & 1u) == unsigned(sectionIndex(section)))
                out.push_back(r->entry_tag);
    }
    return out;
}

std::vector<RtTerminalEditor::NewResponse> RtTerminalEditor::configureAllCandidates(bool modeCommandsOff) const
{
    std::vector<NewResponse> all;
    // With mode commands off this yields 64 candidates. With them on it yields 60 and the 15 mode
    // codes, or 30 mode codes when subaddress 31 has its own set.
    const unsigned first = modeCommandsOff ? 0 : 1;
    const unsigned last = modeCommandsOff ? 31 : 30;
    for (unsigned sa = first; sa <= last; ++sa) {
        all.push_back({RtSection::Receive, 0, sa, 0});
        all.push_back({RtSection::Transmit, 1, sa, 0});
    }
    if (modeCommandsOff)
        return all;
    for (const ModeCodeDirection &mc : kDefinedModeCodes) {
        all.push_back({RtSection::ModeCodes0, mc.tx, 0, mc.code});
        if (rt_.differ00and31mc)
            all.push_back({RtSection::ModeCodes31, mc.tx, 31, mc.code});
    }
    return all;
}

RtResponse *RtTerminalEditor::add(const NewResponse &what, std::uint32_t gap)
{
    if (sectionIndex(what.section) < 0 || sectionIndex(what.section) >= kRtSectionCount)
        return nullptr;
    // The unique_ptr keeps ownership until the table holds the pointer, so a push_back that throws
    // does not leak the response.
    auto response = std::make_unique<RtResponse>(
        rt_response::newResponse(rt_.rt_number(), what.section, what.tx, what.sa, what.code, gap));
    // The table must exist before the lookup below, whose result is dereferenced without a test.
    if (what.section == RtSection::ModeCodes31 && rt_.mc31responsies == nullptr)
        rt_.mc31responsies = new RtResponseTable;
    rt_response::sectionTable(rt_, what.section)->data.push_back(response.get());
    return response.release();
}

RtResponse *RtTerminalEditor::addOfType(unsigned type, unsigned tx, unsigned sa, unsigned code, std::uint32_t gap)
{
    const std::optional<RtSection> section = rt_response::sectionOfType(type);
    if (!section) {
        std::printf("ERROR: unknown response type %u\n", type);
        return nullptr;
    }
    RtResponse *response = add({*section, tx, sa, code}, gap);
    const unsigned tag = response->entry_tag;
    if (isSubaddressSection(*section))
        std::printf("ADDED TAG TO DATA SEND/RECIEVE TAG = 0x%x; TYPE = %d\n", tag, int(type));
    else
        std::printf("ADDED TAG TO DATA MC TAG = 0x%x; TYPE = %d\n", tag, int(type));
    std::printf("itemStat->b.tx = %d\n", int(tx));
    // The status word as its reset had it before the coding bit was set.
    std::printf("rtc->rtNumber = %d, sw = %X\n", int(rt_.rt_number()),
                response->statusword.co_da & ~zor::device::kCoDaCommandSync);
    std::printf("\n\nSTATUSWORD = %X\n", unsigned(response->statusword.co_da));
    if (!isSubaddressSection(*section))
        std::printf("n = %d\n", int(code));
    return response;
}

unsigned RtTerminalEditor::typeOfSection(RtSection section)
{
    // The dialog's types: SEND 0, RECV 1, MC00 2, MC31 3.
    constexpr unsigned kTypes[] = {1, 0, 2, 3};
    const int i = sectionIndex(section);
    // A section outside the range gives 0, the same value as for transmit.
    return i >= 0 && i < kRtSectionCount ? kTypes[i] : 0u;
}

RtTerminalEditor::Comparison RtTerminalEditor::configureAllReport(unsigned value, unsigned tx)
{
    // Both values are captured by copy, so the report can be kept after this call returns.
    return [value, tx](unsigned field, unsigned tagTx, bool match) {
        if (match)
            std::printf("SA = %d with TX = %d is already exist\n", int(value), int(tx));
        else
            std::printf("OK, %d != %d, %d != %d\n", int(field), int(value), tagTx, tx);
    };
}

RtSection RtTerminalEditor::listedSection(RtSection tableSection, std::uint16_t tag)
{
    if (!isSubaddressSection(tableSection))
        return tableSection;
    return ((tag >> 10) & 1u) != 0 ? RtSection::Transmit : RtSection::Receive;
}

void RtTerminalEditor::printTag(std::uint16_t tag)
{
    // Tag 0x0C65, for example, prints rt 1, tx 1, sa 3 and ndw 5.
    std::printf("%04Xh) rt  = %d\n", tag, int((tag >> 11) & 31u));
    std::printf("%04Xh) tx  = %d\n", tag, int((tag >> 10) & 1u));
    std::printf("%04Xh) sa  = %d\n", tag, int((tag >> 5) & 31u));
    std::printf("%04Xh) ndw = %d\n", tag, int(tag & 31u));
}

bool RtTerminalEditor::remove(RtSection section, std::uint16_t tag)
{
    RtResponseTable *table = rt_response::sectionTable(rt_, section);
    if (table == nullptr)
        return false;
    auto found = std::find_if(table->data.begin(), table->data.end(),
                              [tag](const RtResponse *r) { return r->entry_tag == tag; });
    if (found == table->data.end())
        return false;
    // Erasing drops only the pointer, so the response is freed first, while the iterator still
    // reaches it. If several entries share the tag, only the first goes.
    delete *found;
    table->data.erase(found);
    return true;
}

bool RtTerminalEditor::listedBefore(std::uint16_t a, std::uint16_t b)
{
    const bool definedA = rt_response::isDefinedModeCode(a);
    const bool definedB = rt_response::isDefinedModeCode(b);
    if (definedA != definedB)
        return definedA;
    // The terminal and subaddress bits take no part in this comparison.
    if ((a & 31u) != (b & 31u))
        return (a & 31u) < (b & 31u);
    const unsigned txA = (a >> 10) & 1u;
    const unsigned txB = (b >> 10) & 1u;
    // Equal entries give false both ways, as the sort needs from its ordering.
    return txA == 0 && txB == 1;
}

void RtTerminalEditor::setSeparateSubaddress31(bool on, bool copySubaddress0)
{
    rt_.differ00and31mc = on;
    if (!on) {
        delete rt_.mc31responsies;
        // The null pointer is what tells the other methods that there is no separate table.
        rt_.mc31responsies = nullptr;
        return;
    }
    if (!copySubaddress0)
        return;
    // Only this list of pointers is sorted; the table of subaddress 0 keeps its own order.
    std::vector<const RtResponse *> listed(rt_.mc00responsies.data.begin(), rt_.mc00responsies.data.end());
    std::stable_sort(listed.begin(), listed.end(),
                     [](const RtResponse *a, const RtResponse *b) { return listedBefore(a->entry_tag, b->entry_tag); });
    // Without a response to copy no table is made: the file keeps saying
    // that the set is empty.
    for (const RtResponse *r : listed) {
        if (rt_.mc31responsies == nullptr)
            rt_.mc31responsies = new RtResponseTable;
        rt_.mc31responsies->data.push_back(new RtResponse(rt_response::subaddress31Copy(*r)));
    }
}

void RtTerminalEditor::setPause(std::uint32_t ticks)
{
    // Stored first, because the gap on the next line is worked out from rt_.
    rt_.resp_pause = ticks;
    rt_response::applyGapToAll(rt_, rtResponseGap(rt_));
}

bool RtTerminalEditor::raisePauseToFloor(std::uint32_t commonMinPause)
{
    const std::uint32_t floor = rt_response::pauseFloor(commonMinPause);
    // A pause equal to the floor is left alone and reported as unchanged.
    if (rt_.resp_pause >= floor)
        return false;
    rt_.resp_pause = floor;
    return true;
}

bool RtTerminalEditor::adoptCommonTiming(const zor::device::CommonConfig &common)
{
    bool changed = false;
    // Each flag is set together with its value, so a second call finds both set and returns false.
    if (!rt_.min_pqnr_common) {
        rt_.min_pqnr_common = true;
        rt_.min_pqnr = common.min_pqnr;
        changed = true;
    }
    if (!rt_.resp_tout_common) {
        rt_.resp_tout_common = true;
        rt_.resp_tout = common.resp_tout;
        changed = true;
    }
    return changed;
}

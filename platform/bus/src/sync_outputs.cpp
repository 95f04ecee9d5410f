/*
 * Two tests without side effects that decide from the current configuration and one finished word
 * whether a sync output fires, giving up at the first condition that fails.
 */
#include "sync_outputs.h"

namespace zorsim {
namespace bus {

bool syncOut1Matches(const Context &ctx, const Word &w)
{
    if (!(ctx.comCfg & CfgSyncOut1Enable) || ctx.rxDisabled(w.bus))
        return false;
    const uint32_t r = ctx.rules;
    if (!(r & RulesSync1AnyBus) && w.bus != ((r & RulesSync1BusB) ? BusB : BusA))
        return false;
    if (w.commandSync != bool(r & RulesSync1CommandSync))
        return false;
    // The error and gap bits narrow the match only when set, whereas the sync bit above selects
    // one kind of word either way.
    if ((r & RulesSync1Error) && !(w.status & RecWordError))
        return false;
    if ((r & RulesSync1GapBefore) && w.contigPrev)
        return false;
    const uint16_t mask = uint16_t(ctx.bmMask >> 16);
    const uint16_t content = uint16_t(ctx.bmMask);
    // XOR leaves the differing bits and the mask drops the ignored ones: value 0x1234, content
    // 0x1200 and mask 0xFF00 give 0, a match.
    return ((w.value ^ content) & mask) == 0;
}

bool syncOut2Matches(const Context &ctx, const Word &w)
{
    if (!(ctx.comCfg & CfgSyncOut2Enable) || ctx.rxDisabled(w.bus))
        return false;
    const unsigned address = (ctx.rules >> kRulesSync2AddressShift) & 31;
    return w.commandSync && !(w.status & RecWordError) && terminalAddress(w.value) == address;
}

} // namespace bus
} // namespace zorsim

/*
 * Turns a finished bus word into a two-word record, value and flags first, timing second, and
 * queues both halves with their tags in the pending list.
 */
#include "monitor.h"

namespace zorsim {
namespace bus {

namespace {
/* Tags of the two FIFO entries of a record (bit 30 clear: they carry data). */
constexpr uint32_t kTagFirstHalf = 0x0;
constexpr uint32_t kTagSecondHalf = 0x1;
} // namespace

void Monitor::makeRecord(const Context &ctx, const Word &w, uint32_t &first, uint32_t &second)
{
    first = w.value;
    if (w.commandSync)
        first |= RecCommandSync;
    if (w.contigPrev)
        first |= RecContigPrev;
    if (w.contigNext)
        first |= RecContigNext;
    if (w.responseMark)
        first |= RecResponseMark;
    first |= w.status & kRecErrorBits;

    const uint64_t stamp = ctx.moduleClock(w.end + kStampDelay) % kTicksPerSecond;
    // Only the low 7 bits of the delayed start time are kept, so 300 is stored as 300 & 127 = 44.
    const uint64_t latch = (ctx.moduleClock(w.start) + kLatchDelay) & 0x7F;
    second = uint32_t(stamp) | uint32_t(latch << kStampLatchShift);
    if (w.responseMark)
        second |= StampResponseMark;
    if (w.bus == BusB)
        second |= StampBusB;
}

void Monitor::onWordEnd(const Word &w)
{
    if (!recording() || ctx_.rxDisabled(w.bus))
        return;
    uint32_t first = 0;
    uint32_t second = 0;
    makeRecord(ctx_, w, first, second);
    // Two entries of tag then payload make one record, so these four pushes must stay together and
    // in this order.
    pending_.push_back(kTagFirstHalf);
    pending_.push_back(first);
    pending_.push_back(kTagSecondHalf);
    pending_.push_back(second);
    ++records_;
}

} // namespace bus
} // namespace zorsim

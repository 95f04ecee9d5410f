/*
 * Takes each bus word through two stages: schedule() queues it by start time, startWordsAt() moves
 * it onto the line, and takeWordsEndingAt() hands it back. The start step marks overlaps and grows
 * or opens the segments the controller counts from; the end step closes a segment when nothing
 * follows. The clock has to stop at each nextEventTime(), or starts and ends are handled late and
 * out of order.
 */
#include "line.h"

#include <algorithm>

namespace zorsim {
namespace bus {

namespace {

constexpr size_t kSegmentsKept = 64;

/* Bit number (1..20) of a word's bit time at tick offset `offset` from its start. */
uint32_t bitAt(uint64_t offset)
{
    const uint64_t bit = offset / kTicksPerBit + 1;
    return uint32_t(bit > 20 ? 20 : bit);
}

void markCollision(Word &w, uint32_t bit)
{
    if (!(w.status & kRecFerbMask))
        w.status |= bit << kRecFerbShift;
    w.status |= RecEncErr | RecWordError;
}

} // namespace

void Line::clear()
{
    for (int b = 0; b < 2; ++b) {
        scheduled_[b].clear();
        onLine_[b].clear();
        segments_[b].clear();
        lastEnd_[b] = 0;
        lastStart_[b] = 0;
        heard_[b] = false;
        lastSource_[b] = Source::External;
    }
}

void Line::schedule(const Word &w)
{
    auto &q = scheduled_[w.bus & 1];
    // Words with the same start keep the order in which they were scheduled.
    auto it = std::upper_bound(q.begin(), q.end(), w.start, [](uint64_t s, const Word &x) { return s < x.start; });
    q.insert(it, w);
}

uint64_t Line::nextEventTime() const
{
    uint64_t t = kNever;
    for (int b = 0; b < 2; ++b) {
        if (!scheduled_[b].empty())
            t = std::min(t, scheduled_[b].front().start);
        for (const Word &w : onLine_[b])
            t = std::min(t, w.end);
    }
    return t;
}

void Line::startWordsAt(uint64_t t)
{
    for (int b = 0; b < 2; ++b) {
        auto &q = scheduled_[b];
        while (!q.empty() && q.front().start <= t) {
            Word w = q.front();
            q.erase(q.begin());
            // This needs the end of the word before, so it must come ahead of the update of
            // lastEnd_ below. With a last end of 180, a start at 183 is contiguous and one at 184
            // is not.
            w.contigPrev = heard_[b] && w.start < lastEnd_[b] + kMinGap;
            for (Word &other : onLine_[b]) {
                if (other.end > w.start) {
                    /* Two senders at once: both words arrive garbled. */
                    markCollision(other, bitAt(w.start - other.start));
                    markCollision(w, 1);
                    w.status |= RecDtErr;
                }
            }
            if (w.source == Source::Controller) {
                if (!segments_[b].empty())
                    segments_[b].back().closed = true;
            } else {
                auto &segs = segments_[b];
                if (!segs.empty() && !segs.back().closed && w.start < segs.back().end + kMinGap) {
                    segs.back().end = std::max(segs.back().end, w.end);
                } else {
                    if (!segs.empty())
                        segs.back().closed = true;
                    segs.push_back(Segment{w.start, w.end, false});
                    if (segs.size() > kSegmentsKept)
                        segs.pop_front();
                }
            }
            // A short word inside a longer one must not move the last end backwards.
            if (!heard_[b] || w.end >= lastEnd_[b]) {
                lastEnd_[b] = w.end;
                lastSource_[b] = w.source;
            }
            lastStart_[b] = w.start;
            heard_[b] = true;
            onLine_[b].push_back(w);
        }
    }
}

void Line::takeWordsEndingAt(uint64_t t, std::vector<Word> &out)
{
    for (int b = 0; b < 2; ++b) {
        auto &on = onLine_[b];
        for (size_t i = 0; i < on.size();) {
            if (on[i].end > t) {
                ++i;
                continue;
            }
            Word w = on[i];
            on.erase(on.begin() + long(i));
            bool next = false;
            for (const Word &o : on)
                next = next || (o.start > w.start && o.start < w.end + kMinGap);
            // The following word may still be queued, so a sender has to schedule it before this
            // one is taken off, or the two are not seen as contiguous.
            const auto &q = scheduled_[b];
            next = next || (!q.empty() && q.front().start < w.end + kMinGap);
            w.contigNext = next;
            // The end is compared because an overlapping word may have stretched the segment
            // beyond this one; it then stays open until that word ends.
            if (w.source != Source::Controller && !next && !segments_[b].empty() && segments_[b].back().end <= w.end)
                segments_[b].back().closed = true;
            out.push_back(w);
        }
    }
}

// The pointer leads into the deque and holds only until that segment is dropped, by the limit on
// kept segments or by clear().
const Segment *Line::segmentFrom(int bus, uint64_t from) const
{
    for (const Segment &s : segments_[bus & 1])
        if (s.start >= from)
            return &s;
    return nullptr;
}

} // namespace bus
} // namespace zorsim

// Host-to-module ring.
//
// Positions (entries, 0 .. R-1), in ring order A <= S <= P <= W:
//   W written:      where the next appended entry goes (writers only);
//   P pushed:       end of what writers handed over (karzor_fifo_push only);
//   S sent:         end of the sub-block most recently started;
//   A acknowledged: end of what the carrier has finished; A = S when idle.
// One slot before A always stays free, so W = A means empty, never full.
// S and A change only under ring_cs; the poll thread reads W and P.
#include "karzor_ctx.h"
#include "karzor_internal.h"

#include <platform/karbase.h>

#include <algorithm>
#include <new>
#include <vector>

namespace karzor {

namespace {

ViStatus push(karzor_ctx *ctx)
{
    ctx->pushed.store(ctx->written.load());
    const ViStatus st = karzor_out_next(ctx);
    // Whether the start went in flight or failed and stays pending, the ring
    // now has work: the parked poll thread must watch it.
    karzor_poll_wake(ctx);
    return st;
}

// Entries that can be appended at W before reaching the slot before A.  A
// stale A (read without ring_cs) only makes the room smaller.
ViUInt32 free_slots(const karzor_ctx *ctx, ViUInt32 w)
{
    return (ctx->acked.load() + kRing - 1 - w) % kRing;
}

// Builds the ring entries of one write of count > 0 consecutive words from
// start (every entry but the last marked "more follow") and hands them to
// `append` under the writers' lock.  KARZOR_ERROR_NO_MEMORY when the host
// cannot hold them.
template<class Append>
ViStatus append_words(karzor_ctx *ctx, ViUInt32 start, const ViUInt32 *values, ViUInt32 count, Append append)
{
    std::vector<RingEntry> entries;
    try {
        entries.resize(count);
    } catch (const std::bad_alloc &) {
        return KARZOR_ERROR_NO_MEMORY;
    }
    for (ViUInt32 i = 0; i < count; ++i)
        entries[i] = RingEntry{(start + i) | KARZOR_RING_MORE, values[i]};
    entries[count - 1].tag &= ~KARZOR_RING_MORE;
    std::lock_guard<std::mutex> writer(ctx->writer_lock);
    return append(entries.data());
}

// Appends up to count entries at W, split at the ring end.
ViStatus append(karzor_ctx *ctx, ViSession session, const RingEntry *entries, ViUInt32 count, ViUInt32 *accepted)
{
    *accepted = 0;
    const ViUInt32 w = ctx->written.load();
    if (static_cast<std::uint64_t>(w) + count > kRing) {
        const ViUInt32 first = kRing - w;
        ViUInt32 got = 0;
        ViStatus st = append(ctx, session, entries, first, &got);
        *accepted = got;
        if (st < VI_SUCCESS || got < first)
            return st < VI_SUCCESS ? st : VI_SUCCESS;
        ViUInt32 rest = 0;
        st = append(ctx, session, entries + first, count - first, &rest);
        *accepted += rest;
        return st;
    }

    count = std::min(count, free_slots(ctx, w));
    if (count == 0)
        return VI_SUCCESS;

    ViStatus st = karbase_m_write_block(session, w, count, entries);
    if (st < VI_SUCCESS)
        return st;
    ViUInt32 next = w + count;
    if (next == kRing)
        next = 0;
    ctx->written.store(next);
    *accepted = count;

    if (autopush_option() && (kRing + next - ctx->pushed.load()) % kRing >= KARZOR_AUTOPUSH_ENTRIES)
        return push(ctx);
    return VI_SUCCESS;
}

// Appends all count entries at W, split at the ring end, or none of them:
// W moves only after every entry is in the carrier buffer, so a short ring
// or a failing carrier write leaves nothing behind.
ViStatus append_whole(karzor_ctx *ctx, ViSession session, const RingEntry *entries, ViUInt32 count)
{
    const ViUInt32 w = ctx->written.load();
    if (count > free_slots(ctx, w))
        return KARZOR_ERROR_WRITE;
    const ViUInt32 first = std::min(count, kRing - w);
    ViStatus st = karbase_m_write_block(session, w, first, entries);
    if (st < VI_SUCCESS)
        return st;
    if (count > first) {
        st = karbase_m_write_block(session, 0, count - first, entries + first);
        if (st < VI_SUCCESS)
            return st;
    }
    ctx->written.store((w + count) % kRing);
    return VI_SUCCESS;
}

// append_whole, then a push; a push whose start fails withdraws the entries
// again while the carrier has taken none of them.
ViStatus append_whole_and_push(karzor_ctx *ctx, ViSession session, const RingEntry *entries, ViUInt32 count)
{
    const ViUInt32 w = ctx->written.load();
    ViStatus st = append_whole(ctx, session, entries, count);
    if (st != VI_SUCCESS)
        return st;
    st = push(ctx);
    if (st >= VI_SUCCESS)
        return st;

    // The start failed, but the entries are pushed and the poll thread starts
    // them later (its mend of a lost sub-block): the caller, told of the
    // failure, would keep the old words while the module got the new ones.
    // So the write is withdrawn while the carrier has taken none of it; once
    // it has (the poll thread started it in the meantime), it stands.
    // Whether it has is told by S alone, counted from w: S past w but not
    // past the write's end means a start took some of it.  A says nothing
    // here: the carrier may already have finished the write (A = S beyond
    // it) by the time this thread gets the lock.  Before any start took the
    // write, S lies at or before w, at least count + 1 entries behind in
    // ring order, since the ring never fills.
    std::lock_guard<std::mutex> cs(ctx->ring_cs);
    const ViUInt32 taken = (ctx->sent.load() + kRing - w) % kRing;
    if (taken != 0 && taken <= count)
        return VI_SUCCESS;
    ctx->written.store(w);
    ctx->pushed.store(w);
    return st;
}

} // namespace

void reset_positions(karzor_ctx *ctx)
{
    std::lock_guard<std::mutex> writer(ctx->writer_lock);
    std::lock_guard<std::mutex> cs(ctx->ring_cs);
    ctx->acked.store(0);
    ctx->sent.store(0);
    ctx->pushed.store(0);
    ctx->written.store(0);
}

ViStatus karzor_out_next(karzor_ctx *ctx)
{
    // Cheap test first; the decision is taken again under the lock because
    // a push and the poll thread may both get here at once.
    if (ctx->pushed.load() == ctx->sent.load() || ctx->acked.load() != ctx->sent.load())
        return VI_SUCCESS;
    std::lock_guard<std::mutex> cs(ctx->ring_cs);
    return out_next_locked(ctx);
}

ViStatus out_next_locked(karzor_ctx *ctx)
{
    const ViUInt32 s = ctx->sent.load();
    const ViUInt32 p = ctx->pushed.load();
    if (p == s || ctx->acked.load() != s)
        return VI_SUCCESS;
    ViUInt32 end;
    if (p < s) { // the pushed range runs past the ring end: send up to it first
        end = kRing;
        ctx->sent.store(0);
    } else {
        end = p;
        ctx->sent.store(p);
    }
    ViStatus st = karbase_m_subblock_start(ctx->mezzanine.load(), kOut, s, end - s);
    if (st < VI_SUCCESS) {
        // Not in flight: keep the range pending, so that the poll thread tries
        // again and karzor_fifo_state does not report it as transferred.
        ctx->sent.store(s);
    }
    return st;
}

ViStatus karzor_out_poll(karzor_ctx *ctx, bool query)
{
    std::lock_guard<std::mutex> cs(ctx->ring_cs);
    ViStatus result = VI_SUCCESS;
    if (ctx->acked.load() != ctx->sent.load()) {
        bool idle = true;
        if (query) {
            ViInt16 state = 0;
            ViStatus st = karbase_m_state(ctx->mezzanine.load(), kOut, &state);
            idle = st == VI_SUCCESS && state == 0;
            result = st;
        }
        if (idle) {
            ctx->acked.store(ctx->sent.load());
            result = out_next_locked(ctx);
        }
    } else {
        // Idle with pushed entries left: a start that failed is tried again.
        result = out_next_locked(ctx);
    }
    return result;
}

} // namespace karzor

using namespace karzor;

extern "C" {

ViStatus karzor_fifo_write(ViSession session, const RingEntry *entries, ViUInt32 count, ViUInt32 *accepted)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (accepted == nullptr || (entries == nullptr && count != 0))
        return VI_ERROR_INV_PARAMETER;
    std::lock_guard<std::mutex> writer(ctx->writer_lock);
    return append(ctx, session, entries, count, accepted);
}

ViStatus karzor_mem_write(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count, ViUInt32 *accepted)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (accepted == nullptr || (values == nullptr && count != 0))
        return VI_ERROR_INV_PARAMETER;
    *accepted = 0;
    if (count == 0)
        return VI_SUCCESS;
    // An address beyond the tag's 23 bits would land on another word.
    if (static_cast<std::uint64_t>(start) + count - 1 > KARZOR_RING_ADDR_MASK)
        return KARZOR_ERROR_ADDRESS;

    return append_words(ctx, start, values, count,
                        [&](const RingEntry *entries) { return append(ctx, session, entries, count, accepted); });
}

ViStatus karzor_fifo_push(ViSession session)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> writer(ctx->writer_lock);
    return push(ctx);
}

ViStatus karzor_fifo_state(ViSession session, ViUInt16 which, ViUInt16 *state)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (state == nullptr)
        return VI_ERROR_INV_PARAMETER;
    if (which == 0) {
        *state = ctx->in_on.load();
        return VI_SUCCESS;
    }
    if (!ctx->out_on.load()) {
        *state = 0;
        return VI_SUCCESS;
    }
    karzor_out_poll(ctx, true);
    *state = ctx->acked.load() != ctx->pushed.load() ? 1 : 0;
    return VI_SUCCESS;
}

} // extern "C"

namespace karzor {

ViStatus write_whole(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (count == 0)
        return VI_SUCCESS;
    if (count >= kRing)
        return KARZOR_ERROR_WRITE;

    return append_words(ctx, start, values, count,
                        [&](const RingEntry *entries) { return append_whole_and_push(ctx, session, entries, count); });
}

} // namespace karzor

// The two carrier streams (kOut, the ring; kIn, the FIFO packets).  The
// parameters below are the carrier's; they pass unchanged.
#include "karzor_ctx.h"

#include <platform/karbase.h>

namespace karzor {

namespace {
constexpr ViUInt32 kInPacketSize = 500000;
} // namespace

// Derives the one shared command bit from both stream flags, so callers store their own flag
// first. With out_on 0 and in_on still 1, the bit stays set; it clears only once both are 0.
ViStatus karzor_stream_bit(karzor_ctx *ctx, ViSession session)
{
    // Held across the flag reads and the register change, so a concurrent start or stop of the
    // other stream cannot write back a stale choice.
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    const bool on = ctx->in_on.load() || ctx->out_on.load();
    return mez_cmd_modify(session, KARZOR_MEZ_CMD_KEPT_BITS, on ? KARZOR_MEZ_CMD_STREAM : 0);
}

ViStatus karzor_out_stream(karzor_ctx *ctx, ViSession session, bool on)
{
    reset_positions(ctx);
    if (!on) {
        // Cleared before karzor_stream_bit, which reads it back.
        ctx->out_on.store(0);
        ViStatus stop = karbase_m_stop(session, kOut);
        ViStatus bit = karzor_stream_bit(ctx, session);
        karzor_poll_stop(ctx);
        // The poll stop above runs whatever the two calls returned; any stop status other than
        // VI_SUCCESS, warnings included, hides that of the bit.
        return stop != VI_SUCCESS ? stop : bit;
    }
    ViStatus st;
    // Only negative statuses break the chain, so warnings pass; a failure returns with out_on
    // untouched.
    if ((st = karbase_m_alloc(session, kOut, KARZOR_RING_BYTES)) < VI_SUCCESS
        || (st = karbase_m_sample_width(session, kOut, 2)) < VI_SUCCESS
        || (st = karbase_m_first_delay(session, kOut, 3)) < VI_SUCCESS
        || (st = karbase_m_clock(session, kOut, 32)) < VI_SUCCESS
        || (st = karbase_m_mode(session, kOut, 1)) < VI_SUCCESS
        || (st = karbase_m_config_trigger(session, kOut, 0)) < VI_SUCCESS
        || (st = karbase_m_block_size(session, kOut, KARZOR_RING_ENTRIES)) < VI_SUCCESS)
        return st;
    ctx->out_on.store(1);
    st = karzor_stream_bit(ctx, session);
    if (st < VI_SUCCESS)
        return st;
    // The channel itself is started sub-block by sub-block by the ring.
    return karzor_poll_start(ctx);
}

ViStatus karzor_in_stream(karzor_ctx *ctx, ViSession session, bool on)
{
    {
        // The block releases fifo_lock before any carrier call is made.
        std::lock_guard<std::mutex> lock(ctx->fifo_lock);
        ctx->kept_words = 0;
    }
    if (!on) {
        ctx->in_on.store(0);
        ViStatus stop = karbase_m_stop(session, kIn);
        ViStatus bit = karzor_stream_bit(ctx, session);
        return stop != VI_SUCCESS ? stop : bit;
    }
    ViStatus st;
    // Unlike the output side, this chain ends by starting the channel, so in_on is set only after
    // the start succeeded.
    if ((st = karbase_m_alloc(session, kIn, KARZOR_RING_BYTES)) < VI_SUCCESS
        || (st = karbase_m_sample_width(session, kIn, 16)) < VI_SUCCESS
        || (st = karbase_m_first_delay(session, kIn, 3)) < VI_SUCCESS
        || (st = karbase_m_clock(session, kIn, 32)) < VI_SUCCESS || (st = karbase_m_mode(session, kIn, 2)) < VI_SUCCESS
        || (st = karbase_m_config_trigger(session, kIn, 2)) < VI_SUCCESS
        || (st = karbase_m_packet_size(session, kIn, kInPacketSize)) < VI_SUCCESS
        || (st = karbase_m_start(session, kIn)) < VI_SUCCESS)
        return st;
    ctx->in_on.store(1);
    return karzor_stream_bit(ctx, session);
}

} // namespace karzor

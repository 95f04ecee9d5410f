// Module-to-host FIFO: entries arrive on carrier channel 0 as 64-byte packets
// of eight entries.  Whole packets go straight into the caller's buffer; the
// rest of a packet the caller did not want stays in the context and is handed
// out first next time, so entries leave in the order the module sent them.
#include "karzor_ctx.h"

#include <platform/karbase.h>

#include <algorithm>
#include <cstring>

namespace karzor {

namespace {

constexpr ViUInt32 kWordsPerEntry = 2;
constexpr ViUInt32 kEntriesPerPacket = KARZOR_FIFO_PACKET_ENTRIES;
constexpr ViUInt32 kPacketWords = kEntriesPerPacket * kWordsPerEntry;

// Hands out up to max kept entries; keeps the remainder at the front.
ViUInt32 take_kept(karzor_ctx *ctx, ViUInt32 *&buffer, ViUInt32 max)
{
    const ViUInt32 have = ctx->kept_words / kWordsPerEntry;
    const ViUInt32 n = std::min(have, max);
    if (n == 0)
        return 0;
    std::memcpy(buffer, ctx->kept, n * kWordsPerEntry * sizeof(ViUInt32));
    buffer += static_cast<size_t>(n) * kWordsPerEntry;
    const ViUInt32 left = (have - n) * kWordsPerEntry;
    std::memmove(ctx->kept, ctx->kept + n * kWordsPerEntry, left * sizeof(ViUInt32));
    ctx->kept_words = left;
    return n;
}

} // namespace

} // namespace karzor

using namespace karzor;

extern "C" {

ViStatus karzor_fifo_read(ViSession session, ViUInt32 *buffer, ViUInt32 max, ViUInt32 *got)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (got == nullptr || (buffer == nullptr && max != 0))
        return VI_ERROR_INV_PARAMETER;
    std::lock_guard<std::mutex> lock(ctx->fifo_lock);
    *got = 0;

    ViUInt32 n = take_kept(ctx, buffer, max);
    *got += n;
    max -= n;
    if (max == 0)
        return VI_SUCCESS;

    const ViUInt32 packets = max / kEntriesPerPacket;
    if (packets > 0) {
        ViUInt32 m = 0;
        ViStatus st = karbase_m_read_packet(session, packets, buffer, &m);
        if (st < VI_SUCCESS)
            return st;
        m = std::min(m, packets);
        if (m == 0)
            return VI_SUCCESS;
        *got += m * kEntriesPerPacket;
        max -= m * kEntriesPerPacket;
        buffer += static_cast<size_t>(m) * kPacketWords;
        if (m < packets || max == 0)
            return VI_SUCCESS;
    }

    // Fewer than eight entries still wanted: one packet through the kept area.
    ViUInt32 k = 0;
    ViStatus st = karbase_m_read_packet(session, 1, ctx->kept, &k);
    if (st < VI_SUCCESS)
        return st;
    if (k == 0)
        return VI_SUCCESS;
    ctx->kept_words = kPacketWords;
    *got += take_kept(ctx, buffer, max);
    return VI_SUCCESS;
}

ViStatus karzor_fifo_flush(ViSession session)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    // Read and write as one step: a stream update in between would undo it.
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    return mez_cmd_modify(session, 0xFFFF, KARZOR_MEZ_CMD_HANDOVER);
}

} // extern "C"

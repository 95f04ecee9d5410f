// All-or-nothing append to the host-to-module ring.
//
// The driver's own append takes what fits and leaves it in the ring, so a
// write that does not fit would reach the module in part (its last entry
// still marked "more follow") while the shadow kept the old words.  Here the
// room is measured first, under the ring writers' lock, and the write
// position moves only after every entry is in the carrier buffer: a short
// ring or a failing carrier write leaves nothing of the write behind.
// Room only grows while the lock is held (the poll thread moves A forward).
#include "zor_internal.h"

#include "karzor_ctx.h"

#include <platform/karbase.h>

#include <algorithm>
#include <new>
#include <vector>

namespace zormm {

ViStatus ring_write_all(ViSession driver, ViUInt32 start, const ViUInt32 *values, ViUInt32 count)
{
    karzor::karzor_ctx *ctx = karzor::attached(driver);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (count == 0)
        return VI_SUCCESS;
    if (count >= karzor::kRing)
        return KARZOR_ERROR_WRITE;

    std::vector<RingEntry> entries;
    const ViStatus built = karzor::build_write_entries(start, values, count, entries);
    if (built != VI_SUCCESS)
        return built;

    std::lock_guard<std::recursive_mutex> writer(ctx->writer_lock);
    const ViUInt32 w = ctx->written.load();
    const ViUInt32 a = ctx->acked.load();
    // One slot before A always stays free.
    const ViUInt32 room = (a + karzor::kRing - 1 - w) % karzor::kRing;
    if (count > room)
        return KARZOR_ERROR_WRITE;

    const ViUInt32 first = std::min(count, karzor::kRing - w);
    ViStatus st = karbase_m_write_block(driver, w, first, entries.data());
    if (st < VI_SUCCESS)
        return st;
    if (count > first) {
        st = karbase_m_write_block(driver, 0, count - first, entries.data() + first);
        if (st < VI_SUCCESS)
            return st;
    }
    ctx->written.store((w + count) % karzor::kRing);
    return VI_SUCCESS;
}

} // namespace zormm

/*
 * Collects the broadcast receive permissions of the configured terminals into 32 words and sends
 * them to the driver as one chain.
 */
#include "rt_broadcast.h"

#include "config.h"
#include "rt_tables.h"

std::array<std::uint32_t, 32> rt_broadcast_masks(const zor::device::Config &config)
{
    std::array<std::uint32_t, 32> masks{};
    for (const zor::device::RtConfig *rt : config.rt) {
        const unsigned r = rt->rt_number() & 31u;
        for (const zor::device::RtResponse *response : rt->responsies.data) {
            const unsigned sa = (response->entry_tag >> 5) & 31u;
            const bool receives = (response->entry_tag & 0x400) == 0;
            // Terminal 3 accepting broadcasts on subaddress 5 sets masks[5] bit 3, 0x8.
            if (receives && (response->rt_des & rt_tables::kDesWrapAround) && response->brwarx)
                masks[sa] |= 1u << r;
        }
    }
    return masks;
}

ViStatus write_rt_broadcast_masks(ViSession driver, const zor::device::Config &config, ViUInt32 *accepted)
{
    const std::array<std::uint32_t, 32> masks = rt_broadcast_masks(config);
    RingEntry entries[32];
    for (unsigned sa = 0; sa < 32; ++sa) {
        // Zero masks are written too, which clears permissions left from an earlier load.
        entries[sa].tag = ((rt_tables::kBroadcastMasks + sa * 8) & KARZOR_RING_ADDR_MASK) | KARZOR_RING_MORE;
        entries[sa].value = masks[sa];
    }
    // The last entry must not announce another one: this ends the chain.
    entries[31].tag &= ~KARZOR_RING_MORE;
    return karzor_fifo_write(driver, entries, 32, accepted);
}

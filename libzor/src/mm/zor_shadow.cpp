// The shadow of module memory: reads from it, writes through the ring into
// the module and then into it.
#include "zor_internal.h"

#include "karzor_internal.h"

#include <cstring>

extern "C" {

ViStatus zor_read(zor_session *session, ViUInt32 *values, ViUInt32 address, ViUInt32 count)
{
    if (session == nullptr || (values == nullptr && count != 0) || !zormm::in_shadow(address, count))
        return -1;
    std::shared_lock<std::shared_mutex> shared(session->lock);
    if (count != 0)
        std::memcpy(values, session->shadow.get() + address, count * sizeof(ViUInt32));
    return 0;
}

ViUInt32 zor_read_word(zor_session *session, ViUInt32 address)
{
    if (session == nullptr || address >= ZOR_SHADOW_WORDS)
        return 0;
    return zormm::load_word(session->shadow.get(), address);
}

ViStatus zor_write(zor_session *session, const ViUInt32 *values, ViUInt32 address, ViUInt32 count)
{
    if (session == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (values == nullptr && count != 0)
        return VI_ERROR_INV_PARAMETER;
    // Words beyond the shadow would be in the module but never in the
    // shadow: refused as a whole, like any range that does not fit.
    if (!zormm::in_shadow(address, count))
        return KARZOR_ERROR_ADDRESS;
    if (count == 0)
        return VI_SUCCESS;

    // Held across the ring write and the push, so that the shadow and the
    // ring see concurrent writes in the same order.
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    // The whole write or nothing of it: a write that does not fit the ring
    // would otherwise reach the module in part while the shadow kept the old
    // words.
    const ViStatus st = karzor::write_whole(session->driver, address, values, count);
    // After an error nothing of the write reaches the module, so the shadow
    // keeps the old words.  After a warning the entries are on their way to
    // the module: leaving the shadow alone would make it disagree.
    if (st < VI_SUCCESS)
        return st;
    ViUInt32 *shadow = session->shadow.get();
    for (ViUInt32 i = 0; i < count; ++i)
        zormm::store_word(shadow, address + i, values[i]);
    return st;
}

} // extern "C"

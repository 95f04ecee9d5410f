/*
 * Holds the bus controller's run settings and messages, and resolves the two values that can
 * follow the common configuration. The effective getters copy the common value over the field
 * while its flag is set, and the gap getters build on them, so callers should use these getters
 * instead of reading the fields.
 */
#include "bc_config.h"

#include "common_config.h"
#include "owned_list.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(BcConfig)

BcConfig_metaobject::BcConfig_metaobject() : IMetaobjectImpl("BcConfig")
{
    add_fields({&common_start, &deferred_start, &repeat, &period, &period_high, &min_pause, &min_pause_common,
                &response_timeout, &response_timeout_common, &messages});
}

BcConfig::BcConfig(const CommonConfig &common) : ISDConfigImpl2(this), common_config(common)
{
    reset();
}

BcConfig::~BcConfig()
{
    // Here reset() serves to free the owned messages.
    reset();
}

void BcConfig::reset()
{
    common_start = true;
    deferred_start = false;
    repeat = 1;
    period = 0;
    period_high = 0;
    min_pause = 16;
    min_pause_common = true;
    response_timeout = 14;
    response_timeout_common = true;
    delete_all(messages);
}

void BcConfig::save(qvo::io::IArchiveNode *node)
{
    BcConfig_metaobject *mo = get_metaobject(this);
    qvo::io::skip_guard skips;
    skips.skip(mo->min_pause, min_pause_common);
    skips.skip(mo->response_timeout, response_timeout_common);
    skips.skip(mo->period_high, period_high == 0);
    ISerializableImplBase::save(node);
}

void BcConfig::load(qvo::io::IArchiveNode *node)
{
    ISerializableImplBase::load(node);
    drop_null_entries(messages);
    // Called for their side effect of refreshing the fields; this needs the flags that were just
    // loaded.
    effective_min_pause();
    effective_response_timeout();
}

std::uint32_t BcConfig::effective_min_pause()
{
    if (min_pause_common)
        min_pause = common_config.min_pqnc;
    return min_pause;
}

std::uint16_t BcConfig::effective_response_timeout()
{
    if (response_timeout_common)
        response_timeout = common_config.resp_tout;
    return response_timeout;
}

std::uint32_t BcConfig::min_pause_gap()
{
    const std::uint32_t p = effective_min_pause();
    // The test prevents unsigned wrap-around: 16 gives 8, while 5 gives 0 and not a huge number.
    return p < 8 ? 0 : p - 8;
}

std::uint16_t BcConfig::response_timeout_gap()
{
    const std::uint16_t t = effective_response_timeout();
    return t < 2 ? 0 : std::uint16_t(t - 2);
}

std::uint64_t BcConfig::full_period() const
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    return (std::uint64_t(period_high) << 32) | period;
}

void BcConfig::set_period(std::uint64_t microseconds)
{
    period_high = std::uint32_t(microseconds >> 32);
    period = std::uint32_t(microseconds & 0xFFFFFFFFu);
}

} // namespace zor::device

/*
 * Supplies the monitor's timing from its own fields or from the common configuration. The choice
 * is made anew at each effective_ call, so later changes to the common values are picked up
 * without any notification.
 */
#include "mt_config.h"

#include "common_config.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(MtConfig)

MtConfig_metaobject::MtConfig_metaobject() : IMetaobjectImpl("MtConfig")
{
    add_fields({&common_start, &min_pause_cw, &min_pause_cw_common, &min_pause_sw, &min_pause_sw_common,
                &response_timeout, &response_timeout_common});
}

MtConfig::MtConfig(const CommonConfig &common) : ISDConfigImpl2(this), common_config(common)
{
    reset();
}

void MtConfig::reset()
{
    common_start = true;
    min_pause_cw = 16;
    min_pause_cw_common = true;
    min_pause_sw = 16;
    min_pause_sw_common = true;
    response_timeout = 14;
    response_timeout_common = true;
}

std::uint32_t MtConfig::effective_min_pause_cw()
{
    // Overwrites the own field, so reading changes the object: 16 becomes 20 when min_pqnc is 20,
    // and 20 remains after the flag is cleared.
    if (min_pause_cw_common)
        min_pause_cw = common_config.min_pqnc;
    return min_pause_cw;
}

std::uint32_t MtConfig::effective_min_pause_sw()
{
    if (min_pause_sw_common)
        min_pause_sw = common_config.min_pqnr;
    return min_pause_sw;
}

std::uint16_t MtConfig::effective_response_timeout()
{
    if (response_timeout_common)
        response_timeout = common_config.resp_tout;
    return response_timeout;
}

} // namespace zor::device

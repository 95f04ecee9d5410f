/*
 * Puts a terminal into its default state through reset, which the constructor and destructor
 * share.
 */
#include "rt_config.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(RtConfig)

RtConfig_metaobject::RtConfig_metaobject() : IMetaobjectImpl("RtConfig")
{
    add_fields({&common_start, &RT_Number, &differ00and31mc, &show_invalid_mc, &resp_pause, &min_pqnr, &min_pqnr_common,
                &resp_tout, &resp_tout_common, &responsies, &mc00responsies, &mc31responsies});
}

RtConfig::RtConfig() : ISDConfigImpl2(this)
{
    reset();
}

RtConfig::~RtConfig()
{
    reset();
}

void RtConfig::reset()
{
    common_start = true;
    RT_Number = 0;
    differ00and31mc = false;
    show_invalid_mc = false;
    responsies.reset();
    mc00responsies.reset();
    // This table is on the heap and may be absent. The constructor's call relies on the null
    // member initialiser, and nulling the pointer here keeps the destructor's call from deleting
    // it twice.
    if (mc31responsies) {
        mc31responsies->reset();
        delete mc31responsies;
        mc31responsies = nullptr;
    }
    resp_pause = 16;
    min_pqnr = 16;
    min_pqnr_common = true;
    resp_tout = 14;
    resp_tout_common = true;
}

} // namespace zor::device

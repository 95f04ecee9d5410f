/*
 * Returns a response to its empty state and makes its type known to Qt.
 */
#include "rt_response.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(RtResponse)

RtResponse_metaobject::RtResponse_metaobject() : IMetaobjectImpl("RtResponse")
{
    add_fields({&entry_tag, &statusword, &rt_des, &datawords, &legal_table, &brwarx});
}

RtResponse::RtResponse()
{
    reset();
}

void RtResponse::reset()
{
    entry_tag = 0;
    statusword.reset();
    rt_des = 0;
    datawords.resize(0);
    legal_table.reset();
    brwarx = false;
}

namespace {
// Registration runs during static initialisation, with no explicit call, and lets Qt find the type
// by this name.
const int rt_response_type_id = qRegisterMetaType<RtResponse>("zor::device::RtResponse");
}

} // namespace zor::device

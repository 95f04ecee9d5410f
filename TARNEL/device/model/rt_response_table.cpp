/*
 * Manages the lifetime of the responses that the table holds by pointer.
 */
#include "rt_response_table.h"

#include "owned_list.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(RtResponseTable)

RtResponseTable_metaobject::RtResponseTable_metaobject() : IMetaobjectImpl("RtResponseTable")
{
    add_fields({&data});
}

RtResponseTable::RtResponseTable()
{
    reset();
}

RtResponseTable::~RtResponseTable()
{
    reset();
}

void RtResponseTable::reset()
{
    delete_all(data);
}

void RtResponseTable::load(qvo::io::IArchiveNode *node)
{
    ISerializableImplBase::load(node);
    // Has to follow the load, which can put null entries into the list that its users would
    // dereference.
    drop_null_entries(data);
}

} // namespace zor::device

/*
 * Passes the object to the archive node with the metaobject that its own class's virtual
 * metaobject() returns.
 */
#include "serializable.h"

#include "archive.h"

namespace qvo::io {

void ISerializableImplBase::save(IArchiveNode *node)
{
    node->write_body(this, metaobject());
}

void ISerializableImplBase::load(IArchiveNode *node)
{
    node->read_body(this, metaobject());
}

std::string ISerializableImplBase::id() const
{
    // Empty unless a class overrides id().
    return std::string();
}

} // namespace qvo::io

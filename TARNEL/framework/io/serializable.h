#pragma once

#include <string>

namespace qvo::io {

class IArchiveNode;
class IMetaobject;

// A class that the archive can write and read.  Its description (tag and
// fields) is its metaobject.
class ISerializable
{
public:
    virtual ~ISerializable() = default;
    // The metaobject of the object's own class.
    virtual IMetaobject *metaobject() const = 0;
    // Gives every member its default; deletes owned objects of collections.
    virtual void reset() = 0;
    virtual void save(IArchiveNode *node) = 0;
    virtual void load(IArchiveNode *node) = 0;
    virtual std::string id() const = 0;
};

// save/load write and read the fields of metaobject(); a class's hooks
// override them and call these versions themselves.
class ISerializableImplBase : public ISerializable
{
public:
    void save(IArchiveNode *node) override;
    void load(IArchiveNode *node) override;
    std::string id() const override;
};

// Base of a serialisable class T.  T's metaobject is reached through the
// accessor get_metaobject(T*), declared beside T (found by argument-dependent
// lookup) and returning a pointer to T's metaobject class.
template<class T>
class ISerializableImpl : public ISerializableImplBase
{
public:
    IMetaobject *metaobject() const override { return get_metaobject(static_cast<T *>(nullptr)); }
};

} // namespace qvo::io

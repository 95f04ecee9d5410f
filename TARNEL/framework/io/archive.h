#pragma once

#include <string>

namespace qvo::io {

class IMetaobject;
class ISerializable;

inline constexpr int kOtherDocument = 102;

// An archive writes a graph of serialisable objects and reads it back.
// Statuses: 0 success, 1..14 a file error (QFileDevice::FileError), 2 size
// mismatch after writing, 100 not well-formed XML, 101 a device took fewer
// bytes than the document holds, kOtherDocument a well-formed document of
// another kind than the one a reading asked for.
class IArchive
{
public:
    virtual ~IArchive() = default;
    virtual void serialize(ISerializable *root) = 0;
    virtual void deserialize(ISerializable *root) = 0;
    virtual int read_file(const std::string &path) = 0;
    virtual int write_file(const std::string &path) = 0;
};

// What an object's save and load hooks receive: the place in the archive
// where the object's body is written or read.
class IArchiveNode
{
public:
    virtual void write_body(ISerializable *object, IMetaobject *metaobject) = 0;
    virtual void read_body(ISerializable *object, IMetaobject *metaobject) = 0;
    virtual ~IArchiveNode() = default;
};

} // namespace qvo::io

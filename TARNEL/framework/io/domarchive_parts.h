#pragma once

// What the archive's reader and its two writers share (domarchive_read.cpp,
// domarchive_write.cpp, textwriting.cpp): a type's kind and the names of
// elements no file keeps.

#include "types.h"

#include <QString>

#include <string>

namespace qvo::io {

// The names the writers give an object's element until its class tag
// replaces them: a root, a pointee or an object of a collection, and an
// embedded object.  An object whose save writes no body keeps them.
inline constexpr const char *kElementName = "temporary-elem-name";
inline constexpr const char *kNodeName = "temporary-node-name";

// What a type is; null when it is another kind.
inline const IAtomType *as_atom(const IType *t)
{
    return dynamic_cast<const IAtomType *>(t);
}
inline const IClassType *as_class(const IType *t)
{
    return dynamic_cast<const IClassType *>(t);
}
inline const IPointerType *as_pointer(const IType *t)
{
    return dynamic_cast<const IPointerType *>(t);
}
inline const IContainerType *as_container(const IType *t)
{
    return dynamic_cast<const IContainerType *>(t);
}

// A path given in the system's local 8-bit encoding.
inline QString local_path(const std::string &path)
{
    return QString::fromLocal8Bit(path.data(), int(path.size()));
}

} // namespace qvo::io

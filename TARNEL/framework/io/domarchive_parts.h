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

// What a type is; null when it is another kind.  Told by the kind the type
// object gives, which is sound because each kind is one interface's and
// only that interface can give it (types.h: the interfaces set the kinds, no
// type object can give another): the readers ask it of every field of every
// object, and a dynamic_cast, which compares the classes' names, made a
// tenth of a large configuration's load.  tests/support/type_walk.h checks
// every type object of the program's roots against the dynamic_cast.
inline const IAtomType *as_atom(const IType *t)
{
    if (t == nullptr)
        return nullptr;
    switch (t->kind()) {
    case kind_int:
    case kind_string:
    case kind_bool:
    case kind_enum:
        return static_cast<const IAtomType *>(t);
    default:
        return nullptr;
    }
}
inline const IClassType *as_class(const IType *t)
{
    return t != nullptr && t->kind() == kind_class ? static_cast<const IClassType *>(t) : nullptr;
}
inline const IPointerType *as_pointer(const IType *t)
{
    return t != nullptr && t->kind() == kind_pointer ? static_cast<const IPointerType *>(t) : nullptr;
}
inline const IContainerType *as_container(const IType *t)
{
    const int kind = t != nullptr ? t->kind() : -1;
    return kind == kind_container || kind == kind_array ? static_cast<const IContainerType *>(t) : nullptr;
}

// A path given in the system's local 8-bit encoding.
inline QString local_path(const std::string &path)
{
    return QString::fromLocal8Bit(path.data(), int(path.size()));
}

} // namespace qvo::io

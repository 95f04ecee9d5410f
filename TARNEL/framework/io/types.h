#pragma once

#include <string>
#include <vector>

namespace qvo::io {

class IMetaobject;
class ISerializable;

// Kind numbers of the type objects.  Each kind is one interface's below
// (the atoms' IAtomType, kind_class IClassType, kind_pointer IPointerType,
// kind_container and kind_array IContainerType), which the archive's casts
// (domarchive_parts.h) rely on.
enum TypeKind : int {
    kind_int = 0,
    kind_string = 2,
    kind_bool = 3,
    kind_enum = 4,
    kind_pointer = 5,
    kind_class = 6,
    kind_container = 7,
    kind_array = 8,
};

// A type object knows how to reach and convert one kind of member; the
// addresses handed to it are addresses of members of that type.
class IType
{
public:
    virtual ~IType() = default;
    virtual int kind() const = 0;
};

class IAtomType : public IType
{
public:
    virtual std::string to_string(const void *address) const = 0;
    virtual void from_string(void *address, const std::string &text) const = 0;
    virtual bool as_attribute() const = 0;
};

// Common data of the atoms: the per-field format (null: the type's default)
// and whether the field is written as an attribute of its object's element.
class AtomType : public IAtomType
{
public:
    virtual void init(const char *fmt, bool attribute)
    {
        format = fmt;
        as_attribute_ = attribute;
    }
    bool as_attribute() const override { return as_attribute_; }

protected:
    bool as_attribute_ = false;
    const char *format = nullptr;
};

class IClassType : public IType
{
public:
    // The serialisable part of the object at address (null gives null).
    virtual ISerializable *object(void *address) const = 0;
    // The class's metaobject: what an object of it is written as, known
    // without an object (the tag a document is told by before it is read).
    virtual IMetaobject *metaobject() const = 0;
};

class IPointerType : public IType
{
public:
    virtual const IType *target_type() const = 0;
    virtual ISerializable *pointee(const void *address) const = 0;
    virtual bool is_null(const void *address) const = 0;
    virtual bool can_create() const = 0;
    virtual void set_null(void *address) const = 0;
    virtual void create(void *address, const std::string &tag) const = 0;
};

class IContainerType : public IType
{
public:
    virtual const IType *element_type() const = 0;
    virtual std::vector<void *> elements(void *address) const = 0;
    virtual bool resizable() const = 0;
    virtual void resize(void *address, std::size_t count) const = 0;
};

} // namespace qvo::io

#pragma once

#include <string>
#include <vector>

namespace qvo::io {

class IMetaobject;
class ISerializable;

// Kind numbers of the type objects.  Each kind is one interface's below
// (the atoms' IAtomType, kind_class IClassType, kind_pointer IPointerType,
// kind_container and kind_array IContainerType), which the archive's casts
// (domarchive_parts.h) rely on: a type that gave another interface's kind
// would be read and written through an interface it does not have.  So the
// interfaces fix the kinds and no type object can give another: only they
// construct an IType, each with a kind of its own list, and kind() is final;
// the compiler refuses any other way (tests/io/type_kind_refusal_cases.cpp).
// The numbers are the fields' kinds as the framework has always numbered them.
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

// One of the kinds an interface allows, and no other: made only by of(),
// which refuses at compile time a kind outside the list, so that no number
// or cast hands an interface of several kinds another interface's kind.
template<TypeKind... Allowed>
class KindAmong
{
public:
    template<TypeKind Kind>
    static constexpr KindAmong of()
    {
        static_assert(((Kind == Allowed) || ...), "not a kind of this interface");
        return KindAmong(Kind);
    }
    constexpr TypeKind kind() const { return kind_; }

private:
    constexpr explicit KindAmong(TypeKind kind) : kind_(kind) {}
    TypeKind kind_;
};

using AtomKind = KindAmong<kind_int, kind_string, kind_bool, kind_enum>;
using ContainerKind = KindAmong<kind_container, kind_array>;

// A type object knows how to reach and convert one kind of member; the
// addresses handed to it are addresses of members of that type.
class IType
{
public:
    virtual ~IType() = default;
    // Virtual, as the interface is described; final, so that no type
    // object gives another kind than its interface's constructor set.
    virtual int kind() const final { return kind_; }

private:
    // Only the four interfaces make an IType (or copy one), each with its
    // own kinds; a class deriving from IType itself cannot be constructed.
    friend class IAtomType;
    friend class IClassType;
    friend class IPointerType;
    friend class IContainerType;
    explicit IType(TypeKind kind) : kind_(kind) {}
    IType(const IType &) = default;
    IType &operator=(const IType &) = delete;

    const TypeKind kind_;
};

class IAtomType : public IType
{
public:
    virtual std::string to_string(const void *address) const = 0;
    virtual void from_string(void *address, const std::string &text) const = 0;
    virtual bool as_attribute() const = 0;

protected:
    explicit IAtomType(AtomKind kind) : IType(kind.kind()) {}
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
    explicit AtomType(AtomKind kind) : IAtomType(kind) {}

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

protected:
    IClassType() : IType(kind_class) {}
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

protected:
    IPointerType() : IType(kind_pointer) {}
};

class IContainerType : public IType
{
public:
    virtual const IType *element_type() const = 0;
    virtual std::vector<void *> elements(void *address) const = 0;
    virtual bool resizable() const = 0;
    virtual void resize(void *address, std::size_t count) const = 0;

protected:
    explicit IContainerType(ContainerKind kind) : IType(kind.kind()) {}
};

} // namespace qvo::io

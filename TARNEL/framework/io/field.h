#pragma once

#include "customtype.h"
#include "types.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace qvo::io {

class ISerializable;

// Description of one member of a serialisable class.
class IField
{
public:
    virtual ~IField() = default;
    virtual std::string name() const = 0;
    virtual const IType *type() const = 0;
    // Address of the member inside object, which must be of the described class.
    virtual void *address(ISerializable *object) const = 0;
    // The type object's kind, final so that no field tells another.
    virtual int kind() const final { return type()->kind(); }
    // A skipped field is neither written nor read.
    virtual bool skipped() const = 0;
    virtual void set_skipped(bool skip) = 0;
};

class Field : public IField
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    std::string name() const override { return name_; }
    const IType *type() const override { return type_; }
    bool skipped() const override { return skipped_; }
    void set_skipped(bool skip) override { skipped_ = skip; }

protected:
    Field(IType *type, const char *name) : type_(type), name_(name ? name : "") {}
    // Stops the program: a field was asked for the member of an object of
    // another class, a programming error.
    [[noreturn]] static void wrong_class();

private:
    IType *type_;
    std::string name_;
    bool skipped_ = false;
};

// The field of member `member` (of type M) of class C.  Type is the type
// object, by default the one for M; an explicit one picks another variant,
// e.g. PointerTypeBase<0, 0, T> for a borrowed pointer.  format and
// attribute matter for atoms only.
template<class C, class M, class Type = CustomType<kind_of<M>::value, M>>
class Metafield : public Field
{
public:
    Metafield(M C::*member, const char *name, const char *format = nullptr, bool attribute = false)
        : Field(&custom_, name), member_(member)
    {
        if constexpr (std::is_base_of_v<AtomType, Type>)
            custom_.init(format, attribute);
        else
            (void)format, (void)attribute;
    }

    void *address(ISerializable *object) const override
    {
        // An object of the class itself, as it nearly always is, told by its
        // type's identity; a dynamic_cast walks the bases comparing their
        // names, for every field of every object read or written.
        C *struc = object != nullptr && typeid(*object) == typeid(C) ? static_cast<C *>(object)
                                                                     : dynamic_cast<C *>(object);
        if (struc == nullptr)
            wrong_class();
        return &(struc->*member_);
    }

    M C::*member() const { return member_; }

private:
    Type custom_;
    M C::*member_;
};

} // namespace qvo::io

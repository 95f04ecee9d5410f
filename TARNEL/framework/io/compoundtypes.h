/*
 * Describes members that hold other things: embedded objects, pointers, vectors and fixed arrays.
 * Each type object keeps no member data; it is handed the member's address and answers with the
 * object, the pointee or the element addresses found there. Containers carry the type object of
 * their element, so nested types are described by nesting, and a pointer carries that of its
 * target class.
 */
#pragma once

#include "exceptions.h"
#include "metaobject.h"
#include "serializable.h"
#include "types.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace qvo::io {

// Only declared here: customtype.h defines both templates before it includes this header, and the
// specialisations must be visible by the time a container type is instantiated.
template<class M>
struct kind_of;
template<int Kind, class M>
class CustomType;

template<class M>
using default_type_t = CustomType<kind_of<M>::value, M>;

// An embedded serialisable object of class T.
template<class T>
class ClassType : public IClassType
{
public:
    ISerializable *object(void *address) const override
    {
        // The cast goes through T because the ISerializable part may lie at another address than
        // the T itself; casting the void pointer directly would skip that adjustment.
        return address ? static_cast<ISerializable *>(static_cast<T *>(address)) : nullptr;
    }
    IMetaobject *metaobject() const override { return get_metaobject(static_cast<T *>(nullptr)); }
};

// A pointer member to T: borrowed (Owning 0), owned to exactly T (Owning 1,
// Polymorphic 0) or owned to T or a replacement class (both 1).
template<int Owning, int Polymorphic, class T>
class PointerTypeBase : public IPointerType
{
public:
    const IType *target_type() const override { return &target_; }
    ISerializable *pointee(const void *address) const override
    {
        // The address is that of the pointer member, not of the object it points to.
        T *p = *static_cast<T *const *>(address);
        return p;
    }
    bool is_null(const void *address) const override { return *static_cast<T *const *>(address) == nullptr; }
    bool can_create() const override { return Owning != 0; }
    void set_null(void *address) const override
    {
        // A borrowed pointer is neither deleted nor cleared, since its object belongs to someone
        // else.
        if constexpr (Owning != 0) {
            T *&p = *static_cast<T **>(address);
            delete p;
            p = nullptr;
        } else {
            (void)address;
        }
    }
    void create(void *address, const std::string &tag) const override
    {
        T *&p = *static_cast<T **>(address);
        if constexpr (Owning == 0) {
            (void)p, (void)tag;
        } else if constexpr (Polymorphic == 0) {
            (void)tag;
            // An object already there is kept, so its address stays valid for whoever holds it.
            if (!p)
                p = new T();
        } else {
            // The tag picks the class to create, which may be a replacement for T.
            IMetaobject *wanted = get_metaobject(static_cast<T *>(nullptr))->resolve(tag, true);
            // An object of the wanted class is reused; one of another class is deleted first. p
            // refers to the same slot that set_null clears, so the next test sees null and creates
            // the new object.
            if (p && p->metaobject() != wanted)
                set_null(address);
            if (!p) {
                ISerializable *made = wanted->create();
                // The resolved class need not derive from T. If it does not, the new object is
                // deleted before the throw and the slot stays null.
                T *object = dynamic_cast<T *>(made);
                if (!object) {
                    delete made;
                    throw class_replacement_resolution_failed(tag);
                }
                p = object;
            }
        }
    }

private:
    ClassType<T> target_;
};

template<class T>
using PointerType = PointerTypeBase<1, 1, T>;

// std::vector of any member type.
template<class X, class A = std::allocator<X>>
class ContainerType : public IContainerType
{
    static_assert(!std::is_same_v<X, bool>, "std::vector<bool> has no addressable elements");

public:
    ContainerType() : IContainerType(ContainerKind::of<kind_container>()) {}
    const IType *element_type() const override { return &element_; }
    std::vector<void *> elements(void *address) const override
    {
        auto &v = *static_cast<std::vector<X, A> *>(address);
        std::vector<void *> out;
        out.reserve(v.size());
        // The addresses point into the vector's own storage, so they must be fetched again after a
        // resize.
        for (auto &e : v)
            out.push_back(&e);
        return out;
    }
    bool resizable() const override { return true; }
    // Keeps the first count elements and appends value-initialised ones;
    // removed pointer slots are not deleted (readers resize only collections
    // that reset emptied).
    void resize(void *address, std::size_t count) const override
    {
        static_cast<std::vector<X, A> *>(address)->resize(count);
    }

private:
    // Nesting ends at classes: for a vector of T pointers this holds a pointer type, which holds a
    // ClassType, and that holds no further type object. A class may therefore contain a vector of
    // pointers to itself.
    default_type_t<X> element_;
};

template<class M>
struct array_traits;
template<class X, std::size_t N>
struct array_traits<X[N]>
{
    using element = X;
    static constexpr std::size_t size = N;
};
template<class X, std::size_t N>
struct array_traits<std::array<X, N>>
{
    using element = X;
    static constexpr std::size_t size = N;
};

// A fixed array (C array or std::array); never resized.
template<class M>
class ArrayType : public IContainerType
{
    using X = typename array_traits<M>::element;

public:
    ArrayType() : IContainerType(ContainerKind::of<kind_array>()) {}
    const IType *element_type() const override { return &element_; }
    std::vector<void *> elements(void *address) const override
    {
        // Indexing works alike for a C array and std::array, and both store their elements
        // contiguously, so first + i reaches the rest.
        X *first = &(*static_cast<M *>(address))[0];
        std::vector<void *> out;
        out.reserve(array_traits<M>::size);
        for (std::size_t i = 0; i < array_traits<M>::size; ++i)
            out.push_back(first + i);
        return out;
    }
    bool resizable() const override { return false; }
    // Callers must ask resizable() first, as even a resize to the present size throws.
    void resize(void *, std::size_t) const override { throw not_sup(); }

private:
    default_type_t<X> element_;
};

} // namespace qvo::io

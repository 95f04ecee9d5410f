/*
 * Chooses, at compile time, the type object that describes a member from the member's C++ type
 * alone. kind_of turns the type into a kind number, and the CustomType specialisation for that
 * number inherits the matching implementation. The two headers included midway need the templates
 * declared above them, and the specialisations below need the classes those headers define.
 */
#pragma once

#include "types.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace qvo::io {

class ISerializable;

template<class T>
struct is_std_vector : std::false_type
{};
template<class X, class A>
struct is_std_vector<std::vector<X, A>> : std::true_type
{};

// std::is_array covers C arrays; the specialisation below adds std::array.
template<class T>
struct is_fixed_array : std::is_array<T>
{};
template<class X, std::size_t N>
struct is_fixed_array<std::array<X, N>> : std::true_type
{};

// The kind number of the type object for a member of type M.
template<class M>
struct kind_of
{
    using P = std::remove_pointer_t<M>;
    // The first match wins, so bool must be tested before the integers, being an integral type
    // itself. A signed int also gets kind_int and is then refused by the assertion in AtomTypeInt.
    // For class and pointer members the class must be complete, or its base cannot be determined.
    static constexpr int value = std::is_same_v<M, bool>                                       ? kind_bool
                                 : std::is_same_v<M, std::string>                              ? kind_string
                                 : std::is_enum_v<M>                                           ? kind_enum
                                 : std::is_integral_v<M>                                       ? kind_int
                                 : is_std_vector<M>::value                                     ? kind_container
                                 : is_fixed_array<M>::value                                    ? kind_array
                                 : std::is_pointer_v<M> && std::is_base_of_v<ISerializable, P> ? kind_pointer
                                 : std::is_base_of_v<ISerializable, M>                         ? kind_class
                                                                                               : -1;
};

// The concrete type object of a member of type M; Kind is kind_of<M>.
template<int Kind, class M>
class CustomType
{
    // The condition is false for every Kind but depends on it, so it fires only when this primary
    // template is instantiated: a double member, for example, has kind -1 and stops the
    // compilation here.
    static_assert(Kind != -1 && Kind == -1, "no type object for this member type");
};

} // namespace qvo::io

#include "atomtypes.h"
#include "compoundtypes.h"

namespace qvo::io {

template<class M>
class CustomType<kind_int, M> : public AtomTypeInt<M>
{};
template<>
class CustomType<kind_string, std::string> : public AtomTypeString
{};
template<>
class CustomType<kind_bool, bool> : public AtomTypeBool
{};
template<class M>
class CustomType<kind_enum, M> : public AtomTypeEnum<M>
{};
// Matching T * hands the pointee's class to PointerType, so pointer members described this way own
// their object and may hold a replacement class.
template<class T>
class CustomType<kind_pointer, T *> : public PointerType<T>
{};
template<class T>
class CustomType<kind_class, T> : public ClassType<T>
{};
template<class X, class A>
class CustomType<kind_container, std::vector<X, A>> : public ContainerType<X, A>
{};
template<class M>
class CustomType<kind_array, M> : public ArrayType<M>
{};

} // namespace qvo::io

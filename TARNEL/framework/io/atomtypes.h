/*
 * Gives integers, enumerations, strings and booleans their conversions to and from text. Each
 * class receives a bare address and casts it to its own type, so the address must be that of a
 * field of exactly that type. Numbers pass through number_to_string and string_to_number together
 * with the field's format.
 */
#pragma once

#include "numbertext.h"
#include "types.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace qvo::io {

// Unsigned integers of 8, 16 or 32 bits.
template<class M>
class AtomTypeInt : public AtomType
{
    static_assert(std::is_integral_v<M> && std::is_unsigned_v<M> && !std::is_same_v<M, bool> && sizeof(M) <= 4,
                  "integer fields are unsigned integers of 8, 16 or 32 bits");

public:
    AtomTypeInt() : AtomType(AtomKind::of<kind_int>()) {}
    std::string to_string(const void *address) const override
    {
        const auto value = *static_cast<const M *>(address);
        // The value is widened without sign before it becomes a signed 32-bit number: 255 in 8
        // bits stays 255, while 4294967295 in 32 bits is handed over as -1.
        return number_to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), format);
    }
    void from_string(void *address, const std::string &text) const override
    {
        // The cast below keeps only the low bits that M holds: -1 restores 4294967295 in a 32-bit
        // field, and 300 becomes 44 in an 8-bit one.
        const auto value = string_to_number(text, format);
        *static_cast<M *>(address) = static_cast<M>(static_cast<std::uint64_t>(value));
    }
};

// Enumerations: written and read as their integer value.
template<class E>
class AtomTypeEnum : public AtomType
{
    static_assert(std::is_enum_v<E>, "AtomTypeEnum is for enumerations");
    using U = std::make_unsigned_t<std::underlying_type_t<E>>;

public:
    AtomTypeEnum() : AtomType(AtomKind::of<kind_enum>()) {}
    std::string to_string(const void *address) const override
    {
        // The unsigned U stops the sign of a narrow enumeration from spreading: -1 over signed
        // char is passed on as 255, and 255 read back gives -1 again.
        const auto value = static_cast<U>(*static_cast<const E *>(address));
        return number_to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), format);
    }
    void from_string(void *address, const std::string &text) const override
    {
        const auto value = string_to_number(text, format);
        *static_cast<E *>(address) = static_cast<E>(static_cast<U>(static_cast<std::uint64_t>(value)));
    }
};

class AtomTypeString : public AtomType
{
public:
    AtomTypeString() : AtomType(AtomKind::of<kind_string>()) {}
    std::string to_string(const void *address) const override;
    void from_string(void *address, const std::string &text) const override;
};

// Booleans: "TRUE"/"FALSE", or the two texts of a format "<true> <false>".
class AtomTypeBool : public AtomType
{
public:
    AtomTypeBool() : AtomType(AtomKind::of<kind_bool>()) {}
    void init(const char *fmt, bool attribute) override;
    std::string to_string(const void *address) const override;
    void from_string(void *address, const std::string &text) const override;

private:
    std::string true_text;
    std::string false_text;
};

} // namespace qvo::io

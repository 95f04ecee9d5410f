#pragma once

// Small serialisable classes used by the io tests and benchmark.

#include "serialization.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace iotest {

using qvo::io::ISerializableImpl;
using qvo::io::IMetaobjectImpl;
using qvo::io::Metafield;

// --- the worked example: T with a, b, s, p and a vector of U --------------

struct U : ISerializableImpl<U>
{
    std::uint32_t n = 0;
    U() = default;
    explicit U(std::uint32_t value) : n(value) {}
    void reset() override { n = 0; }
};

class U_metaobject : public IMetaobjectImpl<U>
{
public:
    Metafield<U, std::uint32_t> n{&U::n, "n"};
    U_metaobject();
};
U_metaobject *get_metaobject(U *);

struct T : ISerializableImpl<T>
{
    std::uint32_t a = 0;
    bool b = false;
    std::string s;
    U *p = nullptr;
    std::vector<U> v;

    T() { reset(); }
    T(const T &) = delete;
    T &operator=(const T &) = delete;
    ~T() override { delete p; }
    // Defaults differ from the empty values, so a missing element and an
    // empty one can be told apart.
    void reset() override
    {
        a = 42;
        b = true;
        s = "default";
        delete p;
        p = nullptr;
        v.clear();
    }
};

class T_metaobject : public IMetaobjectImpl<T>
{
public:
    Metafield<T, std::uint32_t> a{&T::a, "a"};
    Metafield<T, bool> b{&T::b, "b"};
    Metafield<T, std::string> s{&T::s, "s"};
    Metafield<T, U *> p{&T::p, "p"};
    Metafield<T, std::vector<U>> v{&T::v, "v"};
    T_metaobject();
};
T_metaobject *get_metaobject(T *);

// --- every atom kind with the formats in use ------------------------------

enum class Mode : std::uint8_t { none = 0, first = 1, last = 10 };

struct Atoms : ISerializableImpl<Atoms>
{
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    unsigned int ui = 0;
    std::uint32_t hex = 0;
    std::uint16_t hex4 = 0;
    bool flag = false;
    bool ab = false;
    Mode mode = Mode::none;
    std::string text;

    void reset() override { *this = Atoms(); }
    Atoms() = default;
    Atoms(const Atoms &) = default;
    Atoms &operator=(const Atoms &) = default;
};

class Atoms_metaobject : public IMetaobjectImpl<Atoms>
{
public:
    Metafield<Atoms, std::uint8_t> u8{&Atoms::u8, "u8"};
    Metafield<Atoms, std::uint16_t> u16{&Atoms::u16, "u16"};
    Metafield<Atoms, std::uint32_t> u32{&Atoms::u32, "u32"};
    Metafield<Atoms, unsigned int> ui{&Atoms::ui, "ui", "%d"};
    Metafield<Atoms, std::uint32_t> hex{&Atoms::hex, "hex", "%X"};
    Metafield<Atoms, std::uint16_t> hex4{&Atoms::hex4, "hex4", "%04X"};
    Metafield<Atoms, bool> flag{&Atoms::flag, "flag"};
    Metafield<Atoms, bool> ab{&Atoms::ab, "ab", "B A"};
    Metafield<Atoms, Mode> mode{&Atoms::mode, "mode"};
    Metafield<Atoms, std::string> text{&Atoms::text, "text"};
    Atoms_metaobject();
};
Atoms_metaobject *get_metaobject(Atoms *);

// --- collections, embedded objects and pointers ---------------------------

struct Bag : ISerializableImpl<Bag>
{
    std::vector<std::uint16_t> nums;
    std::vector<std::string> strs;
    std::vector<U *> ptrs;
    std::vector<std::vector<std::uint32_t>> nested;
    bool flags[4] = {};
    std::array<std::uint8_t, 3> bytes = {};
    U inner;
    U *owned = nullptr;

    Bag() { reset(); }
    Bag(const Bag &) = delete;
    Bag &operator=(const Bag &) = delete;
    ~Bag() override { clear_owned(); }
    void reset() override
    {
        clear_owned();
        nums.clear();
        strs.clear();
        nested.clear();
        for (bool &f : flags)
            f = true;
        bytes = {9, 9, 9};
        inner = U(77);
    }

private:
    void clear_owned()
    {
        for (U *u : ptrs)
            delete u;
        ptrs.clear();
        delete owned;
        owned = nullptr;
    }
};

class Bag_metaobject : public IMetaobjectImpl<Bag>
{
public:
    Metafield<Bag, std::vector<std::uint16_t>> nums{&Bag::nums, "nums"};
    Metafield<Bag, std::vector<std::string>> strs{&Bag::strs, "strs"};
    Metafield<Bag, std::vector<U *>> ptrs{&Bag::ptrs, "ptrs"};
    Metafield<Bag, std::vector<std::vector<std::uint32_t>>> nested{&Bag::nested, "nested"};
    Metafield<Bag, bool[4]> flags{&Bag::flags, "flags"};
    Metafield<Bag, std::array<std::uint8_t, 3>> bytes{&Bag::bytes, "bytes"};
    Metafield<Bag, U> inner{&Bag::inner, "inner"};
    Metafield<Bag, U *> owned{&Bag::owned, "owned"};
    Bag_metaobject();
};
Bag_metaobject *get_metaobject(Bag *);

// --- a class without fields ------------------------------------------------

struct Empty : ISerializableImpl<Empty>
{
    int resets = 0;
    void reset() override { ++resets; }
};

class Empty_metaobject : public IMetaobjectImpl<Empty>
{
public:
    Empty_metaobject();
};
Empty_metaobject *get_metaobject(Empty *);

// --- save hooks that skip default-valued fields ----------------------------

// Throws from its save when asked to, to show that skip marks of the
// enclosing objects are cleared however the save ends.
struct Bomb : ISerializableImpl<Bomb>
{
    bool armed = false;
    void reset() override { armed = false; }
    void save(qvo::io::IArchiveNode *node) override;
};

class Bomb_metaobject : public IMetaobjectImpl<Bomb>
{
public:
    Metafield<Bomb, bool> armed{&Bomb::armed, "armed"};
    Bomb_metaobject();
};
Bomb_metaobject *get_metaobject(Bomb *);

struct Hooked : ISerializableImpl<Hooked>
{
    std::uint32_t x = 0;
    std::uint32_t y = 0; // left out of the file while 0
    Bomb bomb;
    std::uint32_t loads = 0; // counted by the load hook

    void reset() override
    {
        x = 1;
        y = 0;
        bomb.reset();
    }
    void save(qvo::io::IArchiveNode *node) override;
    void load(qvo::io::IArchiveNode *node) override;
};

class Hooked_metaobject : public IMetaobjectImpl<Hooked>
{
public:
    Metafield<Hooked, std::uint32_t> x{&Hooked::x, "x"};
    Metafield<Hooked, std::uint32_t> y{&Hooked::y, "y"};
    Metafield<Hooked, Bomb> bomb{&Hooked::bomb, "bomb"};
    Hooked_metaobject();
};
Hooked_metaobject *get_metaobject(Hooked *);

// Abstract: its metaobject cannot create objects.
struct Abstract : ISerializableImpl<Abstract>
{
    virtual void f() = 0;
};
class Abstract_metaobject : public IMetaobjectImpl<Abstract>
{
public:
    Abstract_metaobject();
};
Abstract_metaobject *get_metaobject(Abstract *);

// Set by the metaobject constructors; shows they ran before main().
extern int metaobjects_built;

} // namespace iotest

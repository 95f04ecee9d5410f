// Type objects that would give another interface's kind, each of which the
// compiler must refuse.  io_type_kind_refusals compiles this file once with
// no case, which must compile (so a refusal is the case's own), and once per
// case, which must be refused for the reason it names
// (test_type_kind_refusals.cmake).  Never built into a program.
#include "field.h"
#include "types.h"

#include <string>

using namespace qvo::io;

namespace {

// A sound atom, which some cases below alter.
struct Atom : AtomType
{
    Atom() : AtomType(AtomKind::of<kind_bool>()) {}
    std::string to_string(const void *) const override { return {}; }
    void from_string(void *, const std::string &) const override {}
};

#if defined(CASE_ATOM_OF_CLASS_KIND)
// An atom asking for the class kind.
struct Lie : AtomType
{
    Lie() : AtomType(AtomKind::of<kind_class>()) {}
    std::string to_string(const void *) const override { return {}; }
    void from_string(void *, const std::string &) const override {}
};
#elif defined(CASE_ATOM_KIND_OF_A_NUMBER)
// An atom kind made of a number rather than of the atoms' own.
struct Lie : AtomType
{
    Lie() : AtomType(static_cast<AtomKind>(kind_class)) {}
    std::string to_string(const void *) const override { return {}; }
    void from_string(void *, const std::string &) const override {}
};
#elif defined(CASE_CONTAINER_OF_ATOM_KIND)
// A collection asking for an atom's kind.
ContainerKind lie = ContainerKind::of<kind_bool>();
#elif defined(CASE_KIND_OVERRIDDEN)
// A type that gives a kind of its own over its interface's.
struct Lie : Atom
{
    int kind() const override { return kind_class; }
};
#elif defined(CASE_TYPE_OF_NO_INTERFACE)
// A type object of no interface, giving the class kind.
struct Lie : IType
{
    Lie() : IType(kind_class) {}
};
#elif defined(CASE_TYPE_COPIED_OFF_ITS_INTERFACE)
// A bare IType copied off an atom, its kind without its interface.
void lie(const Atom &atom)
{
    IType copy(atom);
    (void)copy;
}
#elif defined(CASE_FIELD_KIND_OVERRIDDEN)
// A field that tells another kind than its type object's.
struct Lie : IField
{
    int kind() const override { return kind_class; }
};
#endif

} // namespace

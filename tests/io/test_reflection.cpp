// Metaobjects, field descriptions and type objects.
#include "testmodel.h"
#include "type_walk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace iotest;
using namespace qvo::io;

namespace {

template<class C>
auto *mo_of()
{
    return get_metaobject(static_cast<C *>(nullptr));
}

std::vector<std::string> names(IMetaobject *mo)
{
    std::vector<std::string> out;
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        out.push_back((*it)->name());
    return out;
}

std::vector<int> kinds(IMetaobject *mo)
{
    std::vector<int> out;
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        out.push_back((*it)->kind());
    return out;
}

// A metaobject of its own for the replacement tests, so the shared ones stay
// without replacements.
struct LocalMeta : IMetaobjectImpl<U>
{
    explicit LocalMeta(const char *tag) : IMetaobjectImpl(tag) {}
};

} // namespace

TEST(IoReflection, FieldsInRegistrationOrderWithTheirKinds)
{
    EXPECT_EQ(names(mo_of<T>()), (std::vector<std::string>{"a", "b", "s", "p", "v"}));
    EXPECT_EQ(kinds(mo_of<T>()), (std::vector<int>{0, 3, 2, 5, 7}));
    EXPECT_EQ(kinds(mo_of<Atoms>()), (std::vector<int>{0, 0, 0, 0, 0, 0, 3, 3, 4, 2}));
    EXPECT_EQ(kinds(mo_of<Bag>()), (std::vector<int>{7, 7, 7, 7, 8, 8, 6, 5}));
    EXPECT_EQ(mo_of<T>()->tag_name(), "T");
}

TEST(IoReflection, FieldLookupIsExact)
{
    auto *mo = mo_of<Atoms>();
    EXPECT_EQ(mo->field("hex4"), &mo->hex4);
    EXPECT_EQ(mo->field("hex"), &mo->hex);
    EXPECT_EQ(mo->field("HEX"), nullptr);
    EXPECT_EQ(mo->field(""), nullptr);
}

TEST(IoReflection, AddressIsTheMemberOfTheObject)
{
    Atoms a;
    Bag b;
    EXPECT_EQ(mo_of<Atoms>()->hex4.address(&a), &a.hex4);
    EXPECT_EQ(mo_of<Bag>()->flags.address(&b), &b.flags);
    EXPECT_EQ(mo_of<Bag>()->inner.address(&b), &b.inner);
}

TEST(IoReflectionDeathTest, AddressOfAnObjectOfAnotherClassStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Atoms a;
    EXPECT_DEATH(mo_of<T>()->a.address(&a), "struc != NULL");
}

TEST(IoReflection, ObjectsKnowTheirOwnMetaobject)
{
    Bag b;
    ISerializable *s = &b;
    EXPECT_EQ(s->metaobject(), mo_of<Bag>());
    EXPECT_EQ(s->id(), "");
}

TEST(IoReflection, CreateMakesADefaultObjectOrRefuses)
{
    std::unique_ptr<ISerializable> made(mo_of<Bag>()->create());
    ASSERT_NE(dynamic_cast<Bag *>(made.get()), nullptr);
    EXPECT_TRUE(static_cast<Bag *>(made.get())->flags[0]);
    try {
        mo_of<Abstract>()->create();
        FAIL() << "no exception";
    } catch (const not_sup &e) {
        EXPECT_STREQ(e.what(), "Action not supported");
    }
}

TEST(IoReflection, ResolveWithoutReplacementsGivesTheClassForAnyTag)
{
    for (const char *tag : {"T", "", "Other"}) {
        EXPECT_EQ(mo_of<T>()->resolve(tag, true), mo_of<T>());
        EXPECT_EQ(mo_of<T>()->resolve(tag, false), mo_of<T>());
    }
    EXPECT_FALSE(mo_of<T>()->has_replacements());
}

TEST(IoReflection, ResolveWithReplacements)
{
    // Each replacement lists itself, so it answers only for its own tag.
    LocalMeta base("base"), first("first"), second("second"), nested("nested");
    first.add_replacement(&first);
    nested.add_replacement(&nested);
    second.add_replacement(&nested);
    EXPECT_FALSE(base.has_replacements());
    base.add_replacement(&first);
    base.add_replacement(&second);
    EXPECT_TRUE(base.has_replacements());

    EXPECT_EQ(base.resolve("base", true), &base);
    EXPECT_EQ(base.resolve("first", true), &first);
    EXPECT_EQ(base.resolve("second", true), &second);
    EXPECT_EQ(base.resolve("nested", true), &nested);
    EXPECT_EQ(base.resolve("none", false), nullptr);
    try {
        base.resolve("none", true);
        FAIL() << "no exception";
    } catch (const class_replacement_resolution_failed &e) {
        EXPECT_STREQ(e.what(), "Can not find a class for a tagname none");
    }
}

TEST(IoReflection, AReplacementWithoutReplacementsAnswersForAnyTag)
{
    LocalMeta base("base"), open("open"), later("later");
    base.add_replacement(&open);
    base.add_replacement(&later);
    EXPECT_EQ(base.resolve("later", true), &open);
    EXPECT_EQ(base.resolve("base", true), &base);
}

TEST(IoReflection, SkipFlagsAndClearSkips)
{
    auto *mo = mo_of<Atoms>();
    mo->hex.set_skipped(true);
    mo->text.set_skipped(true);
    EXPECT_TRUE(mo->hex.skipped());
    mo->clear_skips();
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        EXPECT_FALSE((*it)->skipped()) << (*it)->name();
}

TEST(IoReflection, SkipGuardClearsOnlyWhatItSet)
{
    auto *mo = mo_of<Atoms>();
    {
        skip_guard g;
        g.skip(mo->u8);
        g.skip(mo->u16, false);
        EXPECT_TRUE(mo->u8.skipped());
        EXPECT_FALSE(mo->u16.skipped());
    }
    EXPECT_FALSE(mo->u8.skipped());
}

TEST(IoReflection, OwningPolymorphicPointerCreate)
{
    PointerType<U> type;
    U *slot = nullptr;
    EXPECT_TRUE(type.can_create());
    type.create(&slot, "anything");
    ASSERT_NE(slot, nullptr);
    U *before = slot;
    before->n = 3;
    type.create(&slot, "U");
    EXPECT_EQ(slot, before);
    EXPECT_EQ(slot->n, 3u);
    EXPECT_EQ(type.pointee(&slot), static_cast<ISerializable *>(before));
    type.set_null(&slot); // deletes (a leak shows under the sanitizer)
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(type.is_null(&slot));
    EXPECT_EQ(type.target_type()->kind(), kind_class);
}

TEST(IoReflection, OwnedAndBorrowedPointerVariants)
{
    PointerTypeBase<1, 0, U> owned;
    U *slot = nullptr;
    owned.create(&slot, "ignored");
    ASSERT_NE(slot, nullptr);
    owned.set_null(&slot);
    EXPECT_EQ(slot, nullptr);

    PointerTypeBase<0, 0, U> borrowed;
    U object(5);
    U *ref = &object;
    EXPECT_FALSE(borrowed.can_create());
    borrowed.set_null(&ref);
    EXPECT_EQ(ref, &object);
    U *none = nullptr;
    borrowed.create(&none, "U");
    EXPECT_EQ(none, nullptr);
}

TEST(IoReflection, ContainersAndArrays)
{
    Bag b;
    auto *mo = mo_of<Bag>();
    auto *nums = dynamic_cast<const IContainerType *>(mo->nums.type());
    auto *flags = dynamic_cast<const IContainerType *>(mo->flags.type());
    ASSERT_TRUE(nums && flags);
    EXPECT_TRUE(nums->resizable());
    EXPECT_FALSE(flags->resizable());

    b.nums = {4, 5};
    nums->resize(&b.nums, 4);
    EXPECT_EQ(b.nums, (std::vector<std::uint16_t>{4, 5, 0, 0}));
    const auto addresses = nums->elements(&b.nums);
    ASSERT_EQ(addresses.size(), 4u);
    EXPECT_EQ(addresses[1], &b.nums[1]);

    EXPECT_EQ(flags->elements(&b.flags).size(), 4u);
    EXPECT_EQ(flags->elements(&b.flags)[3], &b.flags[3]);
    EXPECT_THROW(flags->resize(&b.flags, 2), not_sup);
}

// The archive casts a type object by the kind it gives: every type object
// of the io model, each kind among them, is the one interface its kind
// names.
TEST(Reflection, EveryTypeIsTheInterfaceItsKindNames)
{
    Atoms atoms;
    Bag bag;
    bag.ptrs.push_back(new U(1));
    bag.owned = new U(2);
    T t;
    zor::test::TypeWalk walk;
    walk.object(&atoms);
    walk.object(&bag);
    walk.object(&t);
    EXPECT_EQ(walk.wrong, std::set<std::string>{});
    const std::set<int> all = {kind_int,     kind_string, kind_bool,      kind_enum,
                               kind_pointer, kind_class,  kind_container, kind_array};
    EXPECT_EQ(walk.kinds, all);
}

namespace reflectiontest {

// A type object the interfaces' constructors cannot keep out: one of two
// interfaces, an atom and an embedded U at once.  Either side gives its own
// interface's kind (no type can give another), yet the archive would take it
// for whichever side it was handed, so the walk must refuse it by name, and
// without following it as the other.
struct TwoFacedType : AtomType, ClassType<U>
{
    TwoFacedType() : AtomType(AtomKind::of<kind_bool>()) {}
    std::string to_string(const void *) const override { return {}; }
    void from_string(void *, const std::string &) const override {}
};

struct Holder : ISerializableImpl<Holder>
{
    bool flag = false;
    U after;
    void reset() override { flag = false; }
};

// Holder's flag, described through the two-faced type's atom side.
class TwoFacedField : public Field
{
public:
    TwoFacedField() : Field(static_cast<AtomType *>(&type_), "flag") {}
    void *address(ISerializable *object) const override { return &static_cast<Holder *>(object)->flag; }

private:
    TwoFacedType type_;
};

class Holder_metaobject : public IMetaobjectImpl<Holder>
{
public:
    TwoFacedField flag;
    Metafield<Holder, U> after{&Holder::after, "after"};
    Holder_metaobject() : IMetaobjectImpl("Holder") { add_fields({&flag, &after}); }
};
Holder_metaobject *get_metaobject(Holder *);
QVO_IO_DEFINE_METAOBJECT(Holder)

} // namespace reflectiontest

// The walk fails by the type's name where a type object is not the one
// interface its kind names, and goes on past it: its flag's bool is never
// taken for a U, and the class after it is still checked.
TEST(Reflection, ATypeOfTwoInterfacesIsNamedAndNotFollowed)
{
    reflectiontest::Holder holder;
    zor::test::TypeWalk walk;
    walk.object(&holder);
    EXPECT_EQ(walk.wrong, std::set<std::string>{"Holder.flag: reflectiontest::TwoFacedType (kind 3, 2 interfaces)"});
    EXPECT_EQ(walk.kinds, (std::set<int>{kind_bool, kind_int, kind_class}));

    // Handed as its other side it gives that side's kind, and is refused
    // all the same.
    reflectiontest::TwoFacedType type;
    EXPECT_EQ(zor::test::kindFault(static_cast<const IClassType *>(&type)), "2 interfaces");
    EXPECT_EQ(static_cast<const IClassType &>(type).kind(), kind_class);
    EXPECT_EQ(static_cast<const IAtomType &>(type).kind(), kind_bool);
    EXPECT_EQ(zor::test::kindFault(get_metaobject(&holder)->after.type()), "");
}

// The data-word counts a response accepts, as the terminal window's editors
// show and store them, without a window.
#include "legal_table.h"
#include "rt_legal.h"

#include <gtest/gtest.h>

#include <bitset>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

using zor::device::legal_table;

namespace {

// One stored table and the view expected from it. A shown field that the choice does not use is
// expected to be 0, so a value leaking into another editor fails the row.
struct ViewCase
{
    const char *name;
    std::uint32_t th;
    // For the range types the lower bound sits in the upper half-word and the upper bound in the
    // lower one: 0x40008 is 4 to 8.
    std::uint32_t bh;
    // Empty for a type code that matches no choice, such as 7; the shown numbers are then all 0.
    std::optional<rt_legal::Type> choice;
    std::uint32_t exactly;
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t set;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewCase; without it a failing row would be printed as raw bytes.
void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

class LegalView : public ::testing::TestWithParam<ViewCase>
{};

TEST_P(LegalView, ShownAsStored)
{
    legal_table table;
    table.th = GetParam().th;
    table.bh = GetParam().bh;
    // The view fills in or trims bounds: type 2 with 0x50000 has no upper bound and shows 5 to 32,
    // type 3 with 0x9 shows 1 to 9, and in 0x1230145 the halves 0x123 and 0x145 come out as 0x23
    // and 0x45.
    const rt_legal::View v = rt_legal::view(table);
    EXPECT_EQ(v.choice, GetParam().choice);
    EXPECT_EQ(v.exactly, GetParam().exactly);
    EXPECT_EQ(v.from, GetParam().from);
    EXPECT_EQ(v.to, GetParam().to);
    EXPECT_EQ(v.set, GetParam().set);
}

// The last argument makes the row names part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, LegalView,
    ::testing::Values(ViewCase{"Any", 0, 32, rt_legal::Any, 0, 0, 0, 0},
                      ViewCase{"Exactly5", 1, 5, rt_legal::Exactly, 5, 0, 0, 0},
                      ViewCase{"FromTo4To8", 4, 0x40008, rt_legal::FromTo, 0, 4, 8, 0},
                      // Types 2 and 3 keep one bound: the open end is shown as the module takes it.
                      ViewCase{"FromOnly5", 2, 0x50000, rt_legal::FromTo, 0, 5, 32, 0},
                      ViewCase{"ToOnly9", 3, 0x9, rt_legal::FromTo, 0, 1, 9, 0},
                      ViewCase{"FromTo5Then9", 3, 0x50009, rt_legal::FromTo, 0, 5, 9, 0},
                      // Type 4 shows what it holds, zeros included.
                      ViewCase{"FromToZero", 4, 0, rt_legal::FromTo, 0, 0, 0, 0},
                      ViewCase{"FromToHighBitsDropped", 4, 0x1230145, rt_legal::FromTo, 0, 0x23, 0x45, 0},
                      ViewCase{"GivenSet", 5, 0x80000001, rt_legal::Given, 0, 0, 0, 0x80000001},
                      ViewCase{"UnknownType", 7, 3, std::nullopt, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtLegal, PadFlagsOfASet)
{
    // The two forms are inverted: a set bit in the word means a cleared flag at the same index, so
    // bits 0 and 31 clear flags 0 and 31.
    std::bitset<32> allowed = rt_legal::allowedOfSet(0x80000001);
    EXPECT_FALSE(allowed[0]);
    EXPECT_FALSE(allowed[31]);
    for (int i = 1; i < 31; ++i)
        EXPECT_TRUE(allowed[i]) << i;
    // An empty set refuses nothing, so all 32 flags come back true.
    allowed = rt_legal::allowedOfSet(0);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(allowed[i]) << i;
}

TEST(RtLegal, SetOfPadFlags)
{
    std::bitset<32> allowed;
    allowed.set();
    EXPECT_EQ(rt_legal::setOfAllowed(allowed), 0u);
    allowed[1] = false;
    allowed[2] = false;
    // Flags 1 and 2 are off, which gives 2 + 4 = 6.
    EXPECT_EQ(rt_legal::setOfAllowed(allowed), 0x6u);
    allowed.reset();
    EXPECT_EQ(rt_legal::setOfAllowed(allowed), 0xFFFFFFFFu);
    // Counts the pad has no button for count as refused.
    allowed = std::bitset<32>(0xFFu);
    EXPECT_EQ(rt_legal::setOfAllowed(allowed), 0xFFFFFF00u);
}

struct RestrictCase
{
    const char *name;
    std::uint32_t type;
    std::uint32_t value;
    bool restricts;
};

void PrintTo(const RestrictCase &c, std::ostream *os)
{
    *os << c.name;
}

class LegalRestricts : public ::testing::TestWithParam<RestrictCase>
{};

TEST_P(LegalRestricts, MaskFlag)
{
    // A rule counts as restricting only if it refuses something: 0x10020 spans 1 to 32 and gives
    // false, 0x10008 stops at 8 and gives true. Type 0 gives false whatever its value.
    EXPECT_EQ(rt_legal::restricts(GetParam().type, GetParam().value), GetParam().restricts);
}

INSTANTIATE_TEST_SUITE_P(Rules, LegalRestricts,
                         ::testing::Values(RestrictCase{"Any", 0, 0, false}, RestrictCase{"AnyWithValue", 0, 5, false},
                                           RestrictCase{"Exactly32", 1, 32, true},
                                           RestrictCase{"From1To32", 4, 0x10020, false},
                                           RestrictCase{"From1To8", 4, 0x10008, true},
                                           RestrictCase{"EmptySet", 5, 0, false}, RestrictCase{"SetOfOne", 5, 1, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtLegal, StoreSaysWhetherTheTableChanged)
{
    legal_table table; // any count: type 0, value 32
    // Type 0 is stored with value 32 even when 0 is passed, so this matches the fresh table and
    // reports no change.
    EXPECT_FALSE(rt_legal::store(table, 0, 0));
    EXPECT_EQ(table.th, 0u);
    EXPECT_EQ(table.bh, 32u);
    EXPECT_TRUE(rt_legal::store(table, 1, 5));
    EXPECT_EQ(table.th, 1u);
    EXPECT_EQ(table.bh, 5u);
    EXPECT_FALSE(rt_legal::store(table, 1, 5));
    // fromToValue packs the bounds as (4 << 16) | 8, which is 0x40008.
    EXPECT_TRUE(rt_legal::store(table, 4, rt_legal::fromToValue(4, 8)));
    EXPECT_EQ(table.th, 4u);
    EXPECT_EQ(table.bh, 0x40008u);
    EXPECT_TRUE(rt_legal::store(table, 5, 0x6));
    EXPECT_EQ(table.bh, 0x6u);
    EXPECT_TRUE(rt_legal::store(table, 0, 0));
    EXPECT_EQ(table.th, 0u);
    EXPECT_EQ(table.bh, 32u);
}

} // namespace

namespace {

struct RuleCase
{
    const char *name;
    std::optional<rt_legal::Type> choice;
    std::optional<std::uint32_t> type; // none: no rule
    // Not compared when type is empty, because the test returns before reaching it.
    std::uint32_t value;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class LegalRule : public ::testing::TestWithParam<RuleCase>
{};

// Typed: exactly 7, from 4 to 9; the pad's set refuses counts 1 and 2.
TEST_P(LegalRule, OfTheChoiceMade)
{
    // Every row passes the same editor contents; the choice alone decides which of them becomes
    // the value, for example (4 << 16) | 9 = 0x40009 for FromTo.
    const std::optional<rt_legal::Rule> rule = rt_legal::ruleOf(GetParam().choice, 7, 4, 9, 0x6);
    // This must be an ASSERT: it ends the test on a mismatch, so neither optional is dereferenced
    // empty below.
    ASSERT_EQ(rule.has_value(), GetParam().type.has_value());
    if (!rule)
        return;
    // Comparing as a number ties the enumerators to the type codes kept in the table.
    EXPECT_EQ(std::uint32_t(rule->type), *GetParam().type);
    EXPECT_EQ(rule->value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Editors, LegalRule,
                         ::testing::Values(RuleCase{"Any", rt_legal::Any, 0, 0},
                                           RuleCase{"Exactly", rt_legal::Exactly, 1, 7},
                                           RuleCase{"FromTo", rt_legal::FromTo, 4, 0x40009},
                                           RuleCase{"Given", rt_legal::Given, 5, 0x6},
                                           // The editors offer no single bound.
                                           RuleCase{"FromOnly", rt_legal::From, std::nullopt, 0},
                                           RuleCase{"None", std::nullopt, std::nullopt, 0}));

} // namespace

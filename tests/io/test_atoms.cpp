// Atom conversions: integer formats, widths and wrap, booleans, enumerations,
// strings.
#include "iotesthelpers.h"
#include "testmodel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace iotest;
using qvo::io::IAtomType;
using qvo::io::IField;

namespace {

Atoms_metaobject &mo()
{
    return *get_metaobject(static_cast<Atoms *>(nullptr));
}

std::string text_of(IField &f, Atoms &o)
{
    return dynamic_cast<const IAtomType *>(f.type())->to_string(f.address(&o));
}

void read_into(IField &f, Atoms &o, const std::string &text)
{
    dynamic_cast<const IAtomType *>(f.type())->from_string(f.address(&o), text);
}

struct WriteCase
{
    const char *field;
    std::function<void(Atoms &)> set;
    const char *expected;
};

struct ReadCase
{
    const char *field;
    const char *text;
    std::function<std::uint64_t(const Atoms &)> get;
    std::uint64_t expected;
};

std::uint64_t u8(const Atoms &a)
{
    return a.u8;
}
std::uint64_t u16(const Atoms &a)
{
    return a.u16;
}
std::uint64_t u32(const Atoms &a)
{
    return a.u32;
}
std::uint64_t hex(const Atoms &a)
{
    return a.hex;
}
std::uint64_t hex4(const Atoms &a)
{
    return a.hex4;
}
std::uint64_t mode(const Atoms &a)
{
    return std::uint64_t(a.mode);
}

} // namespace

TEST(IoAtoms, IntegersAndEnumerationsAreWrittenWithTheirFormat)
{
    const WriteCase cases[] = {
        {"hex", [](Atoms &a) { a.hex = 255; }, "FF"},
        {"hex", [](Atoms &a) { a.hex = 0; }, "0"},
        {"hex", [](Atoms &a) { a.hex = 0xDEADBEEF; }, "DEADBEEF"},
        {"hex4", [](Atoms &a) { a.hex4 = 0x1F; }, "001F"},
        {"hex4", [](Atoms &a) { a.hex4 = 0xABCD; }, "ABCD"},
        {"u32", [](Atoms &a) { a.u32 = 0xFFFFFFFFu; }, "-1"},
        {"u32", [](Atoms &a) { a.u32 = 0x80000000u; }, "-2147483648"},
        {"u32", [](Atoms &a) { a.u32 = 123456; }, "123456"},
        {"u16", [](Atoms &a) { a.u16 = 65535; }, "65535"},
        {"u8", [](Atoms &a) { a.u8 = 200; }, "200"},
        {"ui", [](Atoms &a) { a.ui = 7; }, "7"},
        {"mode", [](Atoms &a) { a.mode = Mode::last; }, "10"},
        {"mode", [](Atoms &a) { a.mode = Mode::none; }, "0"},
    };
    for (const auto &c : cases) {
        Atoms a;
        c.set(a);
        EXPECT_EQ(text_of(*mo().field(c.field), a), c.expected) << c.field;
    }
}

TEST(IoAtoms, IntegersAreReadWithTheirFormatAndCutToTheirWidth)
{
    const ReadCase cases[] = {
        {"hex", "FF", hex, 255},
        {"hex", "ff", hex, 255},
        {"hex", "", hex, 0},
        {"hex", "zz", hex, 0},
        {"hex", "  1F", hex, 31},
        {"hex", "1Fzz", hex, 31},
        {"hex", "0x1A", hex, 26},
        {"hex", "FFFFFFFF", hex, 0xFFFFFFFFu},
        {"hex4", "001F", hex4, 31},
        {"hex4", "12345", hex4, 0x1234}, // the format's width of 4
        {"u16", "65541", u16, 5},        // 2^16 + 5
        {"u16", "-1", u16, 65535},
        {"u8", "257", u8, 1},
        {"u8", "-1", u8, 255},
        {"u32", "-1", u32, 0xFFFFFFFFu},
        {"u32", "4294967295", u32, 0xFFFFFFFFu},
        {"u32", "-2147483648", u32, 0x80000000u},
        {"u32", "12abc", u32, 12},
        {"u32", "abc", u32, 0},
        {"u32", " +7", u32, 7},
        {"u32", "- 7", u32, 0},
        // Far out of range: a defined result (saturated, then cut), no UB.
        {"u32", "99999999999999999999999", u32, 0xFFFFFFFFu},
        {"u32", "-99999999999999999999999", u32, 0},
        {"mode", "10", mode, 10},
        {"mode", "3", mode, 3},
    };
    for (const auto &c : cases) {
        Atoms a;
        a.u8 = 99, a.u16 = 99, a.u32 = 99, a.hex = 99, a.hex4 = 99, a.mode = Mode::first;
        read_into(*mo().field(c.field), a, c.text);
        EXPECT_EQ(c.get(a), c.expected) << c.field << " <- \"" << c.text << '"';
    }
}

TEST(IoAtoms, EveryThirtyTwoBitValueSurvivesTheDefaultFormat)
{
    for (std::uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        Atoms a;
        a.u32 = v;
        const std::string text = text_of(mo().u32, a);
        Atoms b;
        read_into(mo().u32, b, text);
        EXPECT_EQ(b.u32, v) << text;
    }
}

TEST(IoAtoms, BooleansWithoutFormat)
{
    Atoms a;
    a.flag = true;
    EXPECT_EQ(text_of(mo().flag, a), "TRUE");
    a.flag = false;
    EXPECT_EQ(text_of(mo().flag, a), "FALSE");

    const std::pair<const char *, bool> reads[] = {
        {"TRUE", true}, {"YES", true},  {"ON", true},     {"true", false}, {"1", false},
        {"", false},    {"yes", false}, {"FALSE", false}, {"B", false},    {" TRUE", false},
    };
    for (const auto &[text, expected] : reads) {
        Atoms b;
        b.flag = !expected;
        read_into(mo().flag, b, text);
        EXPECT_EQ(b.flag, expected) << '"' << text << '"';
    }
}

TEST(IoAtoms, BooleansWithTheirOwnTexts)
{
    Atoms a;
    a.ab = true;
    EXPECT_EQ(text_of(mo().ab, a), "B");
    a.ab = false;
    EXPECT_EQ(text_of(mo().ab, a), "A");

    const std::pair<const char *, bool> reads[] = {
        {"B", true}, {"TRUE", true}, {"ON", true}, {"A", false}, {"b", false}, {"", false},
    };
    for (const auto &[text, expected] : reads) {
        Atoms b;
        b.ab = !expected;
        read_into(mo().ab, b, text);
        EXPECT_EQ(b.ab, expected) << '"' << text << '"';
    }
}

TEST(IoAtoms, StringsAreTheirBytesUnchanged)
{
    Atoms a;
    a.text = std::string("a b\x01\xFF\0z", 7);
    EXPECT_EQ(text_of(mo().text, a), a.text);
    Atoms b;
    read_into(mo().text, b, a.text);
    EXPECT_EQ(b.text, a.text);
}

TEST(IoAtoms, EveryAtomSurvivesTheFile)
{
    Atoms a;
    a.u8 = 250, a.u16 = 40000, a.u32 = 0xF0000001u, a.ui = 3, a.hex = 0xABC, a.hex4 = 0x0F0F;
    a.flag = true, a.ab = true, a.mode = Mode::last, a.text = "Привет <&>";
    const QByteArray xml = write_xml(&a);
    EXPECT_TRUE(xml.contains("<hex>ABC</hex>"));
    EXPECT_TRUE(xml.contains("<hex4>0F0F</hex4>"));
    EXPECT_TRUE(xml.contains("<ab>B</ab>"));
    EXPECT_TRUE(xml.contains("<u32>-268435455</u32>"));

    Atoms b;
    ASSERT_EQ(read_xml(xml, &b), 0);
    EXPECT_EQ(b.u8, a.u8);
    EXPECT_EQ(b.u16, a.u16);
    EXPECT_EQ(b.u32, a.u32);
    EXPECT_EQ(b.ui, a.ui);
    EXPECT_EQ(b.hex, a.hex);
    EXPECT_EQ(b.hex4, a.hex4);
    EXPECT_EQ(b.flag, a.flag);
    EXPECT_EQ(b.ab, a.ab);
    EXPECT_EQ(b.mode, a.mode);
    EXPECT_EQ(b.text, a.text);
}

TEST(IoAtoms, AFormatThatIsNotOneIntegerConversionFallsBackToDecimal)
{
    for (const char *bad : {"%s", "%d %d", "%ld", "abc", "%", "%n"}) {
        qvo::io::AtomTypeInt<std::uint32_t> type;
        type.init(bad, false);
        std::uint32_t v = 0xFFFFFFFFu;
        EXPECT_EQ(type.to_string(&v), "-1") << bad;
        type.from_string(&v, "12");
        EXPECT_EQ(v, 12u) << bad;
    }
    qvo::io::AtomTypeInt<std::uint32_t> withText;
    withText.init("id=%u;", false);
    std::uint32_t v = 7;
    EXPECT_EQ(withText.to_string(&v), "id=7;");
    withText.from_string(&v, "id=9;");
    EXPECT_EQ(v, 9u);
    withText.from_string(&v, "x=9;");
    EXPECT_EQ(v, 0u);
}

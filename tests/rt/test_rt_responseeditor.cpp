// The rules by which the terminal window edits a response, without a window:
// the rt_des fields of the flag boxes, the word count and its defaults, the
// words after a reset, a new response, the pause and the enabling of the boxes.
#include "rt_config.h"
#include "rtresponseeditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using zor::device::RtConfig;
using zor::device::RtResponse;
using zor::device::RtResponseTable;
using zor::device::wgword;

namespace {

struct FieldCase
{
    const char *name;
    int selector;
    int value;
    std::uint32_t rtDes; // after storing value on rt_des 0
    bool brwarx;
    int read; // the field read back
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class Field : public ::testing::TestWithParam<FieldCase>
{};

TEST_P(Field, StoredInItsBit)
{
    const FieldCase &c = GetParam();
    RtResponse r;
    RtResponseEditor editor(r);
    EXPECT_TRUE(rt_response::knownField(c.selector));
    EXPECT_TRUE(editor.setField(c.selector, c.value));
    EXPECT_EQ(r.rt_des, c.rtDes);
    EXPECT_EQ(r.brwarx, c.brwarx);
    EXPECT_EQ(editor.field(c.selector), c.read);
    // The same value again is no change.
    EXPECT_FALSE(editor.setField(c.selector, c.value));
    EXPECT_EQ(r.rt_des, c.rtDes);
}

INSTANTIATE_TEST_SUITE_P(Selectors, Field,
                         ::testing::Values(FieldCase{"Wa", rt_response::WA, 1, 0x100, false, 1},
                                           FieldCase{"ComIllegal", rt_response::COM_ILLEGAL, 1, 0x20000, false, 1},
                                           FieldCase{"LegalTable", rt_response::LEGAL_TABLE, 1, 0x10000, false, 1},
                                           FieldCase{"SwDis", rt_response::SW_DIS, 1, 0x8000, false, 1},
                                           FieldCase{"WrongCh", rt_response::WRONG_CH, 1, 0x4000, false, 1},
                                           FieldCase{"LcmdDw", rt_response::LCMD_DW, 1, 0x2000, false, 1},
                                           FieldCase{"SwbSav", rt_response::SWB_SAV, 1, 0x1000, false, 1},
                                           FieldCase{"DbcaBcstart", rt_response::DBCA_BCSTART, 1, 0x80, false, 1},
                                           FieldCase{"Dbca", rt_response::DBCA, 1, 0x40, false, 1},
                                           // One-bit fields take bit 0 of the value.
                                           FieldCase{"WaOfThree", rt_response::WA, 3, 0x100, false, 1},
                                           FieldCase{"Count", rt_response::DW_COU, 6, 0x6, false, 6},
                                           // The count keeps six bits.
                                           FieldCase{"CountOf70", rt_response::DW_COU, 70, 0x6, false, 6},
                                           FieldCase{"CountFromCommand", rt_response::DW_COU, 63, 0x3F, false, 63},
                                           FieldCase{"Brwarx", rt_response::BRWARX, 5, 0x0, true, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtResponseEditor, ClearingABitKeepsTheOthers)
{
    RtResponse r;
    r.rt_des = 0x3F | 0x100 | 0x1000;
    RtResponseEditor editor(r);
    EXPECT_TRUE(editor.setField(rt_response::WA, 0));
    EXPECT_EQ(r.rt_des, 0x103Fu);
    EXPECT_TRUE(editor.setField(rt_response::DW_COU, 2));
    EXPECT_EQ(r.rt_des, 0x1002u);
    EXPECT_EQ(editor.field(rt_response::SWB_SAV), 1);
    EXPECT_EQ(editor.field(rt_response::WA), 0);
}

TEST(RtResponseEditor, UnknownSelectorChangesNothing)
{
    RtResponse r;
    r.rt_des = 0x1234;
    RtResponseEditor editor(r);
    for (int selector : {-2, 0, 3, 27, 31}) {
        EXPECT_FALSE(rt_response::knownField(selector)) << selector;
        EXPECT_FALSE(editor.setField(selector, 1)) << selector;
        EXPECT_EQ(editor.field(selector), std::nullopt) << selector;
    }
    EXPECT_EQ(r.rt_des, 0x1234u);
    EXPECT_FALSE(r.brwarx);
}

struct CountCase
{
    const char *name;
    std::uint32_t rtDes;
    RtSection section;
    std::uint16_t tag;
    int count;
};

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

class DefaultCount : public ::testing::TestWithParam<CountCase>
{};

TEST_P(DefaultCount, OfTheResponseKind)
{
    EXPECT_EQ(rt_response::defaultWordCount(GetParam().rtDes, GetParam().section, GetParam().tag), GetParam().count);
}

// Tags of terminal 5: 0x2C11 transmit mode code 17, 0x2C02 transmit mode code
// 2, 0x2811 receive mode code 17, 0x2C60 transmit subaddress 3.
INSTANTIATE_TEST_SUITE_P(Responses, DefaultCount,
                         ::testing::Values(CountCase{"Receive", 0x3F, RtSection::Receive, 0x2860, 0},
                                           CountCase{"Transmit", 0x3F, RtSection::Transmit, 0x2C60, 32},
                                           CountCase{"DbcaSendsNone", 0x40, RtSection::Transmit, 0x2C60, 0},
                                           CountCase{"LcmdDwSendsOne", 0x2000, RtSection::Receive, 0x2860, 1},
                                           CountCase{"DbcaBeforeLcmdDw", 0x2040, RtSection::Transmit, 0x2C60, 0},
                                           CountCase{"TransmitModeCode17", 0x3F, RtSection::ModeCodes0, 0x2C11, 1},
                                           CountCase{"TransmitModeCode2", 0x3F, RtSection::ModeCodes0, 0x2C02, 0},
                                           CountCase{"ReceiveModeCode17", 0x3F, RtSection::ModeCodes0, 0x2811, 0},
                                           CountCase{"Sa31ModeCode17", 0x3F, RtSection::ModeCodes31, 0x2FF1, 1},
                                           CountCase{"NoSection", 0x3F, static_cast<RtSection>(4), 0x2C60, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtResponseEditor, CountEditor)
{
    EXPECT_TRUE(rt_response::countFromCommand(0x103F));
    EXPECT_FALSE(rt_response::countFromCommand(0x1005));
    EXPECT_EQ(rt_response::shownWordCount(0x103F, 32), 32);
    EXPECT_EQ(rt_response::shownWordCount(0x1005, 32), 5);
    EXPECT_EQ(rt_response::shownWordCount(0x0, 32), 0);
    EXPECT_FALSE(rt_response::countLocked(0x103F));
    EXPECT_TRUE(rt_response::countLocked(0x2000));
    EXPECT_TRUE(rt_response::countLocked(0x40));
}

TEST(RtResponseEditor, ResizeGivesNewWordsTheDataWordDefaults)
{
    RtResponse r;
    wgword first;
    first.wg_pw = 0x5;
    first.co_da = 0x1234;
    r.datawords.push_back(first);
    RtResponseEditor editor(r);
    EXPECT_TRUE(editor.resizeWords(3));
    ASSERT_EQ(r.datawords.size(), 3u);
    EXPECT_EQ(r.datawords[0].wg_pw, 0x5u);
    EXPECT_EQ(r.datawords[0].co_da, 0x1234u);
    for (int i : {1, 2}) {
        EXPECT_EQ(r.datawords[i].wg_pw, 0x21u) << i;
        EXPECT_EQ(r.datawords[i].co_da, 0u) << i;
    }
    EXPECT_FALSE(editor.resizeWords(3));
    EXPECT_TRUE(editor.resizeWords(0));
    EXPECT_TRUE(r.datawords.empty());
}

TEST(RtResponseEditor, StoreWordValuesKeepsTheCodingBits)
{
    RtResponse r;
    r.datawords.resize(2);
    r.datawords[0].co_da = 0x10001;
    r.datawords[1].co_da = 0x2;
    RtResponseEditor editor(r);
    // A third word in the buffer has no data word to go to.
    EXPECT_TRUE(editor.storeWordValues({0x0001, 0xBEEF, 0x7}));
    EXPECT_EQ(r.datawords[0].co_da, 0x10001u);
    EXPECT_EQ(r.datawords[1].co_da, 0xBEEFu);
    ASSERT_EQ(r.datawords.size(), 2u);
    EXPECT_FALSE(editor.storeWordValues({0x0001, 0xBEEF}));
    // A shorter buffer leaves the words beyond it.
    EXPECT_TRUE(editor.storeWordValues({0x0002}));
    EXPECT_EQ(r.datawords[0].co_da, 0x10002u);
    EXPECT_EQ(r.datawords[1].co_da, 0xBEEFu);
}

TEST(RtResponseEditor, StatusWordValue)
{
    RtResponse r;
    r.statusword.co_da = 0x1ABCD;
    RtResponseEditor(r).setStatusWordValue(0x2C00);
    EXPECT_EQ(r.statusword.co_da, 0x12C00u);
}

struct ResetCase
{
    const char *name;
    std::uint32_t wgPw;
    std::uint32_t coDa;
    bool dataWord;
    std::uint32_t gap;
    unsigned rt;
    std::uint32_t wgPwAfter;
    std::uint32_t coDaAfter;
};

void PrintTo(const ResetCase &c, std::ostream *os)
{
    *os << c.name;
}

class ResetCode : public ::testing::TestWithParam<ResetCase>
{};

TEST_P(ResetCode, ControlWordsOfTheKind)
{
    wgword w;
    w.wg_pw = GetParam().wgPw;
    w.co_da = GetParam().coDa;
    rt_response::resetWordCode(w, GetParam().dataWord, GetParam().gap, GetParam().rt);
    EXPECT_EQ(w.wg_pw, GetParam().wgPwAfter);
    EXPECT_EQ(w.co_da, GetParam().coDaAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ResetCode,
    ::testing::Values(ResetCase{"DataWordAllOnes", 0xFFFFFFFF, 0xFFFFFFFF, true, 8, 5, 0x21, 0xFFFF},
                      ResetCase{"DataWordDefaults", 0x1, 0x0, true, 8, 5, 0x21, 0x0},
                      // A data word takes no gap, whatever the terminal's.
                      ResetCase{"DataWordValueKept", 0x00400001, 0x1BEEF, true, 8, 5, 0x21, 0xBEEF},
                      ResetCase{"StatusWordAllOnes", 0xFFFFFFFF, 0xFFFFFFFF, false, 8, 5, 0x00080001, 0x12800},
                      ResetCase{"StatusWordOfTerminal31", 0x1, 0x0, false, 0x20, 31, 0x00200001, 0x1F800},
                      ResetCase{"StatusWordFlagsCleared", 0x1, 0x2C05, false, 0, 5, 0x1, 0x12800},
                      ResetCase{"StatusWordAddressFiveBits", 0x1, 0x0, false, 0, 37, 0x1, 0x12800}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtResponseEditor, SectionOfDialogType)
{
    EXPECT_EQ(rt_response::sectionOfType(0), RtSection::Transmit);    // transmit
    EXPECT_EQ(rt_response::sectionOfType(1), RtSection::Receive);     // receive
    EXPECT_EQ(rt_response::sectionOfType(2), RtSection::ModeCodes0);  // mode codes of subaddress 0
    EXPECT_EQ(rt_response::sectionOfType(3), RtSection::ModeCodes31); // of subaddress 31
    EXPECT_EQ(rt_response::sectionOfType(4), RtSection::ModeCodes0);  // of 0 and 31 together
    EXPECT_EQ(rt_response::sectionOfType(5), std::nullopt);
}

struct NewCase
{
    const char *name;
    RtSection section;
    unsigned tx;
    unsigned sa;
    unsigned code;
    std::uint16_t tag;
    std::uint32_t rtDes;
    std::size_t words;
};

void PrintTo(const NewCase &c, std::ostream *os)
{
    *os << c.name;
}

class NewResponse : public ::testing::TestWithParam<NewCase>
{};

TEST_P(NewResponse, StartsAsItsKindDoes)
{
    const NewCase &c = GetParam();
    const RtResponse r = rt_response::newResponse(5, c.section, c.tx, c.sa, c.code, 8);
    EXPECT_EQ(r.entry_tag, c.tag);
    EXPECT_EQ(r.rt_des, c.rtDes);
    EXPECT_EQ(r.statusword.wg_pw, 0x00080001u);
    EXPECT_EQ(r.statusword.co_da, 0x12800u);
    ASSERT_EQ(r.datawords.size(), c.words);
    for (const wgword &w : r.datawords) {
        EXPECT_EQ(w.wg_pw, 0x21u);
        EXPECT_EQ(w.co_da, 0u);
    }
    EXPECT_EQ(r.legal_table.th, 0u);
    EXPECT_EQ(r.legal_table.bh, 32u);
    EXPECT_FALSE(r.brwarx);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewResponse,
    ::testing::Values(NewCase{"ReceiveSubaddress3", RtSection::Receive, 0, 3, 0, 0x2860, 0x103F, 0},
                      // A subaddress's tag carries no count, whatever code the dialog left.
                      NewCase{"TransmitSubaddress3", RtSection::Transmit, 1, 3, 7, 0x2C60, 0x103F, 32},
                      NewCase{"TransmitModeCode17", RtSection::ModeCodes0, 1, 0, 17, 0x2C11, 0x1000, 1},
                      NewCase{"ModeCode18SendsTheLastCommand", RtSection::ModeCodes0, 1, 0, 18, 0x2C12, 0x3000, 1},
                      NewCase{"TransmitModeCode2", RtSection::ModeCodes0, 1, 0, 2, 0x2C02, 0x1000, 0},
                      NewCase{"ReceiveModeCode17OfSa31", RtSection::ModeCodes31, 0, 31, 17, 0x2BF1, 0x1000, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtResponseEditor, Subaddress31Copy)
{
    RtResponse r;
    r.entry_tag = 0x2C11;
    r.rt_des = 0x1000;
    r.datawords.resize(1);
    r.datawords[0].co_da = 0x4321;
    r.legal_table.th = 1;
    const RtResponse copy = rt_response::subaddress31Copy(r);
    EXPECT_EQ(copy.entry_tag, 0x2FF1);
    EXPECT_EQ(copy.rt_des, 0x1000u);
    ASSERT_EQ(copy.datawords.size(), 1u);
    EXPECT_EQ(copy.datawords[0].co_da, 0x4321u);
    EXPECT_EQ(copy.legal_table.th, 1u);
    EXPECT_EQ(r.entry_tag, 0x2C11);
}

TEST(RtResponseEditor, TagMatches)
{
    EXPECT_TRUE(rt_response::tagMatches(0x2C60, 3, 5, 1));
    EXPECT_FALSE(rt_response::tagMatches(0x2C60, 3, 5, 0));
    EXPECT_FALSE(rt_response::tagMatches(0x2C60, 4, 5, 1));
    EXPECT_TRUE(rt_response::tagMatches(0x2C11, 17, 0, 1));
    EXPECT_FALSE(rt_response::tagMatches(0x2811, 17, 0, 1));
}

TEST(RtResponseEditor, GapReachesEveryStatusWord)
{
    RtConfig rt;
    auto add = [](RtResponseTable &table, std::uint32_t wgPw) {
        auto *r = new RtResponse;
        r->statusword.wg_pw = wgPw;
        r->statusword.co_da = 0x12800;
        table.data.push_back(r);
        return r;
    };
    const RtResponse *a = add(rt.responsies, 0x00080001);
    const RtResponse *b = add(rt.mc00responsies, 0x12345);
    rt_response::applyGapToAll(rt, 0x20);
    EXPECT_EQ(a->statusword.wg_pw, 0x00200001u);
    EXPECT_EQ(b->statusword.wg_pw, 0x00202345u);
    EXPECT_EQ(a->statusword.co_da, 0x12800u);
    rt.mc31responsies = new RtResponseTable;
    const RtResponse *c = add(*rt.mc31responsies, 0x00FF0001);
    rt_response::applyGapToAll(rt, 0);
    EXPECT_EQ(a->statusword.wg_pw, 0x1u);
    EXPECT_EQ(b->statusword.wg_pw, 0x2345u);
    EXPECT_EQ(c->statusword.wg_pw, 0x1u);
}

TEST(RtResponseEditor, SectionTables)
{
    RtConfig rt;
    EXPECT_EQ(rt_response::sectionTable(rt, RtSection::Receive), &rt.responsies);
    EXPECT_EQ(rt_response::sectionTable(rt, RtSection::Transmit), &rt.responsies);
    EXPECT_EQ(rt_response::sectionTable(rt, RtSection::ModeCodes0), &rt.mc00responsies);
    EXPECT_EQ(rt_response::sectionTable(rt, RtSection::ModeCodes31), nullptr);
    EXPECT_EQ(rt_response::sectionTable(rt, static_cast<RtSection>(4)), nullptr);
    EXPECT_EQ(rt_response::sectionTable(rt, static_cast<RtSection>(-1)), nullptr);
    rt.mc31responsies = new RtResponseTable;
    EXPECT_EQ(rt_response::sectionTable(rt, RtSection::ModeCodes31), rt.mc31responsies);
}

TEST(RtResponseEditor, DefinedModeCodes)
{
    // Terminal 5, subaddress 0: transmit 0x2C00 | code, receive 0x2800 | code.
    EXPECT_TRUE(rt_response::isDefinedModeCode(0x2C02));  // transmit status word
    EXPECT_FALSE(rt_response::isDefinedModeCode(0x2802)); // received: reserved
    EXPECT_TRUE(rt_response::isDefinedModeCode(0x2811));  // synchronize with a data word, received
    EXPECT_FALSE(rt_response::isDefinedModeCode(0x2C11));
    EXPECT_TRUE(rt_response::isDefinedModeCode(0x2C12)); // transmit the last command
    EXPECT_FALSE(rt_response::isDefinedModeCode(0x2C09));
    EXPECT_FALSE(rt_response::isDefinedModeCode(0x2C1F));
    // Subaddress 31 and the address do not count.
    EXPECT_TRUE(rt_response::isDefinedModeCode(0x07E2));
}

TEST(RtResponseEditor, RenumberMovesTagsAndMatchingStatusWords)
{
    EXPECT_EQ(rt_response::retagged(0x2C60, 7), 0x3C60);
    EXPECT_EQ(rt_response::retagged(0x2C60, 0), 0x0460);
    EXPECT_EQ(rt_response::retagged(0x2C60, 39), 0x3C60);

    RtConfig rt;
    auto add = [](RtResponseTable &table, std::uint16_t tag, std::uint32_t coDa) {
        auto *r = new RtResponse;
        r->entry_tag = tag;
        r->statusword.co_da = coDa;
        table.data.push_back(r);
        return r;
    };
    const RtResponse *own = add(rt.responsies, 0x2C60, 0x12C05);
    // A status word edited to another terminal's address keeps it.
    const RtResponse *other = add(rt.responsies, 0x2860, 0x14800);
    rt.mc31responsies = new RtResponseTable;
    const RtResponse *mc = add(*rt.mc31responsies, 0x2FF1, 0x12800);
    rt_response::renumber(rt, 5, 7);
    EXPECT_EQ(own->entry_tag, 0x3C60);
    EXPECT_EQ(own->statusword.co_da, 0x13C05u);
    EXPECT_EQ(other->entry_tag, 0x3860);
    EXPECT_EQ(other->statusword.co_da, 0x14800u);
    EXPECT_EQ(mc->entry_tag, 0x3FF1);
    EXPECT_EQ(mc->statusword.co_da, 0x13800u);
}

TEST(RtResponseEditor, AddressLimit)
{
    EXPECT_EQ(rt_response::addressLimit(false, 5), 30);
    EXPECT_EQ(rt_response::addressLimit(true, 5), 31);
    // Terminal 31 from a file made while broadcasts were off stays 31.
    EXPECT_EQ(rt_response::addressLimit(false, 31), 31);
}

TEST(RtResponseEditor, Pause)
{
    // Typed microseconds to ticks of 0.25 us, the fraction dropped.
    EXPECT_EQ(rt_response::pauseTicks(5.1), 20u);
    EXPECT_EQ(rt_response::pauseTicks(6.0), 24u);
    EXPECT_EQ(rt_response::pauseTicks(0.24), 0u);
    EXPECT_EQ(rt_response::pauseTicks(12.75), 51u);
    // A new terminal's floor: the common minimum, never below 6 us.
    EXPECT_EQ(rt_response::pauseFloor(0), 24u);
    EXPECT_EQ(rt_response::pauseFloor(23), 24u);
    EXPECT_EQ(rt_response::pauseFloor(40), 40u);
}

struct FlagsCase
{
    const char *name;
    rt_response::FlagsInput in;
    // dbca, dbca_bcstart, com_illegal, lcmd_dw, n_swb_sav, wrong_ch, legal
    // table, wa visible, wa, brwarx visible, brwarx.
    const char *expected;
};

void PrintTo(const FlagsCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string flagsText(const rt_response::FlagsState &s)
{
    std::string t;
    for (bool b : {s.dbcaEnabled, s.dbcaBcstartEnabled, s.comIllegalEnabled, s.lcmdDwEnabled, s.nSwbSavEnabled,
                   s.wrongChEnabled, s.legalTableEnabled, s.waVisible, s.waEnabled, s.brwarxVisible, s.brwarxEnabled})
        t += b ? '1' : '0';
    return t;
}

rt_response::FlagsInput flags(bool swDis, bool dbca, bool comIllegal, bool lcmdDw, bool wa, bool modeCode, bool receive)
{
    rt_response::FlagsInput in;
    in.swDis = swDis;
    in.dbca = dbca;
    in.comIllegal = comIllegal;
    in.lcmdDw = lcmdDw;
    in.wa = wa;
    in.modeCode = modeCode;
    in.receive = receive;
    return in;
}

class FlagsEnabling : public ::testing::TestWithParam<FlagsCase>
{};

TEST_P(FlagsEnabling, Boxes)
{
    EXPECT_EQ(flagsText(rt_response::flagsState(GetParam().in)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, FlagsEnabling,
    ::testing::Values(FlagsCase{"PlainTransmit", flags(false, false, false, false, false, false, false), "10111111100"},
                      FlagsCase{"PlainReceive", flags(false, false, false, false, false, false, true), "10111111110"},
                      FlagsCase{"ReceiveWithWa", flags(false, false, false, false, true, false, true), "10111111111"},
                      // No status word: only the box itself stays usable.
                      FlagsCase{"SwDis", flags(true, true, false, false, true, false, true), "00000001010"},
                      FlagsCase{"Dbca", flags(false, true, false, false, false, false, false), "11101111000"},
                      FlagsCase{"LcmdDw", flags(false, false, false, true, false, false, false), "10111111000"},
                      FlagsCase{"ComIllegal", flags(false, false, true, false, false, false, false), "10111101100"},
                      FlagsCase{"ModeCode", flags(false, false, false, false, false, true, false), "10111100000"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

struct TypedCountCase
{
    const char *name;
    int typed;
    int words;
    std::uint32_t rtDes;
    bool applies;
};

void PrintTo(const TypedCountCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedCount : public ::testing::TestWithParam<TypedCountCase>
{};

TEST_P(TypedCount, AppliesWhenItDiffersFromWordsOrField)
{
    const TypedCountCase &c = GetParam();
    EXPECT_EQ(rt_response::typedCountApplies(c.typed, c.words, c.rtDes), c.applies);
}

INSTANTIATE_TEST_SUITE_P(Counts, TypedCount,
                         ::testing::Values(TypedCountCase{"SameAsBoth", 5, 5, 0x1005, false},
                                           TypedCountCase{"OtherThanWords", 6, 5, 0x1006, true},
                                           // A file's count that is not the number of its words.
                                           TypedCountCase{"OtherThanField", 5, 5, 0x1007, true},
                                           TypedCountCase{"NoneOfNone", 0, 0, 0x40, false},
                                           TypedCountCase{"FromCommandField", 3, 3, 0x3F, true}));

} // namespace

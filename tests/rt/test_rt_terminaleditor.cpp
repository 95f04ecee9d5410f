// The responses of one terminal without a window: finding and adding one,
// deleting it, what "Конфигурировать все ПА и КУ" adds, the separate
// mode-code set of subaddress 31 and the common timing a terminal takes.
#include "common_config.h"
#include "rt_config.h"
#include "rtterminaleditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

using zor::device::CommonConfig;
using zor::device::RtConfig;
using zor::device::RtResponse;
using zor::device::RtResponseTable;

namespace {

// Tags of terminal 5 (address bits 0x2800): transmit 0x400, subaddress << 5,
// mode code or count in bits 0-4.
constexpr std::uint16_t kRxSa3 = 0x2860;
// 0x2800 | 0x400 | 3 << 5 (0x60) gives 0x2C60; it differs from the receive tag in bit 0x400 alone.
constexpr std::uint16_t kTxSa3 = 0x2C60;
constexpr std::uint16_t kRxSa0 = 0x2800;  // also receive mode code 0 of subaddress 0
constexpr std::uint16_t kTxMc2 = 0x2C02;  // transmit mode code 2
constexpr std::uint16_t kRxMc17 = 0x2811; // receive mode code 17
constexpr std::uint16_t kTxMc17 = 0x2C11; // transmit mode code 17 (reserved in that direction)
constexpr std::uint16_t kTxMc9 = 0x2C09;  // transmit mode code 9 (reserved)
constexpr std::uint16_t kRxMc20 = 0x2814; // receive mode code 20

// Puts a response straight into a table, past the editor: no section is chosen and nothing but the
// tag is filled in. The table holds the raw pointer from here on, and the tests never delete it
// themselves.
RtResponse *add(RtResponseTable &table, std::uint16_t tag)
{
    auto *r = new RtResponse;
    r->entry_tag = tag;
    table.data.push_back(r);
    return r;
}

// A null table reads as an empty list, so a test that must tell "no table" from "empty table"
// checks the pointer as well.
std::vector<std::uint16_t> tags(const RtResponseTable *table)
{
    std::vector<std::uint16_t> out;
    if (table != nullptr)
        for (const RtResponse *r : table->data)
            out.push_back(r->entry_tag);
    return out;
}

struct Terminal5 : ::testing::Test
{
    // The editor is already built when the number is set, so it has to read the number from rt at
    // each call. Terminal 5 gives 5 << 11 = 0x2800 in the tags.
    void SetUp() override { rt.RT_Number = 5; }
    RtConfig rt;
    // Declared after rt because it is built on it; members are constructed in the order they are
    // declared.
    RtTerminalEditor editor{rt};
};

} // namespace

// The same tag stands in two tables here, so only the section can tell the two responses apart;
// the returned pointers show which table was searched.
TEST_F(Terminal5, FindsAResponseInItsSectionsTableOnly)
{
    RtResponse *subaddress = add(rt.responsies, kRxSa0);
    RtResponse *modeCode = add(rt.mc00responsies, kRxSa0);
    EXPECT_EQ(editor.find(RtSection::Receive, kRxSa0), subaddress);
    EXPECT_EQ(editor.find(RtSection::Transmit, kRxSa0), subaddress); // one table for both directions
    EXPECT_EQ(editor.find(RtSection::ModeCodes0, kRxSa0), modeCode);
    EXPECT_EQ(editor.find(RtSection::ModeCodes31, kRxSa0), nullptr); // no table of subaddress 31
    EXPECT_EQ(editor.find(RtSection::Receive, kTxSa3), nullptr);
    // A section value with no table behind it gives null instead of falling back to some table.
    EXPECT_EQ(editor.find(static_cast<RtSection>(4), kRxSa0), nullptr);
}

struct ExistsCase
{
    const char *name;
    RtSection section;
    unsigned value;
    // Where the value sits in the tag: 5 for a subaddress, 0 for a mode code.
    int shift;
    // 1 for transmit, 0 for receive: bit 0x400 of the tag.
    unsigned tx;
    bool exists;
};

void PrintTo(const ExistsCase &c, std::ostream *os)
{
    *os << c.name;
}

class Exists : public ::testing::TestWithParam<ExistsCase>
{};

TEST_P(Exists, ByFieldAndDirection)
{
    const ExistsCase &c = GetParam();
    RtConfig rt;
    rt.RT_Number = 5;
    // With these two responses present, subaddress 3 exists for receive only and mode code 2 for
    // transmit only, so the rows asking for the other direction must come out false.
    add(rt.responsies, kRxSa3);
    add(rt.mc00responsies, kTxMc2);
    EXPECT_EQ(RtTerminalEditor(rt).exists(c.section, c.value, c.shift, c.tx), c.exists);
    // Reporting its comparisons, as configure-all asks, changes no answer.
    EXPECT_EQ(RtTerminalEditor(rt).exists(c.section, c.value, c.shift, c.tx,
                                          RtTerminalEditor::configureAllReport(c.value, c.tx)),
              c.exists);
}

// The names hold spaces, which GoogleTest does not accept in a test name, so the index names the
// test and PrintTo shows the readable text.
INSTANTIATE_TEST_SUITE_P(Table, Exists,
                         ::testing::Values(ExistsCase{"received subaddress 3", RtSection::Receive, 3, 5, 0, true},
                                           ExistsCase{"transmitted subaddress 3", RtSection::Transmit, 3, 5, 1, false},
                                           ExistsCase{"received subaddress 4", RtSection::Receive, 4, 5, 0, false},
                                           ExistsCase{"transmitted mode code 2", RtSection::ModeCodes0, 2, 0, 1, true},
                                           ExistsCase{"received mode code 2", RtSection::ModeCodes0, 2, 0, 0, false},
                                           ExistsCase{"mode code 2 of subaddress 31 without its set",
                                                      RtSection::ModeCodes31, 2, 0, 1, false}),
                         [](const ::testing::TestParamInfo<ExistsCase> &info) { return std::to_string(info.index); });

// The order of the candidates matters as well as their number: subaddress s is at index 2(s - 1)
// for receive and the one after it for transmit, and the mode commands begin at 60.
TEST_F(Terminal5, ConfigureAllOffersEverySubaddressThenTheDefinedModeCodes)
{
    const std::vector<RtTerminalEditor::NewResponse> all = editor.configureAllCandidates(false);
    ASSERT_EQ(all.size(), 75u); // 30 subaddresses both ways, 15 mode commands
    EXPECT_EQ(all[0].section, RtSection::Receive);
    EXPECT_EQ(all[0].sa, 1u);
    EXPECT_EQ(all[0].tx, 0u);
    EXPECT_EQ(all[1].section, RtSection::Transmit);
    EXPECT_EQ(all[1].sa, 1u);
    EXPECT_EQ(all[1].tx, 1u);
    // Index 59 = 2 * (30 - 1) + 1, the transmit half of the last subaddress. Subaddresses 0 and 31
    // are left out because they carry the mode commands.
    EXPECT_EQ(all[59].sa, 30u);
    // Read together with tx below, index by index: codes 17, 20 and 21 are received, the others
    // transmitted. Codes 9 to 15 and those from 22 up are not offered.
    const unsigned codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21};
    const unsigned tx[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
    for (int k = 0; k < 15; ++k) {
        // Adds k to a failure message, since the lines in the loop are the same for each mode
        // command.
        SCOPED_TRACE(k);
        EXPECT_EQ(all[size_t(60 + k)].section, RtSection::ModeCodes0);
        EXPECT_EQ(all[size_t(60 + k)].sa, 0u);
        EXPECT_EQ(all[size_t(60 + k)].code, codes[k]);
        EXPECT_EQ(all[size_t(60 + k)].tx, tx[k]);
    }
}

TEST_F(Terminal5, ConfigureAllWithTheSeparateSetOffersBothSetsCodeByCode)
{
    rt.differ00and31mc = true;
    const std::vector<RtTerminalEditor::NewResponse> all = editor.configureAllCandidates(false);
    // The same 60 subaddress candidates, then 15 codes twice. The two sets alternate: code k of
    // subaddress 0 would be at 60 + 2k and its twin of subaddress 31 right after it, as 60 to 62
    // show.
    ASSERT_EQ(all.size(), 90u);
    EXPECT_EQ(all[60].section, RtSection::ModeCodes0);
    EXPECT_EQ(all[61].section, RtSection::ModeCodes31);
    EXPECT_EQ(all[61].sa, 31u);
    EXPECT_EQ(all[61].code, 0u);
    EXPECT_EQ(all[62].section, RtSection::ModeCodes0);
    EXPECT_EQ(all[62].code, 1u);
}

TEST_F(Terminal5, ConfigureAllWithModeCommandsOffTakesSubaddresses0And31)
{
    // Set on purpose: with mode commands off the separate set must add nothing, and subaddresses 0
    // and 31 become ordinary ones. That makes 32 subaddresses in two directions, 64 candidates.
    rt.differ00and31mc = true;
    const std::vector<RtTerminalEditor::NewResponse> all = editor.configureAllCandidates(true);
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(all.front().sa, 0u);
    EXPECT_EQ(all.back().sa, 31u);
    EXPECT_EQ(all.back().section, RtSection::Transmit);
}

// Configure-all asks exists() of every candidate by its tag field, shift and
// direction: it finds those of the terminal's responses that are
// candidates, and no other.
TEST_F(Terminal5, ConfigureAllFindsTheCandidatesThatExist)
{
    add(rt.responsies, kTxSa3);
    add(rt.mc00responsies, kRxMc17);
    add(rt.mc00responsies, kTxMc9); // reserved: no candidate
    add(rt.mc00responsies, kTxMc2);
    std::vector<std::uint16_t> found;
    // Rebuilds the tag from the candidate's parts. Transmit subaddress 3 gives 0x2800 | 1 << 10 |
    // 3 << 5 = 0x2C60, and a mode code goes in with shift 0.
    for (const RtTerminalEditor::NewResponse &c : editor.configureAllCandidates(false))
        if (editor.exists(c.section, c.field(), c.shift(), c.tx))
            found.push_back(std::uint16_t(0x2800 | c.tx << 10 | c.field() << c.shift()));
    // The order is that of the candidates, not of the table: received code 17 was added before
    // transmitted code 2 but is found after it.
    EXPECT_EQ(found, (std::vector<std::uint16_t>{kTxSa3, kTxMc2, kRxMc17}));
}

TEST_F(Terminal5, AddedResponsesGoToTheEndOfTheirTables)
{
    // The braces hold section, direction, subaddress and mode code, in that order.
    RtResponse *rx = editor.add({RtSection::Receive, 0, 3, 0}, 8);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->entry_tag, kRxSa3);
    RtResponse *tx = editor.add({RtSection::Transmit, 1, 3, 0}, 8);
    EXPECT_EQ(tags(&rt.responsies), (std::vector<std::uint16_t>{kRxSa3, kTxSa3}));
    EXPECT_EQ(tx->entry_tag, kTxSa3);
    // Adding to the other sections must not create the table of subaddress 31; the first response
    // added to that section does.
    EXPECT_EQ(rt.mc31responsies, nullptr);
    RtResponse *mc = editor.add({RtSection::ModeCodes31, 1, 31, 2}, 8);
    ASSERT_NE(rt.mc31responsies, nullptr);
    // 0x2800 | 0x400 | 31 << 5 (0x3E0) | 2 = 0x2FE2.
    EXPECT_EQ(tags(rt.mc31responsies), (std::vector<std::uint16_t>{0x2FE2}));
    EXPECT_EQ(mc, rt.mc31responsies->data.front());
    // Values just past either end of the sections are refused with null, and no table takes a
    // response.
    EXPECT_EQ(editor.add({static_cast<RtSection>(4), 0, 0, 0}, 8), nullptr);
    EXPECT_EQ(editor.add({static_cast<RtSection>(-1), 0, 0, 0}, 8), nullptr);
}

// Both tables hold the same tag, so a removal that went by the tag alone could take the wrong
// response. Removing again, or from a section with no table, returns false.
TEST_F(Terminal5, RemovesOnlyTheSectionsResponse)
{
    add(rt.responsies, kRxSa0);
    add(rt.mc00responsies, kRxSa0);
    EXPECT_TRUE(editor.remove(RtSection::ModeCodes0, kRxSa0));
    EXPECT_TRUE(rt.mc00responsies.data.empty());
    EXPECT_EQ(tags(&rt.responsies), (std::vector<std::uint16_t>{kRxSa0}));
    EXPECT_FALSE(editor.remove(RtSection::ModeCodes0, kRxSa0));
    EXPECT_FALSE(editor.remove(RtSection::ModeCodes31, kRxSa0));
    EXPECT_TRUE(editor.remove(RtSection::Receive, kRxSa0));
    EXPECT_TRUE(rt.responsies.data.empty());
}

TEST_F(Terminal5, TheSeparateSetCopiesSubaddress0InTheOrderListed)
{
    // Added out of listing order on purpose, so that a plain copy in table order would fail below.
    for (std::uint16_t tag : {kTxMc9, kRxMc20, kTxMc17, kRxMc17, kTxMc2})
        add(rt.mc00responsies, tag);
    // data[1] is received code 20. Its copy comes third in the sorted set, and finding this value
    // there shows that the copy takes the response's fields and not just its tag.
    rt.mc00responsies.data[1]->rt_des = 0x1234;
    // A copy's tag gets subaddress 31 in bits 5-9: 0x2C02 | 0x3E0 = 0x2FE2.
    editor.setSeparateSubaddress31(true, true);
    EXPECT_TRUE(rt.differ00and31mc);
    // Defined first (2, 17 received, 20), then the reserved (9, 17 transmitted).
    EXPECT_EQ(tags(rt.mc31responsies), (std::vector<std::uint16_t>{0x2FE2, 0x2BF1, 0x2BF4, 0x2FE9, 0x2FF1}));
    EXPECT_EQ(rt.mc31responsies->data[2]->rt_des, 0x1234u);
    // Only the copy is sorted; the table of subaddress 0 keeps its own order.
    EXPECT_EQ(tags(&rt.mc00responsies), (std::vector<std::uint16_t>{kTxMc9, kRxMc20, kTxMc17, kRxMc17, kTxMc2}));

    // Switching the set off drops its table, so edits made only to the subaddress 31 responses do
    // not survive it.
    editor.setSeparateSubaddress31(false, true);
    EXPECT_FALSE(rt.differ00and31mc);
    EXPECT_EQ(rt.mc31responsies, nullptr);
}

TEST_F(Terminal5, TheSeparateSetWithoutCopyingKeepsWhatTheFileHolds)
{
    add(rt.mc00responsies, kTxMc2);
    // The flag and the table are independent: without copying, the flag goes on while the pointer
    // stays null, so code that reads the set has to check the pointer and not rely on the flag.
    editor.setSeparateSubaddress31(true, false);
    EXPECT_EQ(rt.mc31responsies, nullptr);
    rt.mc31responsies = new RtResponseTable;
    add(*rt.mc31responsies, 0x2FE2);
    editor.setSeparateSubaddress31(true, false);
    EXPECT_EQ(tags(rt.mc31responsies), (std::vector<std::uint16_t>{0x2FE2}));
}

TEST_F(Terminal5, NothingToCopyMakesNoTable)
{
    // The table of subaddress 0 is empty here. Even when asked to copy, the editor leaves the
    // pointer null instead of making an empty table.
    editor.setSeparateSubaddress31(true, true);
    EXPECT_TRUE(rt.differ00and31mc);
    EXPECT_EQ(rt.mc31responsies, nullptr);
}

struct TimingCase
{
    const char *name;
    // True when the terminal already takes this value from the common configuration; toutCommon
    // says the same of the timeout.
    bool minCommon;
    bool toutCommon;
    // The expected return value: true when at least one of the two flags had to be switched on.
    bool changed;
    std::uint32_t minPqnr;
    std::uint16_t respTout;
};

void PrintTo(const TimingCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommonTiming : public ::testing::TestWithParam<TimingCase>
{};

// The common values (40, 20) and the terminal's own (30, 12) all differ, so each expected number
// shows where it came from.
TEST_P(CommonTiming, OwnValuesGiveWayToTheCommonOnes)
{
    const TimingCase &c = GetParam();
    CommonConfig common;
    common.min_pqnr = 40;
    common.resp_tout = 20;
    RtConfig rt;
    rt.min_pqnr = 30;
    rt.resp_tout = 12;
    rt.min_pqnr_common = c.minCommon;
    rt.resp_tout_common = c.toutCommon;
    EXPECT_EQ(RtTerminalEditor(rt).adoptCommonTiming(common), c.changed);
    EXPECT_TRUE(rt.min_pqnr_common);
    EXPECT_TRUE(rt.resp_tout_common);
    // A value already flagged as common is not refreshed: with minCommon true the stored 30 stays
    // although the common pause is 40. Only a value whose flag was off is overwritten.
    EXPECT_EQ(rt.min_pqnr, c.minPqnr);
    EXPECT_EQ(rt.resp_tout, c.respTout);
}

INSTANTIATE_TEST_SUITE_P(Table, CommonTiming,
                         ::testing::Values(TimingCase{"both common", true, true, false, 30, 12},
                                           TimingCase{"own pause", false, true, true, 40, 12},
                                           TimingCase{"own timeout", true, false, true, 30, 20},
                                           TimingCase{"both own", false, false, true, 40, 20}),
                         [](const ::testing::TestParamInfo<TimingCase> &info) { return std::to_string(info.index); });

// Codes are compared as defined or reserved first and by number second, so 20 comes before the
// reserved 9. Direction counts too: 17 is defined when received and reserved when transmitted.
TEST(RtTerminalEditorOrder, DefinedModeCodesFirstThenByCodeReceiveFirst)
{
    EXPECT_TRUE(RtTerminalEditor::listedBefore(kTxMc2, kRxMc17));
    EXPECT_FALSE(RtTerminalEditor::listedBefore(kRxMc17, kTxMc2));
    EXPECT_TRUE(RtTerminalEditor::listedBefore(kRxMc20, kTxMc9)); // 9 is reserved
    EXPECT_TRUE(RtTerminalEditor::listedBefore(kTxMc9, kTxMc17));
    // A tag is not before itself; a sort needs this strict ordering from its comparison.
    EXPECT_FALSE(RtTerminalEditor::listedBefore(kTxMc2, kTxMc2));
}

TEST_F(Terminal5, TagsOfASectionTakeItsDirection)
{
    add(rt.responsies, kTxSa3);
    add(rt.responsies, kRxSa3);
    add(rt.responsies, kRxSa0);
    add(rt.mc00responsies, kTxMc2);
    add(rt.mc00responsies, kRxMc17);
    // The shared table is filtered by direction and its order kept: subaddress 3 stays ahead of 0
    // because it was added first, not sorted by tag.
    EXPECT_EQ(editor.tags(RtSection::Receive), (std::vector<std::uint16_t>{kRxSa3, kRxSa0}));
    EXPECT_EQ(editor.tags(RtSection::Transmit), (std::vector<std::uint16_t>{kTxSa3}));
    // Mode code sections are not split by direction, so transmitted and received codes come back
    // together.
    EXPECT_EQ(editor.tags(RtSection::ModeCodes0), (std::vector<std::uint16_t>{kTxMc2, kRxMc17}));
    EXPECT_TRUE(editor.tags(RtSection::ModeCodes31).empty());
}

namespace {

struct AddOfTypeCase
{
    const char *name;
    unsigned type; // the new-item dialog's: SEND 0, RECV 1, MC00 2, MC31 3, MC00N31 4
    unsigned tx;
    unsigned sa;
    unsigned code;
    // Not looked at when section is empty, as the test returns before comparing it.
    std::uint16_t tag;
    std::optional<RtSection> section; // none: nothing added
};

void PrintTo(const AddOfTypeCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddOfType : public ::testing::TestWithParam<AddOfTypeCase>
{};

} // namespace

TEST_P(AddOfType, GoesToTheSectionOfTheDialogsType)
{
    const AddOfTypeCase &c = GetParam();
    RtConfig rt;
    rt.RT_Number = 5;
    const RtResponse *r = RtTerminalEditor(rt).addOfType(c.type, c.tx, c.sa, c.code, 12);
    // Stops the test on a mismatch, so past the null check below both the response and the section
    // are there to be read.
    ASSERT_EQ(r != nullptr, c.section.has_value());
    // Counts over the three tables, so a response put into a wrong table or added twice is noticed
    // too.
    const std::size_t added = rt.responsies.data.size() + rt.mc00responsies.data.size()
                              + (rt.mc31responsies != nullptr ? rt.mc31responsies->data.size() : 0u);
    EXPECT_EQ(added, c.section.has_value() ? 1u : 0u);
    if (r == nullptr)
        return;
    EXPECT_EQ(r->entry_tag, c.tag);
    // A second editor finds the very same object: the response lives in the configuration, not in
    // the editor that added it.
    EXPECT_EQ(RtTerminalEditor(rt).find(*c.section, c.tag), r);
    // The status word carries the terminal's gap.
    EXPECT_EQ(r->statusword.wg_pw >> 16, 12u);
}

// Type 4 names both sets but lands in the subaddress 0 section. For type 3, 0x2800 | 31 << 5 | 20
// = 0x2BF4. Type 5 is unknown and must add nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AddOfType,
    ::testing::Values(AddOfTypeCase{"ReceiveSa3", 1, 0, 3, 0, kRxSa3, RtSection::Receive},
                      AddOfTypeCase{"TransmitSa3", 0, 1, 3, 0, kTxSa3, RtSection::Transmit},
                      AddOfTypeCase{"ModeCode2", 2, 1, 0, 2, kTxMc2, RtSection::ModeCodes0},
                      AddOfTypeCase{"ModeCode17BothSets", 4, 0, 0, 17, kRxMc17, RtSection::ModeCodes0},
                      AddOfTypeCase{"ModeCode20Of31", 3, 0, 31, 20, 0x2BF4, RtSection::ModeCodes31},
                      AddOfTypeCase{"UnknownType", 5, 0, 3, 0, 0, std::nullopt}));

// Transmit is 0 and receive 1, the reverse of the order in which configure-all lists them. Type 4
// is not given back for any section: what it adds to subaddress 0 reads as type 2.
TEST(RtTerminalEditorTypes, EachSectionsDialogType)
{
    EXPECT_EQ(RtTerminalEditor::typeOfSection(RtSection::Receive), 1u);
    EXPECT_EQ(RtTerminalEditor::typeOfSection(RtSection::Transmit), 0u);
    EXPECT_EQ(RtTerminalEditor::typeOfSection(RtSection::ModeCodes0), 2u);
    EXPECT_EQ(RtTerminalEditor::typeOfSection(RtSection::ModeCodes31), 3u);
}

// Receive and transmit share a table, so the tag's direction bit decides between them whichever of
// the two is passed in. A mode code section is returned as given; in the last line not even the
// tag's subaddress 0 changes it.
TEST(RtTerminalEditorTypes, ListedSectionOfATablesResponse)
{
    EXPECT_EQ(RtTerminalEditor::listedSection(RtSection::Transmit, kRxSa3), RtSection::Receive);
    EXPECT_EQ(RtTerminalEditor::listedSection(RtSection::Transmit, kTxSa3), RtSection::Transmit);
    EXPECT_EQ(RtTerminalEditor::listedSection(RtSection::ModeCodes0, kTxMc2), RtSection::ModeCodes0);
    EXPECT_EQ(RtTerminalEditor::listedSection(RtSection::ModeCodes31, kRxMc20), RtSection::ModeCodes31);
}

// The gap is the upper half of wg_pw. The two words start with different gaps (5 and 7) and
// different lower halves, in different tables; afterwards both gaps are 0x20 and the lower halves
// are untouched.
TEST_F(Terminal5, PauseGapReachesEveryStatusWord)
{
    RtResponse *a = add(rt.responsies, kRxSa3);
    a->statusword.wg_pw = 0x00050001;
    RtResponse *b = add(rt.mc00responsies, kTxMc2);
    b->statusword.wg_pw = 0x00070021;
    editor.setPause(40); // 10 us: a gap of 32 ticks
    EXPECT_EQ(rt.resp_pause, 40u);
    EXPECT_EQ(a->statusword.wg_pw, 0x00200001u);
    EXPECT_EQ(b->statusword.wg_pw, 0x00200021u);
}

namespace {

struct FloorCase
{
    const char *name;
    std::uint32_t pause;
    std::uint32_t commonMinimum;
    // The expected return value: true only when the pause had to be changed.
    bool raised;
    std::uint32_t after;
};

void PrintTo(const FloorCase &c, std::ostream *os)
{
    *os << c.name;
}

class PauseFloor : public ::testing::TestWithParam<FloorCase>
{};

} // namespace

// The floor is the larger of the common minimum and 24, which is 6 us at 4 ticks per microsecond.
// Unlike setPause, this changes resp_pause alone.
TEST_P(PauseFloor, NewTerminalGetsAtLeastTheCommonMinimumAnd6us)
{
    const FloorCase &c = GetParam();
    RtConfig rt;
    rt.resp_pause = c.pause;
    RtResponse *r = add(rt.responsies, kRxSa3);
    r->statusword.wg_pw = 0x00050001;
    EXPECT_EQ(RtTerminalEditor(rt).raisePauseToFloor(c.commonMinimum), c.raised);
    EXPECT_EQ(rt.resp_pause, c.after);
    // The responses keep their gaps.
    EXPECT_EQ(r->statusword.wg_pw, 0x00050001u);
}

// Each limit decides once: 40 beats 24 in the first row, 24 beats 8 in the second. A pause equal
// to the floor counts as high enough, and one above it is never lowered.
INSTANTIATE_TEST_SUITE_P(Table, PauseFloor,
                         ::testing::Values(FloorCase{"BelowCommon", 20, 40, true, 40},
                                           FloorCase{"Below6us", 10, 8, true, 24},
                                           FloorCase{"AtFloor", 24, 0, false, 24},
                                           FloorCase{"Above", 60, 40, false, 60}));

// The terminal window's model without a window: the rules a flag edit
// follows (dbca, lcmd_dw, wa, the count lock), the refusal of edits while a
// response is being shown, the counts the pad allows, the typed count, and
// which edits mark the configuration modified.  Bits of rt_des are written
// out: dbca 6, dbca_bcstart 7, swb_sav 12, lcmd_dw 13, legal table 16, sw_dis
// 15, wa 8; the count in bits 0-5, 63 for "taken from the command word".
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rtterminalmodel.h"
#include "wordbuffer.h"

#include <gtest/gtest.h>

#include <QString>

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using zor::device::RtConfig;
using zor::device::RtResponse;

namespace {

// Terminal 5: receive subaddress 3, transmit subaddress 3.
constexpr std::uint16_t kRxSa3 = 0x2860;
constexpr std::uint16_t kTxSa3 = 0x2C60;

constexpr std::uint32_t kDbca = 1u << 6;
constexpr std::uint32_t kDbcaBcstart = 1u << 7;
constexpr std::uint32_t kLcmdDw = 1u << 13;
constexpr std::uint32_t kLegal = 1u << 16;
constexpr std::uint32_t kSwDis = 1u << 15;
constexpr std::uint32_t kWa = 1u << 8;

struct Count
{
    int count;
    bool fromCommand;
    bool locked;
};

struct Model : ::testing::Test
{
    void SetUp() override
    {
        rt.RT_Number = 5;
        QObject::connect(&rt, &zor::core::IConfig::modified_changed, [this](bool m) {
            if (m)
                ++modifiedMarks;
        });
        QObject::connect(&model, &RtTerminalModel::failed,
                         [this](const QString &text) { failures.push_back(text.toStdString()); });
        QObject::connect(&model, &RtTerminalModel::countChanged, [this](int n, bool fromCommand, bool locked) {
            counts.push_back({n, fromCommand, locked});
        });
        QObject::connect(&model, &RtTerminalModel::fieldsChanged, [this] { ++fieldSignals; });
    }

    // A response of the section with words, current and shown as the
    // window shows it (its buffer attached).
    RtResponse *shown(RtSection section, std::uint16_t tag, std::uint32_t rtDes, int words)
    {
        auto *r = new RtResponse;
        r->entry_tag = tag;
        r->rt_des = rtDes;
        r->datawords.resize(std::size_t(words));
        rt.responsies.data.push_back(r);
        model.addWords(&item, *r);
        model.setCurrent(&item, RtTerminalModel::Where::Item, section, tag);
        model.show([](RtResponse &) {});
        model.showCurrentWords();
        rt.set_modified(false);
        modifiedMarks = 0;
        return r;
    }

    RtConfig rt;
    RtTerminalModel model{rt};
    int item = 0; // the tree item the buffer belongs to: only its address counts
    int modifiedMarks = 0;
    int fieldSignals = 0;
    std::vector<std::string> failures;
    std::vector<Count> counts;
};

} // namespace

TEST_F(Model, ClearingDbcaClearsDbcaBcstart)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, kDbca | kDbcaBcstart | 63u, 0);
    model.editFlag(rt_response::DBCA, false);
    EXPECT_EQ(r->rt_des & (kDbca | kDbcaBcstart), 0u);
    EXPECT_TRUE(rt.is_modified());
    EXPECT_EQ(fieldSignals, 1);
}

TEST_F(Model, SettingDbcaLocksTheCountToTheCommandWithNoWords)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 32u, 32);
    model.editFlag(rt_response::DBCA, true);
    EXPECT_EQ(r->rt_des, kDbca | 63u);
    EXPECT_EQ(r->datawords.size(), 0u);
    EXPECT_EQ(model.wordBuffers().shownBuffer()->size(), 0);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 0);
    EXPECT_TRUE(counts[0].fromCommand);
    EXPECT_TRUE(counts[0].locked);
}

TEST_F(Model, LcmdDwClearsWaAndBrwarxAndSendsOneWord)
{
    RtResponse *r = shown(RtSection::Receive, kRxSa3, kWa | 5u, 5);
    r->brwarx = true;
    model.editFlag(rt_response::LCMD_DW, true);
    EXPECT_EQ(r->rt_des, kLcmdDw | 63u);
    EXPECT_FALSE(r->brwarx);
    EXPECT_EQ(r->datawords.size(), 1u);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 1);
    EXPECT_TRUE(counts[0].locked);
}

// A file may hold brwarx without wa: lcmd_dw finds no return to take off,
// and the broadcast flag stays as the file has it.
TEST_F(Model, LcmdDwWithoutWaKeepsBrwarxAndChangesNothing)
{
    RtResponse *r = shown(RtSection::Receive, kRxSa3, kLcmdDw | 63u, 1);
    r->brwarx = true;
    model.editFlag(rt_response::LCMD_DW, true);
    EXPECT_EQ(r->rt_des, kLcmdDw | 63u);
    EXPECT_TRUE(r->brwarx);
    EXPECT_FALSE(rt.is_modified());
    EXPECT_EQ(modifiedMarks, 0);
}

// The current response is held once: an address change re-tags it, and the
// words typed into its buffer afterwards reach it.
TEST_F(Model, TypedWordsReachTheResponseAfterTheAddressChanges)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 2u, 2);
    model.setAddress(6);
    EXPECT_EQ(r->entry_tag, 0x3460);
    model.wordBuffers().shownBuffer()->words[0] = 0x2222;
    model.syncShownWords();
    EXPECT_EQ(r->datawords[0].co_da, 0x2222u);
    EXPECT_TRUE(rt.is_modified());
}

// The current response deleted: the model holds no current item, and its
// buffer is shown no more.
TEST_F(Model, DeletingTheCurrentResponseLeavesNoneCurrent)
{
    shown(RtSection::Transmit, kTxSa3, 2u, 2);
    model.removeResponse(RtSection::Transmit, kTxSa3);
    EXPECT_EQ(model.currentItem(), nullptr);
    EXPECT_EQ(model.wordBuffers().shownBuffer(), nullptr);
    EXPECT_EQ(model.response(), nullptr);
    EXPECT_TRUE(rt.responsies.data.empty());
}

TEST_F(Model, DbcaClearedWithLcmdDwOnKeepsTheCountLocked)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, kDbca | kLcmdDw | 63u, 0);
    model.editFlag(rt_response::DBCA, false);
    EXPECT_EQ(r->rt_des, kLcmdDw | 63u);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 1);
    EXPECT_TRUE(counts[0].fromCommand);
    EXPECT_TRUE(counts[0].locked);
}

TEST_F(Model, TheCountBoxClearedTakesTheDefaultCountAndUnlocks)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 63u, 32);
    model.setCountFromCommand(false);
    EXPECT_EQ(r->rt_des, 32u);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 32);
    EXPECT_FALSE(counts[0].fromCommand);
    EXPECT_FALSE(counts[0].locked);
    // The words are the same 32: the count field alone changed.
    EXPECT_EQ(r->datawords.size(), 32u);
    EXPECT_TRUE(rt.is_modified());
}

struct WaCase
{
    RtSection section;
    std::uint16_t tag;
    bool brwarx;
};

class WaBroadcast : public Model, public ::testing::WithParamInterface<WaCase>
{};

TEST_P(WaBroadcast, SetsBrwarxOnlyWhereTheBroadcastVariantExists)
{
    RtResponse *r = shown(GetParam().section, GetParam().tag, 0u, 0);
    model.editFlag(rt_response::WA, true);
    EXPECT_EQ(r->rt_des, kWa);
    EXPECT_EQ(r->brwarx, GetParam().brwarx);
    model.editFlag(rt_response::WA, false);
    EXPECT_EQ(r->rt_des, 0u);
    EXPECT_FALSE(r->brwarx);
}

INSTANTIATE_TEST_SUITE_P(Sections, WaBroadcast,
                         ::testing::Values(WaCase{RtSection::Receive, kRxSa3, true},
                                           WaCase{RtSection::Transmit, kTxSa3, false}));

TEST_F(Model, EditsEchoedWhileAResponseIsShownAreRefused)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 32u, 32);
    const bool shownOk = model.show([this](RtResponse &) {
        model.editFlag(rt_response::SW_DIS, true);
        model.editFlag(rt_response::DBCA, true);
        model.setCountFromCommand(true);
        EXPECT_FALSE(model.typeCount(3));
        EXPECT_FALSE(model.editLegalCounts(rt_legal::Exactly, 4, 0, 0));
        EXPECT_FALSE(model.setCodData(0x1234, 0).has_value());
        EXPECT_FALSE(model.setWgPw(0x21, 0).has_value());
    });
    EXPECT_TRUE(shownOk);
    EXPECT_EQ(r->rt_des, 32u);
    EXPECT_EQ(r->datawords.size(), 32u);
    EXPECT_EQ(r->legal_table.th, 0u);
    EXPECT_FALSE(rt.is_modified());
    EXPECT_EQ(modifiedMarks, 0);
    EXPECT_TRUE(counts.empty());
    // Once shown, the same edit goes through.
    model.editFlag(rt_response::SW_DIS, true);
    EXPECT_EQ(r->rt_des, kSwDis | 32u);
    EXPECT_EQ(modifiedMarks, 1);
}

TEST_F(Model, AFieldWrittenWithItsOwnValueMarksNothing)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, kSwDis | 32u, 32);
    EXPECT_TRUE(model.setField(rt_response::SW_DIS, 1));
    EXPECT_EQ(r->rt_des, kSwDis | 32u);
    EXPECT_FALSE(rt.is_modified());
    EXPECT_EQ(modifiedMarks, 0);
    EXPECT_TRUE(model.setField(rt_response::SW_DIS, 0));
    EXPECT_EQ(r->rt_des, 32u);
    EXPECT_EQ(modifiedMarks, 1);
}

TEST_F(Model, WithoutAResponseAFieldIsRefusedAndTheReasonSent)
{
    model.setCurrent(&item, RtTerminalModel::Where::Item, RtSection::Transmit, kTxSa3);
    EXPECT_FALSE(model.field(rt_response::WA).has_value());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "cannot find entry tag 0x2c60");
    model.setCurrent(&item, RtTerminalModel::Where::Outside);
    EXPECT_FALSE(model.setField(rt_response::WA, 1));
    EXPECT_EQ(failures.size(), 1u); // a line only, no box
    EXPECT_FALSE(rt.is_modified());
}

TEST_F(Model, AnUnknownSelectorIsRefused)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 32u, 32);
    EXPECT_FALSE(model.setField(23, 1));
    EXPECT_EQ(r->rt_des, 32u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "ERROR: unknown rt_des bit index 23\n");
    EXPECT_EQ(model.field(23), std::nullopt);
}

TEST_F(Model, ThePadShowsTheResponsesSetAndStoresTheRefusedCounts)
{
    auto *r = new RtResponse;
    r->entry_tag = kRxSa3;
    r->legal_table.th = 5;
    r->legal_table.bh = 0x6;
    rt.responsies.data.push_back(r);
    model.setCurrent(&item, RtTerminalModel::Where::Item, RtSection::Receive, kRxSa3);
    ASSERT_TRUE(model.show([](RtResponse &) {}));
    EXPECT_EQ(model.allowedCounts(), std::bitset<32>(0xFFFFFFF9u));

    model.setAllowedCounts(std::bitset<32>(0x1u));
    EXPECT_EQ(r->legal_table.th, 5u);
    EXPECT_EQ(r->legal_table.bh, 0xFFFFFFFEu);
    EXPECT_EQ(r->rt_des & kLegal, kLegal);
    EXPECT_EQ(model.allowedCounts(), std::bitset<32>(0x1u));
    EXPECT_TRUE(rt.is_modified());
}

TEST_F(Model, ALegalChoiceThatChangesNothingMarksNothing)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, kLegal | 32u, 32);
    r->legal_table.th = 1;
    r->legal_table.bh = 4;
    EXPECT_TRUE(model.editLegalCounts(rt_legal::Exactly, 4, 0, 0));
    EXPECT_EQ(modifiedMarks, 0);
    EXPECT_TRUE(model.editLegalCounts(rt_legal::Exactly, 6, 0, 0));
    EXPECT_EQ(r->legal_table.bh, 6u);
    EXPECT_EQ(r->rt_des & kLegal, kLegal);
    EXPECT_TRUE(rt.is_modified());
}

TEST_F(Model, ATypedCountAppliesOnlyAfterItWasTyped)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 32u, 32);
    EXPECT_FALSE(model.applyTypedCount(3));
    EXPECT_EQ(r->datawords.size(), 32u);
    EXPECT_TRUE(model.typeCount(3));
    EXPECT_TRUE(rt.is_modified());
    EXPECT_TRUE(model.applyTypedCount(3));
    EXPECT_EQ(r->datawords.size(), 3u);
    EXPECT_EQ(r->rt_des, 3u);
    EXPECT_EQ(model.wordBuffers().shownBuffer()->size(), 3);
    // Applied once: the next finish without typing changes nothing.
    EXPECT_FALSE(model.applyTypedCount(5));
    EXPECT_EQ(r->datawords.size(), 3u);
}

// The editor is told which buffer it shows, and to let go of it before its
// words move or are freed.
TEST_F(Model, TheShownBufferIsAnnouncedAndLetGoFirst)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 32u, 32);
    WordBuffer *buffer = model.wordBuffers().shownBuffer();
    ASSERT_NE(buffer, nullptr);
    std::vector<std::pair<WordBuffer *, bool>> told;
    QObject::connect(&model, &RtTerminalModel::wordsShown,
                     [&](WordBuffer *b, bool fromHead) { told.emplace_back(b, fromHead); });
    using Told = std::vector<std::pair<WordBuffer *, bool>>;
    EXPECT_TRUE(model.typeCount(3));
    EXPECT_TRUE(model.applyTypedCount(3));
    // A typed count puts the editors on the first word.
    EXPECT_EQ(told, (Told{{nullptr, false}, {buffer, true}}));
    told.clear();
    // So do words made again from the command, and a response's words shown.
    model.setCountFromCommand(true);
    EXPECT_EQ(told, (Told{{nullptr, false}, {buffer, true}}));
    EXPECT_EQ(r->datawords.size(), 32u);
    told.clear();
    EXPECT_EQ(model.showCurrentWords(), buffer);
    EXPECT_EQ(told, (Told{{nullptr, false}, {buffer, true}}));
    told.clear();
    model.forgetItem(&item);
    EXPECT_EQ(told, (Told{{nullptr, false}}));
    EXPECT_EQ(model.wordBuffers().value(&item), nullptr);
}

TEST_F(Model, WordEditsReachTheResponseAndTheBufferAndMarkModified)
{
    RtResponse *r = shown(RtSection::Transmit, kTxSa3, 2u, 2);
    const std::optional<RtTerminalModel::WordState> word = model.clickDataWord(1);
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(word->index, 1);
    EXPECT_FALSE(model.statusWordEditing());
    const std::optional<RtTerminalModel::WordState> edited = model.setCodData(0xABCD, 1);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(r->datawords[1].co_da, 0xABCDu);
    EXPECT_EQ(model.wordBuffers().shownBuffer()->words[1], 0xABCD);
    EXPECT_TRUE(rt.is_modified());
    // A word the buffer does not hold is no word to edit.
    EXPECT_FALSE(model.setCodData(0x1111, 2).has_value());
    EXPECT_EQ(model.clickDataWord(2)->index, -1);
}

TEST_F(Model, ThePauseTypedOverTheSameTicksChangesNothing)
{
    rt.resp_pause = 20;
    std::vector<std::uint32_t> pauses;
    QObject::connect(&model, &RtTerminalModel::pauseChanged, [&](std::uint32_t t) { pauses.push_back(t); });
    EXPECT_FALSE(model.setPause(5.1));
    EXPECT_FALSE(rt.is_modified());
    EXPECT_TRUE(model.setPause(6.0));
    EXPECT_EQ(rt.resp_pause, 24u);
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{24u});
    EXPECT_TRUE(rt.is_modified());
}

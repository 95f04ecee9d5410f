// The message editor without any widget: what each field shows for a
// message of each class, and edits of the fields written back into the
// message.  The form is a plain record of what the editor asked of each
// field; messages are built word by word and the words written out in hex
// (RT bits 15..11, T/R bit 10, SA bits 9..5, count bits 4..0).
#include "bc_config.h"
#include "bcwords.h"
#include "common_config.h"
#include "frameeditor.h"
#include "messageeditor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using zor::device::BcConfig;
using zor::device::BcMessage;
using zor::device::CommonConfig;
using Field = MessageEditorView::Field;

namespace {

// What the form would show: the last value, text, state and mark each field
// was given.
class FormRecord : public MessageEditorView
{
public:
    // The defaults are what a field reads as when the editor never touched it: enabled, visible,
    // unmarked, and with word -1. Since showWord takes 16 bits, no shown word can equal -1, so a
    // test that expects -1 checks that no word was put there.
    struct State
    {
        qint64 value = 0;
        QString text;
        int word = -1;
        int min = 0;
        int max = 62;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        bool readOnly = false;
        bool bad = false;
    };

    // Looking a field up inserts it with the defaults, so a test can read a field the editor never
    // set, and can also preset one before the next call.
    State &operator[](Field f) { return fields[f]; }

    void setValue(Field f, qint64 v) override { fields[f].value = v; }
    void showNumber(Field f, int v) override
    {
        // The range grows to take in the value instead of cutting it: with the default 0 to 62,
        // showing 70 leaves max at 70. A range narrowed by setRange stays narrow as long as the
        // values shown lie inside it.
        State &s = fields[f];
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.value = v;
    }
    void setRange(Field f, int min, int max) override
    {
        fields[f].min = min;
        fields[f].max = max;
    }
    void setText(Field f, const QString &text) override { fields[f].text = text; }
    void showWord(Field f, std::uint16_t word) override { fields[f].word = word; }
    void setChecked(Field f, bool on) override { fields[f].checked = on; }
    void setEnabled(Field f, bool on) override { fields[f].enabled = on; }
    void setVisible(Field f, bool on) override { fields[f].visible = on; }
    void setReadOnly(Field f, bool on) override { fields[f].readOnly = on; }
    void setFocus(Field) override {}
    // Marks of the hexEditor field are kept for each word index. For the other fields the index is
    // dropped and the last mark wins.
    void markWord(Field f, int index, bool bad) override
    {
        if (f == Field::hexEditor)
            badData[index] = bad;
        else
            fields[f].bad = bad;
    }
    void setDataWords(int count) override { dataWords = count; }
    void repaintDataWords() override {}
    // The answers come from the record itself, so the editor reads back what it, or the test,
    // stored last.
    bool isChecked(Field f) const override { return state(f).checked; }
    int index(Field f) const override { return int(state(f).value); }
    bool isShown(Field f) const override { return state(f).visible; }
    int clickedWord() const override { return 1; }
    void pageShown() override { ++pages; }
    void dataAreaShown(bool resized) override { resizes += resized ? 1 : 0; }
    // Begin and end of a fill must pair up. A count of 0 after a call means that every begun fill
    // was ended, nested ones included.
    void fillBegun() override { ++locks; }
    void fillEnded() override { --locks; }
    void showModeCommandsRefused() override { ++refusals; }

    std::map<Field, State> fields;
    // Entries are added or overwritten but not removed, so comparing the whole map also tells
    // which indexes were ever marked.
    std::map<int, bool> badData;
    int dataWords = -1;
    int locks = 0;
    int pages = 0;
    int resizes = 0;
    int refusals = 0;

private:
    // A const lookup cannot insert, so a field without an entry is answered with a fresh default
    // State, the same one that operator[] would have created.
    State state(Field f) const
    {
        const auto it = fields.find(f);
        return it != fields.end() ? it->second : State{};
    }
};

struct Msg
{
    int format;
    std::vector<std::uint16_t> commands;
    int data = 0;
};

// Builds the message on the heap and hands out a plain pointer, which Editor puts into its
// configuration's list.
BcMessage *makeMessage(const Msg &d)
{
    auto *m = new BcMessage;
    m->format = gost::MessageFormat(d.format);
    // The word is cut up by the bit layout: 0x2843 gives terminal 5, direction bit 0, subaddress 2
    // and count 3; with 0x400 set the direction bit is 1.
    for (std::uint16_t c : d.commands)
        m->commandwords.push_back(make_command_item(std::uint8_t(c >> 11), (c & 0x400) != 0,
                                                    std::uint8_t((c >> 5) & 31), std::uint8_t(c & 31), false, true));
    // The values 0x1000, 0x1001 and so on differ, so each data word can be told from its
    // neighbours.
    for (int k = 0; k < d.data; ++k)
        m->datawords.push_back(make_data_item(std::uint16_t(0x1000 + k), false, false));
    return m;
}

// One message, current and shown, over its own configuration; the frame
// checks reject command word 0 of every message when rejectFirst is set.
struct Editor
{
    // The message must be in the list and made current before anything is filled. The flag is
    // captured by value because the check outlives this constructor.
    explicit Editor(const Msg &m, bool rejectFirst = false)
    {
        config.messages.push_back(makeMessage(m));
        frame.setCurrent(0);
        editor = std::make_unique<MessageEditor>(&frame, &form, [rejectFirst](const BcMessage *, bool data, int k) {
            return std::uint8_t(rejectFirst && !data && k == 0 ? 1 : 0);
        });
    }
    void fill() { editor->fillEditor(); }
    BcMessage &message() { return *config.messages[0]; }
    // Bits above 15 are cut off, so that the result compares directly with a word written as four
    // hex digits.
    std::uint16_t command(int k) { return std::uint16_t(message().commandwords[std::size_t(k)].co_da & 0xFFFF); }

    // The order of the members matters: config is built from common, frame takes the address of
    // config, and the editor takes those of frame and form. Destruction runs the other way, so the
    // editor goes before what it points to.
    CommonConfig common;
    BcConfig config{common};
    FrameEditor frame{&config, FrameTiming{[](int) { return std::uint16_t(0); }, [] { return std::uint64_t(0); }}};
    FormRecord form;
    std::unique_ptr<MessageEditor> editor;
};

// ------------------------------------------------------------------ fill

struct FillCase
{
    const char *what;
    Msg message;
    int cls;
    // rxFrame, txFrame, srvFrame, cw2, dwFrame shown.
    bool rx, tx, srv, cw2, dw;
    int cw1;
    const char *label;
    // The data words shown and dw_cou_cb: -1 not asked (the class shows
    // the terminal's count instead).
    int dataWords;
    // 1 expects the box checked and 0 expects it clear.
    int autoCount;
};

// The parameterised tests are registered under the instantiation's prefix, as MessageEditor/Fill,
// so they stay apart from the plain TEST(Fill, ...) cases below.
class Fill : public testing::TestWithParam<FillCase>
{};

TEST_P(Fill, ShowsTheMessageInTheFieldsOfItsClass)
{
    const FillCase &c = GetParam();
    Editor e(c.message);
    e.fill();
    FormRecord &f = e.form;
    EXPECT_EQ(f[Field::cbxFormat].value, c.cls);
    EXPECT_EQ(f[Field::rxFrame].visible, c.rx);
    EXPECT_EQ(f[Field::txFrame].visible, c.tx);
    EXPECT_EQ(f[Field::srvFrame].visible, c.srv);
    EXPECT_EQ(f[Field::cw2].visible, c.cw2);
    EXPECT_EQ(f[Field::dwFrame].visible, c.dw);
    EXPECT_EQ(f[Field::cw1].word, c.cw1);
    EXPECT_EQ(f[Field::xCurrentWord].text, QString::fromUtf8(c.label));
    if (c.dataWords >= 0) {
        EXPECT_EQ(e.editor->hexCount(), c.dataWords);
        EXPECT_EQ(f.dataWords, c.dataWords);
    }
    if (c.autoCount >= 0) {
        EXPECT_EQ(f[Field::dw_cou_cb].checked, c.autoCount == 1);
    }
    // The editor must have left its filling state and closed each fill it began on the form,
    // otherwise later edits would start from a half-finished fill.
    EXPECT_FALSE(e.editor->filling());
    EXPECT_EQ(f.locks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    MessageEditor, Fill,
    testing::Values(
        FillCase{
            "to a terminal", {1, {0x2843}, 3}, 1, true, false, false, false, true, 0x2843, "Командное слово", 3, 1},
        FillCase{
            "from a terminal", {2, {0x2422}}, 2, false, true, false, false, false, 0x2422, "Командное слово", -1, -1},
        FillCase{"terminal to terminal",
                 {3, {0x2842, 0x3462}},
                 3,
                 true,
                 true,
                 false,
                 true,
                 false,
                 0x2842,
                 "Командное слово 0",
                 -1,
                 -1},
        FillCase{"mode command", {4, {0x1C01}}, 4, true, false, true, false, true, 0x1C01, "Командное слово", 0, 1},
        FillCase{"no format", {0, {}, 2}, 0, false, false, false, false, true, -1, "Слово данных 0", 2, 0}),
    [](const testing::TestParamInfo<FillCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name and wants
        // each name once. Blanks are replaced here; a hyphen or comma in the description would not
        // be.
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The editor tells the window what changed; the window decides how to
// settle.  A resize is a change of the data-word area's rows (four words a
// row).
TEST(Reports, TheDataAreaIsResizedOnlyWhenItsRowsChange)
{
    Editor e({1, {0x0824}, 4});
    e.fill();
    FormRecord &f = e.form;
    // With four words a row, the first fill lays out one row for 4 words. Then 3 words still need
    // one row, 5 need two, 8 still fit in two, and 0 need none, so the counter goes 1, 1, 2, 2, 3.
    EXPECT_EQ(f.resizes, 1);
    EXPECT_GE(f.pages, 1);
    EXPECT_EQ(f.locks, 0);
    e.editor->dataCountEdited(3);
    EXPECT_EQ(f.resizes, 1);
    e.editor->dataCountEdited(5);
    EXPECT_EQ(f.resizes, 2);
    e.editor->dataCountEdited(8);
    EXPECT_EQ(f.resizes, 2);
    e.editor->dataCountEdited(0);
    EXPECT_EQ(f.resizes, 3);
}

TEST(Fill, TheTransmitterOfATerminalToTerminalMessageIsItsSecondWord)
{
    // 0x2842 is terminal 5 receiving at subaddress 2, and 0x3462 is terminal 6 transmitting from
    // subaddress 3. Both carry count 2. The addresses differ, so swapped words would be noticed.
    Editor e({3, {0x2842, 0x3462}});
    e.fill();
    EXPECT_EQ(e.form[Field::rxRt].value, 5);
    EXPECT_EQ(e.form[Field::rxSa].value, 2);
    EXPECT_EQ(e.form[Field::txRt].value, 6);
    EXPECT_EQ(e.form[Field::txSa].value, 3);
    EXPECT_EQ(e.form[Field::cw2].word, 0x3462);
    EXPECT_EQ(e.form[Field::wcc].text, QStringLiteral("02"));
}

TEST(Fill, ABroadcastFixesTheAddressAt31)
{
    Editor e({7, {0xF843}, 3});
    e.fill();
    // The reference stays good although the next line may add an entry, because a std::map does
    // not move its elements.
    const FormRecord::State &rt = e.form[Field::rxRt];
    EXPECT_TRUE(e.form[Field::grp].checked);
    EXPECT_EQ(rt.value, 31);
    EXPECT_EQ(rt.min, 31);
    EXPECT_EQ(rt.max, 31);
    EXPECT_FALSE(rt.enabled);
}

TEST(Fill, AModeCommandShowsItsCodesNameOrReserved)
{
    // Code 1 has a name, so the command word is shown read-only. Code 9 below is reserved, so the
    // word opens for typing and the raw code mode is on.
    Editor named({4, {0x1C01}});
    named.fill();
    EXPECT_EQ(named.form[Field::srvCmd].text, QStringLiteral("Синхронизация"));
    EXPECT_TRUE(named.form[Field::cw1].readOnly);
    EXPECT_FALSE(named.editor->rawCodeMode());

    Editor reserved({4, {0x1C09}});
    reserved.fill();
    EXPECT_EQ(reserved.form[Field::srvCmd].text, QStringLiteral("Резерв"));
    EXPECT_FALSE(reserved.form[Field::cw1].readOnly);
    EXPECT_TRUE(reserved.editor->rawCodeMode());
}

TEST(Fill, AWordTheChecksRejectIsMarked)
{
    Editor e({1, {0x2843}, 3}, true);
    e.fill();
    EXPECT_TRUE(e.form[Field::cw1].bad);
    EXPECT_FALSE(e.form[Field::cw2].bad);
    // The whole map is compared: the three data words must each have been checked and passed, and
    // no fourth index may appear.
    EXPECT_EQ(e.form.badData, (std::map<int, bool>{{0, false}, {1, false}, {2, false}}));
}

// ------------------------------------------------------------------ edits

TEST(Edits, ACountOf32IsStoredAs0AndTheDataWordsFollow)
{
    Editor e({1, {0x2843}, 3});
    e.fill();
    // The count field has five bits, so 32 wraps to 0 there: 0x2843 becomes 0x2840. The data words
    // and the count on the form still have to say 32.
    e.editor->countEdited(32);
    EXPECT_EQ(e.command(0), 0x2840);
    EXPECT_EQ(e.message().datawords.size(), 32u);
    EXPECT_EQ(e.form[Field::wcc].text, QStringLiteral("00"));
    EXPECT_EQ(e.form[Field::dw_cou_ne].value, 32);
    EXPECT_EQ(e.form.dataWords, 32);
}

TEST(Edits, TheDataWordCountStopsAt64)
{
    Editor e({0, {}, 2});
    e.fill();
    e.editor->dataCountEdited(70);
    EXPECT_EQ(e.message().datawords.size(), 64u);
    EXPECT_EQ(e.editor->hexCount(), 64);
}

// The word index tells which command word must receive the edit, and expected is that whole word
// afterwards, so a change outside the edited bits fails too.
struct AddressCase
{
    Msg message;
    Field field;
    int value;
    int word;
    std::uint16_t expected;
};

class Address : public testing::TestWithParam<AddressCase>
{};

TEST_P(Address, GoesIntoTheWordOfItsEditor)
{
    const AddressCase &c = GetParam();
    Editor e(c.message);
    e.fill();
    e.editor->addressEdited(c.field, c.value);
    EXPECT_EQ(e.command(c.word), c.expected);
    EXPECT_EQ(e.form[c.word == 0 ? Field::cw1 : Field::cw2].word, c.expected);
}

// Terminal 9 is 0x4800, which replaces the top five bits of 0x3462 and gives 0x4C62; subaddress 7
// is 0xE0 and gives 0x34E2. In a message with one command word both the rx and the tx field edit
// word 0.
INSTANTIATE_TEST_SUITE_P(MessageEditor, Address,
                         testing::Values(AddressCase{{3, {0x2842, 0x3462}}, Field::txRt, 9, 1, 0x4C62},
                                         AddressCase{{3, {0x2842, 0x3462}}, Field::txSa, 7, 1, 0x34E2},
                                         AddressCase{{3, {0x2842, 0x3462}}, Field::rxSa, 7, 0, 0x28E2},
                                         AddressCase{{1, {0x2843}, 3}, Field::txRt, 9, 0, 0x4843},
                                         AddressCase{{1, {0x2843}, 3}, Field::rxRt, 9, 0, 0x4843}));

TEST(Edits, TheRawCommandTakesDirectionAndCodeAndReadsBadTextAs0)
{
    Editor e({4, {0x1C09}});
    e.fill();
    // The text is read as hex and gives the direction bit and the low five bits: 0x0412 on
    // terminal 3 makes 0x1C12. Unreadable text counts as 0, which clears both parts and leaves
    // 0x1800, the address alone.
    e.editor->commandTextEdited(QStringLiteral("0412"));
    EXPECT_EQ(e.command(0), 0x1C12);
    e.editor->commandTextEdited(QStringLiteral("zz"));
    EXPECT_EQ(e.command(0), 0x1800);
}

TEST(Edits, AModeCommandIsRefusedWhileModeCommandsAreOff)
{
    Editor e({1, {0x2843}, 3});
    e.frame.setCommonRules(false, true);
    e.fill();
    // The refusal has to undo the choice on the form as well: the format field goes back to 1, in
    // step with the message, which was not changed.
    e.editor->formatChosen(gost::TC_MODE);
    EXPECT_EQ(e.form.refusals, 1);
    EXPECT_EQ(int(e.message().format), 1);
    EXPECT_EQ(e.form[Field::cbxFormat].value, 1);
}

TEST(Edits, ANewCommandWordCountCarriesTheDataWords)
{
    Editor e({1, {0x2843}, 3});
    e.fill();
    // Bit 16 is set above the command word 0x2845. Its count 5 replaces 3, so two data words are
    // added and the fields that show the count follow.
    e.editor->wordValueChanged(0x10000u | 0x2845);
    EXPECT_EQ(e.message().datawords.size(), 5u);
    EXPECT_EQ(e.form[Field::wc].value, 5);
    EXPECT_EQ(e.form[Field::wcc].text, QStringLiteral("05"));
    EXPECT_EQ(e.form[Field::cw1].word, 0x2845);
}

TEST(Edits, ESyncOnTheFirstWordClearsItsGap)
{
    Editor e({1, {0x2843}, 3});
    e.fill();
    // This refers to an element of the vector, so it holds only while no command word is added or
    // removed.
    zor::device::wgword &first = e.message().commandwords[0];
    const std::uint32_t v = (first.wg_pw & 0xFFFFu) | (100u << bcword::GAP_SHIFT);
    e.editor->controlWordChanged(v);
    // The gap must really have become 100 first; otherwise the zeros checked below would prove
    // nothing.
    ASSERT_EQ(e.message().gap, 100u);
    e.editor->controlWordChanged(v | bcword::COU_ESYNC);
    EXPECT_EQ(bcword::gapOf(first.wg_pw), 0u);
    EXPECT_EQ(e.message().gap, 0u);
    EXPECT_EQ(e.form[Field::edGap].value, 0);
}

TEST(Edits, TheCurrentWordsLabelCountsFrom0)
{
    Editor e({3, {0x2842, 0x3462}});
    e.fill();
    e.editor->selectWord(bceditor::WordSection::Command, 1);
    EXPECT_EQ(e.form[Field::xCurrentWord].text, QStringLiteral("Командное слово 1"));
    // The message has no data words, so there is nothing to select: the label loses its number and
    // the index becomes -1.
    e.editor->selectWord(bceditor::WordSection::Data, 0);
    EXPECT_EQ(e.form[Field::xCurrentWord].text, QStringLiteral("Командное слово"));
    EXPECT_EQ(e.editor->wordIndex(), -1);
}

// ------------------------------------------------------------------ mode-code menu

struct MenuCase
{
    std::uint16_t command;
    bool broadcast;
    // The entry checked (15 for "Резерв"), and whether entry 0 (code 0,
    // never broadcast) may be chosen.
    int checked;
    bool firstEnabled;
};

class Menu : public testing::TestWithParam<MenuCase>
{};

TEST_P(Menu, ChecksTheCodeAndOffersOnlyWhatMayBeSent)
{
    const MenuCase &c = GetParam();
    Editor e({4, {c.command}});
    e.fill();
    // The switch is set on the form after the fill and the message is left alone, so the entries
    // must follow what the form says.
    e.form[Field::grp].checked = c.broadcast;
    const std::vector<MessageEditor::ModeCodeEntry> entries = e.editor->modeCodeEntries();
    ASSERT_EQ(entries.size(), 16u);
    // The value -1 means none checked. A second checked entry turns the index into -2, which no
    // case expects, so double marks fail as well.
    int checked = -1;
    for (int k = 0; k < 16; ++k)
        if (entries[std::size_t(k)].checked)
            checked = checked == -1 ? k : -2;
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(entries[0].enabled, c.firstEnabled);
    EXPECT_EQ(entries[15].name, QStringLiteral("Резерв"));
    EXPECT_EQ(entries[15].data, MessageEditor::kReservedEntry);
}

INSTANTIATE_TEST_SUITE_P(MessageEditor, Menu,
                         testing::Values(MenuCase{0x1C01, false, 1, true}, MenuCase{0x1C01, true, 1, false},
                                         MenuCase{0x1C09, false, 15, true}, MenuCase{0x1C00, false, 0, true}));

} // namespace

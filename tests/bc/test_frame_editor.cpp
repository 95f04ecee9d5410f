// The frame editor without any widget: the list operations with the rows
// they select and the neighbour rules they keep, the new message's defaults,
// and the re-check of every message after a change of the common settings.
// Messages are built field by field; formats are written out as numbers
// (1/7 BC to RT, 2 RT to BC, 3/8 RT to RT, 4/9 mode, 6/10 mode with a data
// word to the terminal).
#include "bc_config.h"
#include "bcwords.h"
#include "common_config.h"
#include "frameeditor.h"
#include "framesettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using zor::device::BcConfig;
using zor::device::BcMessage;
using zor::device::CommonConfig;

namespace {

// One message described for the tables below. The tables fill it by position, so the order of the
// fields is part of every row; fields left out at the end keep their defaults. For example {1,
// {0x1021}, 1, false, true, false, kAact} is BC to RT with one data word on bus A, the wait set,
// no overlay, and the AACT bit in its first word.
struct Msg
{
    int format = 1;
    // Command words of 16 bits: terminal address in the top five, then the transmit bit, five bits
    // of subaddress and five of count or mode code. 0x0821 is address 1, receive, subaddress 1,
    // count 1; 0xFC21 is address 31, transmit, with the same subaddress and count.
    std::vector<std::uint16_t> commands;
    // How many data words to make, not their values. It need not match the count in the command,
    // which lets a row describe a message that lacks a word.
    int data = 0;
    bool busB = false;
    bool wait = false;
    bool overlay = false;
    // Or-ed into the first word's wg_pw.
    std::uint32_t firstBits = 0;
};

// Turns a description into a message on the heap. The caller takes over the raw pointer; the tests
// put it into a configuration's message list. Nothing is checked or corrected here, so a row can
// start from a state that breaks the neighbour rules.
BcMessage *makeMessage(const Msg &d)
{
    auto *m = new BcMessage;
    m->format = gost::MessageFormat(d.format);
    m->chn = d.busB;
    m->wait_1rt = d.wait;
    m->overlay = d.overlay;
    for (std::uint16_t c : d.commands) {
        zor::device::wgword w;
        // The stored word is wider than the 16 bits of the command: 0x0821 with this flag is
        // 0x10821, the value the clipboard test compares with.
        w.co_da = c | bcword::C_D;
        // The bus is held twice, in the message's chn and in a bit of each word, and both must be
        // set from the same busB or the message would contradict itself.
        w.wg_pw = bcword::WORD_PAUSE | (d.busB ? bcword::CH_B_A : 0u);
        m->commandwords.push_back(w);
    }
    // Each data word gets its own value, 0x1000, 0x1001 and so on, so a test can tell which words
    // were replaced and which kept their place.
    for (int k = 0; k < d.data; ++k)
        m->datawords.push_back(make_data_item(std::uint16_t(0x1000 + k), d.busB, false));
    // Done after both lists are filled, since the first word exists only then. The pointer is null
    // for a message without any word, and the extra bits are then dropped.
    if (zor::device::wgword *first = m->first_word())
        first->wg_pw |= d.firstBits;
    return m;
}

// A frame over its own configuration, the minimum gap 0 and no idle credit,
// so that only the rules under test change words.
struct Frame
{
    // Fills the configuration first and connects the counter last, so building the frame cannot
    // add to marks.
    explicit Frame(const std::vector<Msg> &messages)
    {
        for (const Msg &m : messages)
            config.messages.push_back(makeMessage(m));
        // Counts announcements that carry true; one with false adds 0. The lambda holds this,
        // which is sound because the Frame cannot be copied away from the configuration it
        // contains.
        QObject::connect(&config, &zor::core::ISDConfigImpl::modified_changed,
                         [this](bool on) { marks += on ? 1 : 0; });
    }

    // The members are built in this order and destroyed in reverse: the configuration takes the
    // common settings, the editor takes the configuration, and the settings take both. Moving a
    // declaration would pass on an object not built yet.
    CommonConfig common;
    BcConfig config{common};
    // The first function answers the minimum gap in ticks, the second the length of the frame in
    // ticks. The period test further down gives 40 and 400 here to bring the gap rule into play.
    FrameEditor editor{&config, FrameTiming{[](int) { return std::uint16_t(0); }, [] { return std::uint64_t(0); }}};
    FrameSettings settings{&config, &editor};
    int marks = 0;

    // The index is not checked, so a test makes sure of the message count before it asks for a row
    // that may be absent.
    const BcMessage &at(int i) const { return *config.messages[std::size_t(i)]; }
    // Strips the flags above the 16 bits, so tables can name plain command words: a stored 0x10821
    // is compared as 0x0821.
    std::uint16_t command(int i, int k) const
    {
        return std::uint16_t(at(i).commandwords[std::size_t(k)].co_da & bcword::WORD_MASK);
    }
};

// Bits of a first word's wg_pw that the rows set by hand. In the tests below kAact goes with the
// wait, and kAlt set goes with a message on the other bus than the one before it, kAlt clear with
// one on the same bus.
constexpr std::uint32_t kAact = bcword::COU_AACT;
constexpr std::uint32_t kAlt = bcword::COU_ALT_SAME;

// ------------------------------------------------------------------ re-check

struct Rules
{
    // Both flags say "off", so {false, false} allows everything. Their order is that of the
    // arguments of setCommonRules() and recheckAll().
    bool broadcastsOff;
    bool modeOff;
};

// The state expected after the pass. Only the first command word is compared, so for an RT to RT
// message the second one would go unnoticed.
struct Expect
{
    int format;
    std::uint16_t command;
    int data;
    bool wait;
    bool overlay;
};

// One message, with its predecessors where they matter, and the rules on both sides of a change.
// The two sets of rules must differ: with equal ones recheckAll() returns false and the test stops
// at its assertion.
struct RecheckCase
{
    // Describes the row to the reader. The test's name is made from the index instead, because
    // gtest takes only letters, digits and underscores in a name and these texts have spaces,
    // commas and hyphens.
    const char *what;
    std::vector<Msg> frame;
    Rules before;
    Rules after;
    // For the last message of the frame.
    Expect last;
};

class Recheck : public testing::TestWithParam<RecheckCase>
{};

// Puts the old rules in place, runs one pass with the new ones and looks at the last message. The
// messages before it are there as neighbours, since wait and overlay depend on the predecessor.
TEST_P(Recheck, LeavesTheMessageAsItsShowingWould)
{
    const RecheckCase &c = GetParam();
    Frame f(c.frame);
    f.editor.setCommonRules(c.before.broadcastsOff, c.before.modeOff);
    // The pass gets the address of these words and of their count, so both live in the test for
    // the whole call. A count of 0 means that no words are shown at the start.
    std::uint16_t values[64] = {};
    int shownCount = 0;
    FrameEditor::ShownWords shown{values, &shownCount};
    // True says that the rules changed, not that a message did; the rows whose message stays as it
    // was expect true as well. The null last argument stands for no callback.
    ASSERT_TRUE(f.editor.recheckAll(c.after.broadcastsOff, c.after.modeOff, shown, nullptr));
    const int last = int(c.frame.size()) - 1;
    const BcMessage &m = f.at(last);
    EXPECT_EQ(int(m.format), c.last.format);
    EXPECT_EQ(f.command(last, 0), c.last.command);
    EXPECT_EQ(int(m.datawords.size()), c.last.data);
    EXPECT_EQ(m.wait_1rt, c.last.wait);
    EXPECT_EQ(m.overlay, c.last.overlay);
}

const Rules kOn{false, false};
const Rules kBroadcastOff{true, false};
const Rules kModeOff{false, true};

// The address, the transmit bit and the subaddress decide the format. 0x0801 has subaddress 0, so
// with mode commands on format 1 becomes 6 and its data word stays; 0x0C01 has the transmit bit
// too, so with them off format 4 becomes 2. The command word is kept in every row. The wait rows
// differ only in the predecessor, format 3 against format 1, and the overlay rows in the bus: same
// as the predecessor's, then the other.
INSTANTIATE_TEST_SUITE_P(
    Table, Recheck,
    testing::Values(
        RecheckCase{"broadcast BC-RT demoted, RT 31 kept",
                    {{7, {0xF821}, 1}},
                    kOn,
                    kBroadcastOff,
                    {1, 0xF821, 1, false, false}},
        RecheckCase{"BC-RT to RT 31 promoted", {{1, {0xF821}, 1}}, kBroadcastOff, kOn, {7, 0xF821, 1, false, false}},
        RecheckCase{"BC-RT at SA 0 becomes a mode command with its data word",
                    {{1, {0x0801}, 1}},
                    kModeOff,
                    kOn,
                    {6, 0x0801, 1, false, false}},
        RecheckCase{"BC-RT at SA 0 stays with mode commands off",
                    {{1, {0x0801}, 1}},
                    kOn,
                    kModeOff,
                    {1, 0x0801, 1, false, false}},
        RecheckCase{
            "transmitting mode command becomes RT-BC", {{4, {0x0C01}}}, kOn, kModeOff, {2, 0x0C01, 0, false, false}},
        RecheckCase{
            "RT-BC from RT 31 keeps its address", {{2, {0xFC21}}}, kBroadcastOff, kOn, {2, 0xFC21, 0, false, false}},
        RecheckCase{"mode command with a data word takes the one it lacks",
                    {{6, {0x0811}}},
                    kModeOff,
                    kOn,
                    {6, 0x0811, 1, false, false}},
        RecheckCase{"wait kept after RT-RT",
                    {{3, {0x0821, 0x1421}}, {1, {0x1021}, 1, false, true, false, kAact}},
                    kOn,
                    kModeOff,
                    {1, 0x1021, 1, true, false}},
        RecheckCase{"wait cleared after BC-RT",
                    {{1, {0x0821}, 1}, {1, {0x1021}, 1, false, true, false, kAact}},
                    kOn,
                    kModeOff,
                    {1, 0x1021, 1, false, false}},
        RecheckCase{"overlay on the same bus cleared",
                    {{1, {0x0821}, 1}, {1, {0x1021}, 1, false, false, true}},
                    kOn,
                    kModeOff,
                    {1, 0x1021, 1, false, false}},
        RecheckCase{"overlay on the other bus kept",
                    {{1, {0x0821}, 1}, {1, {0x1021}, 1, true, false, true, kAlt}},
                    kOn,
                    kModeOff,
                    {1, 0x1021, 1, false, true}}),
    [](const testing::TestParamInfo<RecheckCase> &info) { return std::to_string(info.index); });

// Two of the three messages are broadcasts and both need rewriting, yet the frame is marked
// modified once. The return value and the mark answer different questions, and the later calls
// tell them apart.
TEST(RecheckMarks, OnceForTheWholePassAndOnlyWhenSomethingChanged)
{
    Frame f({{7, {0xF821}, 1}, {7, {0xF841}, 1}, {1, {0x0821}, 1}});
    std::uint16_t values[64] = {};
    int n = 0;
    FrameEditor::ShownWords shown{values, &n};
    // Starts false, so a callback that is not run at all fails the test too.
    bool renormalizingWhenShown = false;
    // The callback runs in the middle of the pass, where renormalizing() must already answer true;
    // code called from there can use it to tell the pass from an edit by the operator. Afterwards
    // it is false again.
    ASSERT_TRUE(f.editor.recheckAll(true, false, shown, [&] { renormalizingWhenShown = f.editor.renormalizing(); }));
    EXPECT_TRUE(renormalizingWhenShown);
    EXPECT_FALSE(f.editor.renormalizing());
    EXPECT_EQ(f.marks, 1);
    // The same rules again: nothing to do.
    EXPECT_FALSE(f.editor.recheckAll(true, false, shown, nullptr));
    // Rules changed, but no message to rewrite.
    EXPECT_TRUE(f.editor.recheckAll(true, true, shown, nullptr));
    // Still 1: turning mode commands off changed the rules, so the call returned true, but none of
    // the three has subaddress 0 and nothing was rewritten.
    EXPECT_EQ(f.marks, 1);
}

// ------------------------------------------------------------ list operations

// n messages to terminal 1, subaddress 1, counts 1..n: message i's command
// word is 0x0821 + i.
std::vector<Msg> numbered(int n)
{
    std::vector<Msg> frame;
    // The count serves as the message's identity through moves and copies, while each message
    // carries a single data word whatever the count says. n must stay below 32: 0x0820 + 32 is
    // 0x0840, which is already subaddress 2. With n = 0 the frame is empty.
    for (int i = 0; i < n; ++i)
        frame.push_back(Msg{1, {std::uint16_t(0x0820 + i + 1)}, 1});
    return frame;
}

// Message `copied` (-1: none) copied first, then message `current` current.
void prepare(FrameEditor &editor, int copied, int current)
{
    // Copying works on the current message, so the message to copy has to be made current for a
    // moment.
    if (copied >= 0) {
        editor.setCurrent(copied);
        editor.copyCurrent();
    }
    // Comes last because the copy above moved the current row. With -1 no message is current.
    editor.setCurrent(current);
}

enum Op { New, Delete, Paste, Up, Down };

// One list operation and what it leaves. An empty `selected` means that the operation was refused,
// while -1 means that it was done and left no current message, as after deleting the only one.
struct ListCase
{
    const char *what;
    int messages;
    int current;
    int copied; // the message copied first, -1 for none
    Op op;
    std::optional<int> selected; // nothing: nothing done
    int count;
    // The message now at `selected`'s place was message `from` (-1: new).
    int at;
    // Number the message had before the operation, recognised by its command word. With -1 here or
    // in `at` the place is not compared.
    int from;
};

class ListOps : public testing::TestWithParam<ListCase>
{};

// Runs the operation on a frame of numbered messages and compares the returned row, the count, the
// editor's current row and one message's identity.
TEST_P(ListOps, SelectsAndPlaces)
{
    const ListCase &c = GetParam();
    Frame f(numbered(c.messages));
    prepare(f.editor, c.copied, c.current);
    // A value that no row expects, so an operation missing from the switch fails instead of
    // passing as "nothing done".
    std::optional<int> selected = -3;
    switch (c.op) {
    case New:
        selected = f.editor.insertNew();
        break;
    case Delete:
        selected = f.editor.removeCurrent();
        break;
    case Paste:
        selected = f.editor.paste();
        break;
    case Up:
        selected = f.editor.moveUp();
        break;
    case Down:
        selected = f.editor.moveDown();
        break;
    }
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(f.editor.count(), c.count);
    // Where the operation was done, the row it returned and the editor's current row must be the
    // same. After a refusal there is no row to compare.
    if (c.selected) {
        EXPECT_EQ(f.editor.current(), *c.selected);
    }
    if (c.at >= 0 && c.from >= 0) {
        // Message `from` was built with the count from + 1: message 2 is 0x0823.
        EXPECT_EQ(f.command(c.at, 0), 0x0820 + c.from + 1);
    }
}

// New with message 2 of 4 current puts the copy in row 2 and the old message moves to row 3, still
// selected, so rows 2 and 3 both read 0x0823. Without a current message the last one is copied to
// the end: of two messages, message 1 reappears in row 2. The movedown row looks at row 0, where
// message 1 has come up to replace message 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ListOps,
    testing::Values(ListCase{"New copies the current message before it", 4, 2, -1, New, 3, 5, 2, 2},
                    ListCase{"the former current message follows it", 4, 2, -1, New, 3, 5, 3, 2},
                    ListCase{"New without a current message appends", 2, -1, -1, New, 2, 3, 1, 1},
                    ListCase{"Delete of the last selects the new last", 4, 3, -1, Delete, 2, 3, 2, 2},
                    ListCase{"Delete of a middle one selects its successor", 4, 1, -1, Delete, 1, 3, 1, 2},
                    ListCase{"Delete of the only message selects none", 1, 0, -1, Delete, -1, 0, -1, -1},
                    ListCase{"Delete without a current message does nothing", 3, -1, -1, Delete, std::nullopt, 3, -1,
                             -1},
                    ListCase{"paste at message 0 goes before it", 3, 0, 2, Paste, 0, 4, 0, 2},
                    ListCase{"paste without a current message appends", 3, -1, 0, Paste, 3, 4, 3, 0},
                    ListCase{"paste without a copy does nothing", 3, 1, -1, Paste, std::nullopt, 3, -1, -1},
                    ListCase{"moveup of message 0 does nothing", 3, 0, -1, Up, std::nullopt, 3, 0, 0},
                    ListCase{"moveup swaps with the one above", 3, 2, -1, Up, 1, 3, 1, 2},
                    ListCase{"movedown of the last does nothing", 3, 2, -1, Down, std::nullopt, 3, 2, 2},
                    ListCase{"movedown swaps with the one below", 3, 0, -1, Down, 1, 3, 0, 1}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::to_string(info.index); });

// ------------------------------------------------------------------ signals

// What the editor announced, in order: "rows n", "current i", "clipboard".
struct Announcements
{
    // The lambdas hold this and the connections have no context object, so the recorder must stay
    // in place and alive while the editor announces anything.
    explicit Announcements(FrameEditor &editor)
    {
        // All three signals write into one list, so a single comparison checks the values, the
        // order and that nothing came twice.
        QObject::connect(&editor, &FrameEditor::rowsChanged,
                         [this](int n) { seen.push_back("rows " + std::to_string(n)); });
        QObject::connect(&editor, &FrameEditor::currentMessageChanged,
                         [this](int i) { seen.push_back("current " + std::to_string(i)); });
        QObject::connect(&editor, &FrameEditor::clipboardChanged, [this] { seen.push_back("clipboard"); });
    }
    std::vector<std::string> seen;
};

// One operation and the full list of announcements it must cause. An empty list is a strict
// expectation: the operation has to stay silent.
struct SignalCase
{
    const char *what;
    int messages;
    int current;
    int copied; // the message copied first, -1 for none
    std::function<void(FrameEditor &)> op;
    std::vector<std::string> seen;
};

class Signals : public testing::TestWithParam<SignalCase>
{};

TEST_P(Signals, AnnounceExactlyWhatChanged)
{
    const SignalCase &c = GetParam();
    Frame f(numbered(c.messages));
    prepare(f.editor, c.copied, c.current);
    // Connected after prepare(), whose setCurrent() and copyCurrent() would otherwise appear in
    // the list.
    Announcements a(f.editor);
    c.op(f.editor);
    EXPECT_EQ(a.seen, c.seen);
}

// "rows n" comes before "current i" and carries the new count, so a move in a frame of three still
// announces 3. Deleting the last of three gives "rows 2", then "current 1". A refused operation
// announces nothing, and neither does choosing the row that is already current.
INSTANTIATE_TEST_SUITE_P(
    FrameEditor, Signals,
    testing::Values(
        SignalCase{"another current message", 3, -1, -1, [](FrameEditor &e) { e.setCurrent(1); }, {"current 1"}},
        SignalCase{"the same current message", 3, 1, -1, [](FrameEditor &e) { e.setCurrent(1); }, {}},
        SignalCase{"none current", 3, 1, -1, [](FrameEditor &e) { e.setCurrent(-1); }, {"current -1"}},
        SignalCase{"New", 4, 2, -1, [](FrameEditor &e) { e.insertNew(); }, {"rows 5", "current 3"}},
        SignalCase{"New in an empty frame", 0, -1, -1, [](FrameEditor &e) { e.insertNew(); }, {"rows 1", "current 0"}},
        SignalCase{"Delete of the only message",
                   1,
                   0,
                   -1,
                   [](FrameEditor &e) { e.removeCurrent(); },
                   {"rows 0", "current -1"}},
        SignalCase{"Delete of the last", 3, 2, -1, [](FrameEditor &e) { e.removeCurrent(); }, {"rows 2", "current 1"}},
        SignalCase{"Delete without a current message", 3, -1, -1, [](FrameEditor &e) { e.removeCurrent(); }, {}},
        SignalCase{"copy", 3, 1, -1, [](FrameEditor &e) { e.copyCurrent(); }, {"clipboard"}},
        SignalCase{"copy again", 3, 1, 1, [](FrameEditor &e) { e.copyCurrent(); }, {"clipboard"}},
        SignalCase{"copy without a current message", 3, -1, -1, [](FrameEditor &e) { e.copyCurrent(); }, {}},
        // The row stays 0, the message in it is the pasted one.
        SignalCase{"paste at message 0", 3, 0, 2, [](FrameEditor &e) { e.paste(); }, {"rows 4", "current 0"}},
        SignalCase{"paste without a copy", 3, 1, -1, [](FrameEditor &e) { e.paste(); }, {}},
        SignalCase{"moveup", 3, 2, -1, [](FrameEditor &e) { e.moveUp(); }, {"rows 3", "current 1"}},
        SignalCase{"moveup of message 0", 3, 0, -1, [](FrameEditor &e) { e.moveUp(); }, {}},
        SignalCase{"movedown", 3, 0, -1, [](FrameEditor &e) { e.moveDown(); }, {"rows 3", "current 1"}},
        SignalCase{"movedown of the last", 3, 2, -1, [](FrameEditor &e) { e.moveDown(); }, {}},
        // An edit of the current message changes neither.
        SignalCase{"an edit of the current message", 3, 1, -1, [](FrameEditor &e) { e.currentChanged(true); }, {}}),
    [](const testing::TestParamInfo<SignalCase> &info) { return std::to_string(info.index); });

// Checks that the clipboard holds a message of its own and not a pointer into the frame. The plain
// TEST shares its first name with the fixture above without a clash, because the table's suite is
// called "FrameEditor/Signals".
TEST(Signals, TheCopyStaysWhenTheMessageChanges)
{
    Frame f({{1, {0x0821}, 1}, {1, {0x0822}, 1}});
    f.editor.setCurrent(0);
    ASSERT_TRUE(f.editor.copyCurrent());
    // Written straight into the message, past the editor, so that no editor code gets a chance to
    // refresh the copy.
    f.config.messages[0]->commandwords[0].co_da = 0x10833;
    ASSERT_NE(f.editor.clipboard(), nullptr);
    EXPECT_EQ(f.editor.clipboard()->commandwords[0].co_da, 0x10821u);
}

// Making the default message leaves the frame alone, hence the count of 0. The word 0x10021 is
// address 0, receive, subaddress 1, count 1, under the same flag that makeMessage() sets.
TEST(NewMessage, DefaultIsOwnedByTheCaller)
{
    Frame f({});
    const std::unique_ptr<BcMessage> m = f.editor.defaultMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(f.editor.count(), 0);
    ASSERT_EQ(m->commandwords.size(), 1u);
    EXPECT_EQ(m->commandwords[0].co_da, 0x10021u);
}

TEST(NewMessage, DefaultsInAnEmptyFrame)
{
    Frame f({});
    // The frame's own pause has to be switched on, or the 48 ticks below would not be the ones in
    // force.
    f.config.min_pause_common = false;
    f.config.min_pause = 48; // 12 us: a gap of 40 ticks after the 2 us of the word
    EXPECT_EQ(f.editor.insertNew(), 0);
    ASSERT_EQ(f.editor.count(), 1);
    const BcMessage &m = f.at(0);
    EXPECT_EQ(int(m.format), 1);
    ASSERT_EQ(m.commandwords.size(), 1u);
    EXPECT_EQ(m.commandwords[0].co_da, 0x10021u);
    // The upper half of wg_pw holds the gap, so 40 ticks stand above the flags 0x21. The data word
    // further down has the same flags and no gap. The 40 comes from min_pause, although the timing
    // function of Frame answers 0.
    EXPECT_EQ(m.commandwords[0].wg_pw, 0x21u | (40u << 16));
    ASSERT_EQ(m.datawords.size(), 1u);
    EXPECT_EQ(m.datawords[0].co_da, 0u);
    EXPECT_EQ(m.datawords[0].wg_pw, 0x21u);
    // The gap is kept a second time in the message itself, and the two must agree for a new
    // message.
    EXPECT_EQ(m.gap, 40u);
    EXPECT_FALSE(m.chn);
    EXPECT_FALSE(m.overlay);
    EXPECT_FALSE(m.wait_1rt);
    EXPECT_EQ(f.marks, 1);
}

// The bit belongs to the pair of neighbours, not to the message. 0x1821 starts with its bit clear
// behind a message on bus B and must end with it set behind one on bus A; 0x1021 goes the opposite
// way. Bits carried along unchanged would be wrong for both.
TEST(Neighbours, AMoveKeepsTheBusBitsThatAgreedWithTheBuses)
{
    // A, B (its bit set: it follows A), B (bit clear: it follows B).
    Frame f({{1, {0x0821}, 1}, {1, {0x1021}, 1, true, false, false, kAlt}, {1, {0x1821}, 1, true}});
    f.editor.setCurrent(2);
    EXPECT_EQ(f.editor.moveUp(), 1);
    // Now the bit-clear one follows A and the bit-set one follows B.
    EXPECT_EQ(f.command(1, 0), 0x1821);
    EXPECT_NE(f.at(1).commandwords[0].wg_pw & kAlt, 0u);
    EXPECT_EQ(f.at(2).commandwords[0].wg_pw & kAlt, 0u);
}

TEST(Neighbours, ABitTheOperatorSetAgainstTheBusesStays)
{
    // The second is on the same bus as the first but has its bit set.
    Frame f({{1, {0x0821}, 1}, {1, {0x1021}, 1, false, false, false, kAlt}, {1, {0x1821}, 1, true}});
    f.editor.setCurrent(1);
    // The order is now 0x0821, 0x1821, 0x1021, so the message that was moved stands in row 2
    // behind one on the other bus.
    EXPECT_EQ(f.editor.moveDown(), 2);
    EXPECT_NE(f.at(2).commandwords[0].wg_pw & kAlt, 0u);
}

// Message 1 has the AACT bit and follows an RT to RT message; message 2 has neither. No message is
// made current, so the answer has to come from the frame itself.
TEST(WaitRule, FollowsTheMessageNotAWidget)
{
    Frame f({{3, {0x0821, 0x1421}}, {1, {0x1021}, 1, false, false, false, kAact}, {1, {0x1821}, 1}});
    EXPECT_TRUE(f.editor.waitApplies(1));
    EXPECT_FALSE(f.editor.waitApplies(2));
    // A message without words has no first word to wait with.
    f.config.messages[1]->commandwords.clear();
    // Both lists are emptied, because with data words left the message would still have words.
    f.config.messages[1]->datawords.clear();
    EXPECT_FALSE(f.editor.waitApplies(1));
}

// A first word's wg_pw before and after an edit, with the message gap beside it. The gap has two
// homes, the upper 16 bits of the word and the message's own value, and an edit of the word moves
// the message's value by the same difference.
struct ControlCase
{
    const char *what;
    std::uint32_t before; // first word's wg_pw
    std::uint32_t gap;    // message gap
    std::uint32_t v;
    // True when the operator has set the wait by hand; the AACT bit in the new word must then
    // leave it alone.
    bool waitTouched;
    std::uint32_t after;
    std::uint32_t gapAfter;
    bool wait;
};

class ControlWord : public testing::TestWithParam<ControlCase>
{};

TEST_P(ControlWord, FirstWordRules)
{
    const ControlCase &c = GetParam();
    Frame f({{1, {0x0821}, 1}});
    BcMessage *m = f.config.messages[0];
    // Set directly, so that the row begins from exactly this word and gap, with no rule applied
    // yet.
    m->commandwords[0].wg_pw = c.before;
    m->gap = c.gap;
    f.editor.setCurrent(0);
    // True because the word is the message's first, the one the gap and the wait depend on.
    EXPECT_TRUE(f.editor.setControlWord(&m->commandwords[0], c.v, c.waitTouched));
    EXPECT_EQ(m->commandwords[0].wg_pw, c.after);
    EXPECT_EQ(m->gap, c.gapAfter);
    EXPECT_EQ(m->wait_1rt, c.wait);
}

// The gap moves by the change of the field: from 7 to 0x10, which is 16, adds 9, and 100 becomes
// 109. With ESYNC the field drops from 7 to 0 and 100 becomes 93. A gap of 3 would fall to -4 and
// stops at 0, which matters for an unsigned value.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlWord,
    testing::Values(ControlCase{"the pause flag is always set", 0x00050001, 5, 0x00050000, false, 0x00050001, 5, false},
                    ControlCase{"ESYNC set clears the gap", 0x00070001, 100, 0x00070011, false, 0x00000011, 93, false},
                    ControlCase{"the gap moves with the field", 0x00070001, 100, 0x00100001, false, 0x00100001, 109,
                                false},
                    ControlCase{"never below 0", 0x00070001, 3, 0x00000001, false, 0x00000001, 0, false},
                    ControlCase{"AACT sets the wait", 0x00000001, 0, 0x00000005, false, 0x00000005, 0, true},
                    ControlCase{"unless the operator set it", 0x00000001, 0, 0x00000005, true, 0x00000005, 0, false}),
    [](const testing::TestParamInfo<ControlCase> &info) { return std::to_string(info.index); });

TEST(ControlWord, AnotherWordKeepsTheMessage)
{
    Frame f({{1, {0x0821}, 2}});
    BcMessage *m = f.config.messages[0];
    m->gap = 7;
    f.editor.setCurrent(0);
    // For a word other than the first the answer is false and the gap stays at 7, although the new
    // value has a field of 0x30 and the bits that mean ESYNC and AACT in a first word. The pause
    // flag is still added: 0x14 becomes 0x15.
    EXPECT_FALSE(f.editor.setControlWord(&m->datawords[1], 0x00300014, false));
    EXPECT_EQ(m->datawords[1].wg_pw, 0x00300015u);
    EXPECT_EQ(m->gap, 7u);
}

// The switch moves a message between an ordinary address and 31. `written` is the expected return
// value, true only in the rows where the message changes.
struct BroadcastCase
{
    const char *what;
    bool broadcastsOff;
    int format;
    std::uint16_t command;
    bool b;
    bool written;
    int formatAfter;
    std::uint16_t commandAfter;
};

class BroadcastSwitch : public testing::TestWithParam<BroadcastCase>
{};

TEST_P(BroadcastSwitch, Address)
{
    const BroadcastCase &c = GetParam();
    Frame f({{c.format, {c.command}, 1}});
    // Sets the rules without a pass over the messages, so the format given in the row is the one
    // setBroadcast() meets.
    f.editor.setCommonRules(c.broadcastsOff, false);
    EXPECT_EQ(f.editor.setBroadcast(f.config.messages[0], c.b), c.written);
    EXPECT_EQ(int(f.at(0).format), c.formatAfter);
    EXPECT_EQ(f.command(0, 0), c.commandAfter);
}

// Only the top five bits move: 0x0821 with address 31 is 0xF821, and switching off gives address
// 30, 0xF021, since the former address is not known any more. The format goes with it, 1 to 7 and
// back. With broadcasts disabled 31 is an address like the others and the message is left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, BroadcastSwitch,
    testing::Values(BroadcastCase{"on: to address 31", false, 1, 0x0821, true, true, 7, 0xF821},
                    BroadcastCase{"on at 31: nothing", false, 7, 0xF821, true, false, 7, 0xF821},
                    BroadcastCase{"off: 31 moves to 30", false, 7, 0xF821, false, true, 1, 0xF021},
                    BroadcastCase{"off elsewhere: nothing", false, 1, 0x0821, false, false, 1, 0x0821},
                    BroadcastCase{"broadcasts disabled: nothing", true, 1, 0xF821, true, false, 1, 0xF821}),
    [](const testing::TestParamInfo<BroadcastCase> &info) { return std::to_string(info.index); });

} // namespace

namespace {

// A click in the list of shown words. `n` counts from 1 while the arrays count from 0, so word n
// has the index n - 1.
struct ClickCase
{
    const char *what;
    int shown; // words shown
    int n;     // the word clicked, from 1
    bool changed;
    std::vector<std::uint16_t> after; // the message's data words
};

class ClickedWords : public testing::TestWithParam<ClickCase>
{};

TEST_P(ClickedWords, TakeTheClickedWordAndTheOneBefore)
{
    const ClickCase &c = GetParam();
    Frame f({{1, {0x0824}, 4}}); // data words 1000 1001 1002 1003
    f.editor.setCurrent(0);
    // Values that differ from the message's 0x1000 and up, so each word in the result shows which
    // side it came from.
    const std::uint16_t values[4] = {0xA000, 0xA001, 0xA002, 0xA003};
    EXPECT_EQ(f.editor.takeClickedWords(values, c.shown, c.n), c.changed);
    std::vector<std::uint16_t> words;
    for (const zor::device::wgword &w : f.at(0).datawords)
        words.push_back(std::uint16_t(w.co_da & bcword::WORD_MASK));
    EXPECT_EQ(words, c.after);
}

// A click on word 3 takes the indexes 2 and 1, one on word 1 only the index 0. Each index is
// tested against the shown count by itself: with two words shown, word 3 is out of range but the
// one before it is not, so index 1 is still taken; for word 4 both are out.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickedWords,
    testing::Values(ClickCase{"the first word alone", 4, 1, true, {0xA000, 0x1001, 0x1002, 0x1003}},
                    ClickCase{"the third and the second", 4, 3, true, {0x1000, 0xA001, 0xA002, 0x1003}},
                    ClickCase{"none beyond the shown ones", 2, 4, false, {0x1000, 0x1001, 0x1002, 0x1003}},
                    ClickCase{"the one before only within them", 2, 3, true, {0x1000, 0xA001, 0x1002, 0x1003}}),
    [](const testing::TestParamInfo<ClickCase> &info) { return std::to_string(info.index); });

// Row 0 has no predecessor, row 1 is on its predecessor's bus and row 2 is on the other one, so
// only row 2 may take the overlay.
TEST(Overlay, RefusedForTheFirstAndOnThePredecessorsBus)
{
    Frame f({{1, {0x0821}, 1}, {1, {0x1021}, 1}, {1, {0x1821}, 1, true}});
    f.editor.setCurrent(0);
    EXPECT_FALSE(f.editor.setOverlay(true));
    f.editor.setCurrent(1);
    EXPECT_FALSE(f.editor.setOverlay(true));
    EXPECT_FALSE(f.at(1).overlay);
    f.editor.setCurrent(2);
    EXPECT_TRUE(f.editor.setOverlay(true));
    EXPECT_TRUE(f.at(2).overlay);
    // Clearing is never refused.
    f.editor.setCurrent(1);
    // Message 1 had no overlay to clear, so true here means "allowed" and not "changed".
    EXPECT_TRUE(f.editor.setOverlay(false));
}

TEST(Bus, TheNextMessagesBitFollowsWhenItAgreed)
{
    // A, A (bit clear: agrees), A.
    Frame f({{1, {0x0821}, 1}, {1, {0x1021}, 1}, {1, {0x1821}, 1}});
    f.editor.setCurrent(1);
    // The message is on bus A already, so the answer is false and no mark is made; the single mark
    // counted at the end belongs to the next call.
    EXPECT_FALSE(f.editor.setBus(false));
    EXPECT_TRUE(f.editor.setBus(true));
    EXPECT_TRUE(f.at(1).chn);
    // Every word carries its own bus bit and all of them must follow chn.
    for (const zor::device::wgword &w : f.at(1).datawords)
        EXPECT_NE(w.wg_pw & bcword::CH_B_A, 0u);
    // Message 1 now differs from both neighbours: both bits set.
    EXPECT_NE(f.at(1).commandwords[0].wg_pw & kAlt, 0u);
    // Message 2 was not edited itself. Its bit was right for a predecessor on bus A, so it is
    // corrected when that predecessor moves to bus B.
    EXPECT_NE(f.at(2).commandwords[0].wg_pw & kAlt, 0u);
    EXPECT_EQ(f.marks, 1);
}

// ------------------------------------------------------------------ frame settings

struct SettingsCase
{
    // Becomes the test's name, so it may hold only letters, digits and spaces, and each row needs
    // a different one.
    const char *what;
    // The pause and the timeout follow the common settings.
    bool commonTiming;
    std::function<void(FrameSettings &)> edit;
    // In ticks of a quarter microsecond, while the setter takes microseconds: 2.5 becomes 10.
    std::uint32_t minPause;
    std::uint16_t timeout;
    std::uint32_t repeat;
    int marks;
};

class Settings : public testing::TestWithParam<SettingsCase>
{};

// Works on an empty frame, so the marks can come from the settings alone and not from messages
// being corrected.
TEST_P(Settings, StoreTheFramesValuesAndMark)
{
    const SettingsCase &c = GetParam();
    Frame f({});
    f.config.min_pause_common = c.commonTiming;
    f.config.response_timeout_common = c.commonTiming;
    c.edit(f.settings);
    EXPECT_EQ(f.config.min_pause, c.minPause);
    EXPECT_EQ(f.config.response_timeout, c.timeout);
    EXPECT_EQ(f.config.repeat, c.repeat);
    EXPECT_EQ(f.marks, c.marks);
}

// 3.3 us would be 13.2 ticks and is stored as 13. The last row makes two marks: 5 us stores 20
// ticks, the switch to common marks again, and the 7 us after it is ignored, so 20 remains.
INSTANTIATE_TEST_SUITE_P(
    FrameSettings, Settings,
    testing::Values(
        // The defaults: a pause of 16 ticks, a timeout of 14 us, one pass.
        SettingsCase{"own pause in ticks", false, [](FrameSettings &e) { e.setMinPause(2.5); }, 10, 14, 1, 1},
        SettingsCase{"own pause truncated", false, [](FrameSettings &e) { e.setMinPause(3.3); }, 13, 14, 1, 1},
        SettingsCase{"common pause ignores", true, [](FrameSettings &e) { e.setMinPause(2.5); }, 16, 14, 1, 0},
        SettingsCase{"own timeout", false, [](FrameSettings &e) { e.setTimeout(20); }, 16, 20, 1, 1},
        SettingsCase{"common timeout ignores", true, [](FrameSettings &e) { e.setTimeout(20); }, 16, 14, 1, 0},
        SettingsCase{"repeat", true, [](FrameSettings &e) { e.setRepeat(5); }, 16, 14, 5, 1},
        SettingsCase{"endless", true, [](FrameSettings &e) { e.setRepeat(0); }, 16, 14, 0, 1},
        SettingsCase{"pause back to common", false,
                     [](FrameSettings &e) {
                         e.setMinPause(5);
                         e.setMinPauseCommon(true);
                         e.setMinPause(7);
                     },
                     20, 14, 1, 2}),
    [](const testing::TestParamInfo<SettingsCase> &info) {
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Each timing value counts only if the frame follows the common one and its copy differs from the
// new value. Both together mark the frame twice, once for each.
TEST(Settings, CommonTimingThatNowDiffersIsReportedAndMarkedOnce)
{
    struct Case
    {
        bool pauseCommon, timeoutCommon;
        std::uint16_t pqnc, tout;
        bool pause, timeout;
        int marks;
    };
    // The frame's copies: a pause of 16 ticks, a timeout of 14 us.
    const Case cases[] = {{true, true, 16, 14, false, false, 0},
                          {true, true, 40, 14, true, false, 1},
                          {true, true, 40, 30, true, true, 2},
                          {false, false, 40, 30, false, false, 0},
                          {false, true, 40, 30, false, true, 1}};
    for (const Case &c : cases) {
        Frame f({});
        f.config.min_pause_common = c.pauseCommon;
        f.config.response_timeout_common = c.timeoutCommon;
        // A separate object and not the Frame's own, so the frame still holds its old copies when
        // commonChanged() compares them.
        CommonConfig common;
        common.min_pqnc = c.pqnc;
        common.resp_tout = c.tout;
        int pauses = 0;
        int timeouts = 0;
        QObject::connect(&f.settings, &FrameSettings::commonMinPauseChanged, [&pauses] { ++pauses; });
        QObject::connect(&f.settings, &FrameSettings::commonTimeoutChanged, [&timeouts] { ++timeouts; });
        f.settings.commonChanged(common);
        // The streamed values tell which of the cases failed, since they all run within one test.
        EXPECT_EQ(pauses, c.pause ? 1 : 0) << c.pqnc << ' ' << c.tout;
        EXPECT_EQ(timeouts, c.timeout ? 1 : 0) << c.pqnc << ' ' << c.tout;
        EXPECT_EQ(f.marks, c.marks) << c.pqnc << ' ' << c.tout;
    }
}

// The credit is the period less the frame: 200 us are 800 ticks and leave 400, 300 us are 1200 and
// leave 800, 100 us leave 0. With credit the first message may have a gap below the minimum,
// without it the gap must be 40.
TEST(Settings, ThePeriodKeepsTheFirstMessagesGapRule)
{
    // Minimum gap 40 ticks, a frame of 400 ticks: a period of 100 us (400
    // ticks) leaves no credit, one of 200 us leaves 400.
    CommonConfig common;
    BcConfig config{common};
    config.messages.push_back(makeMessage(Msg{1, {0x0821}, 1}));
    config.messages.push_back(makeMessage(Msg{1, {0x0822}, 1}));
    config.messages[0]->gap = 40;
    // Set before the counter is connected, so this starting period is not counted.
    config.set_period(200);
    FrameEditor editor{&config, FrameTiming{[](int) { return std::uint16_t(40); }, [] { return std::uint64_t(400); }}};
    FrameSettings settings{&config, &editor};
    int marks = 0;
    QObject::connect(&config, &zor::core::ISDConfigImpl::modified_changed, [&marks](bool on) { marks += on ? 1 : 0; });
    settings.setPeriod(100);
    EXPECT_EQ(config.full_period(), 100u);
    EXPECT_EQ(config.messages[0]->gap, 40u);
    // A gap the rule no longer holds for stays as it is.
    config.messages[0]->gap = 0;
    // At 100 us a gap of 0 breaks the rule already, so the change of period does not repair it. At
    // 300 us the credit makes the same 0 valid, which prepares the next step.
    settings.setPeriod(300);
    EXPECT_EQ(config.messages[0]->gap, 0u);
    // Held by the credit of 800 ticks, the rule is kept: the gap rises.
    settings.setPeriod(100);
    EXPECT_EQ(config.messages[0]->gap, 40u);
    // A corrected gap has to reach the first word's upper half as well as the message.
    EXPECT_EQ(config.messages[0]->commandwords[0].wg_pw >> 16, 40u);
    EXPECT_GE(marks, 1);
}

// There is no first message whose gap could be adjusted, and the period must be stored all the
// same.
TEST(Settings, APeriodInAnEmptyFrameIsStoredAndMarked)
{
    Frame f({});
    f.settings.setPeriod(5000);
    EXPECT_EQ(f.config.full_period(), 5000u);
    EXPECT_EQ(f.marks, 1);
}

} // namespace

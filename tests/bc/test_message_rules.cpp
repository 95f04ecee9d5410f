// The message editor's rules without its window: class changes, the
// normalisation of each class under the common settings, mode codes, the
// broadcast switch, counts and data words, buses, overlays and the timing
// correction.  Messages are built field by field; formats are written out as
// numbers (1/7 BC to RT, 2 RT to BC, 3/8 RT to RT, 4/9 mode, 5 mode with a
// data word from the terminal, 6/10 with one to it).
#include "bc_rig.h"
#include "bcmessagerules.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

using namespace bctest;

namespace {

// The defaults leave everything switched on. The cases fill this by position, so {true, false}
// means broadcasts off, and the order of the members must not change.
struct Settings
{
    bool broadcastsOff = false;
    bool modeOff = false;
    bool renormalizing = false;
};

BcMessageRules rulesOf(const Settings &s)
{
    return BcMessageRules(s.broadcastsOff, s.modeOff, s.renormalizing);
}

// A message of `format` with the command words given and n plain data words.
std::unique_ptr<BcMessage> message(int format, std::vector<std::uint16_t> commands, std::size_t data = 0,
                                   bool busB = false)
{
    Msg m;
    m.format = format;
    m.busB = busB;
    for (std::uint16_t c : commands)
        m.commands.push_back(cw(busB, c));
    // Each data word gets its own value, 0x1000 plus its index, so a test can see which words were
    // kept and which were added.
    for (std::size_t i = 0; i < data; ++i)
        m.data.push_back(dw(busB, std::uint16_t(0x1000 + i)));
    return std::unique_ptr<BcMessage>(makeMessage(m));
}

// Cuts off the bits above 15, among them the mark 0x10000 that command words carry, so that cases
// can state plain 16-bit words.
std::vector<std::uint16_t> commandsOf(const BcMessage &m)
{
    std::vector<std::uint16_t> words;
    for (const wgword &w : m.commandwords)
        words.push_back(std::uint16_t(w.co_da & 0xFFFF));
    return words;
}

// Both sides of a comparison go through this, so a failure prints the words in hex, for instance
// "1845 2425 ". The blank after the last word does no harm, as both sides have it.
std::string hex(const std::vector<std::uint16_t> &words)
{
    std::string s;
    // Four digits, the blank and the final zero take six bytes, and a 16-bit value cannot give
    // more digits.
    char buf[8];
    for (std::uint16_t w : words) {
        std::snprintf(buf, sizeof buf, "%04X ", w);
        s += buf;
    }
    return s;
}

// ------------------------------------------------------------ class change

struct ConvertCase
{
    // The members up to data describe the message before the change, `to` and subaddress31 are the
    // arguments, and the rest is the result. Where converted is false the row repeats the input,
    // since a refusal must leave the message as it was.
    const char *what;
    Settings settings;
    int format;
    std::vector<std::uint16_t> commands;
    std::vector<std::uint32_t> data; // co_da of each data word
    int to;
    bool subaddress31;
    bool converted;
    int format2;
    std::vector<std::uint16_t> commands2;
    std::size_t data2;
};

TEST(MessageRules, ConvertRewritesTheMessageAsTheNewClass)
{
    const std::vector<std::uint32_t> none;
    // In the first case bit 16 of 0x12867 marks a command word. It moves over, and the two words
    // left replace its count 7, giving 0x2862. Unmarked words give a fresh command, terminal 0 and
    // subaddress 1; 32 words are stored as count 0, hence 0x0020. 0xFCA4 is terminal 31
    // transmitting from subaddress 5 with count 4; clearing the direction bit gives 0xF8A4, and
    // four data words are added. A change to mode keeps the terminal: 0x3845 is terminal 7, and
    // transmit, subaddress 31 and code 1 make 0x3FE1.
    const ConvertCase cases[] = {
        {"no format, leading command-marked data word, to BC-RT: the word moves, count from the rest",
         {},
         0,
         {},
         {0x12867, 0x1111, 0x2222},
         1,
         false,
         true,
         1,
         {0x2862},
         2},
        {"no format with 40 data words to BC-RT: 32 words, count field 0",
         {},
         0,
         {},
         std::vector<std::uint32_t>(40, 0x5555),
         1,
         false,
         true,
         1,
         {0x0020},
         32},
        {"mode to BC-RT: receive, subaddress 1, count 1, one data word",
         {},
         4,
         {0x1C02},
         none,
         1,
         false,
         true,
         1,
         {0x1821},
         1},
        {"RT-BC to RT 31 to BC-RT: broadcast, count kept, data words added",
         {},
         2,
         {0xFCA4},
         none,
         1,
         false,
         true,
         7,
         {0xF8A4},
         4},
        {"the same with broadcasts off: an ordinary terminal 31",
         {true, false},
         2,
         {0xFCA4},
         none,
         1,
         false,
         true,
         1,
         {0xF8A4},
         4},
        {"BC-RT to one terminal to RT-RT: a transmitter at (29 + 1) mod 30 with the count",
         {},
         1,
         {0xE822},
         {0x1, 0x2},
         3,
         false,
         true,
         3,
         {0xE822, 0x0422},
         0},
        {"broadcast to RT-BC: address 30, transmit, data words gone",
         {},
         7,
         {0xF883},
         {0x1, 0x2, 0x3},
         2,
         false,
         true,
         2,
         {0xF483},
         0},
        {"the same with broadcasts off: address 31 kept",
         {true, false},
         7,
         {0xF883},
         {0x1, 0x2, 0x3},
         2,
         false,
         true,
         2,
         {0xFC83},
         0},
        {"BC-RT to mode with subaddress 31 chosen: transmit, code 1",
         {},
         1,
         {0x3845},
         {0x1, 0x2, 0x3, 0x4, 0x5},
         4,
         true,
         true,
         4,
         {0x3FE1},
         0},
        {"BC-RT to mode with subaddress 0 chosen", {}, 1, {0x3845}, {0x1}, 4, false, true, 4, {0x3C01}, 0},
        {"RT-RT to no format: the command words lead the data words",
         {},
         3,
         {0xE822, 0x0422},
         none,
         0,
         false,
         true,
         0,
         {},
         2},
        {"to mode while mode commands are off: refused",
         {false, true},
         1,
         {0x3845},
         {0x1},
         4,
         false,
         false,
         1,
         {0x3845},
         1},
        {"to its own class: nothing", {}, 1, {0x3845}, {0x1}, 1, false, false, 1, {0x3845}, 1},
    };
    for (const ConvertCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(c.format, c.commands);
        for (std::uint32_t d : c.data) {
            // The helper is handed only the low 16 bits, so the full value is written over co_da
            // afterwards. Without that step the command mark of 0x12867 would be lost and the word
            // would pass for plain data.
            wgword w = dw(false, std::uint16_t(d));
            w.co_da = d;
            m->datawords.push_back(w);
        }
        // The return value tells a refusal from a change: it is false both for a class that is
        // switched off and for the class the message already has.
        EXPECT_EQ(rulesOf(c.settings).convert(m.get(), gost::TransferClass(c.to), c.subaddress31), c.converted);
        EXPECT_EQ(int(m->format), c.format2);
        EXPECT_EQ(hex(commandsOf(*m)), hex(c.commands2));
        EXPECT_EQ(m->datawords.size(), c.data2);
    }
}

TEST(MessageRules, ConvertToNoFormatKeepsTheCommandWordsAsMarkedDataWords)
{
    // Starting with one data word shows the order: the two command words go in front, marked with
    // 0x10000, and the old data word 0x1000 follows without a mark.
    auto m = message(3, {0xE822, 0x0422}, 1);
    ASSERT_TRUE(BcMessageRules(false, false).convert(m.get(), gost::TC_NONE, false));
    ASSERT_EQ(m->datawords.size(), 3u);
    EXPECT_EQ(m->datawords[0].co_da, 0x1E822u);
    EXPECT_EQ(m->datawords[1].co_da, 0x10422u);
    EXPECT_EQ(m->datawords[2].co_da, 0x1000u);
}

TEST(MessageRules, ConvertAddsWordsOnTheMessagesBus)
{
    // A data-only message on bus B becomes BC-RT: the new command word is
    // counted from the end of the previous segment, the new data word from
    // the start of its own, both on bus B.
    auto m = message(0, {}, 0, true);
    // The message holds no words at all, so there is none whose bus could be copied. 0x10021 is
    // the mark with terminal 0, subaddress 1 and count 1, and the one data word this count calls
    // for is 0.
    ASSERT_TRUE(BcMessageRules(false, false).convert(m.get(), gost::TC_BC_RT, false));
    ASSERT_EQ(m->commandwords.size(), 1u);
    EXPECT_EQ(m->commandwords[0].co_da, 0x10021u);
    EXPECT_EQ(m->commandwords[0].wg_pw, kWord | kBusB);
    ASSERT_EQ(m->datawords.size(), 1u);
    EXPECT_EQ(m->datawords[0].co_da, 0u);
    EXPECT_EQ(m->datawords[0].wg_pw, kWord | kBusB | kStart);
}

// ------------------------------------------------------------ normalisation

enum Kind { BcToRt, RtToBc, RtToRt, Mode };

// A row gives the message, the settings and the expected outcome. In this table changed and
// reclassed are never both true: where a message passes to another class its format changes and
// its words stay as they were.
struct NormaliseCase
{
    const char *what;
    Kind kind;
    Settings settings;
    int format;
    std::vector<std::uint16_t> commands;
    std::size_t data;
    // expected
    bool changed;
    bool reclassed;
    int format2;
    std::vector<std::uint16_t> commands2;
    int shownAddress; // mode commands only; -1 not checked
};

// Sends the message to the rule of the kind named in the case, so that a single table can cover
// all four.
BcRuleOutcome normalise(const BcMessageRules &r, Kind k, BcMessage *m)
{
    switch (k) {
    case BcToRt:
        return r.normaliseBcToRt(m);
    case RtToBc:
        return r.normaliseRtToBc(m);
    case RtToRt:
        return r.normaliseRtToRt(m);
    case Mode:
        return r.normaliseMode(m);
    }
    // No value of Kind comes this far, as each has its own return above.
    return {};
}

TEST(MessageRules, NormalisationBringsEachClassInLineWithTheSettings)
{
    // The order is broadcasts off, mode commands off, renormalizing; each of the three switches on
    // a single setting, so a case shows the effect of one at a time.
    const Settings off{true, false}, modeOff{false, true}, renorm{false, false, true};
    // Subaddresses 0 and 31 mean a mode command: 0x1011 is terminal 2, subaddress 0, code 17, so
    // with its data word it becomes format 6. For RT to RT the receiver's count rules: with 0x1845
    // (count 5) the transmitter 0xFC07 becomes 0xF425, that is terminal 30, subaddress 1, count 5.
    // A missing transmitter gets the address after the receiver's, taken mod 30, so 29 gives 0.
    // The shown address may differ from the one in the word: 0xFC02 keeps 31 but is shown as 30,
    // and 0x2C01 moves to 31 but is shown as 5.
    const NormaliseCase cases[] = {
        {"BC-RT without a command word gets RT 0, SA 1, count 1", BcToRt, {}, 1, {}, 1, true, false, 1, {0x0021}, -1},
        {"a broadcast to RT 5 goes to address 31", BcToRt, {}, 7, {0x2822}, 2, true, false, 7, {0xF822}, -1},
        {"a broadcast is demoted where broadcasts are off", BcToRt, off, 7, {0xF822}, 2, true, false, 1, {0xF822}, -1},
        {"RT 31 is promoted to a broadcast", BcToRt, {}, 1, {0xF822}, 2, true, false, 7, {0xF822}, -1},
        {"a correct message stays", BcToRt, {}, 1, {0x2822}, 2, false, false, 1, {0x2822}, -1},
        {"SA 0 with a data word becomes a mode command to the terminal",
         BcToRt,
         {},
         1,
         {0x1011},
         1,
         false,
         true,
         6,
         {0x1011},
         -1},
        {"SA 31 of a broadcast with a data word: broadcast mode with data",
         BcToRt,
         {},
         7,
         {0xFBF1},
         1,
         false,
         true,
         10,
         {0xFBF1},
         -1},
        {"SA 0 without data words becomes a mode command", BcToRt, {}, 1, {0x1011}, 0, false, true, 4, {0x1011}, -1},
        {"SA 0 stays while mode commands are off", BcToRt, modeOff, 1, {0x1011}, 1, false, false, 1, {0x1011}, -1},
        {"RT-BC from RT 31 goes to 30", RtToBc, {}, 2, {0xFC21}, 0, true, false, 2, {0xF421}, -1},
        {"RT-BC from RT 31 kept with broadcasts off", RtToBc, off, 2, {0xFC21}, 0, false, false, 2, {0xFC21}, -1},
        {"RT-BC from RT 31 kept while renormalizing", RtToBc, renorm, 2, {0xFC21}, 0, false, false, 2, {0xFC21}, -1},
        {"RT-BC with SA 31 becomes a mode command", RtToBc, {}, 2, {0x27E2}, 0, false, true, 4, {0x27E2}, -1},
        {"RT-RT gets its transmitter with the receiver's count",
         RtToRt,
         {},
         3,
         {0xE825},
         0,
         true,
         false,
         3,
         {0xE825, 0x0425},
         -1},
        {"RT-RT: the transmitter's count follows, RT 31 to 30, SA 0 to 1",
         RtToRt,
         {},
         3,
         {0x1845, 0xFC07},
         0,
         true,
         false,
         3,
         {0x1845, 0xF425},
         -1},
        {"RT-RT: the receiver's SA 0 becomes 1",
         RtToRt,
         {},
         3,
         {0x1805, 0x2425},
         0,
         true,
         false,
         3,
         {0x1825, 0x2425},
         -1},
        {"RT-RT: nothing replaced while renormalizing",
         RtToRt,
         renorm,
         3,
         {0x1805, 0xFC05},
         0,
         false,
         false,
         3,
         {0x1805, 0xFC05},
         -1},
        {"RT-RT: SA 0 kept while mode commands are off",
         RtToRt,
         modeOff,
         3,
         {0x1805, 0x2405},
         0,
         false,
         false,
         3,
         {0x1805, 0x2405},
         -1},
        {"mode without a command word gets RT 0, transmit, code 1", Mode, {}, 4, {}, 0, true, false, 4, {0x0401}, 0},
        {"mode commands off: a transmit mode command is RT-BC",
         Mode,
         modeOff,
         4,
         {0x1C02},
         0,
         false,
         true,
         2,
         {0x1C02},
         -1},
        {"mode commands off: a broadcast receive one is a BC-RT broadcast",
         Mode,
         modeOff,
         10,
         {0xF811},
         1,
         false,
         true,
         7,
         {0xF811},
         -1},
        {"a code that may not be broadcast is demoted and shown at RT 30",
         Mode,
         {},
         9,
         {0xFC02},
         0,
         true,
         false,
         4,
         {0xFC02},
         30},
        {"the same while renormalizing shows RT 31", Mode, renorm, 9, {0xFC02}, 0, true, false, 4, {0xFC02}, 31},
        {"a broadcast mode command goes to address 31", Mode, {}, 9, {0x2C01}, 0, true, false, 9, {0xFC01}, 5},
        {"address 31 is promoted to a broadcast", Mode, {}, 4, {0xFC01}, 0, true, false, 9, {0xFC01}, 31},
        {"broadcasts off demote", Mode, off, 9, {0xFC01}, 0, true, false, 4, {0xFC01}, 31},
        {"a reserved code keeps its form", Mode, {}, 4, {0x2C09}, 0, false, false, 4, {0x2C09}, 5},
    };
    for (const NormaliseCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(c.format, c.commands, c.data);
        const BcRuleOutcome o = normalise(rulesOf(c.settings), c.kind, m.get());
        EXPECT_EQ(o.changed, c.changed);
        EXPECT_EQ(o.reclassed, c.reclassed);
        EXPECT_EQ(int(m->format), c.format2);
        EXPECT_EQ(hex(commandsOf(*m)), hex(c.commands2));
        // The expected number is the input's, so normalising must neither add nor drop data words,
        // even where a command word was added.
        EXPECT_EQ(m->datawords.size(), c.data);
        if (c.shownAddress >= 0) {
            EXPECT_EQ(o.shownAddress, c.shownAddress);
        }
    }
}

TEST(MessageRules, OnlyTheModeNormalisationReportsAnAddedWord)
{
    // The first call has to create the command word and says so. The second finds it there and
    // must report nothing added.
    auto mode = message(4, {});
    EXPECT_TRUE(BcMessageRules(false, false).normaliseMode(mode.get()).added);
    EXPECT_FALSE(BcMessageRules(false, false).normaliseMode(mode.get()).added);
    // Here a command word is created too, as the first normalisation case shows, but this rule
    // does not report it through the flag.
    auto bcrt = message(1, {}, 1);
    EXPECT_FALSE(BcMessageRules(false, false).normaliseBcToRt(bcrt.get()).added);
}

// ------------------------------------------------------------ mode codes and broadcasts

struct ModeCodeCase
{
    const char *what;
    bool broadcastsOff;
    int format;
    std::uint16_t word;
    // This is a position in the table of codes and not the code itself: in the cases below index 9
    // stands for code 16 and index 10 for code 17. Both -1 and 15 stand for reserved.
    int tableIndex;
    int format2;
    std::uint16_t word2;
};

TEST(MessageRules, ChoosingAModeCodeSetsCodeDirectionAndFormat)
{
    // A choice rewrites the code and the direction bit and keeps the address. 0xFC01 with code 17
    // becomes 0xF811, as the terminal now receives, while code 16 makes the terminal send and
    // gives 0xFC10. Address 31 leads to the broadcast form if the code has one and broadcasts are
    // on. A reserved choice keeps the word and drops the form with data: 10 becomes 9, and 6
    // becomes 4.
    const ModeCodeCase cases[] = {
        {"code 2 (transmit status word) to RT 5", false, 4, 0x2C01, 2, 4, 0x2C02},
        {"code 17 with a data word to address 31: broadcast with data", false, 9, 0xFC01, 10, 10, 0xF811},
        {"the same with broadcasts off", true, 4, 0xFC01, 10, 6, 0xF811},
        {"code 16 (vector word) from RT 31: the terminal sends, no broadcast form", false, 9, 0xFC01, 9, 5, 0xFC10},
        {"code 1 to RT 7 receiving: transmit bit set", false, 4, 0x3801, 1, 4, 0x3C01},
        {"reserved: broadcast form at address 31, word kept", false, 10, 0xF811, -1, 9, 0xF811},
        {"reserved to RT 5", false, 6, 0x2811, 15, 4, 0x2811},
    };
    for (const ModeCodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(c.format, {c.word});
        BcMessageRules(c.broadcastsOff, false).chooseModeCode(m.get(), c.tableIndex);
        EXPECT_EQ(int(m->format), c.format2);
        EXPECT_EQ(hex(commandsOf(*m)), hex({c.word2}));
    }
}

struct BroadcastCase
{
    const char *what;
    Settings settings;
    int format;
    std::uint16_t word;
    // Here allowed is what broadcastAllowed answers, and moved is whether leaveBroadcastAddress
    // changed the address.
    bool allowed;
    bool moved;
    std::uint16_t word2;
};

TEST(MessageRules, AModeCodeThatForbidsBroadcastsLeavesAddress31)
{
    // Leaving the address means going from 31 to 30: 0xFC02 becomes 0xF402, with direction and
    // code unchanged. It takes address 31, a code that forbids broadcasts, broadcasts switched on
    // and no renormalizing; the rows with 0xFC02 or 0x2C02 take these away one at a time, and the
    // word stays.
    const BroadcastCase cases[] = {
        {"code 2 at address 31", {}, 4, 0xFC02, false, true, 0xF402},
        {"code 2 at address 31 while renormalizing", {false, false, true}, 4, 0xFC02, false, false, 0xFC02},
        {"code 2 at RT 5", {}, 4, 0x2C02, false, false, 0x2C02},
        {"code 1 may be broadcast", {}, 9, 0xFC01, true, false, 0xFC01},
        {"a reserved code may be broadcast", {}, 9, 0xFC09, true, false, 0xFC09},
        {"a message to terminals", {}, 7, 0xF842, true, false, 0xF842},
        {"broadcasts off: no switch, nothing moved", {true, false}, 4, 0xFC02, false, false, 0xFC02},
    };
    for (const BroadcastCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(c.format, {c.word});
        const BcMessageRules r = rulesOf(c.settings);
        // The question is put before the move, so it is answered for the word as the case gives
        // it.
        EXPECT_EQ(r.broadcastAllowed(m.get()), c.allowed);
        EXPECT_EQ(r.leaveBroadcastAddress(m.get()), c.moved);
        EXPECT_EQ(hex(commandsOf(*m)), hex({c.word2}));
    }
    // Without a message there is no code that could forbid a broadcast, so the answer is true.
    EXPECT_TRUE(BcMessageRules(false, false).broadcastAllowed(nullptr));
}

struct SwitchCase
{
    const char *what;
    int format;
    std::uint16_t word;
    bool broadcast;
    int format2;
};

TEST(MessageRules, TheBroadcastSwitchSetsTheFormatOfTheClass)
{
    // Each class has a pair of formats, 1 and 7, 3 and 8, 4 and 9, 6 and 10, and the switch goes
    // between the two. For mode commands the code picks the pair, not the direction bit: 0xF801
    // has code 1 with the bit clear and still becomes 9, not 10.
    const SwitchCase cases[] = {
        {"BC-RT to broadcast", 1, 0xF822, true, 7},
        {"broadcast BC-RT back", 7, 0xF022, false, 1},
        {"RT-RT to broadcast", 3, 0xF822, true, 8},
        {"mode code 1 to broadcast", 4, 0xFC01, true, 9},
        {"mode code 1 with the wrong direction to broadcast", 4, 0xF801, true, 9},
        {"mode code 1 with the wrong direction back", 9, 0xF001, false, 4},
        {"mode code 17 receiving to broadcast", 6, 0xF811, true, 10},
        {"broadcast mode code 17 back", 10, 0xF011, false, 6},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(c.format, {c.word});
        BcMessageRules::setBroadcastFormat(m.get(), c.broadcast);
        EXPECT_EQ(int(m->format), c.format2);
    }
}

// ------------------------------------------------------------ counts and words

TEST(MessageRules, ExpectedDataWordsFollowTheFormatAndCount)
{
    struct Case
    {
        int format;
        std::vector<std::uint16_t> commands;
        int expected;
    };
    // A count field of 0 stands for 32, so 0x2820 expects 32 words. Formats 6 and 10 expect one
    // word although their low bits hold 17, because there these bits are the mode code. Where the
    // terminal sends the data nothing is expected, and neither without a command word.
    const Case cases[] = {
        {1, {0x2820}, 32}, {1, {0x2823}, 3}, {7, {0xF81F}, 31},        {1, {}, 0}, {6, {0x2811}, 1}, {10, {0xF811}, 1},
        {5, {0x2C10}, 0},  {2, {0x2C23}, 0}, {3, {0x2823, 0x3023}, 0}, {0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        auto m = message(c.format, c.commands);
        EXPECT_EQ(BcMessageRules::expectedDataWords(m.get()), c.expected);
    }
    // Null counts as a message without data words.
    EXPECT_EQ(BcMessageRules::expectedDataWords(nullptr), 0);
}

TEST(MessageRules, CountAndRawCommandEdits)
{
    struct CountCase
    {
        std::vector<std::uint16_t> commands;
        int n;
        std::vector<std::uint16_t> commands2;
    };
    // The count goes into each command word, so the two ends of a terminal to terminal transfer
    // stay equal: 32 is stored as 0 and turns 0x1845 and 0x2425 into 0x1840 and 0x2420.
    const CountCase counts[] = {
        {{0x1845, 0x2425}, 32, {0x1840, 0x2420}},
        {{0x1845, 0x2425}, 7, {0x1847, 0x2427}},
        {{0x1845}, 31, {0x185F}},
    };
    for (const CountCase &c : counts) {
        auto m = message(3, c.commands);
        BcMessageRules::setCount(m.get(), c.n);
        EXPECT_EQ(hex(commandsOf(*m)), hex(c.commands2)) << c.n;
    }
    struct RawCase
    {
        std::uint16_t word, typed, word2;
    };
    // Only the direction bit and the low five bits, 0x041F together, come from the typed value.
    // 0x2862 with 0xFFFF typed becomes 0x2C7F: terminal 5 and subaddress 3 stay, whatever was
    // typed in their place.
    const RawCase raws[] = {{0x2862, 0xFFFF, 0x2C7F}, {0x2862, 0x0000, 0x2860}, {0xFFFF, 0x0411, 0xFFF1}};
    for (const RawCase &c : raws) {
        auto m = message(4, {c.word});
        BcMessageRules::setRawCommand(m.get(), c.typed);
        EXPECT_EQ(hex(commandsOf(*m)), hex({c.word2})) << c.typed;
    }
}

TEST(MessageRules, DataWordsGrowFromTheBufferAndShrinkFromTheEnd)
{
    // The buffer is read at the position of the new word in the message, not from its beginning. A
    // message that already has word 0 therefore takes 0x5678 for word 1, and the buffer must reach
    // up to the new size.
    const std::uint16_t values[] = {0x1234, 0x5678, 0x9ABC};
    // Without command words the first new word counts from the end of the
    // previous segment.
    auto bare = message(0, {}, 0, true);
    BcMessageRules::resizeDataWords(bare.get(), 2, values);
    ASSERT_EQ(bare->datawords.size(), 2u);
    EXPECT_EQ(bare->datawords[0].co_da, 0x1234u);
    EXPECT_EQ(bare->datawords[0].wg_pw, kWord | kBusB);
    EXPECT_EQ(bare->datawords[1].co_da, 0x5678u);
    // The second word counts from the start of the segment before it, unlike the first, and it is
    // on bus B like the message.
    EXPECT_EQ(bare->datawords[1].wg_pw, kWord | kBusB | kStart);

    auto m = message(1, {0x2823}, 1);
    BcMessageRules::resizeDataWords(m.get(), 3, values);
    ASSERT_EQ(m->datawords.size(), 3u);
    EXPECT_EQ(m->datawords[0].co_da, 0x1000u); // kept
    EXPECT_EQ(m->datawords[1].co_da, 0x5678u);
    EXPECT_EQ(m->datawords[2].co_da, 0x9ABCu);
    EXPECT_EQ(m->datawords[1].wg_pw, kWord | kStart);
    // Shrinking leaves the words in front alone, so the original 0x1000 is still there and was not
    // overwritten from the buffer.
    BcMessageRules::resizeDataWords(m.get(), 1, values);
    ASSERT_EQ(m->datawords.size(), 1u);
    EXPECT_EQ(m->datawords[0].co_da, 0x1000u);
}

// ------------------------------------------------------------ buses and overlays

TEST(MessageRules, TheBusChangeBitFollowsOnlyWhereItAgreedWithTheBuses)
{
    struct Case
    {
        const char *what;
        bool busB, beforeB;
        std::uint32_t wg;
        bool flipped;
        std::uint32_t wg2;
    };
    // The bit agrees with the buses when it is set for different buses and clear for equal ones.
    // On bus B after bus A with kAlt set it agrees, so it is turned over and becomes clear. In the
    // second row it is clear although the buses differ, so it counts as the operator's own choice
    // and stays.
    const Case cases[] = {
        {"buses differ, bit set: turned over", true, false, kStart | kAlt, true, kStart},
        {"buses differ, bit clear (set so by hand): kept", true, false, kStart, false, kStart},
        {"same bus, bit clear: turned over", false, false, kStart, true, kStart | kAlt},
        {"same bus, bit set: kept", false, false, kStart | kAlt, false, kStart | kAlt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(1, {0x2821}, 1, c.busB);
        // The word mark and the bus bit are added here and again to the expected value, so the
        // table rows need to name only the bits under test.
        m->commandwords[0].wg_pw = c.wg | kWord | (c.busB ? kBusB : 0u);
        auto before = message(1, {0x2821}, 1, c.beforeB);
        EXPECT_EQ(BcMessageRules::followBusChange(m.get(), before.get()), c.flipped);
        EXPECT_EQ(m->commandwords[0].wg_pw, c.wg2 | kWord | (c.busB ? kBusB : 0u));
    }
    // Without words there is no first word to carry the bit, so nothing is turned over and the
    // answer is false.
    auto empty = message(0, {});
    auto other = message(1, {0x2821}, 0, true);
    EXPECT_FALSE(BcMessageRules::followBusChange(empty.get(), other.get()));
}

TEST(MessageRules, SetBusMovesTheMessageAndEveryWord)
{
    auto m = message(1, {0x2822}, 2);
    // The message's own flag and the bus bit in its words have to change together. The other bits,
    // kStart here, must come through the move to bus B and back.
    BcMessageRules::setBus(m.get(), true);
    EXPECT_TRUE(m->chn);
    EXPECT_EQ(m->commandwords[0].wg_pw, kWord | kStart | kBusB);
    EXPECT_EQ(m->datawords[1].wg_pw, kWord | kStart | kBusB);
    BcMessageRules::setBus(m.get(), false);
    EXPECT_FALSE(m->chn);
    EXPECT_EQ(m->datawords[0].wg_pw, kWord | kStart);
}

// Messages on the buses given ('A'/'B'), '*' after one that overlays.
std::vector<std::unique_ptr<BcMessage>> frame(const std::string &layout)
{
    std::vector<std::unique_ptr<BcMessage>> list;
    for (char ch : layout) {
        // The star belongs to the message before it, so a layout must not begin with one: the list
        // would still be empty and have no last element.
        if (ch == '*') {
            list.back()->overlay = true;
            continue;
        }
        list.push_back(message(1, {0x2821}, 1, ch == 'B'));
    }
    return list;
}

// The pointers do not own the messages and are good only as long as the list they were taken from.
std::vector<BcMessage *> pointers(const std::vector<std::unique_ptr<BcMessage>> &list)
{
    std::vector<BcMessage *> p;
    for (const auto &m : list)
        p.push_back(m.get());
    return p;
}

TEST(MessageRules, OverlayNeedsTheOtherBusAndNoOverlayBesideIt)
{
    struct Case
    {
        const char *layout;
        int index;
        bool allowed;
    };
    // An overlaying message needs one in front of it on the other bus, so index 0 is refused, and
    // so is "AA". In "AB*A*" message 1 is refused because message 2 overlays, in "AB*A" message 2
    // because message 1 does. "ABA" has no overlay yet, so message 2 may. An index past the end is
    // refused too.
    const Case cases[] = {
        {"AB", 1, true},    {"AA", 1, false}, {"AB", 0, false},   {"AB*A*", 1, false},
        {"AB*A", 2, false}, {"ABA", 2, true}, {"A*BA", 1, false}, {"AB", 2, false},
    };
    for (const Case &c : cases) {
        const auto list = frame(c.layout);
        EXPECT_EQ(BcMessageRules::overlayAllowed(pointers(list), c.index), c.allowed)
            << c.layout << " message " << c.index;
    }
}

TEST(MessageRules, ClearingTheOverlayChainGoesInOrder)
{
    struct Case
    {
        const char *layout;
        int from;
        std::vector<int> cleared;
    };
    // The result lists the messages that lose their overlay. The walk starts after `from`, and
    // each message is judged with the earlier clearings already in force. In the first layout
    // message 2 is on the same bus as message 1 and is cleared; message 3 then follows a plain
    // message on the other bus and may stay.
    const Case cases[] = {
        {"AB*B*A*", 0, {2}}, // 3 follows 2, which no longer overlays
        {"AB*A*", 0, {2}},   // 2 follows an overlaying message
        {"AA*B*", 0, {1}},   // same bus; 2 then follows one that no longer overlays
        {"AA*B*", 1, {2}},   // 1 is left alone, so 2 follows an overlaying one
        {"AB*AB*", 0, {}},
    };
    for (const Case &c : cases) {
        const auto list = frame(c.layout);
        EXPECT_EQ(BcMessageRules::clearOverlayChain(pointers(list), c.from), c.cleared)
            << c.layout << " from " << c.from;
    }
}

// ------------------------------------------------------------ timing correction

TEST(MessageRules, TimingCorrectionCountsFromThePreviousSegmentsStart)
{
    struct Case
    {
        // The case gives the bits of the first word before and after. The buses are given
        // separately, as the rule compares the two messages and not what the word says.
        const char *what;
        bool busB, prevB;
        std::uint32_t wg, wg2;
    };
    // kStart is set in both cases and kAlt is made to match the buses, whatever it was before.
    // kAact goes, while the gap field and kSync come through unchanged, since only the reference
    // point of the count is being prepared here.
    const Case cases[] = {
        {"other bus: alt set, response wait cleared", true, false, kAact | gapField(100),
         kAlt | kStart | gapField(100)},
        {"same bus: alt cleared", false, false, kAlt | kSync | gapField(7), kSync | kStart | gapField(7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(1, {0x2821}, 1, c.busB);
        m->commandwords[0].wg_pw = kWord | c.wg;
        auto prev = message(1, {0x2821}, 1, c.prevB);
        // The result points at the message's own first word and not at a copy. For a message
        // without words it is null, so a caller has to check it.
        EXPECT_EQ(BcMessageRules::prepareTiming(m.get(), prev.get()), &m->commandwords[0]);
        EXPECT_EQ(m->commandwords[0].wg_pw, kWord | c.wg2);
    }
    auto empty = message(0, {});
    auto prev = message(1, {0x2821}, 1);
    EXPECT_EQ(BcMessageRules::prepareTiming(empty.get(), prev.get()), nullptr);
}

TEST(MessageRules, CorrectedGapIsTheMinimumUnlessOverlayOrIdleCreditCovers)
{
    struct Case
    {
        const char *what;
        bool overlay, busB, first;
        std::uint32_t gap, minimum;
        std::uint64_t credit;
        std::uint32_t expected;
    };
    // An overlay on the other bus needs no gap. For the first message the credit may stand in: 40
    // and the gap of 10 reach the minimum of 50 and give 0, whereas 39 falls one short and gives
    // the full 50. Without credit even a gap of 60 is brought down to 50. For a later message a
    // credit of 1000 does not count.
    const Case cases[] = {
        {"overlay on the other bus", true, true, false, 10, 50, 0, 0},
        {"overlay flag on the same bus", true, false, false, 10, 50, 0, 50},
        {"a later message", false, false, false, 10, 50, 1000, 50},
        {"the first, credit covers the minimum", false, false, true, 10, 50, 40, 0},
        {"the first, credit falls short", false, false, true, 10, 50, 39, 50},
        {"the first without credit", false, false, true, 60, 50, 0, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(1, {0x2821}, 1, c.busB);
        m->overlay = c.overlay;
        m->gap = c.gap;
        auto prev = message(1, {0x2821}, 1, false);
        EXPECT_EQ(BcMessageRules::correctedGap(m.get(), prev.get(), c.first, c.minimum, c.credit), c.expected);
    }
}

TEST(MessageRules, StoreGapWritesTheMessageAndItsFirstWord)
{
    auto m = message(1, {0x2821}, 1);
    // The gap field starts at 0xFFFF, so any old bit that was not cleared before 300 was written
    // would show. The limit of 12 sits beside it in the same word and must survive.
    m->commandwords[0].wg_pw = kWord | kStart | gapLimit(12) | gapField(0xFFFF);
    BcMessageRules::storeGap(m.get(), 300);
    EXPECT_EQ(m->gap, 300u);
    EXPECT_EQ(m->commandwords[0].wg_pw, kWord | kStart | gapLimit(12) | gapField(300));
    // The gap is written into the first word of the message alone; the data word stays as it was
    // built.
    EXPECT_EQ(m->datawords[0].wg_pw, kWord | kStart);
    auto empty = message(0, {});
    // With no word to write to, the gap is still kept in the message itself.
    BcMessageRules::storeGap(empty.get(), 5);
    EXPECT_EQ(empty->gap, 5u);
}

// ------------------------------------------------------------ neighbour rules

TEST(MessageRules, CaptureStateSaysWhichRulesAMessageKeeps)
{
    struct Case
    {
        const char *what;
        bool busB, prevB;
        int prevFormat;
        std::uint32_t wg; // the first word's, 0 for a message without words
        std::uint32_t gap;
        std::uint64_t credit;
        bool busBitOk, gapOk, waitCase;
    };
    // The bus rule holds if kAlt is set exactly when the buses differ. The gap rule holds if gap
    // plus credit reach the minimum of 50: 49 alone fails, 10 with 40 passes. The largest credit
    // guards against a plain 64-bit sum, which would wrap round to 9 and fail. The wait case takes
    // both a preceding RT to RT message and kAact in the first word. Without words the bit counts
    // as clear, so on the other bus the bus rule fails.
    const Case cases[] = {
        {"other bus with the bit set", true, false, 1, kStart | kAlt, 50, 0, true, true, false},
        {"other bus without the bit", true, false, 1, kStart, 50, 0, false, true, false},
        {"same bus without the bit", false, false, 1, kStart, 50, 0, true, true, false},
        {"gap below the minimum", false, false, 1, kStart, 49, 0, true, false, false},
        {"credit makes up the gap", false, false, 1, kStart, 10, 40, true, true, false},
        {"credit beyond any sum", false, false, 1, kStart, 10, UINT64_MAX, true, true, false},
        {"waits after RT-RT", false, false, 3, kStart | kAact, 50, 0, true, true, true},
        {"counted from the response after BC-RT", false, false, 1, kStart | kAact, 50, 0, true, true, false},
        {"no words", true, false, 3, 0, 50, 0, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(1, {}, 0, c.busB);
        if (c.wg != 0)
            m->commandwords.push_back(cw(c.wg | (c.busB ? kBusB : 0u), 0x2821));
        m->gap = c.gap;
        auto prev = message(c.prevFormat, {0x2821}, 1, c.prevB);
        // The arguments are credit, then minimum. Both are plain numbers, so swapping them would
        // compile without complaint.
        const NeighbourState s = BcMessageRules::captureState(m.get(), prev.get(), c.credit, 50);
        EXPECT_EQ(s.busBitOk, c.busBitOk);
        EXPECT_EQ(s.gapOk, c.gapOk);
        EXPECT_EQ(s.waitCase, c.waitCase);
    }
}

TEST(MessageRules, ApplyStateRestoresOnlyTheRulesThatHeld)
{
    struct Case
    {
        const char *what;
        // In the order bus bit, gap, wait: which rules the message kept before its neighbour
        // changed. These are inputs to the rule under test and not its result.
        NeighbourState s;
        bool busB, prevB;
        int prevFormat;
        std::uint32_t wg;
        std::uint32_t gap;
        bool wait;
        std::uint64_t credit;
        // expected
        bool changed;
        std::uint32_t wg2;
        std::uint32_t gap2;
        bool wait2;
    };
    // A rule that held before is put right again, and one that was already broken is left alone. A
    // gap of 10 is raised to 50 if it was sufficient before, with the limit of 3 beside it
    // untouched; a credit of 45 makes 55 with it, so it may stay. The second row shows the order:
    // where the bus bit was set by hand, the gap and the wait flag are not touched either, though
    // the gap is short. The wait flag follows a move to or from the place after an RT to RT
    // message; if it was the wait case before, the flag stays.
    const Case cases[] = {
        {"bus bit put right",
         {true, false, false},
         true,
         false,
         1,
         kStart | gapField(50),
         50,
         false,
         0,
         true,
         kStart | kAlt | gapField(50),
         50,
         false},
        {"bus bit set by hand stays, and nothing else is touched",
         {false, true, false},
         true,
         false,
         1,
         kStart | gapField(10),
         10,
         true,
         0,
         false,
         kStart | gapField(10),
         10,
         true},
        {"gap raised to the minimum",
         {true, true, false},
         false,
         false,
         1,
         kStart | gapLimit(3) | gapField(10),
         10,
         false,
         0,
         true,
         kStart | gapLimit(3) | gapField(50),
         50,
         false},
        {"gap below the minimum before stays",
         {true, false, false},
         false,
         false,
         1,
         kStart | gapField(10),
         10,
         false,
         0,
         false,
         kStart | gapField(10),
         10,
         false},
        {"credit covers the gap",
         {true, true, false},
         false,
         false,
         1,
         kStart | gapField(10),
         10,
         false,
         45,
         false,
         kStart | gapField(10),
         10,
         false},
        {"now after RT-RT, counted from the response: waits",
         {true, true, false},
         false,
         false,
         3,
         kStart | kAact | gapField(50),
         50,
         false,
         0,
         true,
         kStart | kAact | gapField(50),
         50,
         true},
        {"waited before too: the flag is left to the operator",
         {true, true, true},
         false,
         false,
         3,
         kStart | kAact | gapField(50),
         50,
         false,
         0,
         false,
         kStart | kAact | gapField(50),
         50,
         false},
        {"no longer after RT-RT: the wait goes",
         {true, true, false},
         false,
         false,
         1,
         kStart | kAact | gapField(50),
         50,
         true,
         0,
         true,
         kStart | kAact | gapField(50),
         50,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message(1, {0x2821}, 1, c.busB);
        // As the same bus bit is added to the word and to the expected value, a lost or changed
        // bus would fail along with the bits of the case.
        const std::uint32_t bus = c.busB ? kBusB : 0u;
        m->commandwords[0].wg_pw = kWord | bus | c.wg;
        m->gap = c.gap;
        m->wait_1rt = c.wait;
        auto prev = message(c.prevFormat, {0x2821}, 1, c.prevB);
        // The minimum and the credit are passed as functions, so the rule itself decides when to
        // ask for them; the minimum is always 50 here, and the credit comes from the case.
        const bool changed = BcMessageRules::applyState(
            m.get(), prev.get(), c.s, [] { return std::uint16_t(50); }, [&c] { return c.credit; });
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(m->commandwords[0].wg_pw, kWord | bus | c.wg2);
        // The gap is held twice, in the message and in its first word, and the two must come out
        // equal.
        EXPECT_EQ(m->gap, c.gap2);
        EXPECT_EQ(m->wait_1rt, c.wait2);
    }
}

TEST(MessageRules, ApplyStateAsksForTheMinimumWithTheBusBitPutRight)
{
    auto m = message(1, {0x2821}, 1, true);
    m->commandwords[0].wg_pw = kWord | kBusB | kStart;
    auto prev = message(1, {0x2821}, 1, false);
    std::uint32_t seen = 0;
    int asked = 0;
    BcMessageRules::applyState(
        m.get(), prev.get(), NeighbourState{},
        [&] {
            ++asked;
            // The word is read at the moment of the question. It must already show kAlt, which the
            // message lacked when it was built, so the bus bit has to be put right before the
            // minimum is asked for.
            seen = m->commandwords[0].wg_pw;
            return std::uint16_t(0);
        },
        [] { return std::uint64_t(0); });
    // One question is enough for the whole call; a second one, or none, fails here.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, kWord | kBusB | kStart | kAlt);

    // A message without words has nothing to put right, so the answer is false even though its gap
    // is below the minimum of 50.
    auto empty = message(0, {});
    EXPECT_FALSE(BcMessageRules::applyState(
        empty.get(), prev.get(), NeighbourState{}, [] { return std::uint16_t(50); }, [] { return std::uint64_t(0); }));
}

} // namespace

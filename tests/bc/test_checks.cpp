// The frame checks and timing of the bus controller: command words under the
// common settings, the format rules, the pause rules, message phases, the
// frame time and the gaps.  Configuration only, no module.
#include "bc_rig.h"
#include "bccontrol.h"
#include "devicesession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace bctest;

namespace {

// Bits of the result of checkMessage() and checkWord(). Most tests compare the whole value, so an
// unexpected remark fails them just as a missing error does.
constexpr std::uint8_t kError = 2, kRemark = 1;

// Gives each test a reset configuration and a BcControl built directly on its equipment, without
// the factories or a module. Tests put a frame into the configuration with setFrame() and then
// question the control about it, by message pointer or by index.
class Checks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetConfig();
        control = std::make_unique<BcControl>(currentConfig()->bc.equip());
    }
    void TearDown() override
    {
        // The control goes first, because it was built on equipment that belongs to the
        // configuration being reset.
        control.reset();
        resetConfig();
    }
    zor::device::BcConfig &bc() { return currentConfig()->bc; }
    // Looked up anew on each call, so it gives the message of the frame set last. The index is not
    // checked.
    BcMessage *message(int i) { return bc().messages[std::size_t(i)]; }
    // Writes the settings without marking them modified. That is enough here, since the control's
    // answers follow the values in force at the time of the call.
    void setCommon(bool broadcastDisabled, bool modeCodesDisabled)
    {
        currentConfig()->common.bc_brcst_dis = broadcastDisabled;
        currentConfig()->common.mc_dis = modeCodesDisabled;
    }

    std::unique_ptr<BcControl> control;
};

// ------------------------------------------------------------ command words

struct CommandCase
{
    const char *what;
    std::uint16_t word;
    // Indexed by setting, whose bit 0 is bc_brcst_dis and bit 1 is mc_dis; entry 2 is therefore
    // broadcast on, mode codes off.
    bool valid[4]; // bc_brcst_dis / mc_dis: off/off, on/off, off/on, on/on
};

// Switching a feature off makes its special values ordinary ones. With bc_brcst_dis, address 31 is
// a plain terminal, so FC21 may transmit. With mc_dis, subaddresses 0 and 31 are plain, so 0C09 is
// a transmission of 9 words and no longer a reserved mode code. FFE1 shows both: with only mode
// codes off it is a transmit command to the broadcast address and invalid, with broadcast off too
// it is valid again.
TEST_F(Checks, CommandWordValidityFollowsBroadcastAndModeCodeSettings)
{
    const CommandCase cases[] = {
        {"receive to terminal 1", 0x0822, {true, true, true, true}},
        {"transmit from terminal 31", 0xFC21, {false, true, false, true}},
        {"receive broadcast", 0xF821, {true, true, true, true}},
        {"mode 2 transmit status word", 0x0C02, {true, true, true, true}},
        {"mode 2 with T/R 0", 0x0802, {false, false, true, true}},
        {"mode 2 broadcast (not allowed)", 0xFC02, {false, true, false, true}},
        {"mode 1 synchronise broadcast on subaddress 31", 0xFFE1, {true, true, false, true}},
        {"reserved mode code 9", 0x0C09, {false, false, true, true}},
        {"mode 17 receive on subaddress 31", 0x0BF1, {true, true, true, true}},
        {"mode 17 with T/R 1", 0x0FF1, {false, false, true, true}},
    };
    for (const CommandCase &c : cases) {
        for (int setting = 0; setting < 4; ++setting) {
            setCommon(setting & 1, setting & 2);
            EXPECT_EQ(control->isValidCommandWord(c.word), c.valid[setting])
                << c.what << " with bc_brcst_dis " << (setting & 1) << " mc_dis " << ((setting & 2) >> 1);
        }
    }
}

// -------------------------------------------------------------- format rules

struct FormatCase
{
    const char *what;
    Msg message;
    bool broadcastDisabled;
    bool modeCodesDisabled;
    // The exact result expected, 0 when the message breaks no rule.
    std::uint8_t flags;
};

// Error type 3 (bits 17-19 of co_da) on a word.
wgword injected(wgword w)
{
    w.co_da |= 3u << 17;
    return w;
}

// Data words on bus A with the values 0x100, 0x101 and so on. The format rules look at how many
// there are, so the values only need to differ from one another.
std::vector<wgword> data(std::size_t n)
{
    std::vector<wgword> words;
    for (std::size_t i = 0; i < n; ++i)
        words.push_back(dw(false, std::uint16_t(0x100 + i)));
    return words;
}

// Each format is tried in its proper form and then with one thing wrong at a time. Formats 7, 8, 9
// and 10 are the broadcast counterparts of 1, 3, 4 and 6. A count of 0 stands for 32 data words.
// Format 3 wants the receive command first, then a transmit command with the same count from
// another terminal. A transmit command to address 31 passes only where broadcast is off.
TEST_F(Checks, EveryFormatRuleIsChecked)
{
    const FormatCase cases[] = {
        {"1 as it should be", {1, false, {cw(false, command(1, false, 1, 2))}, data(2)}, false, false, 0},
        {"1 with one data word too few",
         {1, false, {cw(false, command(1, false, 1, 2))}, data(1)},
         false,
         false,
         kError},
        {"1 with count 0 and 32 words", {1, false, {cw(false, command(1, false, 1, 0))}, data(32)}, false, false, 0},
        {"1 with count 0 and 0 words", {1, false, {cw(false, command(1, false, 1, 0))}, {}}, false, false, kError},
        {"1 with T/R 1", {1, false, {cw(false, command(1, true, 1, 2))}, data(2)}, false, false, kError},
        {"1 as a mode command", {1, false, {cw(false, command(1, false, 0, 17))}, data(1)}, false, false, kError},
        {"1 with two command words",
         {1, false, {cw(false, command(1, false, 1, 1)), cw(false, command(2, false, 1, 1))}, data(1)},
         false,
         false,
         kError},
        {"1 without its command word", {1, false, {}, data(2)}, false, false, kError},
        {"7 broadcast", {7, false, {cw(false, command(31, false, 3, 1))}, data(1)}, false, false, 0},
        {"2 as it should be", {2, false, {cw(false, command(1, true, 1, 3))}, {}}, false, false, 0},
        {"2 with a data word", {2, false, {cw(false, command(1, true, 1, 3))}, data(1)}, false, false, kError},
        {"2 from address 31", {2, false, {cw(false, command(31, true, 1, 3))}, {}}, false, false, kError},
        {"2 from address 31, broadcast off", {2, false, {cw(false, command(31, true, 1, 3))}, {}}, true, false, 0},
        {"2 as a mode command", {2, false, {cw(false, command(1, true, 0, 2))}, {}}, false, false, kError},
        {"3 as it should be",
         {3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(2, true, 2, 4))}, {}},
         false,
         false,
         0},
        {"3 with different counts",
         {3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(2, true, 2, 5))}, {}},
         false,
         false,
         kError},
        {"3 between one terminal",
         {3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(1, true, 2, 4))}, {}},
         false,
         false,
         kError},
        {"3 in the wrong order",
         {3, false, {cw(false, command(2, true, 2, 4)), cw(false, command(1, false, 1, 4))}, {}},
         false,
         false,
         kError},
        {"3 with a data word",
         {3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(2, true, 2, 4))}, data(1)},
         false,
         false,
         kError},
        {"3 with one command word", {3, false, {cw(false, command(1, false, 1, 4))}, {}}, false, false, kError},
        {"3 with a mode command",
         {3, false, {cw(false, command(1, false, 0, 17)), cw(false, command(2, true, 2, 17))}, {}},
         false,
         false,
         kError},
        {"3 from address 31, broadcast off",
         {3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(31, true, 2, 4))}, {}},
         true,
         false,
         0},
        {"8 broadcast",
         {8, false, {cw(false, command(31, false, 1, 4)), cw(false, command(2, true, 2, 4))}, {}},
         false,
         false,
         0},
        {"4 synchronise", {4, false, {cw(false, command(1, true, 0, 1))}, {}}, false, false, 0},
        {"4 with mode codes off", {4, false, {cw(false, command(1, true, 0, 1))}, {}}, false, true, kError},
        {"4 with T/R 0", {4, false, {cw(false, command(1, false, 0, 1))}, {}}, false, false, kError},
        {"4 with a data word", {4, false, {cw(false, command(1, true, 0, 1))}, data(1)}, false, false, kError},
        {"4 with reserved code 9", {4, false, {cw(false, command(1, true, 0, 9))}, {}}, false, false, kError},
        {"4 without its command word", {4, false, {}, {}}, false, false, kError},
        {"9 broadcast synchronise", {9, false, {cw(false, command(31, true, 0, 1))}, {}}, false, false, 0},
        {"9 broadcast of code 2", {9, false, {cw(false, command(31, true, 0, 2))}, {}}, false, false, kError},
        {"9 broadcast of code 2, broadcast off", {9, false, {cw(false, command(31, true, 0, 2))}, {}}, true, false, 0},
        {"5 vector word", {5, false, {cw(false, command(1, true, 0, 16))}, {}}, false, false, 0},
        {"6 synchronise with data word", {6, false, {cw(false, command(1, false, 31, 17))}, data(1)}, false, false, 0},
        {"6 without its data word", {6, false, {cw(false, command(1, false, 31, 17))}, {}}, false, false, kError},
        {"6 with T/R 1", {6, false, {cw(false, command(1, true, 31, 17))}, data(1)}, false, false, kError},
        {"10 broadcast with data word", {10, false, {cw(false, command(31, false, 0, 17))}, data(1)}, false, false, 0},
        {"0 led by a command word",
         {0, false, {}, {cw(false, command(1, false, 1, 1)), dw(false, 5)}},
         false,
         false,
         0},
        {"0 led by a data word", {0, false, {}, data(2)}, false, false, kError},
        {"0 with a command word third",
         {0, false, {}, {cw(false, command(1, false, 1, 1)), dw(false, 5), cw(false, 7)}},
         false,
         false,
         kRemark},
        {"11 from a file: no rule", {11, false, {cw(false, command(1, false, 1, 2))}, data(5)}, false, false, 0},
    };
    for (const FormatCase &c : cases) {
        // Set for every row, since the settings of the row before would otherwise stay in force.
        setCommon(c.broadcastDisabled, c.modeCodesDisabled);
        // One message in a frame much longer than it: no gap rule applies.
        setFrame({c.message});
        // 1000 us are 4000 ticks. The longest message of the table, 33 words and a response, takes
        // 2640 + 48 + 80 = 2768.
        bc().period = 1000;
        EXPECT_EQ(control->checkMessage(message(0)), c.flags) << c.what;
    }
}

// checkWord() judges a single word by its place in the message: its bus, its sync, an injected
// error and the point its gap counts from. The first word is free to count from anywhere, while a
// later one has to count from the start of its segment.
TEST_F(Checks, WordRules)
{
    struct WordCase
    {
        const char *what;
        Msg message;
        // Chooses the list that index refers to, data words when true and command words when
        // false. An index past the end of that list gives 0, no error.
        bool isData;
        int index;
        std::uint8_t flags;
    };
    // Terminal 1, receive, subaddress 1, two words, which makes 0x0822. It matches the two data
    // words in the rows, leaving the word under test as the only oddity.
    const std::uint16_t rx = command(1, false, 1, 2);
    const WordCase cases[] = {
        {"on the message's bus", {1, true, {cw(true, rx)}, {dw(true, 1), dw(true, 2)}}, true, 0, 0},
        {"on the other bus", {1, true, {cw(true, rx)}, {dw(false, 1), dw(true, 2)}}, true, 0, kError},
        {"data word with command sync", {1, false, {cw(false, rx)}, {cw(false, 1), dw(false, 2)}}, true, 0, kRemark},
        {"command word with data sync", {1, false, {dw(false, rx)}, data(2)}, false, 0, kRemark},
        {"error injection", {1, false, {cw(false, rx)}, {dw(false, 1), injected(dw(false, 2))}}, true, 1, kRemark},
        {"counted from the end of its segment",
         {1, false, {cw(false, rx)}, {dw(0u, 1), dw(false, 2)}},
         true,
         0,
         kError},
        {"counted from the response",
         {1, false, {cw(false, rx)}, {dw(kStart | kAact, 1), dw(false, 2)}},
         true,
         0,
         kError},
        {"a pause ending within the words sent (position 2)",
         {1, false, {cw(false, rx)}, {dw(false, 1), dw(kStart | gapField(159), 2)}},
         true,
         1,
         0},
        {"a pause ending after them",
         {1, false, {cw(false, rx)}, {dw(false, 1), dw(kStart | gapField(160), 2)}},
         true,
         1,
         kError},
        {"the first word may count from anywhere", {1, false, {cw(kAact | kSync, rx)}, data(2)}, false, 0, 0},
        {"past the list", {1, false, {cw(false, rx)}, data(2)}, true, 2, 0},
    };
    for (const WordCase &c : cases) {
        setFrame({c.message});
        bc().period = 1000;
        EXPECT_EQ(control->checkWord(message(0), c.isData, c.index), c.flags) << c.what;
    }
}

// A word is plain when its bus, sync and gap follow from the message alone. The first word's gap
// field must equal the message's gap, here 40 in both.
TEST_F(Checks, WordsInTheirPlainFormNeedNoDetail)
{
    Msg m{1, true, {cw(kStart | kBusB | gapField(40), command(1, false, 1, 2))}, {dw(true, 1), dw(true, 2)}, 40};
    setFrame({m});
    bc().period = 1000;
    EXPECT_FALSE(control->wordNeedsDetail(message(0), false, 0));
    EXPECT_FALSE(control->wordNeedsDetail(message(0), true, 1));
    EXPECT_FALSE(control->wordNeedsDetail(message(0), true, 2)) << "past the list";
    // Only the message's gap moves to 41; the word still holds 40, and the mismatch is what calls
    // for the detail.
    message(0)->gap = 41;
    EXPECT_TRUE(control->wordNeedsDetail(message(0), false, 0)) << "first word's gap differs from the message's";
    // A gap limit on a data word is enough by itself, whatever its other fields say.
    message(0)->datawords[0].wg_pw |= gapLimit(5);
    EXPECT_TRUE(control->wordNeedsDetail(message(0), true, 0));
}

// --------------------------------------------------------------- the timing

TEST_F(Checks, PhasesOfTransfersBetweenTerminals)
{
    // Response time-out 14 us: R = 12 us = 48 ticks.  Count 4: n = 5 words.
    Msg rtToRt{3, false, {cw(false, command(1, false, 1, 4)), cw(false, command(2, true, 2, 4))}, {}};
    Msg broadcast = rtToRt;
    broadcast.format = 8;
    broadcast.commands[0] = cw(false, command(31, false, 1, 4));
    setFrame({rtToRt, broadcast});
    // Indexed by phase, with phase 0 the end of the message. Two command words end at 160 (phase
    // 2), and the first response starts 48 later at 208 (3). Its status and four data words take
    // 400 and end at 608 (4). The second status starts at 656 (5) and ends at 736 (6).
    const std::uint32_t format3[7] = {736, 0, 160, 208, 608, 656, 736};
    // The receivers of a broadcast send no status, so phases 5 and 6 fall together with the end of
    // the data at 608.
    const std::uint32_t format8[7] = {608, 0, 160, 208, 608, 608, 608};
    for (int phase = 0; phase <= 6; ++phase) {
        EXPECT_EQ(control->messagePhase(message(0), phase), format3[phase]) << "format 3 phase " << phase;
        EXPECT_EQ(control->messagePhase(message(1), phase), format8[phase]) << "format 8 phase " << phase;
    }
}

// The length of a response comes from the transmit command. Where that is missing the count is
// taken as 0 and only the status word remains, so n is 1. This is why format 3 with just a receive
// command for 4 words ends at 336 and not later. A transmit count of 0 that is really there means
// 32 data words, 33 with the status.
TEST_F(Checks, PhasesCountMissingCommandWordsAsNone)
{
    struct PhaseCase
    {
        const char *what;
        Msg message;
        std::uint32_t end;
    };
    const PhaseCase cases[] = {
        // W + R + n x 80 (+ R + 80 for format 3)
        {"3 with only its receive command",
         {3, false, {cw(false, command(1, false, 1, 4))}, {}},
         80 + 48 + 80 + 48 + 80},
        {"8 with only its receive command", {8, false, {cw(false, command(31, false, 1, 4))}, {}}, 80 + 48 + 80},
        {"2 with data words only", {2, false, {}, data(2)}, 160 + 48 + 80},
        {"2 with count 0", {2, false, {cw(false, command(1, true, 1, 0))}, {}}, 80 + 48 + 33 * 80},
        {"5", {5, false, {cw(false, command(1, true, 0, 16))}, {}}, 80 + 48 + 160},
        {"7 does not respond", {7, false, {cw(false, command(31, false, 1, 1))}, data(1)}, 160},
        {"nothing at all", {3, false, {}, {}}, 48 + 80 + 48 + 80},
    };
    for (const PhaseCase &c : cases) {
        setFrame({c.message});
        // Phase 0 asks for the end of the whole message, including the responses it expects.
        EXPECT_EQ(control->messagePhase(message(0), 0), c.end) << c.what;
    }
}

// The result is a phase number as messagePhase() takes it. kStart chooses the start of a segment
// (odd) over its end (even), and kAact moves from the controller's words to the response. wait1rt
// shifts the response from 3 and 4 to 5 and 6, and changes nothing without kAact.
TEST_F(Checks, GapReferenceFollowsTheFirstWord)
{
    struct RefCase
    {
        std::uint32_t wg;
        bool wait;
        int phase;
    };
    const RefCase cases[] = {
        {kStart, false, 1},        {0, false, 2},    {kAact | kStart, false, 3}, {kAact, false, 4},
        {kAact | kStart, true, 5}, {kAact, true, 6}, {kStart, true, 1},
    };
    for (const RefCase &c : cases) {
        Msg m{1, false, {cw(c.wg, command(1, false, 1, 1))}, data(1)};
        m.wait1rt = c.wait;
        // Held here because these messages are built on their own and are not put into the
        // configuration.
        std::unique_ptr<BcMessage> message(makeMessage(m));
        EXPECT_EQ(gapReference(message.get()), c.phase) << std::hex << c.wg << " wait " << c.wait;
    }
    std::unique_ptr<BcMessage> empty(makeMessage(Msg{}));
    // With no first word to read, the reference falls back to phase 1.
    EXPECT_EQ(gapReference(empty.get()), 1);
}

// The frame time is the sum over all pairs of the distance from one message's start to the next
// one's, the last message being paired with message 0. The gap is counted from the phase that the
// following message's first word selects.
TEST_F(Checks, FrameTimePairsEveryMessageWithTheNext)
{
    // One message pairs with itself: counted from the end of its words (160) + 100.
    setFrame({{1, false, {cw(gapField(100), command(1, false, 1, 1))}, data(1), 100}});
    EXPECT_EQ(control->frameTime(), 260u);

    // A: 160 ticks of words, its response ends at 160 + 48 + 80 = 288.
    // B counts on its own bus: A's whole length.  A counts from B's start on
    // bus B (the other bus): 0 + 300.
    Msg a{1, false, {cw(kAlt | kStart, command(1, false, 1, 1))}, data(1), 300};
    Msg b{2, true, {cw(true, command(2, true, 2, 1))}, {}, 50};
    setFrame({a, b});
    // 588 in all. B's own gap of 50 adds nothing: the pair A to B takes A's 288 and no more.
    EXPECT_EQ(control->frameTime(), 288u + 300u);
    // B now pairs with a message without words (nothing), which pairs with
    // A on its own bus A, so A counts from the other bus: the whole wordless
    // message, 0.
    setFrame({a, b, Msg{}});
    EXPECT_EQ(control->frameTime(), 288u);
}

// The minimum gap is the length of what has to pass before the message may start, reduced to 16
// bits: 80008 - 65536 = 14472.
TEST_F(Checks, MinimumGapKeepsSixteenBits)
{
    // 1000 data words without a response: 80000 ticks, plus the minimum
    // pause 16 - 8 = 8 ticks: 80008, of which 16 bits are 14472.
    setFrame({dataMessage(1000), dataMessage(1)});
    EXPECT_EQ(control->minimumGap(1, true), 14472);
    // The second argument leaves the minimum pause of 8 ticks out: 80000 - 65536 = 14464.
    EXPECT_EQ(control->minimumGap(1, false), 14464);
}

// The effective gap is the one asked for, raised where it would leave too little room. A start
// within the 240 ticks of words before moves to 240, and one less than 4 ticks after them moves to
// 244. Counted from the end of the own segment the least is 4, and a gap of 3 from the response
// becomes 8. Overlay messages and those counting from the sync keep even smaller gaps, as the rows
// with 3 and 2 show.
TEST_F(Checks, EffectiveGap)
{
    struct GapCase
    {
        const char *what;
        std::uint32_t wg;
        bool overlay;
        std::uint32_t gap;
        std::uint32_t effective;
    };
    // The message before has three words: d = 240.
    const GapCase cases[] = {
        {"from the start, within the words before", kStart, false, 100, 240},
        {"from the start, right after them", kStart, false, 240, 244},
        {"from the start, 3 ticks after them", kStart, false, 243, 244},
        {"from the start, 4 ticks after them", kStart, false, 244, 244},
        {"from the start, later", kStart, false, 500, 500},
        {"from the end of the own segment, 0", 0, false, 0, 4},
        {"from the end of the own segment, 10", 0, false, 10, 10},
        {"from the response, 3", kAact, false, 3, 8},
        {"from the response's start, 20", kAact | kStart, false, 20, 20},
        {"overlay from the other bus's start", kAlt | kStart, true, 3, 3},
        {"from the sync's start", kSync | kStart, false, 2, 2},
    };
    for (const GapCase &c : cases) {
        // The message has no command word, so this data word is its first and decides where the
        // gap counts from.
        Msg m{0, false, {}, {dw(c.wg, 1)}, c.gap};
        m.overlay = c.overlay;
        setFrame({dataMessage(3), m});
        EXPECT_EQ(control->effectiveGap(1), c.effective) << c.what;
    }
    setFrame({dataMessage(3), Msg{}});
    EXPECT_EQ(control->effectiveGap(1), 0u) << "a message without words";

    // Message 0 of a frame shorter than its period keeps its gap.
    setFrame({dataMessage(1, 10), dataMessage(3)});
    bc().period = 1000;
    EXPECT_EQ(control->effectiveGap(0), 10u);
    bc().period = 0;
    // With period 0 there is no idle time, so message 0 follows the three words of the last
    // message directly. Its gap of 10 falls within their 240 ticks and is raised to 240.
    EXPECT_EQ(control->effectiveGap(0), 240u);
}

TEST_F(Checks, MessageZeroCountsTheIdleTimeIntoItsGap)
{
    // Two messages on bus A, each counted from the end of the words before
    // (phase 2).  Each takes 160 ticks of words and ends 48 + 80 later.
    // frameTime = (160 + 200) + (160 + 10) = 530.  Message 0's minimum gap
    // with the minimum pause: 288 - 160 + 8 = 136; its own gap 10 falls
    // short by 126, which an idle time of 126 ticks makes up.
    Msg m0{1, false, {cw(gapField(10), command(1, false, 1, 1))}, data(1), 10};
    Msg m1{1, false, {cw(gapField(200), command(2, false, 1, 1))}, data(1), 200};
    setFrame({m0, m1});
    ASSERT_EQ(control->frameTime(), 530u);
    // 288 - 160 = 128 ticks until the response has ended, and 8 for the minimum pause.
    ASSERT_EQ(control->minimumGap(0, true), 136);

    struct IdleCase
    {
        std::uint32_t period; // us
        bool below;
    };
    // At 4 ticks per us, 132 us are 528 ticks, less than the frame's 530, so there is no idle
    // time. 163 us are 652 and leave 122, still under the 126 needed; 164 us are 656 and leave
    // exactly 126, which is enough.
    for (IdleCase c :
         {IdleCase{0, true}, IdleCase{132, true}, IdleCase{163, true}, IdleCase{164, false}, IdleCase{1000, false}}) {
        bc().period = c.period;
        EXPECT_EQ(control->gapBelowMinimum(0, true), c.below) << "period " << c.period;
        // Masked to the error bit, as only the gap error is in question here. checkMessage() has
        // to agree with gapBelowMinimum().
        EXPECT_EQ((control->checkMessage(message(0)) & kError) != 0, c.below) << "period " << c.period;
    }
    // Message 1 gets no credit: its minimum is 288 - 160 (+ 8).
    message(1)->gap = 130;
    // The period is still 1000 from the loop above, so there is plenty of idle time, yet 130 fails
    // against 136: only message 0 can use that time.
    EXPECT_TRUE(control->gapBelowMinimum(1, true));
    EXPECT_FALSE(control->gapBelowMinimum(1, false)) << "128 without the minimum pause";
}

// The two messages precede each other in turn, so message 0 is measured against the words of
// message 1. A gap equal to the words' length, 240, no longer overlaps.
TEST_F(Checks, OverlapWithThePreviousMessage)
{
    // Counted from the start of the own segment: a gap below the previous
    // message's words (240) overlaps it, except for message 0 of a frame
    // shorter than its period.
    setFrame({dataMessage(3, 100), dataMessage(3, 239)});
    EXPECT_TRUE(control->gapOverlapsPrevious(1));
    EXPECT_TRUE(control->gapOverlapsPrevious(0));
    message(1)->gap = 240;
    EXPECT_FALSE(control->gapOverlapsPrevious(1));
    bc().period = 10000;
    // 10000 us are 40000 ticks, far more than the frame takes, so the idle time lies between the
    // last message and message 0.
    EXPECT_FALSE(control->gapOverlapsPrevious(0));
    // Counted from elsewhere: no overlap.
    bc().period = 0;
    // Dropping kStart moves the reference away from the start of the segment. The period is back
    // at 0, so this change alone accounts for the result.
    message(0)->datawords[0].wg_pw = kWord;
    EXPECT_FALSE(control->gapOverlapsPrevious(0));
}

TEST_F(Checks, BusChangeAndIndex)
{
    Msg a{0, false, {}, data(1)};
    Msg b{0, true, {}, {dw(true, 1)}};
    setFrame({a, b, b});
    // Message 0 is compared with the last message of the frame, which is on bus B.
    EXPECT_TRUE(control->busChanged(0));
    EXPECT_TRUE(control->busChanged(1));
    EXPECT_FALSE(control->busChanged(2));
    EXPECT_EQ(control->indexOf(message(2)), 2);
    // Built from the same description as message 0 but a separate object. indexOf() goes by
    // identity, not content, and answers -1.
    std::unique_ptr<BcMessage> stranger(makeMessage(a));
    EXPECT_EQ(control->indexOf(stranger.get()), -1);
    EXPECT_EQ(control->checkMessage(stranger.get()), kError) << "its word rules still apply";
}

// wordCountsFromSync() answers for one word, and an index past its list gives false.
// messageCountsFromSync() is true as soon as one word does, here the data word while the command
// word does not.
TEST_F(Checks, SyncCounting)
{
    Msg m{1, false, {cw(false, command(1, false, 1, 1))}, {dw(kSync | kStart, 1)}};
    setFrame({m});
    EXPECT_FALSE(control->wordCountsFromSync(message(0), false, 0));
    EXPECT_TRUE(control->wordCountsFromSync(message(0), true, 0));
    EXPECT_FALSE(control->wordCountsFromSync(message(0), true, 1));
    EXPECT_TRUE(control->messageCountsFromSync(message(0)));
    // The whole field is rewritten without kSync. That was the only word counting from the sync,
    // so the message no longer does either.
    message(0)->datawords[0].wg_pw = kWord | kStart;
    EXPECT_FALSE(control->messageCountsFromSync(message(0)));
}

} // namespace

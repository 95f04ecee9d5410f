// The monitored message decoder over runs of hand-made words.  The expected
// formats, flags and counts are worked out by hand from the format table and
// the flag rules; a response normally follows 40 ticks after the word before
// it (a gap of 48 by the decoder's reckoning, between the minimum pause of
// 16 and the longest of 4 x 14 + 1).
#include "tracedecoder.h"
#include "word_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tracetest;

namespace {

// These fill the second argument of commandWord, the transmit/receive bit: commandWord(5, R, 1, 2)
// orders terminal 5 to receive two data words. In the rows below a third argument of 0 turns the
// fourth into a mode code instead of a word count.
constexpr bool T = true, R = false;

// What one run must decode to under one pair of settings. Only the message's own flags are held
// here, so a wrong flag on a segment or a word does not fail the format test; EveryFlag covers
// those.
struct Outcome
{
    int format;
    bool complete;
    quint32 used;
    quint16 flags;
    // Words in each of the three segments. In a consistent row they add up to used: a terminal to
    // terminal transfer of two words is 2 commands, 3 words of the transmitter's answer and 1
    // closing status, 6 in all.
    quint16 counts[3];
};

// Keeps decodeMessage's return value and its output count beside the message, so that one object
// can be compared and printed.
struct Decoded
{
    DecodedMessage m;
    quint32 used = 0;
    bool complete = false;
};

// Decodes from the first word of the run with a time base of 0. Without a previous message there
// is no pause to measure before the first command, so a test of that pause has to pass one.
Decoded decode(const WordRun &run, const TraceDecoderSettings &s = TraceDecoderSettings(),
               const MessageSummary *previous = nullptr)
{
    Decoded d;
    d.complete = decodeMessage(s, d.m, d.used, run.data(), run.size(), 0, previous);
    return d;
}

// The text goes into a failure message. Flags are printed in hexadecimal, as the tables write
// them, and snprintf cuts the text at the buffer's size rather than writing past it.
std::string describe(const Decoded &d)
{
    char text[160];
    std::snprintf(text, sizeof text, "format %d complete %d used %u flags %04X segments %u/%04X %u/%04X %u/%04X",
                  int(d.m.format), int(d.complete), d.used, d.m.flags, d.m.segments[0].count, d.m.segments[0].flags,
                  d.m.segments[1].count, d.m.segments[1].flags, d.m.segments[2].count, d.m.segments[2].flags);
    return text;
}

// Prints the fields in the same order as the overload for Decoded, so the two lines of a failure
// can be compared by eye. Segment flags are missing because Outcome has none.
std::string describe(const Outcome &o)
{
    char text[160];
    std::snprintf(text, sizeof text, "format %d complete %d used %u flags %04X counts %u %u %u", o.format,
                  int(o.complete), o.used, o.flags, o.counts[0], o.counts[1], o.counts[2]);
    return text;
}

// Besides comparing the fields, this holds the decoder to one rule: the count it returns, the
// message's word_count and the length of word_flags must agree, one flag entry for each word
// taken.
bool matches(const Decoded &d, const Outcome &o)
{
    return int(d.m.format) == o.format && d.complete == o.complete && d.used == o.used && d.m.flags == o.flags
           && d.m.segments[0].count == o.counts[0] && d.m.segments[1].count == o.counts[1]
           && d.m.segments[2].count == o.counts[2] && d.m.word_count == o.used && d.m.word_flags.size() == o.used;
}

// One message shape under the four settings of bm_brcst_dis and mc_dis.
struct FormatCase
{
    const char *name;
    WordRun run;
    // [bm_brcst_dis][mc_dis]
    Outcome outcome[2][2];
};

// One run for each of the formats 1 to 10. In the nested braces the first pair is for broadcast
// enabled and the second for bm_brcst_dis; within a pair the first outcome treats subaddress 0 as
// a mode command and the second, with mc_dis, as an ordinary transfer.
std::vector<FormatCase> formatCases()
{
    // The first three shapes use neither the broadcast address nor subaddress 0, so one outcome
    // serves all four settings. The counts follow who is speaking: here the command and its two
    // data words form segment 1 and the terminal's status forms segment 2.
    const Outcome bcRt{1, true, 4, 0, {3, 1, 0}};
    const Outcome rtBc{2, true, 4, 0, {1, 3, 0}};
    const Outcome rtRt{3, true, 6, 0, {2, 3, 1}};
    // With mc_dis the mode code is read as a word count, which explains the flags: code 2 then
    // asks for two data words, none comes, and the result is 0x0105, too few words. 0x0011 stands
    // where an answer was due and the run ended. Flags combine by OR: the broadcast transmit
    // command under mc_dis gives 0x0405 for the address and 0x0011 for the missing answer,
    // together 0x0415.
    return {
        {"controller to terminal",
         WordRun().cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40),
         {{bcRt, bcRt}, {bcRt, bcRt}}},
        {"terminal to controller",
         WordRun().cs(commandWord(5, T, 1, 2)).cs(statusWord(5), 40).dw(0x1111).dw(0x2222),
         {{rtBc, rtBc}, {rtBc, rtBc}}},
        {"terminal to terminal",
         WordRun()
             .cs(commandWord(6, R, 1, 2))
             .cs(commandWord(5, T, 2, 2))
             .cs(statusWord(5), 40)
             .dw(0x1111)
             .dw(0x2222)
             .cs(statusWord(6), 40),
         {{rtRt, rtRt}, {rtRt, rtRt}}},
        // Mode code 2 transmit status word; with mc_dis a transfer of 2 words.
        {"mode command without data word",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40),
         {{{4, true, 2, 0, {1, 1, 0}}, {2, true, 2, 0x0105, {1, 1, 0}}},
          {{4, true, 2, 0, {1, 1, 0}}, {2, true, 2, 0x0105, {1, 1, 0}}}}},
        // Mode code 16 transmit vector word; with mc_dis a transfer of 16.
        {"mode command, data word from the terminal",
         WordRun().cs(commandWord(5, T, 0, 16)).cs(statusWord(5), 40).dw(0xAAAA),
         {{{5, true, 3, 0, {1, 2, 0}}, {2, true, 3, 0x0105, {1, 2, 0}}},
          {{5, true, 3, 0, {1, 2, 0}}, {2, true, 3, 0x0105, {1, 2, 0}}}}},
        // Mode code 17 synchronise with data word; with mc_dis 17 data words.
        {"mode command, data word to the terminal",
         WordRun().cs(commandWord(5, R, 0, 17)).dw(0x0001).cs(statusWord(5), 40),
         {{{6, true, 3, 0, {2, 1, 0}}, {1, true, 3, 0x0105, {2, 1, 0}}},
          {{6, true, 3, 0, {2, 1, 0}}, {1, true, 3, 0x0105, {2, 1, 0}}}}},
        // Without broadcast, terminal 31 must answer: the message waits.
        {"broadcast, controller to terminals",
         WordRun().cs(commandWord(31, R, 1, 2)).dw(0x1111).dw(0x2222),
         {{{7, true, 3, 0, {3, 0, 0}}, {7, true, 3, 0, {3, 0, 0}}},
          {{1, false, 3, 0x0011, {3, 0, 0}}, {1, false, 3, 0x0011, {3, 0, 0}}}}},
        {"broadcast, terminal to terminals",
         WordRun().cs(commandWord(31, R, 1, 2)).cs(commandWord(5, T, 2, 2)).cs(statusWord(5), 40).dw(0x1111).dw(0x2222),
         {{{8, true, 5, 0, {2, 3, 0}}, {8, true, 5, 0, {2, 3, 0}}},
          {{3, false, 5, 0x0011, {2, 3, 0}}, {3, false, 5, 0x0011, {2, 3, 0}}}}},
        // Mode code 1 synchronise.  With mc_dis a transmit transfer, which
        // may not go to the broadcast address.
        {"broadcast mode command without data word",
         WordRun().cs(commandWord(31, T, 0, 1)),
         {{{9, true, 1, 0, {1, 0, 0}}, {2, false, 1, 0x0415, {1, 0, 0}}},
          {{4, false, 1, 0x0011, {1, 0, 0}}, {2, false, 1, 0x0011, {1, 0, 0}}}}},
        {"broadcast mode command with data word",
         WordRun().cs(commandWord(31, R, 0, 17)).dw(0x0001),
         {{{10, true, 2, 0, {2, 0, 0}}, {7, true, 2, 0x0105, {2, 0, 0}}},
          {{6, false, 2, 0x0011, {2, 0, 0}}, {1, false, 2, 0x0115, {2, 0, 0}}}}},
    };
}

} // namespace

TEST(Decoder, EveryFormatUnderBothBroadcastAndModeCodeSettings)
{
    for (const FormatCase &c : formatCases()) {
        for (int bm = 0; bm < 2; ++bm) {
            for (int mc = 0; mc < 2; ++mc) {
                // The pauses and the timeout are the defaults, so the two switches are all that
                // differs between the four passes over a run.
                const TraceDecoderSettings s(bm != 0, mc != 0, 16, 16, 14);
                const Decoded d = decode(c.run, s);
                const Outcome &o = c.outcome[bm][mc];
                // A failed expectation does not end the loop, so one run of the test lists every
                // shape and setting that differs.
                EXPECT_TRUE(matches(d, o)) << c.name << " bm_brcst_dis " << bm << " mc_dis " << mc << "\n got "
                                           << describe(d) << "\n want " << describe(o);
            }
        }
    }
}

// Each value is unlike its neighbour (3 and 4, 1 and 0), so two fields swapped in fromInfo would
// show. The second half pins the defaults, on which the gaps and expected flags of the other tests
// rest.
TEST(Decoder, SettingsComeFromTheTraceInfo)
{
    TraceInfo info;
    info.min_pause_cw = 3;
    info.min_pause_sw = 4;
    // 2^30 must come through unchanged. Four times this value no longer fits in 32 bits, which
    // HugeResponseTimeoutsDoNotWrap takes further.
    info.response_timeout = 0x40000000;
    info.bm_brcst_dis = 1;
    info.mc_dis = 0;
    const TraceDecoderSettings s = TraceDecoderSettings::fromInfo(info);
    EXPECT_EQ(s.bm_brcst_dis, 1);
    EXPECT_EQ(s.mc_dis, 0);
    EXPECT_EQ(s.min_pause_cw, 3u);
    EXPECT_EQ(s.min_pause_sw, 4u);
    EXPECT_EQ(s.response_timeout, 0x40000000u);
    const TraceDecoderSettings d;
    EXPECT_EQ(d.min_pause_cw, 16u);
    EXPECT_EQ(d.min_pause_sw, 16u);
    EXPECT_EQ(d.response_timeout, 14u);
    EXPECT_EQ(d.bm_brcst_dis, 0);
    EXPECT_EQ(d.mc_dis, 0);
}

namespace {

// One flag case: the message's flags, its segments' and every word's.
struct FlagCase
{
    const char *name;
    WordRun run;
    int format;
    bool complete;
    // Fewer than the run holds means that the decoder stopped early and left the remaining words
    // to the next message.
    quint32 used;
    // In each row this is the OR of the three segment values. The word flags do not always add up
    // the same way: a measured short pause or a missing answer is recorded on the segment while
    // its words stay 0.
    quint16 message;
    quint16 segments[3];
    // Needs exactly as many entries as used, because the whole vector is compared with word_flags.
    std::vector<quint16> words;
};

// These rows run under the default settings, with broadcast and mode commands enabled. A nonzero
// value has bit 0 set, and several faults in one place are ORed: 0x0167 is 0x0023 for the wrong
// sync, 0x0045 for a data word at the start and 0x0105 for too few words.
std::vector<FlagCase> flagCases()
{
    // Bits of the word record, not of the 16-bit bus word. bits() is chained after the word it
    // applies to, so in the first row the error and parity bits belong to the data word, and the
    // flag is expected at index 1.
    constexpr quint32 kError = 1u << 31, kPar = 1u << 21, kGap = 1u << 20, kDt = 1u << 30;
    // Several rows come in pairs, without and with mark(). Without it, a word that is late, comes
    // from another terminal, has the wrong sync or is followed at once by another word is not
    // taken as the response: the segment gets 0x0011 and the word is left over. With the mark the
    // word is taken into the message and its fault is flagged. For the status followed by a
    // command, used is therefore 2 without the mark and 4 with it, since the command joined to the
    // status is taken too and flagged as surplus.
    return {
        {"word error bit",
         WordRun().cs(commandWord(5, R, 1, 1)).dw(0x0001).bits(kError | kPar).cs(statusWord(5), 40),
         1,
         true,
         3,
         0x0003,
         {0x0003, 0, 0},
         {0, 0x0003, 0}},
        {"noise in the pause before a data word",
         WordRun().cs(commandWord(5, R, 1, 1)).dw(0x0001).bits(kGap).cs(statusWord(5), 40),
         1,
         true,
         3,
         0x0009,
         {0x0009, 0, 0},
         {0, 0x0009, 0}},
        {"no pause before the status word",
         WordRun().cs(commandWord(5, R, 1, 1)).dw(0x0001).cs(statusWord(5), 40).bits(kDt),
         1,
         true,
         3,
         0x0009,
         {0, 0x0009, 0},
         {0, 0, 0x0009}},
        // 6 ticks: a gap of 14 by the decoder's reckoning, below 16 - 1.
        {"status word too early",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 6),
         4,
         true,
         2,
         0x0009,
         {0, 0x0009, 0},
         {0, 0}},
        {"status word just in time",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 7),
         4,
         true,
         2,
         0,
         {0, 0, 0},
         {0, 0}},
        // 49 ticks: a gap of 57 = 4 x 14 + 1, the longest allowed.
        {"response at the timeout",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 49),
         4,
         true,
         2,
         0,
         {0, 0, 0},
         {0, 0}},
        // One tick later: the word begins the next message.
        {"response one tick late",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 50),
         4,
         true,
         1,
         0x0011,
         {0, 0x0011, 0},
         {0}},
        {"late response with the response mark",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 50).mark(),
         4,
         true,
         2,
         0x0011,
         {0, 0x0011, 0},
         {0, 0}},
        {"command word followed by nothing",
         WordRun().cs(commandWord(5, T, 1, 3)),
         2,
         false,
         1,
         0x0011,
         {0, 0x0011, 0},
         {0}},
        {"command/status sync after a data word",
         WordRun().cs(commandWord(5, R, 1, 2)).dw(0x0001).cs(0x1234).cs(statusWord(5), 40),
         1,
         true,
         4,
         0x0023,
         {0x0023, 0, 0},
         {0, 0, 0x0023, 0}},
        {"two receive commands",
         WordRun().cs(commandWord(5, R, 1, 1)).cs(commandWord(6, R, 1, 1)).dw(0x0001).cs(statusWord(5), 40),
         1,
         true,
         4,
         0x02A7,
         {0x02A7, 0, 0},
         {0, 0x00A7, 0x0205, 0}},
        {"too few data words",
         WordRun().cs(commandWord(5, R, 1, 3)).dw(0x0001).dw(0x0002).cs(statusWord(5), 40),
         1,
         true,
         4,
         0x0105,
         {0x0105, 0, 0},
         {0, 0, 0, 0}},
        {"too many words in the response",
         WordRun().cs(commandWord(5, T, 1, 1)).cs(statusWord(5), 40).dw(0x0001).dw(0x0002),
         2,
         true,
         4,
         0x0205,
         {0, 0x0205, 0},
         {0, 0, 0, 0x0205}},
        {"status from another terminal",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(6), 40),
         4,
         true,
         1,
         0x0011,
         {0, 0x0011, 0},
         {0}},
        {"status from another terminal with the response mark",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(6), 40).mark(),
         4,
         true,
         2,
         0x0405,
         {0, 0x0405, 0},
         {0, 0}},
        {"status word with bits other than 8 in bits 9..5",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5, 0x020), 40),
         4,
         true,
         1,
         0x0011,
         {0, 0x0011, 0},
         {0}},
        {"status word with bit 8",
         WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5, 0x100), 40),
         4,
         true,
         2,
         0,
         {0, 0, 0},
         {0, 0}},
        {"terminal to terminal, the same terminal twice",
         WordRun()
             .cs(commandWord(5, R, 1, 2))
             .cs(commandWord(5, T, 2, 2))
             .cs(statusWord(5), 40)
             .dw(0x0001)
             .dw(0x0002)
             .cs(statusWord(5), 40),
         3,
         true,
         6,
         0x0805,
         {0x0805, 0, 0},
         {0, 0, 0, 0, 0, 0}},
        {"terminal to terminal, different word counts",
         WordRun()
             .cs(commandWord(6, R, 1, 3))
             .cs(commandWord(5, T, 2, 2))
             .cs(statusWord(5), 40)
             .dw(0x0001)
             .dw(0x0002)
             .cs(statusWord(6), 40),
         3,
         true,
         6,
         0x0805,
         {0x0805, 0, 0},
         {0, 0, 0, 0, 0, 0}},
        {"terminal to terminal, transmitter at the broadcast address",
         WordRun()
             .cs(commandWord(6, R, 1, 1))
             .cs(commandWord(31, T, 2, 1))
             .cs(statusWord(31), 40)
             .mark()
             .dw(0x0001)
             .cs(statusWord(6), 40),
         3,
         true,
         5,
         0x0C05,
         {0x0C05, 0x0405, 0},
         {0, 0, 0, 0, 0}},
        {"mode code not in the table",
         WordRun().cs(commandWord(5, T, 0, 9)).cs(statusWord(5), 40),
         4,
         true,
         2,
         0x1005,
         {0x1005, 0, 0},
         {0, 0}},
        {"receive mode command without data word",
         WordRun().cs(commandWord(5, R, 0, 2)).cs(statusWord(5), 40),
         6,
         true,
         2,
         0x2105,
         {0x2105, 0, 0},
         {0, 0}},
        {"broadcast of a mode command that may not be broadcast",
         WordRun().cs(commandWord(31, T, 0, 2)),
         9,
         true,
         1,
         0x2005,
         {0x2005, 0, 0},
         {0}},
        {"message beginning with a data word",
         WordRun().dw(0x0001).dw(0x0002),
         0,
         true,
         2,
         0x0045,
         {0x0045, 0, 0},
         {0x0023, 0}},
        {"data word where the status word belongs",
         WordRun().cs(commandWord(5, T, 1, 1)).dw(0x0BAD, 40),
         2,
         true,
         1,
         0x0011,
         {0, 0x0011, 0},
         {0}},
        {"marked data word where the status word belongs",
         WordRun().cs(commandWord(5, T, 1, 1)).dw(0x0BAD, 40).mark(),
         2,
         true,
         2,
         0x0167,
         {0, 0x0167, 0},
         {0, 0x0023}},
        {"status word followed at once by a command word",
         WordRun().cs(commandWord(5, R, 1, 1)).dw(0x0001).cs(statusWord(5), 40).cs(commandWord(6, T, 1, 1)),
         1,
         true,
         2,
         0x0011,
         {0, 0x0011, 0},
         {0, 0}},
        {"marked status word followed at once by a command word",
         WordRun().cs(commandWord(5, R, 1, 1)).dw(0x0001).cs(statusWord(5), 40).mark().cs(commandWord(6, T, 1, 1)),
         1,
         true,
         4,
         0x02A7,
         {0, 0x02A7, 0},
         {0, 0, 0, 0x02A7}},
        {"last word says another follows",
         WordRun().cs(commandWord(31, R, 1, 1)).dw(0x0001).more(),
         7,
         false,
         2,
         0,
         {0, 0, 0},
         {0, 0}},
    };
}

} // namespace

TEST(Decoder, EveryFlag)
{
    for (const FlagCase &c : flagCases()) {
        const Decoded d = decode(c.run);
        // Adds the case's name to each failure reported below in this pass of the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(d.m.format), c.format) << describe(d);
        EXPECT_EQ(d.complete, c.complete) << describe(d);
        EXPECT_EQ(d.used, c.used) << describe(d);
        EXPECT_EQ(d.m.flags, c.message) << describe(d);
        // Checked one by one, since the message's flags alone would not show a fault recorded on
        // the wrong segment.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d.m.segments[k].flags, c.segments[k]) << "segment " << k + 1 << ": " << describe(d);
        // Comparing the vectors also checks their length, so a missing or extra entry fails even
        // if its flags are 0.
        EXPECT_EQ(d.m.word_flags, c.words) << describe(d);
    }
}

// A terminal to terminal transfer fills all three segments. At 80 ticks a word, the commands start
// at 1000 and 1080, the transmitter's status at 1200, its data word at 1280 and the receiver's
// status at 1400.
TEST(Decoder, SegmentsKnowTheirWordsStartsAndStatus)
{
    constexpr quint32 kError = 1u << 31, kPar = 1u << 21;
    const WordRun run = WordRun()
                            .cs(commandWord(6, R, 1, 1))
                            .cs(commandWord(5, T, 2, 1))
                            .cs(statusWord(5), 40)
                            .dw(0x0001)
                            .bits(kError | kPar)
                            .cs(statusWord(6), 40);
    const Decoded d = decode(run);
    // The segment expectations below hold for this format only, so another format ends the test
    // here.
    ASSERT_EQ(d.m.format, gost::MF_RT_RT);
    EXPECT_EQ(d.m.start, 1000u);
    const MessageSegment &s1 = d.m.segments[0], &s2 = d.m.segments[1], &s3 = d.m.segments[2];
    // first is an index into the message's words: two commands, then status and data, then the
    // last status.
    EXPECT_EQ(s1.first, 0);
    EXPECT_EQ(s2.first, 2);
    EXPECT_EQ(s3.first, 4);
    EXPECT_EQ(s1.start, 1000u);
    // Two commands of 80 ticks and a pause of 40 put the transmitter's answer at 1200.
    EXPECT_EQ(s2.start, 1000u + 160 + 40);
    EXPECT_EQ(s3.start, 1000u + 360 + 40);
    // cs_ds 0x0001, contig_prev 0x0002, contig_next 0x0004, par_err 0x0020,
    // the word error 0x8000.
    EXPECT_EQ(s1.status, 0x0007);
    // A segment's status is the OR over its words. The status word gives 0x0001 and 0x0004, the
    // data word joined to it gives 0x0002, and its error bits give 0x8020, together 0x8027. The
    // first segment reaches 0x0007 likewise, although neither command has a neighbour on both
    // sides.
    EXPECT_EQ(s2.status, 0x8027);
    EXPECT_EQ(s3.status, 0x0001);
    // The message's status is the OR of its segments: 0x0007, 0x8027 and 0x0001 give 0x8027.
    EXPECT_EQ(d.m.status, 0x8027);
    EXPECT_EQ(d.m.flags, 0x0003);
}

// Only the previous message changes between the cases. The response follows at a normal distance,
// so whatever is flagged comes from the pause before the command.
TEST(Decoder, PauseBeforeTheCommandOnTheSameAndTheOtherBus)
{
    const WordRun run = WordRun(1000).cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    struct Case
    {
        quint64 previousEnd;
        quint8 previousBus;
        quint16 flags;
    };
    // gap = 1000 - previous end + 8; flagged below 16 - 1 when it is not
    // negative or the previous message was on the same bus (A here).
    const Case cases[] = {
        {992, 0, 0},       // gap 16
        {993, 0, 0},       // gap 15
        {994, 0, 0x0009},  // gap 14
        {994, 1, 0x0009},  // gap 14 on the other bus
        {1010, 0, 0x0009}, // gap -2, overlapping on the same bus
        {1010, 1, 0},      // gap -2, overlapping on the other bus
    };
    for (const Case &c : cases) {
        MessageSummary previous;
        previous.start = 100;
        // The end is not stored but follows from start and duration: an end of 994 becomes 100 +
        // 894. The largest case needs 910, well within 16 bits.
        previous.duration = quint16(c.previousEnd - 100);
        previous.bus = c.previousBus;
        const Decoded d = decode(run, TraceDecoderSettings(), &previous);
        EXPECT_EQ(d.m.segments[0].flags, c.flags) << "previous end " << c.previousEnd << " bus " << int(c.previousBus);
        // The message must carry the same value, which shows that the second segment added
        // nothing.
        EXPECT_EQ(d.m.flags, c.flags);
    }
}

// The limit is the minimum pause less 1. For a minimum of 0 an unsigned subtraction would wrap to
// a huge limit and flag every pause, so that case needs its own check.
TEST(Decoder, ZeroMinimumPausesFlagNoPause)
{
    // A status word 4 ticks after the command (gap 12) and a command right
    // after the previous message: with minimum pauses of 0 neither is short.
    const WordRun run = WordRun(1000).cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 4);
    MessageSummary previous;
    previous.start = 900;
    // The previous message ends at 1000, exactly where the command starts, which the decoder
    // reckons as a gap of 8.
    previous.duration = 100;
    const Decoded zero = decode(run, TraceDecoderSettings(false, false, 0, 0, 14), &previous);
    EXPECT_EQ(zero.m.flags, 0) << describe(zero);
    // The limit is now 1 - 1 = 0, and neither 8 nor 12 lies below it.
    const Decoded one = decode(run, TraceDecoderSettings(false, false, 1, 1, 14), &previous);
    EXPECT_EQ(one.m.flags, 0) << describe(one);
    // The same run against a limit of 15: the gaps of 8 and 12 are both short, one flagged on each
    // segment. This shows that the zero flags above come from the settings and not from the run.
    const Decoded normal = decode(run, TraceDecoderSettings(false, false, 16, 16, 14), &previous);
    EXPECT_EQ(normal.m.segments[0].flags, 0x0009) << describe(normal);
    EXPECT_EQ(normal.m.segments[1].flags, 0x0009) << describe(normal);
}

// The longest gap is 4 x timeout + 1. In 32 bits 4 x 2^30 and 4 x 0xC0000000 both wrap to 0, which
// would leave a limit of 1 and make the normal gap of 48 late.
TEST(Decoder, HugeResponseTimeoutsDoNotWrap)
{
    const WordRun run = WordRun(1000).cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    for (quint32 timeout : {quint32(1) << 30, quint32(0xC0000000), quint32(0xFFFFFFFF)}) {
        const Decoded d = decode(run, TraceDecoderSettings(false, false, 16, 16, timeout));
        EXPECT_EQ(d.used, 2u) << timeout;
        EXPECT_EQ(d.m.flags, 0) << timeout << ": " << describe(d);
    }
    // A timeout of 0: anything above 1 tick is late.
    const Decoded late = decode(run, TraceDecoderSettings(false, false, 16, 16, 0));
    // 4 x 0 + 1 = 1 and the gap is 48, so the status word is left over and only the command is
    // used.
    EXPECT_EQ(late.used, 1u);
    EXPECT_EQ(late.m.flags, 0x0011);
}

TEST(Decoder, EmptyRunAndLongRuns)
{
    DecodedMessage m;
    // Starts at a value other than 0, so the check below proves that the decoder writes the count
    // even when there are no words.
    quint32 used = 7;
    EXPECT_FALSE(decodeMessage(TraceDecoderSettings(), m, used, nullptr, 0, 0, nullptr));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(m.word_count, 0);

    // 70,000 gap-free data words: only the first 65,535 are looked at, and
    // they may still go on.
    std::vector<WordRecord> words(70000, wordAt(0x5555, false, 1000));
    for (WordRecord &w : words)
        w.word |= 3u << 17;
    // False because the scan stopped at its limit and not at a gap. The same m is passed again, so
    // the decoder has to replace what the empty run left in it.
    EXPECT_FALSE(decodeMessage(TraceDecoderSettings(), m, used, words.data(), quint32(words.size()), 0, nullptr));
    // 65,535 is the most that 16 bits hold; 70,000 cut down to 16 bits would read as 4,464.
    EXPECT_EQ(used, 65535u);
    EXPECT_EQ(m.word_count, 65535);
    EXPECT_EQ(m.segments[0].count, 65535);
}

// The duration is limited to 0xFFFF instead of wrapping: 65,536 ticks would otherwise read as 0
// and the last case's 200,080 as 3,472. A value of 0xFFFF therefore means that long or longer.
TEST(Decoder, SummaryDurationBusAndCount)
{
    struct Case
    {
        quint64 statusStart; // the marked status word's start
        quint16 duration;
    };
    // Duration = end of the status word (start + 80) - 1000.
    const Case cases[] = {
        {1000 + 65534 - 80, 65534},
        {1000 + 65535 - 80, 0xFFFF},
        {1000 + 65536 - 80, 0xFFFF},
        {1000 + 200000, 0xFFFF},
    };
    for (const Case &c : cases) {
        // The second argument puts the words on the other bus, which the summary must report as 1;
        // the single word further down leaves it out and gives 0.
        WordRun run(1000, true);
        // The command ends at 1080, so this difference is the pause that puts the status at
        // statusStart. Such a pause is far beyond the timeout, and without mark() the status would
        // be left to the next message.
        run.cs(commandWord(5, T, 0, 2)).cs(statusWord(5), c.statusStart - 1080).mark();
        const Decoded d = decode(run);
        // Without the status in the message the duration below would be that of the command alone.
        ASSERT_EQ(d.used, 2u);
        const MessageSummary s = summarizeMessage(d.m, run.data(), run.size());
        EXPECT_EQ(s.start, 1000u);
        EXPECT_EQ(s.duration, c.duration) << c.statusStart;
        EXPECT_EQ(s.bus, 1);
        EXPECT_EQ(s.word_count, 2);
        // end() is start plus the stored duration, so for a message longer than the limit it gives
        // 66,535 and not the true end.
        EXPECT_EQ(s.end(), 1000u + c.duration);
    }
    // A message of one word lasts that word; one on bus A says so.
    const WordRun single = WordRun(5000).cs(commandWord(31, R, 0, 1));
    const Decoded d = decode(single);
    const MessageSummary s = summarizeMessage(d.m, single.data(), single.size());
    // The word runs from 5000 to 5080. No response is due to a broadcast, and the word alone sets
    // the duration.
    EXPECT_EQ(s.duration, 80);
    EXPECT_EQ(s.bus, 0);
    EXPECT_EQ(s.word_count, 1);
}

TEST(Decoder, WordsResolveAgainstTheBaseAcrossASecond)
{
    // The message starts 100 ticks before a second ends and its response
    // lies in the next second: a base 1000 ticks before the message places
    // both.
    const quint64 start = 3 * kSecond - 100;
    // The command ends 20 ticks before the second does and the response begins 20 ticks into the
    // next one.
    const WordRun run = WordRun(start).cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    DecodedMessage m;
    quint32 used = 0;
    ASSERT_TRUE(decodeMessage(TraceDecoderSettings(), m, used, run.data(), run.size(), start - 900, nullptr));
    EXPECT_EQ(m.start, start);
    // The gap across the boundary is the normal 48. Were the new second missed, the response would
    // seem to lie almost a second before its command.
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.segments[1].start, start + 120);
    const MessageSummary s = summarizeMessage(m, run.data(), run.size());
    // The status starts 120 ticks after the command and lasts 80.
    EXPECT_EQ(s.duration, 200);
}

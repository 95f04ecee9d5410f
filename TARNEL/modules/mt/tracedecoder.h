#pragma once
// The decoder of monitored messages: which of the ten message formats the
// words at the head of a run of one bus form, which words are the command
// part and which the responses, how the words and pauses deviate from the
// standard, how many words belong to the message and whether it may still
// grow.  The frame assembler cuts the live word stream with it; viewers and
// filters decode each message read from a trace file again.
//
// Plain C++ over the records of tracerecords.h and the gost vocabulary.

#include "gost_formats.h"
#include "tracerecords.h"

#include <QtGlobal>

#include <vector>

// The decoder's options, from the configuration at the start of a recording
// or from a trace file's TraceInfo.
struct TraceDecoderSettings
{
    // Set: terminal address 31 is an ordinary terminal; clear: broadcast.
    quint8 bm_brcst_dis = 0;
    // Set: subaddresses 0 and 31 are ordinary; clear: they mark mode commands.
    quint8 mc_dis = 0;
    // Minimum pauses before a command word and before a status word, ticks.
    quint32 min_pause_cw = 16;
    quint32 min_pause_sw = 16;
    // Longest pause before a response, microseconds.
    quint32 response_timeout = 14;

    TraceDecoderSettings() = default;
    TraceDecoderSettings(bool bmBroadcastDisabled, bool modeCodesDisabled, quint32 minPauseCw, quint32 minPauseSw,
                         quint32 responseTimeout)
        : bm_brcst_dis(bmBroadcastDisabled ? 1 : 0), mc_dis(modeCodesDisabled ? 1 : 0), min_pause_cw(minPauseCw),
          min_pause_sw(minPauseSw), response_timeout(responseTimeout)
    {}
    // The settings a trace file was recorded with.
    static TraceDecoderSettings fromInfo(const TraceInfo &info);
};

// Flag bits of a word, a segment and a message (the same bits for all three).
namespace msgflag {
enum : quint16 {
    IS_ERROR = 0x0001,       // error of any kind: set with any bit of ANY_ERROR
    WORD_ERROR = 0x0002,     // the word's error bit, or a wrong sync type
    FORMAT_ERROR = 0x0004,   // set with any bit of ANY_FORMAT
    MIN_PAUSE = 0x0008,      // a minimum pause not kept; on a word: gap_err or dt_err
    MAX_PAUSE = 0x0010,      // the response came too late or not at all
    WRONG_SYNC = 0x0020,     // command/status sync where data belongs, or the other way round
    MISSING_WORD = 0x0040,   // command word (segment 1) or status word missing
    EXTRA_WORD = 0x0080,     // a command/status-sync word beyond the expected ones before any data word
    TOO_FEW_DATA = 0x0100,   // too few data words
    TOO_MANY_WORDS = 0x0200, // too many words; on a word: beyond the expected ones
    WRONG_ADDRESS = 0x0400,  // status from another address, or broadcast where a reply is expected
    RTRT_FORMAT = 0x0800,    // terminal-to-terminal transfer malformed
    UNKNOWN_MODE_CODE = 0x1000,
    MODE_FORMAT = 0x2000, // a mode command broadcast that may not be, or receive without a data word

    ANY_ERROR = 0x001E,
    ANY_FORMAT = 0x3FC0,
};
} // namespace msgflag

// One of a message's three parts: 1 the command part (the command word, or
// both of a terminal-to-terminal transfer, with the data sent with them),
// 2 the (transmitting) terminal's response, 3 the receiving terminal's
// status word of a terminal-to-terminal transfer.  Empty: count 0.
struct MessageSegment
{
    // Start of its first word, ticks.
    quint64 start = 0;
    // Index of its first word in the run.
    quint16 first = 0;
    quint16 count = 0;
    quint16 flags = 0;
    // Union of bits 16-31 of its words' first record word.
    quint16 status = 0;
};

// What a monitored message's index record holds of it.
struct MessageSummary
{
    quint64 start = 0;
    // Ticks; 0xFFFF when longer (or when the last word lies before the start).
    quint16 duration = 0;
    // 1 = bus B.
    quint8 bus = 0;
    quint16 word_count = 0;

    quint64 end() const { return start + duration; }
};

struct DecodedMessage
{
    // Start of its first word, ticks.
    quint64 start = 0;
    // Words that belong to the message.
    quint16 word_count = 0;
    // Union of the segments' flags.
    quint16 flags = 0;
    // Union of the segments' status unions.
    quint16 status = 0;
    gost::MessageFormat format = gost::MF_NONE;
    MessageSegment segments[3];
    // One flag value per word of the message, in word order.
    std::vector<quint16> word_flags;

    // Empties the record; keeps the capacity of word_flags, so a record that
    // is decoded into again and again does not allocate.
    void clear();
};

// What the module's stamps leave out of a pause: the 2 us between the end
// stamp of one word and the start stamp of the next.
constexpr quint64 kPauseCorrection = 8;

// The pause from `end` to `start` in signed ticks, stamps' 2 us included.
// Trace files and the module clock give 48-bit times, but a damaged file's
// index may give any 64-bit start: unsigned arithmetic wraps where signed
// would overflow, and a wrapped pause is only a wrong number.
inline qint64 pauseTicks(quint64 start, quint64 end)
{
    return qint64(start - end + kPauseCorrection);
}

// The longest run decodeMessage looks at; words beyond it count as not yet
// given, so no 16-bit count can wrap.
constexpr quint32 kMaxDecodedRun = 0xFFFF;

// Decodes the message at the head of `words` (n words of one bus in arrival
// order, the message's first word first; it may run on into later messages).
// `base` resolves the word stamps: not later than the first word and less
// than a second before it.  `previous` is the summary of the message before
// it, or null.  Times are module ticks, below 2^48 from a trace or the module
// clock; any other base (a damaged index) gives wrong flags and pauses, never
// undefined arithmetic.  `used` receives the number of words of the message.  False
// means more words of this message may still arrive.
bool decodeMessage(const TraceDecoderSettings &settings, DecodedMessage &out, quint32 &used, const WordRecord *words,
                   quint32 n, quint64 base, const MessageSummary *previous);

// The start, duration, bus and word count of a message decoded from `words`
// (the same run, n words).
MessageSummary summarizeMessage(const DecodedMessage &message, const WordRecord *words, quint32 n);

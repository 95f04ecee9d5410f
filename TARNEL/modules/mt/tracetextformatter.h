#pragma once

// The text of one monitored message for a person to read: its number, time
// and pause, its command words with their fields, its format and mode code,
// its data words in rows, its responses with the status flags, and one line
// per error.  It writes through a TextBuilder, so the caller's choice of plain
// or HTML mode on the builder decides the output; faulty words and error lines
// are red, words without errors blue.
//
// The trace viewer keeps one and the exports copy it; it is used from one
// thread at a time (it caches the last local time it worked out).

#include "tracedecoder.h"
#include "tracerecords.h"

#include <QString>
#include <QtGlobal>

namespace zor::core {
class TextBuilder;
}

class TraceTextFormatter
{
public:
    TraceTextFormatter() = default;

    // 0, 1 or 2: lines of 26, 46 or 86 columns with 4, 8 or 16 words a
    // row; any other value selects 0.
    void setLayout(int layout);
    int layout() const { return layout_; }
    int lineWidth() const { return lineWidth_; }
    // Wall-clock time of the trace's start, milliseconds since 1970-01-01
    // UTC: module tick 0 reads as this local time.
    void setBaseTime(qint64 msecsSinceEpoch);
    qint64 baseTime() const { return baseTime_; }

    // As many letters "A" as the layout's line width, for measuring a font.
    static QString sampleText(int layout);

    // Appends the whole text of one message.  `words` are the message's word
    // records (message.word_count of them, the first word first) and
    // `previous` the summary of the message before it; null for message 0
    // (a null `previous` always shows the date in place of the pause).
    void buildMessageText(zor::core::TextBuilder &out, quint64 number, const DecodedMessage &message,
                          const WordRecord *words, const MessageSummary *previous) const;

    // "hh:mm:ss.mmm.uuu.hh" of a module time in ticks; "--:--:--.---.---.--"
    // when the base time puts it outside the years 1 to 9999.
    QString formatTraceTime(quint64 ticks) const;
    // "yyyy-MM-dd" of a module time in ticks; "----------" outside the years
    // 1 to 9999.
    QString formatTraceDate(quint64 ticks) const;

    // One red line per error flag of the segment, in a fixed order; the
    // command part says "КС" where a response says "ОС".
    void appendErrorTexts(zor::core::TextBuilder &out, const MessageSegment &segment, bool commandPart) const;
    // Words first .. first + count - 1 of the message in rows from column 7,
    // with the bus letter of the first at column 5 when showBus is set.
    void appendWordRows(zor::core::TextBuilder &out, const DecodedMessage &message, const WordRecord *words,
                        unsigned first, unsigned count, bool showBus) const;

private:
    // The local date and time of a module time, whole milliseconds.
    struct LocalTime
    {
        int year, month, day, hour, minute, second, msec;
    };
    // False when the time lies outside the years the texts show.
    bool localTime(quint64 ticks, LocalTime &result) const;
    // The characters of formatTraceTime, all Latin-1; returns their count.
    static constexpr int kTraceTimeLength = 19;
    int traceTimeChars(quint64 ticks, char (&out)[kTraceTimeLength]) const;
    void appendTraceTime(zor::core::TextBuilder &out, quint64 ticks) const;
    void appendResponse(zor::core::TextBuilder &out, const DecodedMessage &message, const WordRecord *words,
                        const MessageSegment &segment) const;

    int layout_ = 0;
    int lineWidth_ = 26;
    qint64 baseTime_ = 0;

    // The last whole UTC second turned into local time: converting is the
    // dear part of a time text, and consecutive messages mostly share it.
    mutable qint64 cachedSecond_ = 0;
    mutable bool cacheValid_ = false;
    mutable LocalTime cached_{};
};

// Whether the status word reports a fault of the terminal: message error
// (bit 10), busy (bit 2) or terminal flag (bit 0).
bool statusWordAlert(quint16 statusWord);
// "(НС ЗО ПГК)": the short names of the status word's flags in a fixed order,
// "НС" first when there is no alert.
QString statusFlagsText(quint16 statusWord);

#pragma once
// Turns a message number of a trace into the message as every reader of a
// trace needs it: its index record, its words, the summary of the message
// before it in the file and its decoded form.  The viewer, the filter, the
// search and the export all read through it, so they agree on every message,
// and it keeps what neighbouring reads share: a window of index records and
// one of word records, each filled by one file read, so that a walk in order
// or a viewer that follows a recording costs one read per many messages.

#include "tracedecoder.h"
#include "tracerecords.h"

#include <QtGlobal>

#include <vector>

class TraceFile;

// What the decoder needs of the message before: its index record's start,
// duration, bus and word count.
MessageSummary summaryOf(const TraceIndexRecord &record);

// The decoder settings a trace was recorded with, from its info block, or
// TraceInfo's defaults when that cannot be read (or there is no file).
TraceDecoderSettings decoderSettingsOf(const TraceFile *file);

// One message as read; filled by TraceMessageReader::read.
struct ReadMessage
{
    quint64 number = 0;
    TraceIndexRecord record;
    // record.word_count words, valid until the reader's next call; never
    // null (a message without words points at one zero record).
    const WordRecord *words = nullptr;
    // The message before it in the file, whatever view it was picked from;
    // message 0 has none.
    MessageSummary previous;
    bool hasPrevious = false;
    // Decoded into again and again: a reader of many messages keeps its
    // capacity.
    DecodedMessage decoded;

    const MessageSummary *previousOrNull() const { return hasPrevious ? &previous : nullptr; }
};

class TraceMessageReader
{
public:
    enum class Status { Read, Unreadable, NoMemory };

    // Neither is owned; both must outlive the reader.  The windows hold at
    // most indexWindow index records and wordWindow word records.
    TraceMessageReader(const TraceFile *file, const TraceDecoderSettings *settings, quint32 indexWindow = kIndexWindow,
                       quint32 wordWindow = kWordWindow);
    ~TraceMessageReader();
    TraceMessageReader(const TraceMessageReader &) = delete;
    TraceMessageReader &operator=(const TraceMessageReader &) = delete;

    // Reads and decodes message n.  Unreadable: its index record, its words
    // or the previous message's index record could not be read (or there is
    // no file); NoMemory: a window could not grow.  `out` holds message n
    // only after Read.
    Status read(quint64 n, ReadMessage &out);

    // Index record n, through the window; false past the count or on a
    // failed read.
    bool indexRecord(quint64 n, TraceIndexRecord &out);
    // The words of record n, valid until the next call; null on a failed
    // read.  Throws std::bad_alloc when the window cannot grow.
    const WordRecord *wordsOf(quint64 n, const TraceIndexRecord &record);

    const TraceDecoderSettings &settings() const { return *settings_; }

    // The windows' sizes for a walk over a whole trace.
    static constexpr quint32 kIndexWindow = 1024;
    static constexpr quint32 kWordWindow = 16384;

private:
    const TraceFile *file_;
    const TraceDecoderSettings *settings_;
    const quint32 indexWindow_;
    const quint32 wordWindow_;

    // Index records indexFirst_ .. indexFirst_ + index_.size() - 1.
    std::vector<TraceIndexRecord> index_;
    quint64 indexFirst_ = 0;
    // Word records from byte wordsOffset_ of the data file on.
    std::vector<WordRecord> words_;
    quint64 wordsOffset_ = 0;
    // What a message without words points at.
    WordRecord none_{};
};

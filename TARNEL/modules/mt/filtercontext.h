#pragma once
// Whether one message of a trace passes an MtFilter.  A context serves one
// filtering walk or one search step over an unchanging filter: it reads the
// trace's decoder settings once and keeps a window of index records and word
// records, so that a walk in order costs one file read per many messages.

#include "tracedecoder.h"
#include "tracerecords.h"

#include <QtGlobal>

#include <vector>

class MtFilter;
class TraceFile;

class FilterContext
{
public:
    // Neither is owned; both must outlive the context.  The decoder settings
    // come from the trace's info block, or are TraceInfo's defaults when it
    // cannot be read.
    FilterContext(const TraceFile *file, const MtFilter *filter);
    ~FilterContext();
    FilterContext(const FilterContext &) = delete;
    FilterContext &operator=(const FilterContext &) = delete;

    // Whether message n passes.  A message that cannot be read (its index
    // record, its words, the previous message's index record) does not.
    bool evaluate(quint64 n);
    // The command-word test: element 0 of the filter's tables, or every
    // word when the filter has none.
    bool matchesCommandWord(quint16 word) const;

    const TraceDecoderSettings &settings() const { return settings_; }

    // The reads of a walk in message order, public for the walks that show
    // every message (the export): index record n, through the window; false
    // past the count or on a failed read.
    bool indexRecord(quint64 n, TraceIndexRecord &out);
    // The words of record n, valid until the next call; null on a failed
    // read.  Throws std::bad_alloc when the window cannot grow.
    const WordRecord *wordsOf(quint64 n, const TraceIndexRecord &record);

    // Index records and word records read ahead by one file read.
    static constexpr quint32 INDEX_WINDOW = 1024;
    static constexpr quint32 WORD_WINDOW = 16384;

private:
    bool passes(const TraceIndexRecord &record, const WordRecord *words) const;

    const TraceFile *file_;
    const MtFilter *filter_;
    TraceDecoderSettings settings_;

    // Index records indexFirst_ .. indexFirst_ + index_.size() - 1.
    std::vector<TraceIndexRecord> index_;
    quint64 indexFirst_ = 0;
    // Word records from byte wordsOffset_ of the data file on.
    std::vector<WordRecord> words_;
    quint64 wordsOffset_ = 0;
    // Decoded into again and again, so a walk does not allocate per message.
    DecodedMessage decoded_;
};

// What the decoder needs of the message before: its index record's start,
// duration, bus and word count.
MessageSummary summaryOf(const TraceIndexRecord &record);

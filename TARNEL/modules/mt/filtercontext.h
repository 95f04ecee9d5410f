#pragma once
// Whether one message of a trace passes an MtFilter.  A context serves one
// filtering walk or one search step over an unchanging filter: it reads the
// trace's decoder settings once and reads the messages through one
// TraceMessageReader, so that a walk in order costs one file read per many
// messages.

#include "tracedecoder.h"
#include "tracemessagereader.h"
#include "tracerecords.h"

#include <QtGlobal>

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

    // Index records and word records read ahead by one file read.
    static constexpr quint32 kIndexWindow = TraceMessageReader::kIndexWindow;
    static constexpr quint32 kWordWindow = TraceMessageReader::kWordWindow;

private:
    bool passes(const ReadMessage &message) const;

    const TraceFile *file_;
    const MtFilter *filter_;
    TraceDecoderSettings settings_;
    TraceMessageReader reader_;
    // Read into again and again, so a walk does not allocate per message.
    ReadMessage message_;
};

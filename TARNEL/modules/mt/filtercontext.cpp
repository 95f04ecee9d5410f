#include "filtercontext.h"

#include "mtfilter.h"
#include "tracefile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>

namespace {

constexpr quint64 WORD_RECORD = sizeof(WordRecord);

// The byte after the record's words.
quint64 endOf(const TraceIndexRecord &record)
{
    return record.offset + quint64(record.word_count) * WORD_RECORD;
}

bool bitsSet(const MessageSegment &segment, const WordRecord *words, unsigned count, quint16 mask)
{
    return segment.count > 0 && segment.first < count && (words[segment.first].busWord() & mask) != 0;
}

} // namespace

MessageSummary summaryOf(const TraceIndexRecord &record)
{
    MessageSummary s;
    s.start = record.startTime();
    s.duration = record.duration();
    s.bus = record.isBusB() ? 1 : 0;
    s.word_count = record.word_count;
    return s;
}

FilterContext::FilterContext(const TraceFile *file, const MtFilter *filter) : file_(file), filter_(filter)
{
    TraceInfo info;
    if (file_ && !file_->readInfo(info))
        info = TraceInfo();
    settings_ = TraceDecoderSettings::fromInfo(info);
}

FilterContext::~FilterContext() = default;

bool FilterContext::indexRecord(quint64 n, TraceIndexRecord &out)
{
    if (n >= indexFirst_ && n - indexFirst_ < index_.size()) {
        out = index_[std::size_t(n - indexFirst_)];
        return true;
    }
    // Walks go forward and need the record before as well.
    const quint64 total = file_->messageCount();
    if (n >= total)
        return false;
    const quint64 first = n > 0 ? n - 1 : 0;
    const quint32 count = quint32(std::min<quint64>(INDEX_WINDOW, total - first));
    index_.resize(count);
    if (!file_->readIndex(index_.data(), count, first)) {
        index_.clear();
        // One unreadable record must not cost its neighbours.
        return file_->readIndex(&out, 1, n);
    }
    indexFirst_ = first;
    out = index_[std::size_t(n - first)];
    return true;
}

const WordRecord *FilterContext::wordsOf(quint64 n, const TraceIndexRecord &record)
{
    const quint64 count = record.word_count;
    // Past any file offset; the sums below then cannot wrap.
    if (record.offset > quint64(std::numeric_limits<qint64>::max()))
        return nullptr;
    const quint64 held = quint64(words_.size()) * WORD_RECORD;
    if (record.offset >= wordsOffset_ && (record.offset - wordsOffset_) % WORD_RECORD == 0
        && record.offset - wordsOffset_ + count * WORD_RECORD <= held)
        return words_.data() + (record.offset - wordsOffset_) / WORD_RECORD;

    // Read ahead over the following messages while their words lie right
    // after each other, as a recording writes them; the window then holds
    // exactly the file's bytes at those offsets, whatever the index says.
    quint64 end = endOf(record);
    if (n >= indexFirst_) {
        for (quint64 k = n - indexFirst_ + 1; k < index_.size(); ++k) {
            const TraceIndexRecord next = index_[std::size_t(k)];
            if (next.offset != end || endOf(next) - record.offset > WORD_WINDOW * WORD_RECORD)
                break;
            end = endOf(next);
        }
    }
    words_.resize(std::size_t((end - record.offset) / WORD_RECORD));
    wordsOffset_ = record.offset;
    if (file_->readWords(words_.data(), quint32(words_.size()), record.offset))
        return words_.data();
    // The read ahead may run past a file cut short: try the message alone.
    words_.resize(std::size_t(count));
    if (file_->readWords(words_.data(), quint32(count), record.offset))
        return words_.data();
    words_.clear();
    return nullptr;
}

bool FilterContext::evaluate(quint64 n)
{
    if (!file_ || !filter_)
        return false;
    try {
        TraceIndexRecord record;
        if (!indexRecord(n, record))
            return false;
        // A message without words has nothing to read (and an empty window
        // has no address to hand out).
        const WordRecord *words = record.word_count > 0 ? wordsOf(n, record) : nullptr;
        if (record.word_count > 0 && !words)
            return false;
        MessageSummary previous;
        if (n > 0) {
            TraceIndexRecord before;
            if (!indexRecord(n - 1, before))
                return false;
            previous = summaryOf(before);
        }
        quint32 used = 0;
        decodeMessage(settings_, decoded_, used, words, record.word_count, record.startTime(),
                      n > 0 ? &previous : nullptr);
        return passes(record, words);
    } catch (const std::bad_alloc &) {
        // The window could not grow: the message cannot be read.
        index_.clear();
        words_.clear();
        return false;
    }
}

bool FilterContext::passes(const TraceIndexRecord &record, const WordRecord *words) const
{
    const MtFilter &f = *filter_;
    const unsigned count = record.word_count;

    if (f.errors_only && decoded_.flags == 0)
        return false;
    if (f.check_channel && (count == 0 || !(words[0].isBusB() ? f.chB : f.chA)))
        return false;
    if (f.check_format) {
        const int format = int(decoded_.format);
        if (format < 0 || format >= int(std::size(f.accept_formats)) || !f.accept_formats[format])
            return false;
    }
    if (f.check_command_word) {
        const bool rtToRt = decoded_.format == gost::MF_RT_RT || decoded_.format == gost::MF_BRCST_RT_RT;
        if (rtToRt) {
            // Either terminal of the transfer may be the one looked for.
            if (count < 2 || (!matchesCommandWord(words[0].busWord()) && !matchesCommandWord(words[1].busWord())))
                return false;
        } else if (count == 0 || !(words[0].word & WordRecord::CS_DS) || !matchesCommandWord(words[0].busWord())) {
            return false;
        }
    }
    if (f.check_status_bits) {
        // The first word of each response, whatever its sync: the second
        // response counts only when the first has none of the bits.
        if (!bitsSet(decoded_.segments[1], words, count, f.status_bits)
            && !bitsSet(decoded_.segments[2], words, count, f.status_bits))
            return false;
    }
    return true;
}

bool FilterContext::matchesCommandWord(quint16 word) const
{
    if (!filter_ || filter_->command_word_filter.empty())
        return true;
    const CommandWordFilter &t = filter_->command_word_filter[0];
    return t.rt[word >> 11] && t.tx[(word >> 10) & 1] && t.sa[(word >> 5) & 31] && t.wc[word & 31];
}

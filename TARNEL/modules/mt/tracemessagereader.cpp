#include "tracemessagereader.h"

#include "tracefile.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr quint64 WORD_RECORD = sizeof(WordRecord);

// The byte after the record's words.
quint64 endOf(const TraceIndexRecord &record)
{
    return record.offset + quint64(record.word_count) * WORD_RECORD;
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

TraceDecoderSettings decoderSettingsOf(const TraceFile *file)
{
    TraceInfo info;
    if (file && !file->readInfo(info))
        info = TraceInfo();
    return TraceDecoderSettings::fromInfo(info);
}

TraceMessageReader::TraceMessageReader(const TraceFile *file, const TraceDecoderSettings *settings, quint32 indexWindow,
                                       quint32 wordWindow)
    : file_(file), settings_(settings), indexWindow_(std::max<quint32>(indexWindow, 2)),
      wordWindow_(std::max<quint32>(wordWindow, TraceIndexRecord::MAX_WORDS))
{}

TraceMessageReader::~TraceMessageReader() = default;

TraceMessageReader::Status TraceMessageReader::read(quint64 n, ReadMessage &out)
{
    if (!file_ || !settings_)
        return Status::Unreadable;
    try {
        if (!indexRecord(n, out.record))
            return Status::Unreadable;
        const quint32 count = out.record.word_count;
        out.words = count > 0 ? wordsOf(n, out.record) : &none_;
        if (!out.words)
            return Status::Unreadable;
        out.hasPrevious = n > 0;
        if (out.hasPrevious) {
            TraceIndexRecord before;
            if (!indexRecord(n - 1, before))
                return Status::Unreadable;
            out.previous = summaryOf(before);
        }
        out.number = n;
        quint32 used = 0;
        decodeMessage(*settings_, out.decoded, used, out.words, count, out.record.startTime(), out.previousOrNull());
        return Status::Read;
    } catch (const std::bad_alloc &) {
        // A window could not grow: give back what they hold.
        index_.clear();
        index_.shrink_to_fit();
        words_.clear();
        words_.shrink_to_fit();
        return Status::NoMemory;
    }
}

bool TraceMessageReader::indexRecord(quint64 n, TraceIndexRecord &out)
{
    if (n >= indexFirst_ && n - indexFirst_ < index_.size()) {
        out = index_[std::size_t(n - indexFirst_)];
        return true;
    }
    // Reads go forward and need the record before as well.
    const quint64 total = file_ ? file_->messageCount() : 0;
    if (n >= total)
        return false;
    const quint64 first = n > 0 ? n - 1 : 0;
    const quint32 count = quint32(std::min<quint64>(indexWindow_, total - first));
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

const WordRecord *TraceMessageReader::wordsOf(quint64 n, const TraceIndexRecord &record)
{
    const quint64 count = record.word_count;
    // Past any file offset; the sums below then cannot wrap.
    if (!file_ || record.offset > quint64(std::numeric_limits<qint64>::max()))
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
            if (next.offset != end || endOf(next) - record.offset > wordWindow_ * WORD_RECORD)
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

#include "frameassembler.h"

#include "time48.h"
#include "tracefile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr quint32 NO_DATA_TAG = KARZOR_FIFO_NO_DATA;
// The index keeps a message's word count in one byte.
constexpr quint32 MAX_MESSAGE_WORDS = TraceIndexRecord::MAX_WORDS;

} // namespace

void FrameAssembler::FreeDeleter::operator()(void *p) const
{
    std::free(p);
}

void FrameAssembler::WordBuffer::compact()
{
    const quint32 n = count - first;
    if (first > 0 && n > 0) {
        std::memmove(records.get(), records.get() + first, n * sizeof(WordRecord));
        std::memmove(baseTimes.get(), baseTimes.get() + first, n * sizeof(quint64));
    }
    count = n;
    first = 0;
}

FrameAssembler::FrameAssembler(const TraceDecoderSettings &settings, TraceFile &trace, quint16 responseTimeout)
    : settings_(settings), trace_(trace), responseTimeout_(responseTimeout)
{
    for (WordBuffer &b : buses_) {
        b.records.reset(static_cast<WordRecord *>(std::malloc(kBufferRecords * sizeof(WordRecord))));
        b.baseTimes.reset(new (std::nothrow) quint64[kBufferRecords]);
        if (!b.records || !b.baseTimes)
            error_ = OUT_OF_MEMORY;
    }
    for (Head &h : heads_)
        h.message.word_flags.reserve(kHeadWindow);
}

FrameAssembler::~FrameAssembler() = default;

quint32 FrameAssembler::pendingWords(int bus) const
{
    const WordBuffer &b = buses_[bus & 1];
    return b.count - b.first;
}

void FrameAssembler::feed(const FifoEntry *entries, quint32 count)
{
    const quint32 room = count / 2 + 1;
    if (room > workSize_) {
        work_.reset(new (std::nothrow) WordRecord[room]);
        workSize_ = work_ ? room : 0;
        if (!work_) {
            error_ = OUT_OF_MEMORY;
            return;
        }
    }
    WordRecord *out = work_.get();
    quint32 made = 0;
    bool half = halfPending_;
    if (half)
        out[0].word = halfPayload_;
    halfPending_ = false;
    for (quint32 i = 0; i < count; ++i) {
        if (entries[i].tag & NO_DATA_TAG)
            continue;
        if (!half) {
            out[made].word = entries[i].payload;
            half = true;
        } else {
            out[made].stamp = entries[i].payload;
            ++made;
            half = false;
        }
    }
    if (half) {
        halfPending_ = true;
        halfPayload_ = out[made].word;
    }
    if (made > 0)
        distribute(out, made);
}

void FrameAssembler::distribute(const WordRecord *records, quint32 count)
{
    for (WordBuffer &b : buses_) {
        // An emptied buffer starts again from its front, where its pages are
        // already mapped and warm: filled front to back, a fresh recording
        // would fault in a new page every 512 records until the buffer first
        // filled.
        if (!b.pending())
            b.count = b.first = 0;
        else if (quint64(b.count) + count >= kBufferRecords)
            b.compact();
    }
    for (const WordBuffer &b : buses_) {
        if (!b.records || quint64(b.count) + count >= kBufferRecords) {
            error_ = OUT_OF_MEMORY;
            return;
        }
    }
    for (quint32 i = 0; i < count; ++i) {
        WordBuffer &b = buses_[records[i].isBusB() ? 1 : 0];
        b.records[b.count] = records[i];
        b.baseTimes[b.count] = baseTime_;
        ++b.count;
    }
    if (count > 0)
        newest_ = records[count - 1];
    merge();
}

void FrameAssembler::decodeHead(int bus, quint32 window)
{
    WordBuffer &b = buses_[bus];
    Head &h = heads_[bus];
    const quint32 n = std::min(b.count - b.first, window);
    const WordRecord *words = b.records.get() + b.first;
    h.complete = decodeMessage(settings_, h.message, h.used, words, n, b.baseTimes[b.first], nullptr);
    h.summary = summarizeMessage(h.message, words, n);
}

bool FrameAssembler::appendHead(int bus, quint32 count)
{
    WordBuffer &b = buses_[bus];
    const Head &h = heads_[bus];
    if (!trace_.append(b.records.get() + b.first, count, h.summary.start, h.summary.duration, h.summary.bus)) {
        error_ = WRITE_FAILED;
        return false;
    }
    b.first += count;
    return true;
}

void FrameAssembler::merge()
{
    mergeAll(false);
}

void FrameAssembler::releaseAll()
{
    mergeAll(true);
}

void FrameAssembler::mergeAll(bool force)
{
    if (!buses_[0].records || !buses_[1].records)
        return;
    // The newest time is fixed for this call: the base time, or the start of
    // the last word of either bus when that is later.
    quint64 newest = baseTime_;
    for (const WordBuffer &b : buses_) {
        if (!b.pending())
            continue;
        const quint64 t = time48_word_ticks(b.baseTimes[b.count - 1], b.records[b.count - 1].stamp, true);
        newest = std::max(newest, t);
    }
    const quint64 margin = quint64(responseTimeout_) * 4;

    for (int bus = 0; bus < 2; ++bus) {
        if (buses_[bus].pending())
            decodeHead(bus, kHeadWindow);
    }
    while (buses_[0].pending() || buses_[1].pending()) {
        int bus = 0;
        if (!buses_[0].pending())
            bus = 1;
        else if (buses_[1].pending() && heads_[1].summary.start < heads_[0].summary.start)
            bus = 1;
        Head &h = heads_[bus];

        if (h.used > MAX_MESSAGE_WORDS) {
            // A run longer than a message can be: its first words go out at
            // once as a message of their own, summarised from those alone,
            // and the rest begins the next.
            decodeHead(bus, MAX_MESSAGE_WORDS);
            if (!appendHead(bus, MAX_MESSAGE_WORDS))
                return;
        } else {
            if (!force && !h.complete && newest <= h.summary.end() + margin)
                return; // held, and with it everything later
            if (!appendHead(bus, h.used))
                return;
        }
        if (buses_[bus].pending())
            decodeHead(bus, kHeadWindow);
    }
}

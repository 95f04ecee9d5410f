#pragma once

#include "tracedecoder.h"
#include "tracerecords.h"

#include <libzor/karzor.h>

#include <QtGlobal>

#include <memory>

class TraceFile;

// Turns the raw entries of the module's FIFO into messages in a trace file:
// pairs the payloads into word records, keeps one buffer of words per bus,
// decodes the oldest pending message of each bus and appends the messages in
// order of their start times (bus A first on a tie).  A message whose end is
// not yet certain (its response may still come, or its last word says more
// follow) is held until the newest time seen has passed its end by more than
// four times the response timeout; a held message holds back everything
// that starts after it.
//
// Used by one thread at a time (the acquisition thread, then the stop's last
// drain); no lock of its own.  Its appends go through the trace file's own
// lock, so viewers may read the trace meanwhile.
class FrameAssembler
{
public:
    // What went wrong; once set, it stays.
    enum Error : quint32 {
        NO_ERROR = 0,
        WRITE_FAILED = 1,  // a trace append failed
        OUT_OF_MEMORY = 2, // an allocation failed, or a batch did not fit a word buffer
        INTERNAL = 3,      // not raised here; the acquisition has a text for it
    };

    // Records each bus buffer holds.
    static constexpr quint32 kBufferRecords = 1u << 20;
    // The most pending words a head message is decoded over: a babbling
    // terminal's endless run costs no more than normal traffic, and no
    // 16-bit count can wrap.
    static constexpr quint32 kHeadWindow = 256;

    // Allocates both bus buffers (32 MiB); a failure sets OUT_OF_MEMORY.
    // settings and trace stay the caller's and must outlive the assembler.
    FrameAssembler(const TraceDecoderSettings &settings, TraceFile &trace, quint16 responseTimeout);
    ~FrameAssembler();
    FrameAssembler(const FrameAssembler &) = delete;
    FrameAssembler &operator=(const FrameAssembler &) = delete;

    // Pairs the data payloads of `count` entries into records (an odd one
    // waits for the next batch) and distributes them.
    void feed(const FifoEntry *entries, quint32 count);
    // Stores `count` records in their buses' buffers, then merges.
    void distribute(const WordRecord *records, quint32 count);
    // Appends every message that is ready.
    void merge();
    // Appends every pending word, held messages included, in start order:
    // the end of a recording, when no more words will come.
    void releaseAll();

    // The module time against which records stored from now on are resolved.
    void setBaseTime(quint64 ticks) { baseTime_ = ticks; }
    quint64 baseTime() const { return baseTime_; }
    // The newest record distributed; {0, 0} before the first.
    WordRecord lastRecord() const { return newest_; }
    quint32 error() const { return error_; }
    // Words stored and not yet appended, per bus (0 = A).
    quint32 pendingWords(int bus) const;

private:
    struct FreeDeleter
    {
        void operator()(void *p) const;
    };
    struct WordBuffer
    {
        // Left uninitialised (malloc): only what is stored is ever read, and
        // clearing 16 MiB would cost every start a noticeable pause.
        std::unique_ptr<WordRecord[], FreeDeleter> records;
        std::unique_ptr<quint64[]> baseTimes;
        quint32 count = 0;
        quint32 first = 0;

        bool pending() const { return first < count; }
        // Moves the pending records to the front.
        void compact();
    };
    // The decoded head message of one bus.
    struct Head
    {
        DecodedMessage message;
        MessageSummary summary;
        quint32 used = 0;
        bool complete = false;
    };

    void decodeHead(int bus, quint32 window);
    // false (and WRITE_FAILED) when the append failed.
    bool appendHead(int bus, quint32 count);
    void mergeAll(bool force);

    const TraceDecoderSettings &settings_;
    TraceFile &trace_;
    const quint16 responseTimeout_;
    quint64 baseTime_ = 0;
    WordBuffer buses_[2];
    Head heads_[2];
    // A data payload left over from the last batch: the first half of a
    // record whose second half comes in the next.
    bool halfPending_ = false;
    quint32 halfPayload_ = 0;
    WordRecord newest_;
    quint32 error_ = NO_ERROR;
    // Pairing work space, kept between batches and grown when a batch needs
    // more.
    std::unique_ptr<WordRecord[]> work_;
    quint32 workSize_ = 0;
};

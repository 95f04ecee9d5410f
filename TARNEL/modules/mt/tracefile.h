#pragma once

#include "tracerecords.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QFile;

// The one reader and writer of trace files (layout in tracerecords.h).
//
// A recording is made with create, filled with append (one message at a
// time, or in bursts between setBuffered(true) and setBuffered(false)) and
// either reopened for reading or closed; a close with merge appends the side
// index to the data file so that one file carries everything.  Viewers open a
// file and read index records and word records by number.
//
// Thread use: the acquisition thread appends while viewers in the owner's
// thread read the same object.  Every public operation holds the object's
// mutex for its whole run, so a reader sees only whole messages: the count
// grows after a message's word records and its index record are written.
// appended() is emitted in the owner's thread, once for any number of appends
// in between.
class TraceFile : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Writing, Reading };

    explicit TraceFile(QObject *parent = nullptr);
    // Closes without merge when open.
    ~TraceFile() override;

    // A new recording at `path` (truncated), with a default info block and an
    // empty side index; state writing.  False leaves the object closed.
    bool create(const QString &path);
    // An existing trace; state reading.  False for a file that cannot be read
    // as a trace (short header, other magic or version, missing side index,
    // an index that does not lie inside the file); the object stays closed.
    bool open(const QString &path);
    // Back to closed.  With merge, the side index is appended to the data
    // file and removed; true only when the file is then complete in itself
    // (or already was).
    bool close(bool merge);
    // Why the last close failed to merge, in the programs' words for the
    // system's error (systemerror.h), without a full stop; empty after any
    // other close or where the system gave no reason.
    QString mergeFailure() const;
    // Closes without merge and opens the same path for reading (the side
    // index stays beside the recording).  True when the file is open again.
    bool reopenForReading();

    // Appends one message of `count` word records (at most 255), its start
    // time in ticks (bits 0-47 kept), its duration in ticks and its bus
    // (bit 0: bus B).  Writing state only.  Buffered, the message waits in
    // memory (false when a flush needed to make room failed); unbuffered, it
    // is in the files when true is returned.
    bool append(const WordRecord *words, quint32 count, quint64 start, quint16 duration, quint8 bus);
    // Switches burst buffering (writing state only).  Off writes the burst,
    // the header, and signals appended() once; false when that write failed,
    // and the burst is then lost.
    bool setBuffered(bool on);

    // Writing state only; the size field is always written as 16.  Virtual,
    // like setStartTime, so that a test can make the write fail as a full
    // disk would.
    virtual bool writeInfo(const TraceInfo &info);
    // Any open state.  Fields the file does not hold keep their defaults;
    // false (out untouched) when fewer than 4 bytes are there.
    bool readInfo(TraceInfo &out) const;
    // Stores the recording's start time (ms since the epoch, UTC) and writes
    // the header.  Writing state only.
    virtual bool setStartTime(qint64 msecs);

    // `count` index records from record `first` into out; false when
    // first + count passes messageCount() or the read falls short.
    bool readIndex(TraceIndexRecord *out, quint32 count, quint64 first) const;
    // `count` word records from byte `offset` of the data file into out;
    // false when the read falls short.
    bool readWords(WordRecord *out, quint32 count, quint64 offset) const;

    quint64 messageCount() const;
    TraceHeader header() const;
    QString fileName() const;
    State state() const;

    // Capacities of the burst buffers.  A buffer takes a write only while it
    // stays strictly below its capacity.
    static constexpr quint32 kDataBufferSize = 400000;
    static constexpr quint32 kIndexBufferSize = 900000;
    // Piece size of the index copy when merging.
    static constexpr qint64 kMergePiece = 1048576;

signals:
    // New messages are readable.
    void appended();
    // The trace was replaced; emitted by the owner after it opened or
    // created a file.
    void reset();

public slots:
    // Emits appended() when an append asked for it since the last run.
    void emit_appended();

private:
    struct AppendBuffer
    {
        // File offset of the first byte held.
        quint64 offset = 0;
        quint32 fill = 0;
        quint32 capacity = 0;
        std::unique_ptr<char[]> bytes;

        bool fits(quint64 n) const { return fill + n < capacity; }
        void put(const void *data, quint32 n);
    };

    // The steps below run with mutex_ held; public operations call them so
    // that none locks twice.
    bool closeLocked(bool merge);
    bool openLocked(const QString &path);
    bool setBufferedLocked(bool on);
    bool flushBuffersLocked();
    void cutSideIndexLocked();
    bool mergeIndexLocked();
    bool writeHeaderLocked();
    bool indexFitsLocked(qint64 dataSize) const;
    bool countSideIndexLocked(qint64 dataSize);
    void requestAppendedLocked();
    void dropFilesLocked();
    QString sideIndexPath() const;

    // Guards every member below: the file objects' positions, the header
    // (and so the message count), the buffers and the pending flag.
    mutable std::mutex mutex_;
    State state_ = State::Closed;
    std::unique_ptr<QFile> data_;
    // The side index file; null once the index is in the data file.
    std::unique_ptr<QFile> sideIndex_;
    // Where index records are read and written: sideIndex_ or data_.
    QFile *index_ = nullptr;
    QString path_;
    TraceHeader header_;
    // The last close's reason for a merge that failed.
    QString mergeFailure_;
    // An emit_appended() call is queued and has not run yet.
    bool appendPending_ = false;
    bool buffered_ = false;
    AppendBuffer dataBuffer_;
    AppendBuffer indexBuffer_;
};

#pragma once
// Numbered views of a trace: a viewer walks view positions 0 .. count - 1
// and turns each into a trace message number.  The view is either the whole
// trace or the messages a filter let through, kept in a temporary file so
// that a view of millions of messages costs the program no memory.

#include <QTemporaryFile>
#include <QtGlobal>

#include <vector>

class TraceFile;

class AbstractFilteredTrace
{
public:
    // What messageAt gives for a position that has no readable entry.  No
    // trace gets near this many messages, and TraceFile refuses to read it.
    static constexpr quint64 kInvalidMessage = ~quint64(0);

    virtual ~AbstractFilteredTrace() = default;
    virtual quint64 count() const = 0;
    virtual quint64 messageAt(quint64 position) const = 0;
};

// Every message of a trace; follows the trace's count as it grows.
class IdenticalFilteredTrace : public AbstractFilteredTrace
{
public:
    // The trace is not owned and may be null (an empty view).
    explicit IdenticalFilteredTrace(const TraceFile *file);

    quint64 count() const override;
    // The position itself, without a range check.
    quint64 messageAt(quint64 position) const override;

private:
    const TraceFile *file_;
};

// Chosen messages of a trace, in the order appended.  The entries live in a
// temporary file in QDir::tempPath(), removed with the object: entry i is the
// message number as 8 little-endian bytes at byte 8 * i.  Entries are only
// ever appended, so a position never changes its message.
class FilteredTrace : public AbstractFilteredTrace
{
public:
    FilteredTrace();
    ~FilteredTrace() override;
    FilteredTrace(const FilteredTrace &) = delete;
    FilteredTrace &operator=(const FilteredTrace &) = delete;

    // Whether the temporary file could be created.  A view whose file is
    // not open takes no entry.
    bool isOpen() const;
    // Adds one entry at the end.  False when it cannot be kept (the file is
    // not open, or the disk refuses it); the count is then unchanged and
    // every entry counted before stays readable.
    bool append(quint64 message);

    quint64 count() const override;
    // kInvalidMessage at or past the count, or when the entry cannot be read.
    quint64 messageAt(quint64 position) const override;

    // The temporary file's path; empty when it could not be created.
    QString fileName() const;

    // Entries gathered in memory before they go to the file in one write.
    static constexpr std::size_t kWriteBatch = 1024;

private:
    // QTemporaryFile opens itself buffered; a view reads single entries at
    // random and writes its own batches, so Qt's buffer only hides errors.
    class ViewFile : public QTemporaryFile
    {
    public:
        bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    };

    // Writes the batch; on a short write keeps what did not reach the file.
    bool flushBatch() const;

    mutable ViewFile file_;
    // Whole entries in the file.
    mutable quint64 written_ = 0;
    // Entries after them, not yet written (little-endian values).
    mutable std::vector<quint64> batch_;
};

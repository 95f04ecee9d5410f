#include "tracefile.h"

#include "bytecopy.h"
#include "openablepath.h"
#include "systemerror.h"

#include <QFile>
#include <QMetaObject>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr quint64 INDEX_RECORD = sizeof(TraceIndexRecord);
constexpr quint64 WORD_RECORD = sizeof(WordRecord);
constexpr quint64 kMaxFileOffset = quint64(std::numeric_limits<qint64>::max());

// Every write must reach the system before its call reports success, so a
// full disk shows at the append that hit it and a killed recording keeps all
// it reported.  Random reads of a few bytes gain nothing from Qt's buffer.
constexpr QIODevice::OpenMode kUnbuffered = QIODevice::Unbuffered;

// a * b + c, or false when it does not fit a file offset.
bool fileOffset(quint64 a, quint64 b, quint64 c, quint64 &out)
{
    quint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &out))
        return false;
    return out <= kMaxFileOffset;
}

bool writeAll(QFile &file, const void *bytes, quint64 n)
{
    return file.write(static_cast<const char *>(bytes), qint64(n)) == qint64(n);
}

bool readAll(QFile &file, void *bytes, quint64 n)
{
    return file.read(static_cast<char *>(bytes), qint64(n)) == qint64(n);
}

// The record's words lie inside a data file of `size` bytes.
bool wordsInside(const TraceIndexRecord &r, quint64 size)
{
    return r.offset <= size && quint64(r.word_count) * WORD_RECORD <= size - r.offset;
}

// Both files of a trace are read, also while it is written, so each must be
// a regular file (or not exist yet, when it is made): opening or reading a
// pipe, a socket or a device in their place would hold the user-interface
// thread.
bool mayRead(const QString &path)
{
    return zor::files::mayOpen(path, zor::files::Use::Read);
}

// Why the first of the files that failed did, in the programs' words for
// the system's error; empty when none did.
QString failureOf(std::initializer_list<const QFileDevice *> files)
{
    for (const QFileDevice *file : files) {
        if (file != nullptr && file->error() != QFileDevice::NoError)
            return zor::files::fileErrorText(file);
    }
    return QString();
}

} // namespace

void TraceFile::AppendBuffer::put(const void *data, quint32 n)
{
    std::memcpy(bytes.get() + fill, data, n);
    fill += n;
}

TraceFile::TraceFile(QObject *parent) : QObject(parent) {}

TraceFile::~TraceFile()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked(false);
}

QString TraceFile::sideIndexPath() const
{
    return path_ + QStringLiteral(".index");
}

void TraceFile::dropFilesLocked()
{
    index_ = nullptr;
    sideIndex_.reset();
    data_.reset();
    buffered_ = false;
    dataBuffer_ = AppendBuffer();
    indexBuffer_ = AppendBuffer();
    state_ = State::Closed;
}

bool TraceFile::create(const QString &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked(false);
    header_ = TraceHeader();

    if (!mayRead(path) || !mayRead(path + QStringLiteral(".index")))
        return false;
    auto data = std::make_unique<QFile>(path);
    const TraceInfo info;
    if (!data->open(QIODevice::ReadWrite | QIODevice::Truncate | kUnbuffered)
        || !writeAll(*data, &header_, sizeof header_) || !writeAll(*data, &info, sizeof info) || !data->flush())
        return false;
    auto side = std::make_unique<QFile>(path + QStringLiteral(".index"));
    if (!side->open(QIODevice::ReadWrite | QIODevice::Truncate | kUnbuffered))
        return false;

    data_ = std::move(data);
    sideIndex_ = std::move(side);
    index_ = sideIndex_.get();
    path_ = path;
    state_ = State::Writing;
    return true;
}

bool TraceFile::open(const QString &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return openLocked(path);
}

bool TraceFile::openLocked(const QString &path)
{
    closeLocked(false);
    header_ = TraceHeader();

    auto fail = [this] {
        dropFilesLocked();
        // A refused file's count must not stand: viewers would walk it.
        header_ = TraceHeader();
        return false;
    };

    if (!mayRead(path))
        return fail();
    data_ = std::make_unique<QFile>(path);
    if (!data_->open(QIODevice::ReadOnly | kUnbuffered) || !readAll(*data_, &header_, sizeof header_)
        || !header_.hasMagic() || header_.version != TraceHeader::VERSION)
        return fail();
    const qint64 size = data_->size();
    if (size < 0)
        return fail();

    if (header_.index_offset != 0) {
        if (!indexFitsLocked(size))
            return fail();
        index_ = data_.get();
    } else {
        const QString side = path + QStringLiteral(".index");
        if (!mayRead(side))
            return fail();
        sideIndex_ = std::make_unique<QFile>(side);
        if (!sideIndex_->open(QIODevice::ReadOnly | kUnbuffered))
            return fail();
        index_ = sideIndex_.get();
        if (!countSideIndexLocked(size))
            return fail();
    }
    path_ = path;
    state_ = State::Reading;
    return true;
}

bool TraceFile::indexFitsLocked(qint64 dataSize) const
{
    // Without this a corrupt count sends every walk over the index (filters,
    // searches) on for ever, and reads wrap past the end of the file.
    const quint64 size = quint64(dataSize);
    const quint64 at = header_.index_offset;
    return at >= TraceHeader::DATA_OFFSET && at <= size && header_.message_count <= (size - at) / INDEX_RECORD;
}

bool TraceFile::countSideIndexLocked(qint64 dataSize)
{
    // The header's count is written only now and then while recording, so a
    // recording that was killed trusts the side index instead: every whole
    // record counts, except trailing ones whose words never reached the data
    // file.  Scanned backwards in pieces: normally only the last piece is read.
    const qint64 sideSize = index_->size();
    if (sideSize < 0)
        return false;
    quint64 whole = quint64(sideSize) / INDEX_RECORD;
    constexpr quint64 kPiece = 4096;
    std::vector<TraceIndexRecord> records;
    while (whole > 0) {
        const quint64 take = qMin(whole, kPiece);
        records.resize(take);
        if (!index_->seek(qint64((whole - take) * INDEX_RECORD))
            || !readAll(*index_, records.data(), take * INDEX_RECORD))
            return false;
        for (quint64 i = take; i > 0; --i) {
            if (wordsInside(records[i - 1], quint64(dataSize))) {
                header_.message_count = whole - take + i;
                return true;
            }
        }
        whole -= take;
    }
    header_.message_count = 0;
    return true;
}

bool TraceFile::close(bool merge)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return closeLocked(merge);
}

bool TraceFile::closeLocked(bool merge)
{
    mergeFailure_.clear();
    switch (state_) {
    case State::Closed:
        return true;
    case State::Writing: {
        bool ok = buffered_ ? setBufferedLocked(false) : true;
        ok = writeHeaderLocked() && ok;
        ok = data_->flush() && ok;
        ok = sideIndex_->flush() && ok;
        // A merge that did not happen is a failure: the caller (an export)
        // would otherwise hand on a file without its index.
        const bool merged = merge && ok && mergeIndexLocked();
        if (merge && !merged && mergeFailure_.isEmpty())
            mergeFailure_ = failureOf({data_.get(), sideIndex_.get()});
        const QString side = sideIndexPath();
        dropFilesLocked();
        if (merged)
            QFile::remove(side);
        return merge ? merged : ok;
    }
    case State::Reading: {
        bool result = true;
        if (merge && header_.index_offset == 0) {
            data_->close();
            // ExistingOnly: a file removed meanwhile must not come back as an
            // empty one with an index and no data.
            const QString refusal = zor::files::openRefusal(data_->fileName(), zor::files::Use::Read);
            result = refusal.isEmpty() && data_->open(QIODevice::ReadWrite | QIODevice::ExistingOnly | kUnbuffered)
                     && mergeIndexLocked();
            if (!result && mergeFailure_.isEmpty())
                mergeFailure_ = refusal.isEmpty() ? failureOf({data_.get(), sideIndex_.get()}) : refusal;
        }
        const QString side = sideIndexPath();
        const bool removeSide = merge && result && sideIndex_;
        dropFilesLocked();
        if (removeSide)
            QFile::remove(side);
        return result;
    }
    }
    return false;
}

bool TraceFile::mergeIndexLocked()
{
    const qint64 old = data_->size();
    quint64 bytes = 0;
    // An index before the first word would make a file that open refuses.
    if (old < TraceHeader::DATA_OFFSET || !fileOffset(header_.message_count, INDEX_RECORD, 0, bytes))
        return false;
    if (!data_->seek(old) || !index_->seek(0))
        return false;
    // Exactly the counted records: a torn or dropped record after them in
    // the side file stays out of the merged index.
    bool ok = copyBytes(*index_, *data_, qint64(bytes), kMergePiece);
    if (ok) {
        header_.index_offset = quint64(old);
        ok = writeHeaderLocked() && data_->flush();
    }
    if (!ok) {
        // Before the repair below clears the files' errors.
        mergeFailure_ = failureOf({data_.get(), index_});
        header_.index_offset = 0;
        data_->resize(old);
        writeHeaderLocked();
    }
    return ok;
}

bool TraceFile::reopenForReading()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Closed)
        return false;
    const QString path = path_;
    closeLocked(false);
    return openLocked(path);
}

bool TraceFile::writeHeaderLocked()
{
    return data_->seek(0) && writeAll(*data_, &header_, sizeof header_);
}

void TraceFile::requestAppendedLocked()
{
    if (appendPending_)
        return;
    appendPending_ = true;
    QMetaObject::invokeMethod(this, "emit_appended", Qt::QueuedConnection);
}

void TraceFile::emit_appended()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!appendPending_)
            return;
        appendPending_ = false;
    }
    emit appended();
}

bool TraceFile::append(const WordRecord *words, quint32 count, quint64 start, quint16 duration, quint8 bus)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Writing)
        return false;
    // The index keeps the count in one byte: a longer message would lose words.
    if (count > TraceIndexRecord::MAX_WORDS || (count > 0 && !words))
        return false;
    const quint32 wordBytes = count * quint32(WORD_RECORD);

    if (buffered_) {
        if (!dataBuffer_.fits(wordBytes) || !indexBuffer_.fits(INDEX_RECORD)) {
            if (!flushBuffersLocked())
                return false;
        }
        // A flush moves the buffer's offset on by exactly what it held, so
        // this is where the words land either way.
        const auto record = TraceIndexRecord::make(dataBuffer_.offset + dataBuffer_.fill, start, duration, bus, count);
        dataBuffer_.put(words, wordBytes);
        indexBuffer_.put(&record, INDEX_RECORD);
        return true;
    }

    const qint64 end = data_->size();
    quint64 indexAt = 0;
    if (end < 0 || !fileOffset(header_.message_count, INDEX_RECORD, 0, indexAt))
        return false;
    // The index record goes after the counted ones, not at the side file's
    // end: a torn record left by a failed write would shift every later one.
    if (!data_->seek(end) || !index_->seek(qint64(indexAt)))
        return false;
    const auto record = TraceIndexRecord::make(quint64(end), start, duration, bus, count);
    // Words first: an index record never points at words not yet written.
    if (!writeAll(*data_, words, wordBytes))
        return false;
    if (!writeAll(*index_, &record, INDEX_RECORD)) {
        cutSideIndexLocked();
        return false;
    }
    ++header_.message_count;
    requestAppendedLocked();
    return true;
}

bool TraceFile::setBuffered(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return setBufferedLocked(on);
}

bool TraceFile::setBufferedLocked(bool on)
{
    if (state_ != State::Writing)
        return false;
    if (on == buffered_)
        return true;
    if (on) {
        const qint64 dataEnd = data_->size();
        quint64 indexAt = 0;
        if (dataEnd < 0 || !fileOffset(header_.message_count, INDEX_RECORD, 0, indexAt))
            return false;
        // The buffers stay from one burst to the next until the file is
        // closed: a recording buffers every drain of the FIFO, and would
        // otherwise take and give back 1.3 MB each time.
        if (!dataBuffer_.bytes)
            dataBuffer_.bytes.reset(new (std::nothrow) char[kDataBufferSize]);
        if (!indexBuffer_.bytes)
            indexBuffer_.bytes.reset(new (std::nothrow) char[kIndexBufferSize]);
        if (!dataBuffer_.bytes || !indexBuffer_.bytes) {
            dataBuffer_ = AppendBuffer();
            indexBuffer_ = AppendBuffer();
            return false;
        }
        // The index buffer starts after the counted records, as an
        // unbuffered append would write (see append).
        dataBuffer_.offset = quint64(dataEnd);
        dataBuffer_.capacity = kDataBufferSize;
        dataBuffer_.fill = 0;
        indexBuffer_.offset = indexAt;
        indexBuffer_.capacity = kIndexBufferSize;
        indexBuffer_.fill = 0;
        buffered_ = true;
        return true;
    }

    bool ok = flushBuffersLocked();
    buffered_ = false;
    if (ok) {
        ok = writeHeaderLocked();
        ok = data_->flush() && ok;
        ok = sideIndex_->flush() && ok;
        requestAppendedLocked();
    }
    return ok;
}

bool TraceFile::flushBuffersLocked()
{
    if (!buffered_)
        return true;
    // Words first: an index record never points at words not yet written.
    const bool ok = data_->seek(qint64(dataBuffer_.offset)) && index_->seek(qint64(indexBuffer_.offset))
                    && writeAll(*data_, dataBuffer_.bytes.get(), dataBuffer_.fill)
                    && writeAll(*index_, indexBuffer_.bytes.get(), indexBuffer_.fill);
    if (ok)
        header_.message_count += indexBuffer_.fill / INDEX_RECORD;
    else
        cutSideIndexLocked();
    // Whatever did not reach the file is dropped.  The next index records
    // follow the counted ones, so a failed burst leaves no hole in the index
    // that would shift the numbering of everything after it.
    dataBuffer_.offset += dataBuffer_.fill;
    dataBuffer_.fill = 0;
    indexBuffer_.offset = header_.message_count * INDEX_RECORD;
    indexBuffer_.fill = 0;
    return ok;
}

void TraceFile::cutSideIndexLocked()
{
    // Records of a failed write that did reach the side file are dropped
    // with it: a reopen counts every whole record there, and they would
    // stand between the messages recorded before and after the failure.
    index_->resize(qint64(header_.message_count * INDEX_RECORD));
}

bool TraceFile::writeInfo(const TraceInfo &info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Writing)
        return false;
    TraceInfo block = info;
    block.size = sizeof(TraceInfo);
    return data_->seek(header_.info_offset) && writeAll(*data_, &block, sizeof block);
}

bool TraceFile::readInfo(TraceInfo &out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Closed || !data_->seek(header_.info_offset))
        return false;
    TraceInfo block;
    // Older or shorter blocks are read as far as they go; the rest keeps the
    // defaults.  Less than the size field and one more byte is no block.
    const qint64 got = data_->read(reinterpret_cast<char *>(&block), sizeof block);
    if (got <= 3)
        return false;
    out = block;
    return true;
}

bool TraceFile::setStartTime(qint64 msecs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Writing)
        return false;
    header_.start_time = msecs;
    return writeHeaderLocked();
}

bool TraceFile::readIndex(TraceIndexRecord *out, quint32 count, quint64 first) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Closed)
        return false;
    // A filtered view hands 2^64 - 1 for an entry it could not read: it must
    // fail here, not wrap round to the bytes before the index.
    const quint64 total = header_.message_count;
    if (first > total || count > total - first)
        return false;
    quint64 at = 0;
    if (!fileOffset(first, INDEX_RECORD, header_.index_offset, at) || !index_->seek(qint64(at)))
        return false;
    return readAll(*index_, out, quint64(count) * INDEX_RECORD);
}

bool TraceFile::readWords(WordRecord *out, quint32 count, quint64 offset) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Closed)
        return false;
    quint64 end = 0;
    if (!fileOffset(count, WORD_RECORD, offset, end) || !data_->seek(qint64(offset)))
        return false;
    return readAll(*data_, out, quint64(count) * WORD_RECORD);
}

quint64 TraceFile::messageCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return header_.message_count;
}

TraceHeader TraceFile::header() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return header_;
}

QString TraceFile::mergeFailure() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mergeFailure_;
}

QString TraceFile::fileName() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

TraceFile::State TraceFile::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

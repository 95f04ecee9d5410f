#include "filteredtrace.h"

#include "tracefile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr qint64 ENTRY_SIZE = 8;

} // namespace

IdenticalFilteredTrace::IdenticalFilteredTrace(const TraceFile *file) : file_(file) {}

quint64 IdenticalFilteredTrace::count() const
{
    return file_ ? file_->messageCount() : 0;
}

quint64 IdenticalFilteredTrace::messageAt(quint64 position) const
{
    return position;
}

FilteredTrace::FilteredTrace()
{
    // Qt answers an empty path when TMPDIR names a missing folder, and the
    // default template then puts the file at the root of the file system.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        return;
    file_.setFileTemplate(QDir(folder).filePath(QFileInfo(file_.fileTemplate()).fileName()));
    if (file_.openUnbuffered())
        batch_.reserve(kWriteBatch);
}

FilteredTrace::~FilteredTrace() = default;

bool FilteredTrace::isOpen() const
{
    return file_.isOpen();
}

QString FilteredTrace::fileName() const
{
    return file_.isOpen() ? file_.fileName() : QString();
}

bool FilteredTrace::flushBatch() const
{
    if (batch_.empty())
        return true;
    const qint64 at = qint64(written_) * ENTRY_SIZE;
    // A read or a torn write leaves the position elsewhere.
    if (file_.pos() != at && !file_.seek(at))
        return false;
    const qint64 bytes = qint64(batch_.size()) * ENTRY_SIZE;
    const qint64 put = file_.write(reinterpret_cast<const char *>(batch_.data()), bytes);
    if (put > 0) {
        const qint64 whole = put / ENTRY_SIZE;
        written_ += quint64(whole);
        batch_.erase(batch_.begin(), batch_.begin() + whole);
    }
    return put == bytes;
}

bool FilteredTrace::append(quint64 message)
{
    if (!file_.isOpen())
        return false;
    // A full batch that the file refuses stays in memory and this entry is
    // refused, so nothing counted is ever lost.
    if (batch_.size() >= kWriteBatch && !flushBatch() && batch_.size() >= kWriteBatch)
        return false;
    batch_.push_back(qToLittleEndian(message));
    return true;
}

quint64 FilteredTrace::count() const
{
    return written_ + batch_.size();
}

quint64 FilteredTrace::messageAt(quint64 position) const
{
    if (position >= count())
        return kInvalidMessage;
    if (position >= written_)
        return qFromLittleEndian(batch_[std::size_t(position - written_)]);
    uchar entry[ENTRY_SIZE];
    if (!file_.seek(qint64(position) * ENTRY_SIZE)
        || file_.read(reinterpret_cast<char *>(entry), ENTRY_SIZE) != ENTRY_SIZE)
        return kInvalidMessage;
    return qFromLittleEndian<quint64>(entry);
}

#include "wholefilewriter.h"

#include "openablepath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qvo::io {

WholeFileWriter::WholeFileWriter(const QString &fileName) : fileName_(fileName) {}

// QSaveFile discards an uncommitted temporary file itself.
WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open()
{
    file_.reset();
    failed_ = false;
    // Opening a pipe for writing waits for a reader: the thread would hang.
    refusal_ = zor::files::openRefusal(fileName_, zor::files::Use::Write);
    if (!refusal_.isEmpty())
        return false;
    const QFileInfo info(fileName_);
    if (info.exists() && !info.isFile()) {
        file_ = std::make_unique<QFile>(fileName_);
    } else {
        auto save = std::make_unique<QSaveFile>(fileName_);
        save->setDirectWriteFallback(true);
        file_ = std::move(save);
    }
    failed_ = false;
    return file_->open(QIODevice::WriteOnly);
}

bool WholeFileWriter::write(const QByteArray &bytes)
{
    if (failed_ || file_ == nullptr || !file_->isOpen())
        return false;
    if (file_->write(bytes) != bytes.size())
        failed_ = true;
    return !failed_;
}

bool WholeFileWriter::commit()
{
    if (file_ == nullptr || !file_->isOpen())
        return false;
    if (auto *save = qobject_cast<QSaveFile *>(file_.get())) {
        // The explicit flush matters: Qt 5's commit looks only at the errors
        // of write() itself, so a buffer that fails to go out in commit's own
        // close would put a short file in place of the old one.
        if (failed_ || !save->flush()) {
            failed_ = true;
            save->cancelWriting();
            save->commit(); // refused after the cancel: drops the temporary file
            return false;
        }
        failed_ = !save->commit();
        return !failed_;
    }
    const bool flushed = file_->flush();
    file_->close();
    failed_ = failed_ || !flushed || file_->error() != QFileDevice::NoError;
    return !failed_;
}

QString WholeFileWriter::errorString() const
{
    if (!refusal_.isEmpty())
        return refusal_;
    return file_ != nullptr ? file_->errorString() : QString();
}

} // namespace qvo::io

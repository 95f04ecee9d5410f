#include "wholefilewriter.h"

#include "openablepath.h"
#include "savefile.h"

#include <QFile>
#include <QFileInfo>

namespace qvo::io {

WholeFileWriter::WholeFileWriter(const QString &fileName) : fileName_(fileName) {}

// SaveFile discards an uncommitted temporary file itself.
WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open()
{
    file_.reset();
    save_ = nullptr;
    failed_ = false;
    // Opening a pipe for writing waits for a reader: the thread would hang.
    refusal_ = zor::files::openRefusal(fileName_, zor::files::Use::Write);
    if (!refusal_.isEmpty())
        return false;
    const QFileInfo info(fileName_);
    if (info.exists() && !info.isFile()) {
        file_ = std::make_unique<QFile>(fileName_);
    } else {
        auto save = std::make_unique<SaveFile>(fileName_);
        save->setDirectWriteFallback(true);
        save_ = save.get();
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
    if (save_ != nullptr) {
        if (failed_)
            save_->cancelWriting();
        failed_ = !save_->commit();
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

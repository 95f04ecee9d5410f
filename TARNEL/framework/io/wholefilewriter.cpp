/*
 * Gathers small writes in a buffer and sends them to one QFile: a SaveFile for a regular or new
 * file, a plain QFile for a device. open() picks between the two, then write() and commit() pass
 * the bytes through drain() and send(). The first failure is latched in failed_ together with its
 * reason and code, which the error getters report from then on.
 */
#include "wholefilewriter.h"

#include "openablepath.h"
#include "savefile.h"
#include "systemerror.h"

#include <QFile>
#include <QFileInfo>

namespace zor::files {

WholeFileWriter::WholeFileWriter(const QString &fileName) : fileName_(fileName) {}

// SaveFile discards an uncommitted temporary file itself.
WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open(qint64 bytes)
{
    // The state of an earlier open() is dropped, so one writer can serve again; save_ only points
    // into file_ and must be cleared with it.
    file_.reset();
    save_ = nullptr;
    failed_ = false;
    reason_.clear();
    reasonUnderName_.clear();
    code_ = QFileDevice::NoError;
    buffer_.resize(0);
    buffer_.reserve(kBufferBytes);
    // Opening a pipe for writing waits for a reader: the thread would hang.
    refusal_ = zor::files::openRefusal(fileName_, zor::files::Use::Write);
    if (!refusal_.isEmpty())
        return false;
    const QFileInfo info(fileName_);
    if (info.exists() && !info.isFile()) {
        file_ = std::make_unique<QFile>(fileName_);
    } else {
        auto save = std::make_unique<SaveFile>(fileName_);
        save->setDirectWriteFallback(true, bytes);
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
    // Drained before the new bytes are taken, which keeps their order: with 65500 gathered, 80
    // more make 65580, over 65536, so the 65500 go out first.
    if (buffer_.size() + bytes.size() > kBufferBytes && !drain())
        return false;
    // The buffer is empty here, either just drained or with nothing gathered, so a large piece can
    // skip it without overtaking earlier bytes.
    if (bytes.size() >= kBufferBytes)
        return send(bytes);
    buffer_.append(bytes);
    return true;
}

bool WholeFileWriter::drain()
{
    const bool sent = send(buffer_);
    buffer_.resize(0); // reserved: kept for the next
    return sent;
}

bool WholeFileWriter::send(const QByteArray &bytes)
{
    if (!bytes.isEmpty() && file_->write(bytes) != bytes.size())
        fail();
    return !failed_;
}

void WholeFileWriter::fail()
{
    // Kept now: closing the file afterwards forgets the reason.
    if (!failed_) {
        reason_ = reasonOfFile(false);
        reasonUnderName_ = reasonOfFile(true);
        code_ = save_ != nullptr ? save_->failure() : file_->error();
    }
    failed_ = true;
}

bool WholeFileWriter::commit()
{
    if (file_ == nullptr || !file_->isOpen())
        return false;
    // After a failed drain() the flush is skipped, as send() has already recorded the reason.
    if (!failed_ && drain() && !file_->flush())
        fail();
    if (save_ != nullptr) {
        if (failed_)
            save_->cancelWriting();
        // Called after a cancel as well; a false result then changes nothing, since fail() keeps
        // the first reason.
        if (!save_->commit())
            fail();
        return !failed_;
    }
    file_->close();
    if (!failed_ && file_->error() != QFileDevice::NoError)
        fail();
    return !failed_;
}

QFileDevice::FileError WholeFileWriter::error() const
{
    if (failed_)
        return code_;
    if (file_ == nullptr)
        return QFileDevice::NoError;
    return save_ != nullptr ? save_->failure() : file_->error();
}

QString WholeFileWriter::errorString() const
{
    if (!refusal_.isEmpty())
        return refusal_;
    if (failed_)
        return reason_;
    return file_ != nullptr ? reasonOfFile(false) : QString();
}

QString WholeFileWriter::reasonUnderName() const
{
    if (!refusal_.isEmpty())
        return refusal_;
    if (failed_)
        return reasonUnderName_;
    return file_ != nullptr ? reasonOfFile(true) : QString();
}

QString WholeFileWriter::reasonOfFile(bool underName) const
{
    if (save_ != nullptr)
        return underName ? save_->reasonUnderName() : save_->errorString();
    // A device's failure comes in Qt's words, which are the C library's.
    return fileErrorText(file_.get());
}

} // namespace zor::files

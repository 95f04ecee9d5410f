#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QFile;

namespace zor::files {

class SaveFile;

// Writes one file from start to end and says whether all of it landed.
// Small writes are gathered (kBufferBytes) and go out as one when that
// fills and at commit(): a dump hands over one line of some 80 bytes at a
// time, and a system call for each made it a third slower.  Every write
// out, the flush and the close are checked, so a full disk may only show at
// a later write() or at commit(), with its reason.  A regular file (or a
// new one) is replaced only when everything was written, so a failed write
// keeps the file that was there; where no temporary file can be made beside
// it, it is written in place, over its old content where open() was told the
// size and the disk could reserve it (a full disk then keeps the old file),
// else after cutting it (a failure then says its old content is lost).  A
// device is written as it stands: there is nothing to keep, and replacing it
// would remove the node.  A named pipe or a socket is refused before it is
// opened (opening a pipe waits for a reader).
//
//     WholeFileWriter out(name);
//     if (!out.open()) ...;          // nothing was written
//     out.write(head); out.write(body);
//     if (!out.commit()) ...;        // some part failed
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString &fileName);
    // An open writer that was not committed discards what it wrote where it
    // can.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Overwrites an existing file (write-only); false when it cannot be
    // opened or created, or is refused (a pipe, a socket, a folder), or is
    // to be written in place and the disk has no room for bytes (what will
    // be written, where known).
    bool open(qint64 bytes = -1);
    // False once a write out fell short (this one's or one gathered
    // before); later writes are then skipped.
    bool write(const QByteArray &bytes);
    // Flushes and closes; false when that or any write before it failed (the
    // replaced file, if any, then stays as it was).
    bool commit();

    // The reason for the failure: the refusal's, or the system's for the
    // first write, flush, close, sync or rename that failed (SaveFile's
    // sentence for a file replaced whole).
    QString errorString() const;
    // The same for a box whose line above names the file already: a save's
    // sentence does not name it again (SaveFile::reasonUnderName).
    QString reasonUnderName() const;
    // Its Qt code (a full disk or quota: QFileDevice::ResourceError); NoError
    // for a refusal before opening and while nothing failed.
    QFileDevice::FileError error() const;

    // What is gathered before it goes out.
    static constexpr int kBufferBytes = 64 * 1024;

private:
    // Marks the writing failed, keeping the file's reason of the first failure.
    void fail();
    // Writes what was gathered out; false once the writing failed.
    bool drain();
    bool send(const QByteArray &bytes);
    // The file's reason of its failure, in the programs' words, naming the
    // file or (underName) not.
    QString reasonOfFile(bool underName) const;

    QString fileName_;
    QByteArray buffer_;
    std::unique_ptr<QFile> file_;
    // file_ when the file is replaced whole; null for a device.
    SaveFile *save_ = nullptr;
    QString refusal_;
    QString reason_;
    QString reasonUnderName_;
    QFileDevice::FileError code_ = QFileDevice::NoError;
    bool failed_ = false;
};

} // namespace zor::files

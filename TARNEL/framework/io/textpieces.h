#pragma once

#include "contentdigest.h"
#include "savefile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qvo::io {

// Where a save's text goes, a piece at a time.  While the text agrees with
// the old file it is only compared with it, so that a file already holding
// the text is left alone, time stamp included.  From the first difference
// on it goes into a new file, which starts with the old file's bytes that
// agreed and replaces the old file only once complete.
class TextPieces
{
public:
    // compare: read the old file while the text agrees with it.
    TextPieces(const QString &name, bool compare);

    void take(const QByteArray &piece);

    // After the last piece: whether the old file holds exactly the text, in
    // which case nothing was written; otherwise the new file has all of it
    // unless failure() says otherwise.
    bool unchanged();

    // The status of a failed open or write (0: none); file() tells more.
    int failure() const { return failure_; }
    // The old file could not be read again for the part the text agreed
    // with: the text must be written without comparing.
    bool again() const { return again_; }
    zor::files::SaveFile &file() { return file_; }
    qint64 size() const { return total_; }
    // The digest of what went into the new file (ContentDigest): the whole
    // text once it is all written.
    QByteArray digest() const { return digest_.result(); }

private:
    bool agrees(const QByteArray &piece);
    bool start_new();

    QFile old_;
    zor::files::SaveFile file_;
    bool comparing_ = false;
    // Bytes of the text, and how many of them agreed with the old file's
    // first bytes while comparing.
    qint64 total_ = 0;
    qint64 agreed_ = 0;
    // The old file's bytes read for one piece, reused.
    QByteArray read_;
    int failure_ = 0;
    bool again_ = false;
    // Fed only what the new file takes: a save that finds its text in the
    // file already pays nothing for it.
    ContentDigest digest_;
};

} // namespace qvo::io

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zor::files {

// A file written whole or not at all, as QSaveFile writes it, but with a
// temporary file whose name fits wherever the target's fits: QSaveFile's
// "<name>.XXXXXX" is too long for a name within seven bytes of the file
// system's limit, so such a file could be opened but never saved.  The text
// goes into a new file of its own short name beside the target (the target
// a link leads to, for a link), which replaces the target in one rename only
// when commit() finds every byte written and synced; until then the previous
// file stays as it was.  The new file takes the previous one's permissions.
// fileName() is the target's, for the error texts.
//
//     SaveFile file(name);
//     if (!file.open(QIODevice::WriteOnly)) ...;
//     file.write(bytes);
//     if (!file.commit()) ...;        // the previous file stays
class SaveFile : public QFile
{
public:
    explicit SaveFile(const QString &name);
    // Uncommitted: the new file is removed.
    ~SaveFile() override;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // Where no file can be made in the target's folder (no right to write
    // into it), the target itself is opened and written in place instead.
    void setDirectWriteFallback(bool enabled) { directFallback_ = enabled; }

    // Write-only (Truncate and Text allowed); false when the new file cannot
    // be made or the target may not be written, errorString() saying why.
    bool open(OpenMode mode) override;
    // Puts what was written in the target's place; false when a write, the
    // flush, the sync or the rename failed, or the writing was cancelled:
    // the new file is then removed and the target stays.
    bool commit();
    // The next commit() fails and drops what was written.
    void cancelWriting() { cancelled_ = true; }
    // Drops what was written, as an uncommitted end does.
    void close() override;

    QString fileName() const override { return target_; }

private:
    void discard();
    bool fail(int error);

    QString target_;
    // The file the target names (a link's end), and the new file.
    QByteArray final_;
    QByteArray temporary_;
    bool direct_ = false;
    bool directFallback_ = false;
    bool cancelled_ = false;
};

} // namespace zor::files

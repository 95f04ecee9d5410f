#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zor::files {

// A file written whole or not at all, as QSaveFile writes it, but with a
// new file of a short private name beside the target (privatename.h says
// why short; the target a link leads to, for a link), which replaces the
// target in one rename only when commit() finds every byte written and
// synced; until then the previous file stays as it was.  The new file takes
// the previous one's permissions (a new target gets the umask's), and the
// folder is synced after the rename, so that after a power loss the target
// is the new file and not the old one coming back.
//
// Where the file system allows it the new file is made unnamed (O_TMPFILE)
// and gets its private name only in commit(), just before the rename: a
// process killed while it writes leaves nothing in the folder, and one
// killed in commit() between the naming and the rename leaves the complete
// new file under ".zor" and eight letters and digits.  Where the file
// system refuses unnamed files, the new file has that name from open() on,
// and a kill before commit() ends leaves it, possibly incomplete: a hidden
// ".zorXXXXXXXX" beside the target that nothing removes.
//
// Every failure keeps its system reason: errorString() is a Russian
// sentence naming what failed (the new file's making, the target's writing,
// the new file's naming, the rename or the folder's sync; for a file written
// in place, whether its old content is kept or lost) and why, and failure()
// the Qt code, a full disk or quota being QFileDevice::ResourceError
// wherever it was met.
// Writes are not buffered: a short write (a disk that fills in the middle)
// is a failure with its reason, and each write() is a system call, so the
// text goes in large pieces (WholeFileWriter gathers short ones).
// fileName() is the target's.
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
    // bytes, where known (not negative), is what will be written: open()
    // reserves that room on the disk before anything of the old content is
    // touched (refusing, with the old file as it was, where the disk has
    // none), the new content is written over the old, and commit() cuts the
    // file where it ends and syncs it; a write (or the sync) that fails once
    // the old content was written over says that it is lost.  Where the size
    // is unknown or the file system reserves nothing, open() cuts the old
    // content at once.
    void setDirectWriteFallback(bool enabled, qint64 bytes = -1)
    {
        directFallback_ = enabled;
        reserveBytes_ = bytes;
    }

    // Write-only (Truncate and Text allowed); false when the new file cannot
    // be made or the target may not be written, errorString() saying why.
    bool open(OpenMode mode) override;
    // Puts what was written in the target's place; false when a write, the
    // sync, the naming or the rename failed, or the writing was cancelled:
    // the new file is then removed and the target stays.  False also when
    // the folder could not be synced after the rename: the target is then
    // the new file (replaced()), but a power loss may bring the old one
    // back.  A folder that cannot be opened for its sync (one its user may
    // write but not list) is left unsynced, as other programs leave it.
    bool commit();
    // Whether the last commit() put the new file in the target's place.
    bool replaced() const { return replaced_; }
    // The next commit() fails and drops what was written.
    void cancelWriting() { cancelled_ = true; }
    // Drops what was written, as an uncommitted end does.
    void close() override;

    QString fileName() const override { return target_; }
    // The code of the first failure (NoError: none); QFileDevice::error()
    // cannot be set from here.
    FileError failure() const { return failure_; }
    // errorString() for a box whose line above names the file (fileName())
    // already: the file is not named again, unless the save went to another
    // one, the end of a link ("Файл не удаётся сохранить: Нет места на
    // диске").
    QString reasonUnderName() const { return underName_; }

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    // What was being done when a failure came, for its text.
    enum class Step { Replace, Make, Direct, Reserve, Write, Name, Rename, FolderSync };

    void discard();
    // Records the failure (error: errno) without touching the file.
    void note(int error, Step step);
    // Records it and drops the new file.
    bool fail(int error, Step step);
    bool openNamed(bool existing, int *fd);
    bool openDirect(int *fd);
    // What failed, naming the file by its path or not (the file a line
    // above names), without the reason.
    QString stepText(Step step, bool named) const;
    int nameUnnamed();

    QString target_;
    // The file the target names (a link's end), its folder, and the new
    // file's name (empty while it is unnamed).
    QByteArray final_;
    QByteArray folder_;
    QByteArray temporary_;
    bool unnamed_ = false;
    bool direct_ = false;
    bool directFallback_ = false;
    // Written in place: the bytes to reserve (negative: unknown), whether
    // they were, the file's size before, and whether its old content was
    // cut or written over.
    qint64 reserveBytes_ = -1;
    bool reserved_ = false;
    qint64 previousSize_ = 0;
    bool cut_ = false;
    bool cancelled_ = false;
    bool replaced_ = false;
    FileError failure_ = NoError;
    QString underName_;
};

} // namespace zor::files

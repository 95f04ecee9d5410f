#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

class QLockFile;

namespace qvo::io {

// The file cannot be held: another running program holds it, or what stands
// at its lock's place can be neither read nor replaced.  what() is the UTF-8
// form of a Russian message naming the file, its lock file and the holder or
// what is wrong with the lock.
class FileInUse : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file held for this process, as long as the object lives, against every
// other program that holds its files this way: a lock file beside it (its
// name followed by ".lock", beside the file a symbolic link leads to) with
// this process's number, program and host, removed when the hold ends.  A
// lock whose process has ended (killed, crashed) is taken over without
// asking; the lock of a program that still runs is never taken, however old.
// Nothing but the lock file itself (and QLockFile's own file beside it while
// it takes a lock over) is ever written or removed: a link at its place is
// removed, never what it leads to.
class FileHold
{
public:
    // Holds path; throws FileInUse when another running program holds it, or
    // when its lock's place holds what cannot be read or replaced: a pipe, a
    // device, a socket or a folder (refused before anything opens it, since
    // opening or reading it would wait for ever), a link to nothing, a lock
    // this process may not read, or one left behind by a program that has
    // ended but that it may not remove.  While another start takes a
    // left-behind lock over, it waits a few seconds for it to be done and
    // then names the new holder.
    // Where no lock file can be made (no folder, or one this process may not
    // write into) the file is not held: no other program can hold it there
    // either, and what is wrong with the place is for the file's own reading
    // or writing to report.
    explicit FileHold(const QString &path);
    ~FileHold();
    FileHold(FileHold &&other) noexcept;
    FileHold &operator=(FileHold &&other) noexcept;

    // Where the hold of path is kept.  Two names of one file give one place.
    static QString lockPathOf(const QString &path);
    const QString &lockPath() const { return lockPath_; }
    // Whether a lock file was made.
    bool held() const { return lock_ != nullptr; }

private:
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace qvo::io

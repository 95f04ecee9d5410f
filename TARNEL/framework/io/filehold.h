#pragma once

#include <QString>

#include <stdexcept>

namespace qvo::io {

// The file cannot be held: another running program holds it, or what stands
// at its lock's place can be neither read nor taken as the lock.  what() is
// the UTF-8 form of a Russian message naming the file, its lock file and the
// holder or what is wrong with the lock.
class FileInUse : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file held for this process, as long as the object lives, against every
// other program that holds its files this way: the kernel's lock (flock) on
// a lock file beside it (its name followed by ".lock", beside the file a
// symbolic link leads to).  The kernel lets go of it when its holder ends,
// however it ends, so a killed holder's lock is free at once and nothing is
// ever taken over.  The holder writes its process number, program and host
// into the lock file, for the texts of the refusals only.
// The lock file is opened once, never following a link and never waiting,
// and all the rest is done on that descriptor: what stands at its place and
// is no plain file (a pipe swapped in at any moment included) is refused
// without being waited on.  A plain file there that no one holds is taken as
// the lock, its bytes replaced, when it is no bigger than a lock
// (kMaxLockBytes); a bigger one, or one with other names too, is refused and
// left as it is.  Nothing is ever removed but the hold's own lock file: at
// the hold's end, or when the attempt that made it gives up.  Whatever then
// stands at the lock's place is moved aside to a short name of this
// process's own beside it (".zor" and eight letters and digits) in one
// rename that replaces nothing, removed only if it is the file the hold has
// open, and otherwise put back; should a start have made a new lock file at
// the place in that instant, the file moved aside keeps that name.  Where the
// file system cannot rename without replacing, the lock file stays, and a
// later start takes it over.
class FileHold
{
public:
    // Holds path; throws FileInUse when another running program holds it, or
    // when its lock's place holds what cannot be taken as the lock: a pipe, a
    // device, a socket, a folder, a link, a file this process may not read,
    // or may not write and no one holds, a file bigger than a lock.
    // Where the folder can keep no lock (there is none, this process may not
    // make files in it, its file system is read-only or keeps no such locks)
    // the file is not held: then either no other program can hold it there
    // either, or no save of this process can land there (a save makes its
    // new file beside the old one), and what is wrong with the place is for
    // the file's own reading or writing to report.  Any other failure to make
    // or lock the lock file (a full disk or descriptor table, a name too long
    // for the file system) throws FileInUse naming the lock file and the
    // system's error.
    explicit FileHold(const QString &path);
    ~FileHold();
    FileHold(FileHold &&other) noexcept;
    FileHold &operator=(FileHold &&other) noexcept;
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    // Where the hold of path is kept.  Two names of one file give one place.
    static QString lockPathOf(const QString &path);
    const QString &lockPath() const { return lockPath_; }
    // Whether the lock is held.
    bool held() const { return fd_ >= 0; }

private:
    void release() noexcept;

    QString lockPath_;
    // The lock file, its kernel's lock held; -1 when not held.
    int fd_ = -1;
};

} // namespace qvo::io

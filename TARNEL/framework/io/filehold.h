#pragma once

#include "fileidentity.h"
#include "lockfilereading.h"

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
// a lock file beside it.  The lock file stands in the folder of the file's
// identity (FileIdentity: every link of its chain followed as it stands,
// also where the chain ends at no file yet, so that the file made through a
// link later has the same lock; the folder known by its device and inode,
// whatever path reached it) and is named after the file's name there
// (a hard link, another name, has a lock of its own): the name followed by ".lock", or, where that
// is longer than the folder's file system takes, the name cut short (at a
// character's start) followed by a dot, the first 16 hexadecimal digits of
// the SHA-256 of the whole name, and ".lock", so that every name the file
// system takes has a lock, the same for every program and every path to the
// file.  The kernel lets go of it when its holder ends, however it ends, so
// a killed holder's lock is free at once and nothing is ever taken over.
// The holder writes its process number, program, host and the lock's own
// name into the lock file, for the texts of the refusals and for knowing
// its lock again once moved aside.
// The lock file is opened once, never following a link and never waiting,
// and all the rest is done on that descriptor: what stands at its place and
// is no plain file (a pipe swapped in at any moment included) is refused
// without being waited on.  A plain file there that no one holds is taken as
// the lock, its bytes replaced, when it is empty or in the lock's own form
// (readLockText's whole); any other (bigger than a lock, kMaxLockBytes,
// someone's notes, one with other names too) is refused and left as it is.
// Nothing is ever removed but the hold's own lock file: at the hold's end,
// or when the attempt that made it gives up.  Whatever then stands at the
// lock's place is moved aside to a short name beside it (".zor" and eight
// letters and digits made from the lock's name, the same at every end of
// this lock; a fresh one while that is taken) in one rename that replaces
// nothing, removed only if it is the file the hold has open, and otherwise
// put back; should a start have made a new lock file at the place in that
// instant, the file moved aside keeps that name, whosever it is.  A holder
// killed between that rename and the removal leaves its lock file under
// that name; the next start that holds the file looks there (at that one
// name: the folder is never read) and removes it, once it holds that file's
// kernel's lock too (no holder is still in its end) and its lines name this
// lock.  Where the file system cannot rename without replacing, the lock
// file stays, and a later start takes it over.
class FileHold
{
public:
    // Holds path; throws FileInUse when another running program holds it, or
    // when its lock's place holds what cannot be taken as the lock: a pipe, a
    // device, a socket, a folder, a link, a file this process may not read,
    // or may not write and no one holds, a file bigger than a lock.
    // Where the folder can keep no lock (there is none, this process may not
    // make files in it, its file system is read-only or keeps no such locks)
    // the file is not held (held() is false), and what is wrong with the
    // place is for the file's own reading or writing to report.  That holds
    // at this moment only: the folder may be made usable later, and another
    // program hold the file and write it.  So a holder that goes on unheld
    // tries again before each save, and each save checks that the file is
    // still the one it loaded (DeviceSession::saveConfigFile, ConfFile).
    // Where only the kernel's lock cannot be taken (its file system keeps
    // none, or refuses this process), a lock file whose lines name its live
    // holder on this machine (namesLiveHolder: alive, no zombie, running the
    // program named and holding the file's kernel's lock) is held by it:
    // FileInUse as where the kernel's lock is held.  Any other lock file
    // there (a killed holder's, one whose process number another program
    // has since) leaves the file unheld, the lock file as it is.
    // Any other failure to make or lock the lock file (a full disk or
    // descriptor table) throws FileInUse naming the lock file and the
    // system's error.
    explicit FileHold(const QString &path);
    // The same, for the file worked out already (named in the texts by the
    // path it was made of).
    explicit FileHold(const FileIdentity &identity);
    ~FileHold();
    FileHold(FileHold &&other) noexcept;
    FileHold &operator=(FileHold &&other) noexcept;
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    // Where the hold of path is kept, the folder named by its real path.
    // Every path to one file gives one place, also a link to a file not
    // there yet and, once made, the file.
    static QString lockPathOf(const QString &path);
    static QString lockPathOf(const FileIdentity &identity);
    const QString &lockPath() const { return lockPath_; }
    // The file held, or tried: two holds of one identity are one file's.
    const FileIdentity &identity() const { return identity_; }
    // Whether the lock is held.
    bool held() const { return fd_ >= 0; }
    // The lines of a holder that ended without removing its lock file (one
    // killed), found there when this hold took it; unnamed when none.
    const LockText &left() const { return left_; }

private:
    void release() noexcept;

    FileIdentity identity_;
    QString lockPath_;
    // The lock file, its kernel's lock held; -1 when not held.
    int fd_ = -1;
    LockText left_;
};

} // namespace qvo::io

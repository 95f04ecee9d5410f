#pragma once

// What stands at a lock file's path, read without waiting, and whether the
// program it names still holds it.  The lock files are QLockFile's: the
// process number, the program, the host, the machine and the boot, one a
// line.  QLockFile reads them with a plain blocking open, so a pipe there
// would hang it; this reading opens nothing that could wait (see
// zor::files::openFile) and never writes.

#include <QDateTime>
#include <QString>

namespace qvo::io {

struct LockFileReading
{
    enum class Kind {
        Missing,    // nothing at the path
        NotFile,    // a pipe, socket, device or folder (why: the refusal)
        Dangling,   // a symbolic link to nothing (linkTarget)
        Unreadable, // it cannot be opened for reading (error: errno)
        Broken,     // a file, but no lock in it (empty, cut short, something else)
        Named,      // a lock naming pid, program and host
    };
    Kind kind = Kind::Missing;
    QString why;        // NotFile: "Это именованный канал, а не файл" and the like
    QString linkTarget; // Dangling
    int error = 0;      // Unreadable
    // A regular file itself, not a link to one: only such a file can have
    // been left by a program of ours.
    bool plainFile = false;
    QDateTime written; // its last change, when known

    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machineId;
    QByteArray bootId;
};

LockFileReading readLockFile(const QString &lockPath);

// What became of the process a Named lock names, as seen from this machine.
struct LockHolder
{
    enum class State {
        Elsewhere, // on another machine: nothing can be seen from here
        Running,   // the program the lock names runs under its number
        Ended,     // no process has that number, or the machine was started again
        Replaced,  // another program (runningProgram) has that number now
        Unknown,   // a process has that number, but which program is hidden
    };
    State state = State::Unknown;
    QString runningProgram; // Replaced
};

LockHolder holderOf(const LockFileReading &lock);

// Ended or Replaced: no program holds the lock any more.
inline bool isLeftBehind(const LockHolder &holder)
{
    return holder.state == LockHolder::State::Ended || holder.state == LockHolder::State::Replaced;
}

} // namespace qvo::io

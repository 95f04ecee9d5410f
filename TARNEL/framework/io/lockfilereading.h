#pragma once

// What a lock file says about its holder: the process number, the program,
// the host and the lock's own file name, one a line, written by the holder
// for the refusals' texts and for knowing its lock again once moved aside.  Whether a file is held is the kernel's lock's to say, never these
// lines': they are read through the descriptor the lock was tried on, never
// more than kMaxLockBytes of them.

#include <QByteArray>
#include <QString>

namespace qvo::io {

// The most bytes a lock file holds, written by this workbench or by an older
// one (those wrote two lines more: the machine's and the boot's numbers).
// A bigger file at the lock's place is no lock and is neither read to its
// end nor replaced.
constexpr qint64 kMaxLockBytes = 1024;

struct LockText
{
    bool named = false; // three whole lines, the first a process number
    // The lock's own form: its lines and nothing else (with the lock's name
    // after them, or an older workbench's two more lines).
    bool whole = false;
    qint64 pid = 0;
    QString program;
    QString host;
    // The lock file's name (no folder) it was written for; empty in an
    // older workbench's lock.
    QByteArray lockName;
};

// The lines at the start of the regular file open at fd, at most
// kMaxLockBytes of them.
LockText readLockText(int fd);

// What this process writes into the lock it holds, named lockName (no
// folder): never more than kMaxLockBytes.
QByteArray ownLockText(const QByteArray &lockName);

// The file name of the program a process runs, as its lock's second line
// holds it; process: its folder's name under /proc ("self", "1234").  Empty
// where the system does not tell, errno saying why (ENOENT: the process is
// gone or runs no program of its own, EACCES: another user's).
QByteArray programOf(const QByteArray &process);

// Whether host names this machine (an empty one does: nothing else is known).
bool isThisHost(const QString &host);

} // namespace qvo::io

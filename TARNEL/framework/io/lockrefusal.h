#pragma once

// The Russian texts that say why a file cannot be held: who holds it, or
// what stands at its lock's place and what to do about it.  Every one names
// the lock file, the thing the operator may have to remove.

#include "lockfilereading.h"

#include <QString>

namespace qvo::io {

// At lockPath stands what is no plain file, or what cannot be opened; why:
// the sentence that says what it is ("Это именованный канал, а не файл").
QString nodeRefusal(const QString &path, const QString &lockPath, const QString &why);

// The lock cannot be opened even for reading (error: errno).  It may be
// held all the same, by a workbench of a user whose files this one may not
// read.
QString unreadableRefusal(const QString &path, const QString &lockPath, int error);

// No lock file can be made at lockPath, or no lock taken on the one made
// (error: errno), though its folder could hold one: a full disk or
// descriptor table, a name too long for the file system.
QString uncreatableRefusal(const QString &path, const QString &lockPath, int error);
QString unlockableRefusal(const QString &path, const QString &lockPath, int error);
// The lock file stands there, but this process can open no file now (a full
// descriptor table, no memory): nothing for the operator to remove.
QString unopenableRefusal(const QString &path, const QString &lockPath, int error);

// A running program holds the lock; holder: what its lines say.
QString heldRefusal(const QString &path, const QString &lockPath, const LockText &holder);

// No one holds the lock, but this process may not write into it (why says
// so), so it cannot take it as its own.
QString notReplaceableRefusal(const QString &path, const QString &lockPath, const LockText &left, const QString &why);

// At lockPath stands a plain file that is no lock: bigger than any lock
// (size in bytes), small but not in the lock's form, or a file with other
// names too (names > 1).
QString bigFileRefusal(const QString &path, const QString &lockPath, qint64 size);
QString strangeFileRefusal(const QString &path, const QString &lockPath, qint64 size);
QString linkedFileRefusal(const QString &path, const QString &lockPath);

// Every try met another file at the lock's place than the one it had opened.
QString churnRefusal(const QString &path, const QString &lockPath);

} // namespace qvo::io

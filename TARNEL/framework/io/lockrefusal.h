#pragma once

// The Russian texts that say why a file cannot be held: who holds it, or
// what stands at its lock's place and what to do about it.  Every one names
// the lock file, the thing the operator may have to remove.

#include "lockfilereading.h"

#include <QString>

namespace qvo::io {

// path cannot be held: at lockPath stands what `lock` read there.
QString lockRefusal(const QString &path, const QString &lockPath, const LockFileReading &lock);

// path cannot be held: the file node beside lockPath that QLockFile keeps
// for a takeover is no file (why: zor::files::openRefusal's sentence).
QString takeoverNodeRefusal(const QString &path, const QString &lockPath, const QString &node, const QString &why);

} // namespace qvo::io

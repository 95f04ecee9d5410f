#pragma once

// Whether a path chosen by the operator (or remembered from an earlier run)
// may be opened in the user-interface thread.  Opening a named pipe waits
// for the process at its other end, and reading one, a socket or a device
// waits for data that may never come: the program would hang with no way
// out.  Every file the programs open goes through here first.  A library of
// its own (zor_openable), so that the standalone viewer links it without
// the serialisation framework.

#include <QString>

#include <sys/types.h>

namespace zor::files {

enum class Use {
    // The file is read (also read and written): only a regular file will do.
    Read,
    // The file is only written: a device (written in place) will do as well.
    Write,
};

// Why the path must not be opened for the use, as a Russian sentence for the
// failure boxes; empty when it may be opened.  A path that does not exist is
// not refused: the opening itself reports it, or creates the file.
QString openRefusal(const QString &path, Use use);

// The same sentence for a node of the given type (st_mode), as a stat of a
// path or of an opened descriptor gives it.
QString modeRefusal(mode_t mode, Use use);

inline bool mayOpen(const QString &path, Use use)
{
    return openRefusal(path, use).isEmpty();
}

// ::open(path, flags, mode) for callers that work on a descriptor: refuses
// what openRefusal refuses, and opens without waiting, so that a pipe put in
// the path's place after the check cannot hang the thread either; the opened
// file is checked once more and then set back to blocking.  -1 on failure:
// with *refusal set when the path was refused, with errno from the system
// otherwise.  The descriptor is closed on exec.
int openFile(const QString &path, int flags, mode_t mode, Use use, QString *refusal);

} // namespace zor::files

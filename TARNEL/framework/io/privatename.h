#pragma once

// A name of this process's own for a file beside others in a folder: the
// temporary file of a save, the lock file moved aside at a hold's end.

#include <QByteArray>

namespace zor::files {

// A fresh name in folder (a path, in the file system's encoding, without the
// closing slash): a dot, "zor" and eight random letters and digits, so that
// it fits wherever any name fits, however long the names beside it.  Nothing
// is made here: the caller makes it without replacing anything (O_EXCL,
// RENAME_NOREPLACE) and takes another when one stands there.
QByteArray privateNameIn(const QByteArray &folder);

// Whether name (a file's name, no folder) has the form privateNameIn gives.
bool isPrivateName(const QByteArray &name);

// The folder part of path (up to its last slash; "." for a bare name).
QByteArray folderOf(const QByteArray &path);

} // namespace zor::files

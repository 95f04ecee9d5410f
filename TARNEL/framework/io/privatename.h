#pragma once

// A name of this process's own for a file beside others in a folder: the
// new file of a save, the lock file moved aside at a hold's end.
//
// Why the name is short: a temporary name made from the target's own
// (QSaveFile's "<name>.XXXXXX") is longer than the target's, so beside a
// name within seven bytes of the file system's limit it cannot be made,
// and such a file could be opened but never saved.  ".zor" and eight
// letters and digits fit wherever any name fits, however long the names
// beside it.  This is the one place that says so; the others refer here.

#include <QByteArray>

#include <functional>

namespace zor::files {

// A fresh name in folder (a path, in the file system's encoding, without the
// closing slash): ".zor" and eight random letters and digits.  Nothing is
// made here.
QByteArray privateNameIn(const QByteArray &folder);

// The one name of that form in folder that belongs to key (a file's name in
// folder), the same every time: where a process that ended half-way left
// what it kept for key, so that another finds it by that name alone,
// without reading the folder.
QByteArray privateNameFor(const QByteArray &folder, const QByteArray &key);

// Makes something under a fresh private name in folder without replacing
// anything: make(name) does it (O_EXCL, RENAME_NOREPLACE, linkat) and
// returns 0 or the errno of its failure.  Where a name already stands there
// (EEXIST) another is tried, a bounded number of times.  Returns the name
// made, or an empty one with *error set to the last failure's errno.
QByteArray makeUnderPrivateName(const QByteArray &folder, const std::function<int(const QByteArray &)> &make,
                                int *error);

// The folder part of path (up to its last slash; "." for a bare name).
QByteArray folderOf(const QByteArray &path);

} // namespace zor::files

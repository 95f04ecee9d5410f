#pragma once

// Where the trace viewer's export goes and the copy of a whole trace: the
// folder its dialog opens in, what a target must not be, and the copy of the
// bound trace that leaves the trace readable whatever fails.  No widget; the
// viewer keeps the dialog, the guard and the message boxes.

#include <QString>

#include <functional>

class TraceFile;

namespace traceexport {

// The folder of the last export that stored one, else `fallback`'s answer
// (when there is a fallback), else empty.
QString startFolder(const std::function<QString()> &fallback);
// Stores the folder of `target` (canonical) for the next export; nothing
// when the folder does not exist.
void rememberFolder(const QString &target);
// Why an export of the trace at `source` must not write `target`: it is that
// trace, or its side index, as the file system has it (qvo::io::sameFile: a
// link, a hard link, another mount of its folder); a sentence without its
// full stop for the line under the box's line that names the target.  Empty
// when it is neither.
QString boundFileRefusal(const QString &target, const QString &source);
// Copies `trace` whole to `target`, merged so the copy needs no side index:
// its words all there, closed with its index merged, copied and opened
// again.  Whatever failed, the trace is open for reading again; false then,
// and *reason (when given) says why where that is known: no trace recorded
// yet, or the system's reason, a sentence without its full stop.
bool copyBoundTrace(TraceFile &trace, const QString &target, QString *reason = nullptr);

} // namespace traceexport

#pragma once
// The trace export's work without its dialogs: copying a trace as a trace
// file, and writing its messages as a web page or plain text in
// Windows-1251.  The viewer asks for the target, guards the walk and shows
// the boxes; this decides what is written and reports how it went.

#include "textbuilder.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

class QFile;
class TraceFile;

namespace traceexport {

// Whether the words of every counted message lie inside the data file: a
// file cut short under the viewer would otherwise be merged and copied with
// an index that points past its end.
bool wordsAllThere(const TraceFile &file);

// Copies the file through a save file: the target is replaced only by a
// complete copy.  On failure *reason (when given) says why, a sentence
// without its full stop, where the system or the save file tells; it goes
// under a line that names the target, and names the target no more.
bool copyWhole(const QString &source, const QString &target, QString *reason = nullptr);

// Writes a trace's messages as a web page or plain text to a file open for
// unbuffered writing.  The bytes are collected and written in large pieces,
// so that every write the disk refuses is seen (a buffered QFile reports a
// full disk only when it flushes, after the box would have been due).
class TextExport
{
public:
    enum class Stop { Done, Stopped, ReadFailed, NoMemory, WriteFailed };

    // Neither is owned; both must outlive the export.  A web page's head is
    // taken at once.
    TextExport(const TraceFile &file, QFile &out, int layout, bool html);
    ~TextExport();
    TextExport(const TextExport &) = delete;
    TextExport &operator=(const TextExport &) = delete;

    // Writes every message in order.  After each, `progress` gets its
    // number; false stops the walk (Stopped).  A message that cannot be read
    // or a failed write ends it at once.
    Stop writeMessages(const std::function<bool(quint64 message)> &progress);
    // Writes the tail, whatever stopped the walk, and what is still held;
    // false when any write failed.
    bool finish();

private:
    bool write(const std::string &bytes);
    bool writeText(const QString &text);
    bool flush();

    static constexpr std::size_t kPiece = 65536;
    const TraceFile &file_;
    QFile &out_;
    const bool html_;
    std::string pending_;
    bool failed_ = false;
    zor::core::TextBuilder builder_;
    TraceTextFormatter texts_;
    // Decoded with the trace's own settings.
    TraceDecoderSettings settings_;
    TraceMessageReader reader_;
};

} // namespace traceexport

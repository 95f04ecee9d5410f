#pragma once
// The trace export's work without its dialogs: copying a trace as a trace
// file, and writing its messages as a web page or plain text in
// Windows-1251.  The viewer asks for the target, guards the walk and shows
// the boxes; this decides what is written and reports how it went.

#include "textbuilder.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "wholefilewriter.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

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

// Writes a trace's messages as a web page or plain text into a file, as
// every other save is written (zor::files::WholeFileWriter): into a new file
// beside it that takes its place only at finish(), synced; where the folder
// takes no new file, the file itself in place; a device as it stands.  The
// bytes are collected and handed over in large pieces, and every write the
// disk refuses is seen, with its reason.
class TextExport
{
public:
    enum class Stop { Done, Stopped, ReadFailed, NoMemory, WriteFailed };

    // The trace is not owned and must outlive the export.
    TextExport(const TraceFile &file, const QString &target, int layout, bool html);
    // Unfinished, what was written is dropped where it can be.
    ~TextExport();
    TextExport(const TextExport &) = delete;
    TextExport &operator=(const TextExport &) = delete;

    // Opens the target and takes a web page's head; false when it is
    // refused (a pipe, a socket, a folder) or cannot be opened, nothing
    // written then, reasonUnderName() saying why.
    bool open();
    // Writes every message in order.  After each, `progress` gets its
    // number; false stops the walk (Stopped).  A message that cannot be read
    // or a failed write ends it at once.
    Stop writeMessages(const std::function<bool(quint64 message)> &progress);
    // Writes the tail, whatever stopped the walk, and puts what was written
    // in the target's place: a cancelled or cut walk keeps the messages it
    // listed.  False when any write or the sync failed: the file that was
    // there then stays as it was and nothing is left beside it (written in
    // place, the reason says whether its old content is lost).
    bool finish();
    // Why the opening or the writing failed, a sentence without its full
    // stop for the line under a box's line that names the target.
    QString reasonUnderName() const;

private:
    bool write(const std::string &bytes);
    bool writeText(const QString &text);
    bool flush();

    static constexpr std::size_t kPiece = 65536;
    const TraceFile &file_;
    zor::files::WholeFileWriter out_;
    const bool html_;
    std::string pending_;
    zor::core::TextBuilder builder_;
    TraceTextFormatter texts_;
    // Decoded with the trace's own settings.
    TraceDecoderSettings settings_;
    TraceMessageReader reader_;
};

} // namespace traceexport

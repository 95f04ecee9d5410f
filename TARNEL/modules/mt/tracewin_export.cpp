// The trace viewer's export: the whole trace as a trace file (merged, so the
// copy needs no side index), a web page or plain text, in Windows-1251.

#include "tracewin.h"

#include "filefailurebox.h"

#include "bytecopy.h"
#include "codepage.h"
#include "mtfilter.h"
#include "mttexts.h"
#include "openablepath.h"
#include "progresswindow.h"
#include "savefilechoice.h"
#include "textbuilder.h"
#include "tracefile.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "longwork.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>

#include <memory>
#include <new>
#include <string>

using namespace tracewintext;

namespace {

const char kExportPathKey[] = "exporttracepath";
// The codec the pages are written in, named in their head.
const char kCodecName[] = "windows-1251";
constexpr qint64 COPY_PIECE = 1048576;

// Collects the export's bytes and writes them in large pieces to an
// unbuffered file, so that every write the disk refuses is seen (a buffered
// QFile reports a full disk only when it flushes, after the box would have
// been due).
class ExportWriter
{
public:
    explicit ExportWriter(QFile &file) : file_(file) {}

    // False once anything could not be written.
    bool write(const std::string &bytes)
    {
        pending_ += bytes;
        return pending_.size() < PIECE || flush();
    }
    // Writes the text in Windows-1251, encoded straight into the pending
    // bytes.
    bool writeText(const QString &text)
    {
        appendCp1251(text, pending_);
        return pending_.size() < PIECE || flush();
    }
    bool flush()
    {
        if (failed_)
            return false;
        const qint64 n = qint64(pending_.size());
        if (n > 0 && file_.write(pending_.data(), n) != n)
            failed_ = true;
        pending_.clear();
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t PIECE = 65536;
    QFile &file_;
    std::string pending_;
    bool failed_ = false;
};

// The canonical path of the file, or empty when it does not exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Whether the words of every counted message lie inside the data file: a
// file cut short under the viewer would otherwise be merged and copied with
// an index that points past its end.
bool wordsAllThere(const TraceFile &file)
{
    const quint64 count = file.messageCount();
    if (count == 0)
        return true;
    TraceIndexRecord last;
    if (!file.readIndex(&last, 1, count - 1))
        return false;
    const TraceHeader header = file.header();
    const qint64 size = QFileInfo(file.fileName()).size();
    const quint64 dataEnd = header.index_offset != 0 ? header.index_offset : quint64(qMax<qint64>(size, 0));
    return last.offset + quint64(last.word_count) * sizeof(WordRecord) <= dataEnd;
}

// Copies the file through a save file: the target is replaced only by a
// complete copy.
bool copyWhole(const QString &source, const QString &target)
{
    if (!zor::files::mayOpen(source, zor::files::Use::Read))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!copyBytes(in, out, in.size(), COPY_PIECE)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void storeExportDirectory(const QString &target)
{
    const QString directory = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    if (!directory.isEmpty())
        QSettings().setValue(QLatin1String(kExportPathKey), directory);
}

} // namespace

void Tracewin::exportTrace()
{
    if (!traceFile)
        return;
    QString directory = QSettings().value(QLatin1String(kExportPathKey)).toString();
    if (directory.isEmpty() && defaultExportFolder_)
        directory = defaultExportFolder_();
    QPointer<Tracewin> self(this);
    // A name without a known ending takes the chosen filter's: "export1" with
    // plain text chosen is the text "export1.txt", not a trace copy.
    const QVector<zor::core::SaveFileKind> kinds{
        {fromCp1251(kExportTraceFilter), {QStringLiteral(".zort")}},
        {fromCp1251(kExportHtmlFilter), {QStringLiteral(".html"), QStringLiteral(".htm")}},
        {fromCp1251(kExportTextFilter), {QStringLiteral(".txt")}}};
    const QString target = zor::core::chooseSaveFile(this, fromCp1251(kExportCaption), directory, kinds).path;
    if (!self || target.isEmpty() || !traceFile)
        return;

    using Kind = tracewinrules::ExportTarget::Kind;
    const tracewinrules::ExportTarget chosen = tracewinrules::exportTargetOf(target);
    if (chosen.kind != Kind::TraceFile) {
        if (exportAsText(chosen.path, chosen.kind == Kind::Html) && self)
            storeExportDirectory(chosen.path);
        return;
    }
    exportAsTraceFile(chosen.path);
    storeExportDirectory(chosen.path);
}

void Tracewin::setDefaultExportFolder(std::function<QString()> folder)
{
    defaultExportFolder_ = std::move(folder);
}

bool Tracewin::isBoundFile(const QString &target) const
{
    const QString path = canonical(target);
    if (path.isEmpty() || !traceFile)
        return false;
    const QString source = traceFile->fileName();
    return path == canonical(source) || path == canonical(source + QStringLiteral(".index"));
}

void Tracewin::exportAsTraceFile(const QString &target)
{
    const QString failure = fromCp1251(kTraceWriteError) + target;
    // Exported onto itself, the trace would be removed or cut before it is
    // read.  The copy is a trace, read again like any other: a pipe, socket
    // or device node in the target's place is refused before the trace is
    // merged for the copy, not replaced by a file.
    if (isBoundFile(target) || !zor::files::mayOpen(target, zor::files::Use::Read)) {
        QMessageBox::critical(this, fromCp1251(kErrorTitle), failure, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    zor::gui::LongWork guard(this);
    if (!guard.admitted())
        return;
    const QString source = traceFile->fileName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    zor::gui::LongWork::processEventsWithoutInput();
    if (!guard.intact()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // close(true) is true only when the file now holds its index, so a copy
    // made after it opens alone.
    const bool ok = wordsAllThere(*traceFile) && traceFile->close(true) && copyWhole(source, target)
                    && traceFile->open(source);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Whatever failed, the viewer reads its trace again.
        if (traceFile->state() != TraceFile::State::Reading)
            traceFile->open(source);
        QMessageBox::critical(this, fromCp1251(kErrorTitle), failure, QMessageBox::Ok, QMessageBox::Ok);
    }
}

bool Tracewin::exportAsText(const QString &target, bool html)
{
    const QString failureTitle = fromCp1251(mttext::kFailureTitle);
    auto fail = [&](const QString &text) {
        QMessageBox::critical(this, failureTitle, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    // Opened for writing, the trace itself would be cut to nothing.
    if (isBoundFile(target)) {
        zor::core::showFileOpenFailure(this, target);
        return false;
    }
    zor::gui::LongWork guard(this);
    if (!guard.admitted())
        return false;
    QFile out(target);
    // Opening a pipe for writing waits for a reader: the thread would hang.
    if (!zor::files::mayOpen(target, zor::files::Use::Write)
        || !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        zor::core::showFileOpenFailure(this, target);
        return false;
    }
    ExportWriter writer(out);
    bool writeReported = false;
    if (html) {
        writer.write("<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=" + std::string(kCodecName)
                     + " ></head>\n<body>\n");
    }

    zor::core::TextBuilder builder;
    builder.setHtml(html ? 1 : 0);
    builder.setBaseFormat(zor::core::TextFormat(zor::core::TextFormat::Bold));
    if (!html)
        builder.setCrLf(true);
    TraceTextFormatter texts;
    texts.setLayout(formatter->layout());
    texts.setBaseTime(traceFile->header().start_time);
    // Read in order through the reader's windows (one file read for many
    // messages), decoded with the trace's own settings.
    const TraceDecoderSettings settings = decoderSettingsOf(traceFile);
    TraceMessageReader reader(traceFile, &settings);

    zor::gui::ProgressWindow *progress = guard.progressWindow(fromCp1251(html ? kHtmlProgress : kTextProgress),
                                                              qint64(traceFile->messageCount()) - 1, walkParent());
    progress->setBarValue(0);
    progress->show();
    QApplication::processEvents();
    if (!guard.intact())
        return true;

    ReadMessage message;
    for (quint64 i = 0; i < traceFile->messageCount(); ++i) {
        const TraceMessageReader::Status status = reader.read(i, message);
        if (status != TraceMessageReader::Status::Read) {
            fail(status == TraceMessageReader::Status::NoMemory ? fromCp1251(kNoMemory)
                                                                : fromCp1251(kReadError) + traceFile->fileName());
            break;
        }
        if (i > 0) {
            if (html) {
                writer.write("<hr>");
            } else {
                builder.newLine(0);
                builder.newLine(0);
            }
        }
        texts.buildMessageText(builder, i, message.decoded, message.words, message.previousOrNull());
        if (!writer.writeText(builder.text())) {
            zor::core::showFileWriteFailure(this, target);
            writeReported = true;
            break;
        }
        builder.clear();
        if (!progress->setPosition(qint64(i)) || !guard.intact())
            break;
    }
    if (!guard.intact())
        return true;
    progress->hide();

    // What was written stays, closed by its tail, whatever stopped the walk.
    if (html) {
        writer.write("\n</body>\n</html>\n");
    } else {
        builder.clear();
        builder.newLine(0);
        writer.writeText(builder.text());
    }
    const bool written = writer.flush();
    out.close();
    if (!writeReported && (!written || out.error() != QFileDevice::NoError))
        zor::core::showFileWriteFailure(this, target);
    return true;
}

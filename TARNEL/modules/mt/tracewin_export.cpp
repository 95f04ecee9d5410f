// The trace viewer's export: the dialog, the guard and the boxes around the
// copy of the whole trace as a trace file (merged, so the copy needs no side
// index) or its text as a web page or plain text (traceexport.h).

#include "tracewin.h"

#include "filefailurebox.h"

#include "codepage.h"
#include "mtfilter.h"
#include "mttexts.h"
#include "openablepath.h"
#include "progresswindow.h"
#include "savefilechoice.h"
#include "traceexport.h"
#include "tracefile.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "longwork.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>


using namespace tracewintext;

namespace {

const char kExportPathKey[] = "exporttracepath";

// The canonical path of the file, or empty when it does not exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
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
    const bool ok = traceexport::wordsAllThere(*traceFile) && traceFile->close(true)
                    && traceexport::copyWhole(source, target) && traceFile->open(source);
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
    traceexport::TextExport text(*traceFile, out, formatter->layout(), html);
    zor::gui::ProgressWindow *progress = guard.progressWindow(fromCp1251(html ? kHtmlProgress : kTextProgress),
                                                              qint64(traceFile->messageCount()) - 1, walkParent());
    progress->setBarValue(0);
    progress->show();
    QApplication::processEvents();
    if (!guard.intact())
        return true;

    using Stop = traceexport::TextExport::Stop;
    const Stop stop = text.writeMessages([&](quint64 i) { return progress->setPosition(qint64(i)) && guard.intact(); });
    if (stop == Stop::ReadFailed)
        fail(fromCp1251(kReadError) + traceFile->fileName());
    else if (stop == Stop::NoMemory)
        fail(fromCp1251(kNoMemory));
    else if (stop == Stop::WriteFailed)
        zor::core::showFileWriteFailure(this, target);
    if (!guard.intact())
        return true;
    progress->hide();

    // What was written stays, closed by its tail, whatever stopped the walk.
    const bool written = text.finish();
    out.close();
    if (stop != Stop::WriteFailed && (!written || out.error() != QFileDevice::NoError))
        zor::core::showFileWriteFailure(this, target);
    return true;
}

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
#include "traceexportplace.h"
#include "tracefile.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "longwork.h"
#include "messagebox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>


using namespace tracewintext;


void Tracewin::exportTrace()
{
    if (!traceFile)
        return;
    const QString directory = traceexport::startFolder(defaultExportFolder);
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
            traceexport::rememberFolder(chosen.path);
        return;
    }
    exportAsTraceFile(chosen.path);
    traceexport::rememberFolder(chosen.path);
}

void Tracewin::setDefaultExportFolder(std::function<QString()> folder)
{
    defaultExportFolder = std::move(folder);
}

bool Tracewin::isBoundFile(const QString &target) const
{
    return traceFile && traceexport::isTraceOrIndex(target, traceFile->fileName());
}

void Tracewin::exportAsTraceFile(const QString &target)
{
    const QString failure = fromCp1251(kTraceWriteError) + target;
    // Exported onto itself, the trace would be removed or cut before it is
    // read.  The copy is a trace, read again like any other: a pipe, socket
    // or device node in the target's place is refused before the trace is
    // merged for the copy, not replaced by a file.
    if (isBoundFile(target) || !zor::files::mayOpen(target, zor::files::Use::Read)) {
        zor::gui::execMessageBox(this, QMessageBox::Critical, fromCp1251(kErrorTitle), failure);
        return;
    }
    zor::gui::LongWork guard(this);
    if (!guard.admitted())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    zor::gui::LongWork::processEventsWithoutInput();
    if (!guard.intact()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QString reason;
    const bool ok = traceexport::copyBoundTrace(*traceFile, target, &reason);
    QApplication::restoreOverrideCursor();
    // The reason under the line, as the boxes of the other files give it.
    if (!ok) {
        zor::gui::execMessageBox(this, QMessageBox::Critical, fromCp1251(kErrorTitle),
                                 reason.isEmpty() ? failure : failure + QLatin1Char('\n') + reason + QLatin1Char('.'));
    }
}

bool Tracewin::exportAsText(const QString &target, bool html)
{
    const QString failureTitle = fromCp1251(mttext::kFailureTitle);
    auto fail = [&](const QString &text) { zor::gui::execMessageBox(this, QMessageBox::Critical, failureTitle, text); };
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

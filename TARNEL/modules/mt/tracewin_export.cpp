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

QString Tracewin::boundFileRefusal(const QString &target) const
{
    return traceFile ? traceexport::boundFileRefusal(target, traceFile->fileName()) : QString();
}

void Tracewin::exportAsTraceFile(const QString &target)
{
    const QString failure = fromCp1251(kTraceWriteError) + target;
    // The reason under the line, as the boxes of the other files give it.
    auto fail = [this, &failure](const QString &reason) {
        zor::gui::execMessageBox(this, QMessageBox::Critical, fromCp1251(kErrorTitle),
                                 reason.isEmpty() ? failure : failure + QLatin1Char('\n') + reason + QLatin1Char('.'));
    };
    // Exported onto itself, the trace would be removed or cut before it is
    // read.  The copy is a trace, read again like any other: a pipe, socket
    // or device node in the target's place is refused before the trace is
    // merged for the copy, not replaced by a file.
    QString refusal = boundFileRefusal(target);
    if (refusal.isEmpty())
        refusal = zor::files::openRefusal(target, zor::files::Use::Read);
    if (!refusal.isEmpty()) {
        fail(refusal);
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
    if (!ok)
        fail(reason);
}

bool Tracewin::exportAsText(const QString &target, bool html)
{
    const QString failureTitle = fromCp1251(mttext::kFailureTitle);
    auto fail = [&](const QString &text) { zor::gui::execMessageBox(this, QMessageBox::Critical, failureTitle, text); };
    // Written, the trace itself would be replaced under the viewer.
    if (const QString refusal = boundFileRefusal(target); !refusal.isEmpty()) {
        zor::core::showFileOpenFailure(this, target, refusal);
        return false;
    }
    zor::gui::LongWork guard(this);
    if (!guard.admitted())
        return false;
    // Written as every save is: a full disk or a failing sync keeps the file
    // it was to replace.  A pipe is refused before it is opened (opening it
    // waits for a reader: the thread would hang).
    traceexport::TextExport text(*traceFile, target, formatter->layout(), html);
    if (!text.open()) {
        zor::core::showFileOpenFailure(this, target, text.reasonUnderName());
        return false;
    }
    zor::gui::ProgressWindow *progress = guard.progressWindow(fromCp1251(html ? kHtmlProgress : kTextProgress),
                                                              qint64(traceFile->messageCount()) - 1, walkParent());
    progress->setBarValue(0);
    progress->show();
    QApplication::processEvents();
    if (!guard.intact())
        return true;

    using Stop = traceexport::TextExport::Stop;
    const Stop stop = text.writeMessages([&](quint64 i) { return progress->setPosition(qint64(i)) && guard.intact(); });
    // What was written goes in the target's place, closed by its tail,
    // whatever stopped the walk (the operator keeps what a long walk did
    // list), unless a write failed: then the file that was there stays.
    const bool written = text.finish();
    if (!guard.intact())
        return true;
    progress->hide();
    if (stop == Stop::ReadFailed)
        fail(fromCp1251(kReadError) + traceFile->fileName());
    else if (stop == Stop::NoMemory)
        fail(fromCp1251(kNoMemory));
    if (!written && guard.intact())
        zor::core::showFileWriteFailure(this, target, text.reasonUnderName());
    return true;
}

/*
 * Keeps the last export folder in the settings, turns away a target that is the viewed trace or
 * its side index, and copies a trace once its index is merged into it. The copy runs as word
 * check, merging close, file copy, reopening; a failed step skips those after it.
 */
#include "traceexportplace.h"

#include "fileidentity.h"
#include "systemerror.h"
#include "traceexport.h"
#include "tracefile.h"

#include <QFileInfo>
#include <QSettings>

namespace traceexport {

namespace {

const char kExportPathKey[] = "exporttracepath";

} // namespace

QString startFolder(const std::function<QString()> &fallback)
{
    QString directory = QSettings().value(QLatin1String(kExportPathKey)).toString();
    if (directory.isEmpty() && fallback)
        directory = fallback();
    return directory;
}

void rememberFolder(const QString &target)
{
    // The folder is resolved rather than the target, which need not exist yet. A missing folder
    // gives an empty canonical path, and the stored one then stays.
    const QString directory = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    if (!directory.isEmpty())
        QSettings().setValue(QLatin1String(kExportPathKey), directory);
}

QString boundFileRefusal(const QString &target, const QString &source)
{
    if (qvo::io::sameFile(target, source))
        return QStringLiteral("Это трасса, открытая в окне просмотра, поэтому она не перезаписывается");
    if (qvo::io::sameFile(target, source + QStringLiteral(".index")))
        return QStringLiteral("Это индексный файл трассы, открытой в окне просмотра, поэтому он не перезаписывается");
    return QString();
}

bool copyBoundTrace(TraceFile &trace, const QString &target, QString *reason)
{
    const QString source = trace.fileName();
    // The monitor's trace before its first recording: the box would blame
    // the target, with nothing wrong with it.
    if (trace.state() == TraceFile::State::Closed && source.isEmpty()) {
        if (reason != nullptr)
            *reason = QStringLiteral("Трасса ещё не записана");
        return false;
    }
    // close(true) is true only when the file now holds its index, so a copy
    // made after it opens alone.
    bool ok = wordsAllThere(trace);
    if (ok && !trace.close(true)) {
        // The reason must be taken here: the reopening below clears mergeFailure().
        ok = false;
        if (reason != nullptr && !trace.mergeFailure().isEmpty())
            *reason = QStringLiteral("Трассу %1 не удаётся подготовить к копированию: %2")
                          .arg(source, zor::files::reasonAfterColon(trace.mergeFailure()));
    }
    ok = ok && copyWhole(source, target, reason) && trace.open(source);
    // Still Reading means the word check failed before the close, with *reason left untouched.
    // After a failed merge or copy the trace is Closed and needs opening again.
    if (!ok && trace.state() != TraceFile::State::Reading)
        trace.open(source);
    return ok;
}

} // namespace traceexport

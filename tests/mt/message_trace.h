#pragma once
// Traces of hand-made messages, written with TraceFile as a recording
// writes them: each message with its start, its duration up to the end of
// its last word and its bus.

#include "tracefile.h"
#include "word_runs.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <vector>

namespace tracetest {

struct TraceMessage
{
    std::vector<WordRecord> words;
    quint64 start = 0;
    quint16 duration = 0;
    quint8 bus = 0;
};

// The message of a run of words.
inline TraceMessage messageOf(const WordRun &run, bool busB = false)
{
    TraceMessage m;
    m.words = run.words;
    m.start = run.startOf(0);
    m.duration = quint16(run.end() - run.startOf(0));
    m.bus = busB ? 1 : 0;
    return m;
}

// A message without words on a bus.
inline TraceMessage emptyMessage(quint64 start, bool busB)
{
    TraceMessage m;
    m.start = start;
    m.bus = busB ? 1 : 0;
    return m;
}

// Writes a new trace at `path`: the info block when given, the messages,
// then a close with or without merge.  The trace is left closed.
inline bool writeTrace(const QString &path, const std::vector<TraceMessage> &messages, bool merge,
                       const TraceInfo *info = nullptr)
{
    TraceFile file;
    if (!file.create(path) || (info && !file.writeInfo(*info)))
        return false;
    for (const TraceMessage &m : messages) {
        if (!file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus))
            return false;
    }
    return file.close(merge);
}

// A trace written into a folder of its own and opened for reading, for the
// tests that only read their messages back.  The file is closed before its
// folder goes.
struct ReadBackTrace
{
    QTemporaryDir dir;
    TraceFile file;

    bool write(const std::vector<TraceMessage> &messages, bool merge)
    {
        const QString path = dir.filePath(QStringLiteral("trace.zort"));
        return writeTrace(path, messages, merge) && file.open(path);
    }
};

// Points TMPDIR elsewhere for one test.
class TempDirOverride
{
public:
    explicit TempDirOverride(const QString &path) : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TempDirOverride()
    {
        if (had_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace tracetest

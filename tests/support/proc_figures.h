#pragma once

// What the kernel says of this process: a figure of its /proc files (the
// memory lines of status in kB, the bytes of io), and its peak memory
// started afresh.  What a test asks of a program's reading and memory, in
// place of how long it took: a loaded machine stretches any time.
// Header only: plain tests take it through zor_test_headers or zor_test_fifo.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace zor::test {

// The number after key ("VmHWM:", "rchar:") in one of this process's /proc
// files ("/proc/self/status", "/proc/self/io"); -1 when it cannot be read
// (a kernel that does not count a process's reads has no io).
inline qint64 procFigure(const char *file, const char *key)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n'))
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 value = line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? value : -1;
        }
    return -1;
}

// A memory line of /proc/self/status ("VmRSS:", "VmHWM:"), in kB.
inline qint64 statusKb(const char *key)
{
    return procFigure("/proc/self/status", key);
}

// What the process has read from files and pipes so far (rchar), in bytes.
inline qint64 bytesRead()
{
    return procFigure("/proc/self/io", "rchar:");
}

// Starts the peak memory (VmHWM) afresh from what the process has now;
// false when it cannot, and the peak is then no measure of what came after.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5", 1) == 1;
}

// How far the peak memory grew above what was resident when this was made,
// where the kernel measures it: a test checks its bound with kb(), or, where
// kb() is -1, says why() as a skip once every other check is done.
class PeakGrowth
{
public:
    PeakGrowth() : reset_(resetPeakMemory()), residentKb_(statusKb("VmRSS:")) {}

    // In kB; -1 where it cannot be told.
    qint64 kb() const
    {
        const qint64 peak = statusKb("VmHWM:");
        return reset_ && residentKb_ >= 0 && peak >= 0 ? peak - residentKb_ : -1;
    }

    // Why kb() cannot be told; empty where it can.
    const char *why() const
    {
        if (!reset_)
            return "the peak memory cannot be started afresh here (/proc/self/clear_refs), so the memory bound is "
                   "not checked";
        if (residentKb_ < 0 || statusKb("VmHWM:") < 0)
            return "the kernel tells no memory of this process (/proc/self/status), so the memory bound is not "
                   "checked";
        return "";
    }

private:
    bool reset_;
    qint64 residentKb_;
};

} // namespace zor::test

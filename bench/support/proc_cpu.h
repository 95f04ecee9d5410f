#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

#include <ctime>
#include <unistd.h>

namespace zor::bench {

// The CPU time this process has used so far, every thread together, in seconds.
inline double processCpuSeconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU time of each of this process's threads by thread name, in seconds
// (threads of one name added up), from /proc/self/task/*/stat: user and
// system time, at the kernel's clock-tick resolution.
inline std::map<std::string, double> threadCpuSeconds()
{
    std::map<std::string, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "tid (name) state ..." where the name may hold blanks and brackets.
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        // After the name: state is field 0, utime field 11, stime field 12.
        const double seconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
        out[line.mid(open + 1, close - open - 1).toStdString()] += seconds;
    }
    return out;
}

} // namespace zor::bench

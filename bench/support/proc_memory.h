#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zor::bench {

// One size line of a process's status file in KiB ("VmHWM", "VmRSS"); -1
// where it cannot be read.
inline long statusFileKiB(const QString &path, const char *field)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The same of this process.
inline long procStatusKiB(const char *field)
{
    return statusFileKiB(QStringLiteral("/proc/self/status"), field);
}

} // namespace zor::bench

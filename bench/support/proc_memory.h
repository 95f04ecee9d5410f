#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zor::bench {

// One size line of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 where it
// cannot be read.
inline long procStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace zor::bench

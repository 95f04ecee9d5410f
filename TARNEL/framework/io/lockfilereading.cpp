#include "lockfilereading.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>

#include <unistd.h>

namespace qvo::io {

namespace {

// A program's file name, a host name and the lock's name are each far
// shorter; a longer one is cut so that the four lines stay within
// kMaxLockBytes.
constexpr int kMaxLockField = 300;

QByteArray lockField(const QByteArray &text)
{
    QByteArray out = text.left(kMaxLockField);
    out.replace('\n', ' ');
    return out;
}

} // namespace

QByteArray programOf(const QByteArray &process)
{
    const QByteArray link = "/proc/" + process + "/exe";
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
    if (n <= 0)
        return QByteArray();
    if (n >= target.size()) {
        errno = ENAMETOOLONG;
        return QByteArray();
    }
    target.truncate(int(n));
    // A program replaced on disk while it runs.
    static const QByteArray kDeleted = " (deleted)";
    if (target.endsWith(kDeleted))
        target.chop(kDeleted.size());
    return lockField(QFile::encodeName(QFileInfo(QFile::decodeName(target)).fileName()));
}

LockText readLockText(int fd)
{
    LockText text;
    QByteArray bytes(int(kMaxLockBytes), Qt::Uninitialized);
    qint64 got = 0;
    while (got < kMaxLockBytes) {
        const ssize_t n = ::pread(fd, bytes.data() + got, std::size_t(kMaxLockBytes - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(int(got));
    // Three whole lines: a holder writing its lines right now has not
    // written them all yet.
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 4)
        return text;
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    bool ok = false;
    const qint64 pid = lines.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return text;
    text.named = true;
    text.pid = pid;
    text.program = QString::fromUtf8(lines.at(1));
    text.host = QString::fromUtf8(lines.at(2));
    // Three lines and the lock's name, or an older workbench's five, each
    // ended.
    text.whole = bytes.endsWith('\n') && lines.size() <= 6;
    if (lines.size() == 5)
        text.lockName = lines.at(3);
    return text;
}

QByteArray ownLockText(const QByteArray &lockName)
{
    QByteArray program = programOf("self");
    if (program.isEmpty())
        program = lockField(program_invocation_short_name);
    return QByteArray::number(qint64(::getpid())) + '\n' + program + '\n'
           + lockField(QSysInfo::machineHostName().toUtf8()) + '\n' + lockField(lockName) + '\n';
}

bool isThisHost(const QString &host)
{
    return host.isEmpty() || host == QSysInfo::machineHostName();
}

} // namespace qvo::io

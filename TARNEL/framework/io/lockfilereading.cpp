#include "lockfilereading.h"

#include "openablepath.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::io {

namespace {

// A lock file is a few short lines; more than this is no lock of ours, and
// a link to some large file must not be read whole.
constexpr qint64 kMaxLockBytes = 4096;
// The kernel keeps a process's short name cut to this many bytes.
constexpr int kShortNameBytes = 15;

QByteArray readSome(int fd)
{
    QByteArray bytes(int(kMaxLockBytes), Qt::Uninitialized);
    qint64 got = 0;
    while (got < kMaxLockBytes) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(kMaxLockBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(int(got));
    return bytes;
}

void parse(const QByteArray &bytes, LockFileReading &r)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0) {
        r.kind = LockFileReading::Kind::Broken;
        return;
    }
    r.kind = LockFileReading::Kind::Named;
    r.pid = pid;
    r.program = QString::fromUtf8(lines.value(1));
    r.host = QString::fromUtf8(lines.value(2));
    r.machineId = lines.value(3);
    r.bootId = lines.value(4);
}

// The file name of the program a process runs, empty when it is hidden.
QString exeName(qint64 pid)
{
    QByteArray target(4096, Qt::Uninitialized);
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(int(n));
    // A program replaced on disk while it runs.
    static const QByteArray kDeleted = " (deleted)";
    if (target.endsWith(kDeleted))
        target.chop(kDeleted.size());
    return QFileInfo(QFile::decodeName(target)).fileName();
}

// The process's short name, which every user may read even where the link
// to its program is hidden.
QByteArray shortName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QByteArray();
    return comm.readLine(kMaxLockBytes).trimmed();
}

} // namespace

LockFileReading readLockFile(const QString &lockPath)
{
    using Kind = LockFileReading::Kind;
    LockFileReading r;
    const QByteArray name = QFile::encodeName(lockPath);
    struct stat link;
    if (::lstat(name.constData(), &link) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            r.kind = Kind::Unreadable;
            r.error = errno;
        }
        return r;
    }
    r.plainFile = S_ISREG(link.st_mode);
    QString refusal;
    const int fd = zor::files::openFile(lockPath, O_RDONLY, 0, zor::files::Use::Read, &refusal);
    if (fd < 0) {
        const int error = errno;
        if (!refusal.isEmpty()) {
            r.kind = Kind::NotFile;
            r.why = refusal;
        } else if (error == ENOENT && S_ISLNK(link.st_mode)) {
            r.kind = Kind::Dangling;
            r.linkTarget = QFileInfo(lockPath).symLinkTarget();
        } else if (error != ENOENT) {
            r.kind = Kind::Unreadable;
            r.error = error;
        }
        return r;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0)
        r.written = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    const QByteArray bytes = readSome(fd);
    ::close(fd);
    parse(bytes, r);
    return r;
}

LockHolder holderOf(const LockFileReading &lock)
{
    using State = LockHolder::State;
    LockHolder holder;
    // The same judgement as QLockFile's: the machine's own number, when the
    // lock has one, counts over the host name.
    bool sameHost = lock.host.isEmpty() || lock.host == QSysInfo::machineHostName();
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!lock.machineId.isEmpty() && !machine.isEmpty())
        sameHost = lock.machineId == machine;
    if (!sameHost) {
        holder.state = State::Elsewhere;
        return holder;
    }
    if ((!lock.bootId.isEmpty() && lock.bootId != QSysInfo::bootUniqueId())
        || lock.pid > std::numeric_limits<pid_t>::max() || (::kill(pid_t(lock.pid), 0) != 0 && errno == ESRCH)) {
        holder.state = State::Ended;
        return holder;
    }
    const QString running = exeName(lock.pid);
    if (!running.isEmpty()) {
        holder.state = running == lock.program ? State::Running : State::Replaced;
        holder.runningProgram = running;
        return holder;
    }
    const QByteArray shortRunning = shortName(lock.pid);
    if (shortRunning.isEmpty())
        return holder;
    holder.state = shortRunning == lock.program.toUtf8().left(kShortNameBytes) ? State::Running : State::Replaced;
    holder.runningProgram = QString::fromUtf8(shortRunning);
    return holder;
}

} // namespace qvo::io

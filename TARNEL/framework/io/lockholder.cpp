#include "lockholder.h"

#include <QList>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace qvo::io {

namespace {

// How much of a process's stat line is read: its number, its program's short
// name in brackets (at most 64 bytes) and its state letter come first.
constexpr int kStatHead = 256;
// The bytes of a program's name the system keeps as its short name (comm).
constexpr int kShortNameBytes = 15;

// What the system says of a process in its stat line.
struct ProcessState
{
    bool told = false;
    char state = 0;       // 'R', 'S', ... 'Z' for a zombie, 'X' for one on its way out
    QByteArray shortName; // comm: the program's name cut to kShortNameBytes
};

ProcessState stateOf(const QByteArray &process)
{
    ProcessState out;
    const QByteArray path = "/proc/" + process + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char head[kStatHead];
    ssize_t n = -1;
    do
        n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return out;
    // The short name may hold brackets and spaces of its own: it ends at
    // the last ")", which the numbers after it never hold.
    const QByteArray line(head, int(n));
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= line.size())
        return out;
    out.told = true;
    out.shortName = line.mid(open + 1, close - open - 1);
    out.state = line.at(close + 2);
    return out;
}

// Whether the process runs the program the lock names: its program file's
// name where this process may see it, else its short name, all the system
// shows of another user's process.
bool runsProgram(const QByteArray &process, const ProcessState &state, const QString &program)
{
    errno = 0;
    const QByteArray name = programOf(process);
    if (!name.isEmpty())
        return QString::fromUtf8(name) == program;
    // Gone since, or a thread of the kernel's: no program of its own.
    if (errno == ENOENT || errno == ESRCH)
        return false;
    return state.shortName == program.toUtf8().left(kShortNameBytes);
}

enum class Listed { Yes, No, Untold };

// Whether the system's list of the kernel's locks has one that process pid
// took on the file numbered inode.  Only the inode number is compared, with
// the process: the list's device is the file system's own, which is not
// what stat says of a file in a subvolume (btrfs).
Listed kernelLockOf(pid_t pid, ino_t inode)
{
    std::FILE *list = std::fopen("/proc/locks", "re");
    if (list == nullptr)
        return Listed::Untold;
    const QByteArray holder = QByteArray::number(qint64(pid));
    const QByteArray file = ':' + QByteArray::number(quint64(inode));
    Listed out = Listed::No;
    char *text = nullptr;
    std::size_t size = 0;
    while (::getline(&text, &size, list) > 0) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952712 0 EOF"; a waiter's
        // line has "->" after the number and holds nothing.
        const QList<QByteArray> fields = QByteArray(text).simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        if (fields.at(4) == holder && fields.at(5).endsWith(file) && fields.at(5).count(':') == 2) {
            out = Listed::Yes;
            break;
        }
    }
    std::free(text);
    std::fclose(list);
    return out;
}

} // namespace

bool namesLiveHolder(const LockText &lines, ino_t lockInode)
{
    if (!lines.named || !isThisHost(lines.host) || lines.pid == qint64(::getpid()) || lines.pid > INT_MAX)
        return false;
    const pid_t pid = pid_t(lines.pid);
    const auto alive = [pid] { return ::kill(pid, 0) == 0 || errno == EPERM; };
    if (!alive())
        return false;
    const QByteArray process = QByteArray::number(qint64(pid));
    const ProcessState state = stateOf(process);
    // Hidden from this user (/proc's hidepid), or gone since.
    if (!state.told)
        return alive() && kernelLockOf(pid, lockInode) != Listed::No;
    // Killed and not yet reaped by its parent, or ending: its files, and so
    // its lock, are closed already.
    if (state.state == 'Z' || state.state == 'X' || state.state == 'x')
        return false;
    if (!runsProgram(process, state, lines.program))
        return false;
    // Another workbench under a killed holder's number, or a program that
    // bears its name, holds no kernel's lock on this file.
    return kernelLockOf(pid, lockInode) != Listed::No;
}

} // namespace qvo::io

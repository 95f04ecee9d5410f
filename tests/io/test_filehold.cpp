// The hold of a file against every other workbench, at the edges of what may
// stand at its lock's place: nodes that would hang a reader, links, files
// that cannot be read or written, a file far bigger than a lock, locks of
// programs that run and of ones that have ended, a pipe swapped in while a
// start looks, a holder killed, and starts that meet.  Each attempt runs in
// a child process that the test kills when it does not answer in time, so a
// hang fails the case instead of stopping the run; a child can run as
// another user to meet another user's lock.
#include "filehold.h"
#include "fifo_watchdog.h"
#include "no_kernel_locks.h"
#include "proc_figures.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qvo::io::FileHold;
using qvo::io::FileInUse;
using zor::test::bytesRead;
using zor::test::resetPeakMemory;
using zor::test::statusKb;

namespace {

// Far more than any attempt takes, on any machine however loaded: an
// attempt still running then waits on something and is killed as hung.  How
// long an attempt takes is the benchmark's (bench/file_hold), not a test's.
constexpr int kPatienceMs = 30000;
// Whatever stands at the lock's place, an attempt's peak memory stays within
// this much of what it was before, and it reads no more than this from files
// and pipes: reading what stands there whole (a 4 GiB file) passes both by far.
constexpr qint64 kMemoryGrowthKb = 64 * 1024;
constexpr qint64 kReadKb = 1024;
// A lock is never bigger than this: a file that is, is no lock.
constexpr qint64 kLockLimit = 1024;

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A case's name as a test's: letters and digits, the rest '_'.
std::string testName(const char *caseName)
{
    std::string name;
    for (const char *ch = caseName; *ch != 0; ++ch)
        name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
    return name;
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool setAge(const QString &path, int seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

QString ownProgram()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

// A process number no process can have: above the system's largest.
qint64 deadPid()
{
    const QByteArray max = readFile(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed();
    bool ok = false;
    const qint64 value = max.toLongLong(&ok);
    return ok ? value + 1 : 4194305;
}

// A lock as an older workbench wrote it, naming pid and program on this
// machine (the lines of the machine and the boot are read past).
QByteArray lockText(qint64 pid, const QString &program)
{
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The lines a holder writes into its lock: its number, program, host and
// the lock's own name.
QByteArray ownLines(qint64 pid, const QByteArray &lockName = "a.zorcfg.lock")
{
    return QByteArray::number(pid) + '\n' + ownProgram().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + lockName + '\n';
}

// Every node below root as lstat sees it, and what it holds (a big file by
// its size, blocks and time, never read): what a hold must leave as it was.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(local(path).constData(), &st) != 0)
            continue;
        QByteArray what = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(st.st_uid) + ' ';
        if (S_ISLNK(st.st_mode))
            what += "link " + local(QFile::symLinkTarget(path));
        else if (S_ISREG(st.st_mode) && st.st_size > 65536)
            what += "file of " + QByteArray::number(qint64(st.st_size)) + " bytes, "
                    + QByteArray::number(qint64(st.st_blocks)) + " blocks, changed "
                    + QByteArray::number(qint64(st.st_mtim.tv_sec)) + "."
                    + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ", inode "
                    + QByteArray::number(qulonglong(st.st_ino));
        else if (S_ISREG(st.st_mode))
            what += "file " + readFile(path);
        out.insert(path, what);
    }
    return out;
}

std::string describe(const QMap<QString, QByteArray> &nodes)
{
    std::string out;
    for (auto it = nodes.begin(); it != nodes.end(); ++it)
        out += it.key().toStdString() + ": " + it.value().toStdString() + "\n";
    return out;
}

struct Outcome
{
    bool hung = false;
    bool held = false;
    QString refusal; // the exception's text
    QByteArray lock; // the lock file while the child held it
    pid_t pid = 0;
    QString failure;      // the child could not do its part
    qint64 ms = -1;       // how long the attempt took, for the record only
    qint64 growthKb = -1; // its peak memory above what it had before; -1: not measured
    qint64 readKb = -1;   // what it read from files and pipes; -1: not measured
    QString skipped;      // why the child could not make the case here
};

// What a lock file holds, read without waiting: a pipe swapped in at its
// place since is not read.
QByteArray readLockLines(const QString &lock)
{
    const int fd = ::open(local(lock).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("(gone)");
    struct stat st;
    QByteArray bytes(4096, Qt::Uninitialized);
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, bytes.data(), std::size_t(bytes.size()));
    ::close(fd);
    if (n < 0)
        return QByteArray("(no file)");
    bytes.truncate(int(n));
    return bytes;
}

// Puts the descriptor limit back as the attempt ends, before its outcome is
// read: UBSan's type check of a call on the caught exception opens a pipe
// of its own, which a table the preparation left full denies.
struct DescriptorLimitBack
{
    const rlimit &limit;
    ~DescriptorLimitBack() { ::setrlimit(RLIMIT_NOFILE, &limit); }
};

// One attempt to hold file in this (child) process: what came of it, its
// time, its memory and what it read, as the report holdInChild reads.
// limit: the descriptor limit before the preparation.
QByteArray attemptHold(const QString &file, const rlimit &limit)
{
    const bool reset = resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
    const qint64 readBefore = bytesRead();
    const auto start = std::chrono::steady_clock::now();
    QByteArray kind;
    QByteArray rest;
    try {
        const DescriptorLimitBack back{limit};
        FileHold hold(file);
        kind = "held";
        rest = hold.held() ? readLockLines(hold.lockPath()) : QByteArray("(no lock file)");
    } catch (const FileInUse &e) {
        kind = "refused";
        rest = e.what();
    } catch (const std::exception &e) {
        kind = "failed";
        rest = e.what();
    }
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const qint64 readAfter = bytesRead();
    const qint64 peak = statusKb("VmHWM:");
    const qint64 growth = !reset || before < 0 || peak < 0 ? -1 : peak - before;
    const qint64 readKb = readBefore < 0 || readAfter < 0 ? -1 : (readAfter - readBefore) / 1024;
    return kind + '\n' + QByteArray::number(ms) + ' ' + QByteArray::number(growth) + ' ' + QByteArray::number(readKb)
           + '\n' + rest;
}

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// What a child does before its attempt: empty when done, else why not
// ("skip: " before a reason that the machine or user cannot make the case).
using Preparation = std::function<QByteArray()>;

// Holds file in a child process (as `account` when given, after `prepare`),
// tells what came of it and lets go.  A child that has not answered in
// kPatienceMs is killed.
Outcome holdInChild(const QString &file, const Account *account, const std::function<void(pid_t)> &started = {},
                    const Preparation &prepare = {})
{
    Outcome outcome;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        outcome.failure = QStringLiteral("pipe");
        return outcome;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray report;
        if (account != nullptr
            && (::setgroups(0, nullptr) != 0 || ::setgid(account->gid) != 0 || ::setuid(account->uid) != 0)) {
            report = "failed\n0 0\nsetuid";
        } else {
            // Its own /proc files again after the change of user, for the
            // reset of its peak memory.
            ::prctl(PR_SET_DUMPABLE, 1);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            const QByteArray unprepared = prepare ? prepare() : QByteArray();
            if (unprepared.startsWith("skip: "))
                report = "skipped\n0 0\n" + unprepared.mid(6);
            else if (!unprepared.isEmpty())
                report = "failed\n0 0\n" + unprepared;
            else
                report = attemptHold(file, limit);
        }
        const char *p = report.constData();
        qint64 left = report.size();
        while (left > 0) {
            const ssize_t n = ::write(channel[1], p, std::size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        outcome.failure = QStringLiteral("fork");
        return outcome;
    }
    outcome.pid = child;
    if (started)
        started(child);
    QByteArray report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.hung = true;
            break;
        }
        pollfd wait{channel[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            outcome.hung = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, int(n));
    }
    ::close(channel[0]);
    if (outcome.hung)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const int split = report.indexOf('\n');
    const int figures = split < 0 ? -1 : report.indexOf('\n', split + 1);
    const QByteArray kind = report.left(split);
    const QList<QByteArray> measured = report.mid(split + 1, figures - split - 1).split(' ');
    outcome.ms = measured.value(0).toLongLong();
    outcome.growthKb = measured.value(1).toLongLong();
    outcome.readKb = measured.size() > 2 ? measured.value(2).toLongLong() : -1;
    const QByteArray rest = figures < 0 ? QByteArray() : report.mid(figures + 1);
    if (kind == "held") {
        outcome.held = true;
        outcome.lock = rest;
    } else if (kind == "refused") {
        outcome.refusal = QString::fromUtf8(rest);
    } else if (kind == "skipped") {
        outcome.skipped = QString::fromUtf8(rest);
    } else if (!outcome.hung) {
        outcome.failure = QString::fromUtf8(report);
    }
    return outcome;
}

// The account a child takes to be another user; null when this process may
// not change users.
std::unique_ptr<Account> otherAccount()
{
    if (::geteuid() != 0)
        return nullptr;
    const passwd *nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return nullptr;
    auto account = std::make_unique<Account>();
    account->uid = nobody->pw_uid;
    account->gid = nobody->pw_gid;
    return account;
}

// Where a case stands, and what the texts name.
struct Place
{
    QString folder;    // the configuration file's folder
    QString file;      // the configuration file
    QString lock;      // its lock
    QString elsewhere; // a folder beside, for what links lead to
    pid_t holder = 0;  // the process that holds the file, when one does
};

enum class Runner {
    Self,          // the child runs as this user
    OtherUser,     // as another user, the folder and lock this user's (root only)
    UnreadableRun, // as another user when root (who reads every file), else as this user
};

enum class Folder {
    Closed, // only its owner may write into it
    Shared, // everyone may, but remove only their own files (like /tmp)
};

struct Case
{
    const char *name;
    Runner runner;
    Folder folder;
    // Puts what the case needs at the place; false when it cannot.
    std::function<bool(Place &)> setUp;
    // The refusal expected; empty when the file is to be held.
    std::function<QString(const Place &)> refusal;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

QString cannotRead(const Place &p, const QString &why)
{
    return utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. %3.\nУдалите %2.")
        .arg(p.file, p.lock, why);
}

QString leftBehind(const Place &p, const QString &process, const QString &why)
{
    return utf8("Файл %1 не удаётся занять: его блокировку %2 оставило рабочее место, которое уже закрыто "
                "(программа TARNEL, %3), а заменить её нельзя: %4.\nУдалите %2.")
        .arg(p.file, p.lock, process, why);
}

QString runningWorkbench(const Place &p, pid_t pid)
{
    return utf8("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3).\n"
                "Блокировка %4 снимется, когда оно закроется.")
        .arg(p.file, ownProgram(), QString::number(pid), p.lock);
}

// Held by a program whose lines are not (yet) there to name it.
QString unnamedWorkbench(const Place &p)
{
    return utf8("Файл %1 занят другим запущенным рабочим местом.\nБлокировка %2 снимется, когда оно закроется.")
        .arg(p.file, p.lock);
}

// size: the file's size with its unit, as the text gives it.
QString notALock(const Place &p, const char *size)
{
    return utf8("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером %3, а блокировка "
                "не бывает больше 1024 байт.\nЕсли этот файл не нужен, удалите %2.")
        .arg(p.file, p.lock, utf8(size));
}

// A small file there that is not in the lock's form.
QString notLockLines(const Place &p, const char *size)
{
    return utf8("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером %3, но это не "
                "блокировка: в нём нет строк рабочего места.\nЕсли этот файл не нужен, удалите %2.")
        .arg(p.file, p.lock, utf8(size));
}

// The operator's notes, 34 bytes, where the lock would go.
const QByteArray kNotes("bus A spare; RT 5 stays the same.\n");

// The test process holds the file for as long as the case runs.
std::unique_ptr<FileHold> parentHold;
// Or holds the kernel's lock on a lock file it wrote itself.
int parentLock = -1;

bool holdHere(Place &p)
{
    parentHold = std::make_unique<FileHold>(p.file);
    p.holder = ::getpid();
    return parentHold->held();
}

// Writes lines into the lock and holds it as a holder would.
bool lockHere(const QString &lock, const QByteArray &lines)
{
    if (!writeFile(lock, lines))
        return false;
    parentLock = ::open(local(lock).constData(), O_RDONLY | O_CLOEXEC);
    return parentLock >= 0 && ::flock(parentLock, LOCK_EX | LOCK_NB) == 0;
}

bool makeSparse(const QString &path, qint64 size)
{
    const int fd = ::open(local(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    return ok;
}

QByteArray garbage(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(std::rand() % 256);
    return bytes;
}

std::unique_ptr<zor::test::SocketNode> socketNode;

const Case kCases[] = {
    {"pipe", Runner::Self, Folder::Closed, [](Place &p) { return zor::test::makeFifo(p.lock); },
     [](const Place &p) { return cannotRead(p, utf8("Это именованный канал, а не файл")); }},
    {"link to a device", Runner::Self, Folder::Closed,
     [](Place &p) { return QFile::link(QStringLiteral("/dev/zero"), p.lock); },
     [](const Place &p) { return cannotRead(p, utf8("Это устройство, а не файл")); }},
    {"socket", Runner::Self, Folder::Closed,
     [](Place &p) {
         socketNode = std::make_unique<zor::test::SocketNode>(p.lock);
         return socketNode->ok();
     },
     [](const Place &p) { return cannotRead(p, utf8("Это сокет, а не файл")); }},
    {"folder", Runner::Self, Folder::Closed, [](Place &p) { return QDir().mkpath(p.lock + QStringLiteral("/inside")); },
     [](const Place &p) { return cannotRead(p, utf8("Это папка, а не файл")); }},
    {"dangling link", Runner::Self, Folder::Closed,
     [](Place &p) { return QFile::link(p.elsewhere + QStringLiteral("/gone.lock"), p.lock); },
     [](const Place &p) {
         return cannotRead(
             p, utf8("Это ссылка на несуществующий файл %1").arg(p.elsewhere + QStringLiteral("/gone.lock")));
     }},
    {"unreadable lock", Runner::UnreadableRun, Folder::Closed,
     [](Place &p) {
         return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL")))
                && QFile::setPermissions(p.lock, QFileDevice::Permissions());
     },
     [](const Place &p) {
         return utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. Нет прав на её чтение.\n"
                     "Если файл не открыт в другом рабочем месте, удалите %2.")
             .arg(p.file, p.lock);
     }},
    // No one holds it: a workbench that has just made it holds it from the
    // moment it opened it, lines or none.
    {"empty lock just made",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, QByteArray()); },
     {}},
    {"empty lock left long ago",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, QByteArray()) && setAge(p.lock, 3600); },
     {}},
    // A link is never followed, whatever it leads to.
    {"link to an empty file left long ago", Runner::Self, Folder::Closed,
     [](Place &p) {
         const QString target = p.elsewhere + QStringLiteral("/empty");
         return writeFile(target, QByteArray()) && setAge(target, 3600) && QFile::link(target, p.lock);
     },
     [](const Place &p) {
         return cannotRead(p, utf8("Это ссылка на %1, а не файл").arg(p.elsewhere + QStringLiteral("/empty")));
     }},
    {"dead process",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     {}},
    {"link to a lock a dead process left elsewhere", Runner::Self, Folder::Closed,
     [](Place &p) {
         const QString target = p.elsewhere + QStringLiteral("/old.lock");
         return writeFile(target, lockText(deadPid(), QStringLiteral("TARNEL"))) && QFile::link(target, p.lock);
     },
     [](const Place &p) {
         return cannotRead(p, utf8("Это ссылка на %1, а не файл").arg(p.elsewhere + QStringLiteral("/old.lock")));
     }},
    {"live process of another program",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(::getpid(), QStringLiteral("TARNEL"))); },
     {}},
    // A holder killed long ago, its number since given to another workbench
    // that holds nothing: the number says nothing, the kernel's lock does.
    {"killed holder's number now another workbench's",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(::getpid(), ownProgram())); },
     {}},
    {"live holder", Runner::Self, Folder::Closed, holdHere,
     [](const Place &p) { return runningWorkbench(p, p.holder); }},
    {"live holder that has not written its lines yet", Runner::Self, Folder::Closed,
     [](Place &p) { return lockHere(p.lock, QByteArray()); }, unnamedWorkbench},
    {"live holder whose lines are cut short", Runner::Self, Folder::Closed,
     [](Place &p) { return lockHere(p.lock, "4242\nTAR"); }, unnamedWorkbench},
    {"holder on another machine", Runner::Self, Folder::Closed,
     [](Place &p) { return lockHere(p.lock, "4242\nTARNEL\nother-machine\n"); },
     [](const Place &p) {
         return utf8("Файл %1 занят другим запущенным рабочим местом (программа TARNEL, процесс 4242 на машине "
                     "other-machine).\nБлокировка %2 снимется, когда оно закроется.")
             .arg(p.file, p.lock);
     }},
    // Its lines name a host, but only the kernel's lock tells whether
    // anyone holds it, and no one does.
    {"lock from another machine that no one holds",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, "4242\nTARNEL\nother-machine\n"); },
     {}},
    // A node beside the lock is nothing to the hold, and stays as it is.
    {"pipe where a takeover was kept",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return zor::test::makeFifo(p.lock + QStringLiteral(".rmlock")); },
     {}},
    // Small, but no lock: someone's own file, neither written nor removed.
    {"garbage as big as a lock", Runner::Self, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, garbage(int(kLockLimit))) && setAge(p.lock, 3600); },
     [](const Place &p) { return notLockLines(p, "1024 байта"); }},
    {"a small file of notes", Runner::Self, Folder::Closed, [](Place &p) { return writeFile(p.lock, kNotes); },
     [](const Place &p) { return notLockLines(p, "34 байта"); }},
    {"garbage a byte bigger than a lock", Runner::Self, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, garbage(int(kLockLimit) + 1)) && setAge(p.lock, 3600); },
     [](const Place &p) { return notALock(p, "1025 байт"); }},
    {"sparse file of 4 GiB", Runner::Self, Folder::Closed, [](Place &p) { return makeSparse(p.lock, qint64(4) << 30); },
     [](const Place &p) { return notALock(p, "4294967296 байт"); }},
    // Its bytes replaced, the file's other name would change too.
    {"small file with another name", Runner::Self, Folder::Closed,
     [](Place &p) {
         const QString other = p.elsewhere + QStringLiteral("/notes.txt");
         return writeFile(other, "keep me\n") && ::link(local(other).constData(), local(p.lock).constData()) == 0;
     },
     [](const Place &p) {
         return utf8(
                    "Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл, у которого есть и другие "
                    "имена (жёсткие ссылки), а блокировка всегда отдельный файл.\nЕсли этот файл не нужен, удалите %2.")
             .arg(p.file, p.lock);
     }},
    // Another user's lock that no one holds: this user may not write it.
    {"dead process, another user's lock, closed folder", Runner::OtherUser, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1").arg(deadPid()), utf8("она принадлежит другому пользователю"));
     }},
    {"dead process, another user's lock, shared folder", Runner::OtherUser, Folder::Shared,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1").arg(deadPid()), utf8("она принадлежит другому пользователю"));
     }},
    {"live process of another program, another user's lock", Runner::OtherUser, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(::getpid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1").arg(::getpid()), utf8("она принадлежит другому пользователю"));
     }},
    {"garbage, another user's", Runner::OtherUser, Folder::Shared,
     [](Place &p) { return writeFile(p.lock, "\x01\x02 no lock\n"); },
     [](const Place &p) { return notLockLines(p, "11 байт"); }},
    {"empty lock, another user's", Runner::OtherUser, Folder::Shared,
     [](Place &p) { return writeFile(p.lock, QByteArray()); },
     [](const Place &p) {
         return utf8("Файл %1 не удаётся занять: его блокировка %2 пуста или испорчена, а заменить её нельзя: она "
                     "принадлежит другому пользователю.\nУдалите %2.")
             .arg(p.file, p.lock);
     }},
    {"live holder of another user", Runner::OtherUser, Folder::Closed, holdHere,
     [](const Place &p) { return runningWorkbench(p, p.holder); }},
};

class FileHoldEdges : public ::testing::TestWithParam<Case>
{
protected:
    // Before the folder goes: the test's own hold lets go of its lock.
    void TearDown() override
    {
        parentHold.reset();
        if (parentLock >= 0)
            ::close(parentLock);
        parentLock = -1;
        socketNode.reset();
    }

    QTemporaryDir dir;
};

// Each case in a folder of its own: the attempt never hangs, and reads and
// keeps little whatever stands there, the refusal says what it is and names
// the lock, and nothing but the child's own lock is written or removed (a
// hold lets go of its lock when it ends).
TEST_P(FileHoldEdges, RefusesWhatStandsInTheWayAndTouchesNothingElse)
{
    const Case &c = GetParam();
    std::unique_ptr<Account> account;
    if (c.runner == Runner::OtherUser || (c.runner == Runner::UnreadableRun && ::geteuid() == 0)) {
        account = otherAccount();
        if (!account)
            GTEST_SKIP() << "another user's lock needs a test run as root, which may act as another user";
    }
    ASSERT_TRUE(dir.isValid());
    Place p;
    p.folder = QFileInfo(dir.filePath(QStringLiteral("place"))).absoluteFilePath();
    p.elsewhere = QFileInfo(dir.filePath(QStringLiteral("elsewhere"))).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(p.folder));
    ASSERT_TRUE(QDir().mkpath(p.elsewhere));
    p.folder = QFileInfo(p.folder).canonicalFilePath();
    p.elsewhere = QFileInfo(p.elsewhere).canonicalFilePath();
    p.file = p.folder + QStringLiteral("/a.zorcfg");
    ASSERT_TRUE(writeFile(p.file, "<x/>"));
    p.lock = FileHold::lockPathOf(p.file);
    ASSERT_EQ(p.lock, p.file + QStringLiteral(".lock"));
    if (account) {
        // The other user reaches the place but may write only where the case says.
        ASSERT_EQ(::chmod(local(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(local(p.folder).constData(), c.folder == Folder::Shared ? 01777 : 0755), 0);
    }
    ASSERT_TRUE(c.setUp(p)) << c.name;
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    const QByteArray targetOfDevice = local(QFile::symLinkTarget(p.lock));

    const Outcome o = holdInChild(p.file, account.get());
    ASSERT_FALSE(o.hung) << c.name << ": the hold did not answer within " << kPatienceMs << " ms";
    ASSERT_TRUE(o.failure.isEmpty()) << c.name << ": " << o.failure.toStdString();
    ASSERT_NE(o.growthKb, -1) << c.name << ": the attempt's peak memory could not be measured";
    EXPECT_LT(o.growthKb, kMemoryGrowthKb) << c.name;
    // A kernel that does not count a process's reads leaves the memory alone
    // to tell.
    if (o.readKb != -1) {
        EXPECT_LT(o.readKb, kReadKb) << c.name;
    }
    const QMap<QString, QByteArray> after = snapshot(dir.path());
    QMap<QString, QByteArray> expected = before;
    if (c.refusal) {
        EXPECT_FALSE(o.held) << c.name;
        EXPECT_EQ(o.refusal.toStdString(), c.refusal(p).toStdString()) << c.name;
    } else {
        EXPECT_TRUE(o.held) << c.name << ": " << o.refusal.toStdString();
        EXPECT_EQ(o.lock.toStdString(), ownLines(o.pid).toStdString()) << c.name;
        // Its own lock, gone with the hold.
        expected.remove(p.lock);
    }
    EXPECT_EQ(describe(after), describe(expected)) << c.name;
    EXPECT_EQ(local(QFile::symLinkTarget(p.lock)), c.refusal ? targetOfDevice : QByteArray()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHoldEdges, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return testName(info.param.name); });

// A place of its own for the tests below.
struct Spot
{
    QTemporaryDir dir;
    Place p;

    bool make()
    {
        if (!dir.isValid())
            return false;
        p.folder = QFileInfo(dir.path()).canonicalFilePath();
        p.file = p.folder + QStringLiteral("/a.zorcfg");
        p.lock = FileHold::lockPathOf(p.file);
        return writeFile(p.file, "<x/>");
    }
    QStringList names() const
    {
        return QDir(p.folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// A plain file and a pipe swapped at the lock's place, as fast as a child
// can rename them, while 100 starts run one after another: none waits on the
// pipe (each would be killed after kPatienceMs), each holds the file or is
// refused with a true text.  The slowest is printed for the record; the
// starts' times under a swap are the benchmark's.
TEST(FileHoldSwap, APipeSwappedInNeverHangsAStart)
{
    Spot f;
    ASSERT_TRUE(f.make());
    const QString spare = f.p.folder + QStringLiteral("/swap.spare");
    zor::test::PipeSwapper swapper(f.p.lock, spare);
    ASSERT_TRUE(swapper.ok()) << "the swapper does not run";
    const QString pipeText = cannotRead(f.p, utf8("Это именованный канал, а не файл"));
    const QString churnText = utf8("Файл %1 не удаётся занять: его блокировку %2 раз за разом создают и удаляют "
                                   "другие программы. Повторите попытку.")
                                  .arg(f.p.file, f.p.lock);
    int held = 0;
    int refusedAsPipe = 0;
    int refusedAsChurn = 0;
    qint64 slowest = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Outcome o = holdInChild(f.p.file, nullptr);
        ASSERT_FALSE(o.hung) << "attempt " << attempt << " did not answer within " << kPatienceMs << " ms";
        ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
        slowest = std::max(slowest, o.ms);
        // The lines of a hold are not looked at: the file it wrote them
        // into may have been renamed away before they were read.
        if (o.held) {
            ++held;
        } else if (o.refusal == pipeText) {
            ++refusedAsPipe;
        } else if (o.refusal == churnText) {
            ++refusedAsChurn;
        } else {
            ADD_FAILURE() << "attempt " << attempt << ": " << o.refusal.toStdString();
        }
    }
    swapper.stop();
    EXPECT_EQ(held + refusedAsPipe + refusedAsChurn, 100);
    std::cout << "held " << held << ", refused as a pipe " << refusedAsPipe << ", as changing " << refusedAsChurn
              << ", slowest " << slowest << " ms\n";
}

// A pipe and the lock file exchanged at the lock's place, each swap one
// rename, as fast as a child can, while holds in this process begin and end
// one after another: an end removes its own lock file and nothing else, so
// the one pipe is still there when the swapper stops, and nothing but the
// file, its lock and the swapper's spare name is left in the folder.  The
// swapper rests kSwapPauseUs between swaps: without a rest nearly every
// start meets the pipe or sees its file swapped away after locking it, and
// the ends come a few hundred times more slowly (seconds to minutes, with
// the machine's load); a hold's end still meets a swap often enough that a
// look-then-remove end removed the pipe within 200 ends in every run.  The
// ends to count and the rest: ZOR_TEST_HOLD_ENDS, ZOR_TEST_SWAP_PAUSE_US.
TEST(FileHoldSwap, AHoldsEndNeverRemovesAPipeSwappedIn)
{
    constexpr int kHoldEnds = 1000;
    constexpr int kSwapPauseUs = 20;
    const auto setting = [](const char *name, int otherwise) {
        return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : otherwise;
    };
    const int wanted = setting("ZOR_TEST_HOLD_ENDS", kHoldEnds);
    const int pauseUs = setting("ZOR_TEST_SWAP_PAUSE_US", kSwapPauseUs);
    Spot f;
    ASSERT_TRUE(f.make());
    const QString spare = f.p.folder + QStringLiteral("/swap.spare");
    zor::test::PipeSwapper swapper(f.p.lock, spare, std::chrono::microseconds(pauseUs));
    ASSERT_TRUE(swapper.ok()) << "the swapper does not run";
    int ends = 0;
    int refused = 0;
    int unheld = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(120);
    while (ends < wanted && std::chrono::steady_clock::now() < deadline) {
        try {
            FileHold hold(f.p.file);
            if (hold.held())
                ++ends;
            else
                ++unheld;
        } catch (const FileInUse &) {
            ++refused;
        }
    }
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    swapper.stop();
    std::cout << ends << " ends of a hold, " << refused << " starts refused, in " << ms << " ms (a rest of " << pauseUs
              << " µs between swaps)\n";
    EXPECT_EQ(ends, wanted);
    EXPECT_EQ(unheld, 0);
    int pipes = 0;
    for (const QString &name : f.names()) {
        const QString path = f.p.folder + QLatin1Char('/') + name;
        if (zor::test::isFifo(path) && !QFileInfo(path).isSymLink())
            ++pipes;
        EXPECT_TRUE(path == f.p.file || path == f.p.lock || path == spare) << name.toStdString();
    }
    EXPECT_EQ(pipes, 1);
}

// A start that cannot make its lock file, though the folder could keep one
// (the descriptor table full, a lock name longer than the file system takes,
// no free inodes), or cannot open the one left there, is refused naming the
// lock and the system's error, and leaves nothing of its own behind:
// unheld, it would let a second workbench hold the file and have its work
// overwritten at the first one's close.
struct LockFailure
{
    const char *name;
    const char *verb; // what cannot be done with the lock
    int error;        // what the system says
    bool lockLeft;    // a lock file stands there before (and after)
    // The configuration file's name in the folder.
    std::function<QString(const QString &folder)> fileName;
    // In the child, before its attempt; gets the folder and the file.
    std::function<QByteArray(const QString &folder, const QString &file)> prepare;
};

void PrintTo(const LockFailure &c, std::ostream *os)
{
    *os << c.name;
}

QString plainName(const QString &)
{
    return QStringLiteral("a.zorcfg");
}

// The lowest free descriptor becomes the limit: no file can be opened.
QByteArray fillDescriptorTable(const QString &, const QString &)
{
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest < 0)
        return "no descriptor to start from";
    ::close(lowest);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return "getrlimit";
    limit.rlim_cur = rlim_t(lowest);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? QByteArray() : QByteArray("setrlimit");
}

// The folder becomes a small file system of its own, seen by this child
// alone, that holds the file and no free inode.
QByteArray fillInodes(const QString &folder, const QString &file)
{
    if (::geteuid() != 0)
        return "skip: a file system without free inodes is mounted by root only";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "skip: no mount namespace of its own here: " + QByteArray(std::strerror(errno));
    if (::mount("tmpfs", local(folder).constData(), "tmpfs", 0, "nr_inodes=16,size=1m") != 0)
        return "skip: no tmpfs here: " + QByteArray(std::strerror(errno));
    if (!writeFile(file, "<x/>"))
        return "the file";
    for (int i = 0; i < 100; ++i) {
        const QByteArray filler = local(folder) + "/filler" + QByteArray::number(i);
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == ENOSPC ? QByteArray() : QByteArray("filler: ") + QByteArray(std::strerror(errno));
        ::close(fd);
    }
    return "the inodes never ran out";
}

// A killed workbench's lock file stands there.
QByteArray leaveLockAndFillDescriptorTable(const QString &folder, const QString &file)
{
    if (!writeFile(file + QStringLiteral(".lock"), lockText(deadPid(), QStringLiteral("TARNEL"))))
        return "the lock file";
    return fillDescriptorTable(folder, file);
}

const LockFailure kLockFailures[] = {
    {"descriptor table full", "создать", EMFILE, false, plainName, fillDescriptorTable},
    // Nothing to remove: the text does not say to.
    {"descriptor table full, a lock left behind", "открыть", EMFILE, true, plainName, leaveLockAndFillDescriptorTable},
    {"no free inodes", "создать", ENOSPC, false, plainName, fillInodes},
};

class FileHoldLockFailure : public ::testing::TestWithParam<LockFailure>
{};

TEST_P(FileHoldLockFailure, IsRefusedNamingTheLockAndTheSystemsError)
{
    const LockFailure &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString file = folder + QLatin1Char('/') + c.fileName(folder);
    const QString lock = file + QStringLiteral(".lock");
    ASSERT_TRUE(writeFile(file, "<x/>"));
    const Preparation prepare = c.prepare ? Preparation([&] { return c.prepare(folder, file); }) : Preparation();
    const Outcome o = holdInChild(file, nullptr, {}, prepare);
    if (!o.skipped.isEmpty())
        GTEST_SKIP() << o.skipped.toStdString();
    ASSERT_FALSE(o.hung) << c.name;
    ASSERT_TRUE(o.failure.isEmpty()) << c.name << ": " << o.failure.toStdString();
    EXPECT_FALSE(o.held) << c.name << ": held without a lock, where it must be refused";
    // The system's reason in the program's Russian.
    const char *reason = c.error == EMFILE ? "Программа открыла слишком много файлов"
                         : c.error == ENAMETOOLONG ? "Слишком длинное имя файла"
                         : c.error == ENOSPC       ? "Нет места на диске"
                                                   : "(no text written for this error)";
    EXPECT_EQ(o.refusal.toStdString(), utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя %3. %4.")
                                           .arg(file, lock, utf8(c.verb), utf8(reason))
                                           .toStdString())
        << c.name;
    QStringList left{QFileInfo(file).fileName()};
    if (c.lockLeft)
        left << QFileInfo(lock).fileName();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              left)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHoldLockFailure, ::testing::ValuesIn(kLockFailures),
                         [](const ::testing::TestParamInfo<LockFailure> &info) { return testName(info.param.name); });

// A holder killed (SIGKILL) and not yet waited for by its parent, as when
// the one who started it has not looked yet: its lock was the kernel's and
// went with it, so the next start holds the file at once (one that waited
// for the holder would be killed as hung), takes the lock file it left as its
// own and removes it at its end.
TEST(FileHoldKilled, TheNextStartHoldsTheFileAtOnce)
{
    Spot f;
    ASSERT_TRUE(f.make());
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        try {
            FileHold hold(f.p.file);
            if (hold.held() && ::write(ready[1], "h", 1) == 1)
                for (;;)
                    ::pause();
        } catch (...) {}
        ::_exit(1);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char answer = 0;
    const bool holding = ::poll(&wait, 1, kPatienceMs) == 1 && ::read(ready[0], &answer, 1) == 1 && answer == 'h';
    ::close(ready[0]);
    if (!holding) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        FAIL() << "the holder did not hold the file";
    }
    ASSERT_TRUE(readFile(f.p.lock).startsWith(QByteArray::number(holder) + '\n'));
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(holder), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(info.si_code, CLD_KILLED);

    const Outcome o = holdInChild(f.p.file, nullptr);
    ::waitpid(holder, nullptr, 0);
    ASSERT_FALSE(o.hung);
    ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    EXPECT_TRUE(o.held) << o.refusal.toStdString();
    EXPECT_EQ(o.lock.toStdString(), ownLines(o.pid).toStdString());
    EXPECT_EQ(f.names(), QStringList{QStringLiteral("a.zorcfg")});
}

// Eight starts at once: one holds the file, every other is refused naming it
// (or, when it looked before the holder had written its lines, the running
// workbench without its name), and nothing else is left in the folder.
TEST(FileHoldMeeting, OfStartsAtOnceOneHoldsAndTheOthersNameIt)
{
    Spot f;
    ASSERT_TRUE(f.make());
    constexpr int kStarts = 8;
    int go[2];
    int done[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    struct Start
    {
        pid_t pid = -1;
        int report = -1;
    };
    Start starts[kStarts];
    for (Start &s : starts) {
        int channel[2];
        ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
        s.pid = ::fork();
        ASSERT_GE(s.pid, 0);
        if (s.pid == 0) {
            ::close(go[1]);
            ::close(done[1]);
            ::close(channel[0]);
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1)
                ::_exit(1);
            QByteArray report;
            std::unique_ptr<FileHold> hold;
            try {
                hold = std::make_unique<FileHold>(f.p.file);
                report = "held";
            } catch (const FileInUse &e) {
                report = QByteArray("refused\n") + e.what();
            }
            [[maybe_unused]] const ssize_t n = ::write(channel[1], report.constData(), std::size_t(report.size()));
            ::close(channel[1]);
            // Held until the test has every answer.
            [[maybe_unused]] const ssize_t end = ::read(done[0], &byte, 1);
            hold.reset();
            ::_exit(0);
        }
        ::close(channel[1]);
        s.report = channel[0];
    }
    ::close(go[0]);
    ::close(done[0]);
    ASSERT_EQ(::write(go[1], "gggggggg", kStarts), kStarts);
    ::close(go[1]);
    QList<QByteArray> reports;
    pid_t winner = -1;
    for (const Start &s : starts) {
        QByteArray report;
        for (;;) {
            pollfd wait{s.report, POLLIN, 0};
            if (::poll(&wait, 1, kPatienceMs) != 1)
                break;
            char buffer[4096];
            const ssize_t n = ::read(s.report, buffer, sizeof buffer);
            if (n <= 0)
                break;
            report.append(buffer, int(n));
        }
        ::close(s.report);
        if (report == "held") {
            EXPECT_EQ(winner, -1) << "two starts hold the file";
            winner = s.pid;
        }
        reports << report;
    }
    const QByteArray lines = readFile(f.p.lock);
    ::close(done[1]);
    for (const Start &s : starts)
        ::waitpid(s.pid, nullptr, 0);
    ASSERT_NE(winner, -1) << "no start holds the file";
    EXPECT_EQ(lines, ownLines(winner));
    const QByteArray named = "refused\n" + runningWorkbench(f.p, winner).toUtf8();
    const QByteArray unnamed = "refused\n" + unnamedWorkbench(f.p).toUtf8();
    for (const QByteArray &report : reports)
        EXPECT_TRUE(report == "held" || report == named || report == unnamed) << report.toStdString();
    EXPECT_EQ(f.names(), QStringList{QStringLiteral("a.zorcfg")});
}

// A hold's end removes its lock file only while the lock's place names it:
// a file put there since is someone else's and stays.
TEST(FileHoldEnd, RemovesOnlyItsOwnLockFile)
{
    Spot f;
    ASSERT_TRUE(f.make());
    auto hold = std::make_unique<FileHold>(f.p.file);
    ASSERT_TRUE(hold->held());
    const QString other = f.p.folder + QStringLiteral("/other");
    ASSERT_TRUE(writeFile(other, "someone else's\n"));
    ASSERT_EQ(::rename(local(other).constData(), local(f.p.lock).constData()), 0);
    hold.reset();
    EXPECT_EQ(readFile(f.p.lock), QByteArray("someone else's\n"));

    // Its own is removed.
    ASSERT_EQ(::unlink(local(f.p.lock).constData()), 0);
    hold = std::make_unique<FileHold>(f.p.file);
    ASSERT_TRUE(hold->held());
    EXPECT_EQ(readFile(f.p.lock), ownLines(::getpid()));
    hold.reset();
    EXPECT_EQ(f.names(), QStringList{QStringLiteral("a.zorcfg")});
}

// Every name the file system takes is held, up to its longest: where
// "<name>.lock" would be too long, the lock's name is cut short, with a
// digest of the whole name, and still ends in ".lock".  A second holder is
// refused naming it, and every name of the file (a link, a path through
// "..") gives the same lock.
class FileHoldLongName : public ::testing::TestWithParam<int>
{};

TEST_P(FileHoldLongName, IsHeldUnderALockNameThatFits)
{
    Spot f;
    ASSERT_TRUE(f.make());
    const long longest = ::pathconf(local(f.p.folder).constData(), _PC_NAME_MAX);
    ASSERT_GT(longest, 100);
    const int length = int(longest) + GetParam();
    // Two names alike but for their last letter, too long for ".lock".
    const QString name = QString(length - 7, QLatin1Char('n')) + QStringLiteral(".zorcfg");
    const QString twin = QString(length - 7, QLatin1Char('n')) + QStringLiteral(".zorcfG");
    const QString file = f.p.folder + QLatin1Char('/') + name;
    ASSERT_EQ(local(name).size(), length);
    ASSERT_TRUE(writeFile(file, "<x/>"));
    ASSERT_TRUE(writeFile(f.p.folder + QLatin1Char('/') + twin, "<x/>"));

    const QString lock = FileHold::lockPathOf(file);
    const QString lockName = QFileInfo(lock).fileName();
    EXPECT_EQ(QFileInfo(lock).path(), f.p.folder);
    EXPECT_LE(local(lockName).size(), longest);
    EXPECT_TRUE(lockName.endsWith(QStringLiteral(".lock"))) << lockName.toStdString();
    EXPECT_TRUE(lockName.startsWith(name.left(100))) << lockName.toStdString();
    EXPECT_NE(FileHold::lockPathOf(f.p.folder + QLatin1Char('/') + twin), lock);
    ASSERT_TRUE(QDir().mkpath(f.p.folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(file, f.p.folder + QStringLiteral("/sub/link")));
    EXPECT_EQ(FileHold::lockPathOf(f.p.folder + QStringLiteral("/sub/link")), lock);
    EXPECT_EQ(FileHold::lockPathOf(f.p.folder + QStringLiteral("/sub/../") + name), lock);

    auto hold = std::make_unique<FileHold>(file);
    ASSERT_TRUE(hold->held());
    EXPECT_EQ(hold->lockPath(), lock);
    EXPECT_EQ(readFile(lock), ownLines(::getpid(), local(lockName)));
    f.p.file = file;
    f.p.lock = lock;
    const Outcome second = holdInChild(f.p.folder + QStringLiteral("/sub/link"), nullptr);
    ASSERT_FALSE(second.hung);
    EXPECT_FALSE(second.held);
    f.p.file = f.p.folder + QStringLiteral("/sub/link");
    EXPECT_EQ(second.refusal.toStdString(), runningWorkbench(f.p, ::getpid()).toStdString());
    hold.reset();
    EXPECT_FALSE(QFileInfo::exists(lock));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FileHoldLongName, ::testing::Values(-4, -2, 0),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("NAME_MAX")
                                                    : "NAME_MAX_less_" + std::to_string(-info.param);
                         });

// A configuration named by a link to a file not there yet (the file is made
// through the link later) has the lock its real name has, before and after
// the file is made, so that a workbench started on either name is refused
// while another holds the file.
TEST(FileHoldLink, ToAFileNotThereYetGivesTheRealNamesLock)
{
    Spot f;
    ASSERT_TRUE(f.make());
    const QString real = f.p.folder + QStringLiteral("/real.zorcfg");
    const QString link = f.p.folder + QStringLiteral("/link.zorcfg");
    const QString hop = f.p.folder + QStringLiteral("/hop.zorcfg");
    ASSERT_TRUE(QFile::link(QStringLiteral("real.zorcfg"), hop));
    ASSERT_TRUE(QFile::link(QStringLiteral("hop.zorcfg"), link));
    const QString before = FileHold::lockPathOf(link);
    auto hold = std::make_unique<FileHold>(link);
    ASSERT_TRUE(hold->held());
    ASSERT_TRUE(writeFile(link, "<x/>"));
    ASSERT_TRUE(QFileInfo(real).isFile());
    EXPECT_EQ(before, FileHold::lockPathOf(real));
    const Outcome o = holdInChild(real, nullptr);
    ASSERT_FALSE(o.hung);
    EXPECT_FALSE(o.held) << "two holds of one file: " << before.toStdString() << " and the real name's";
    f.p.file = real;
    f.p.lock = FileHold::lockPathOf(real);
    EXPECT_EQ(o.refusal.toStdString(), runningWorkbench(f.p, ::getpid()).toStdString());
}

// Holds file in a child that waits, holding it, until the test lets go
// (closes *release); its number, or -1.
pid_t holdInWaitingChild(const QString &file, int *release)
{
    int ready[2];
    int done[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0)
        return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        try {
            FileHold hold(file);
            char byte = 0;
            if (hold.held() && ::write(ready[1], "h", 1) == 1) [[maybe_unused]]
                const ssize_t end = ::read(done[0], &byte, 1);
        } catch (...) {}
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    pollfd wait{ready[0], POLLIN, 0};
    char answer = 0;
    const bool holding = holder > 0 && ::poll(&wait, 1, kPatienceMs) == 1 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    *release = done[1];
    if (!holding && holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        return -1;
    }
    return holder;
}

// The names a hold of file moved its lock file to at its end, as a watch on
// its folder saw them; "(no watch)" or "(not held)" when there was none.
QStringList namesMovedToAtAnEnd(const QString &folder, const QString &file)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, local(folder).constData(), IN_MOVED_TO) < 0) {
        if (watch >= 0)
            ::close(watch);
        return {QStringLiteral("(no watch)")};
    }
    QStringList names;
    if (!FileHold(file).held())
        names << QStringLiteral("(not held)");
    // The kernel queued the events as the end renamed: all are there now.
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0)
                names << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    return names;
}

bool isHiddenShortName(const QString &name)
{
    return QRegularExpression(QStringLiteral("^\\.zor[a-z0-9]{8}$")).match(name).hasMatch();
}

// Every end of a file's hold moves its lock file aside to one short hidden
// name, the same each time and another file's lock's not, so that a start
// finds what a killed end left by that name alone, without reading the
// folder.
TEST(FileHoldEnd, MovesTheLockAsideUnderOneNameOfTheLocksOwn)
{
    Spot f;
    ASSERT_TRUE(f.make());
    const QString other = f.p.folder + QStringLiteral("/b.zorcfg");
    ASSERT_TRUE(writeFile(other, "<x/>"));
    const QStringList first = namesMovedToAtAnEnd(f.p.folder, f.p.file);
    ASSERT_EQ(first.size(), 1) << first.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(isHiddenShortName(first.at(0))) << first.at(0).toStdString();
    EXPECT_EQ(namesMovedToAtAnEnd(f.p.folder, f.p.file).join(QLatin1Char(' ')).toStdString(),
              first.at(0).toStdString());
    const QStringList others = namesMovedToAtAnEnd(f.p.folder, other);
    ASSERT_EQ(others.size(), 1) << others.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(isHiddenShortName(others.at(0))) << others.at(0).toStdString();
    EXPECT_NE(others.at(0).toStdString(), first.at(0).toStdString());
    EXPECT_EQ(f.names().join(QLatin1Char(' ')).toStdString(), "a.zorcfg b.zorcfg");
}

// A holder that is still in its end, holding its lock moved aside, until the
// test lets it go.
struct Ending
{
    pid_t pid = -1;
    int release = -1;
    ~Ending()
    {
        if (release >= 0)
            ::close(release);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

// Holds file in a child and moves its lock file to aside, as its end does
// first; the child is then killed unless ending takes it.  False when the
// child did not hold the file.
bool endHalfWay(const QString &file, const QString &aside, Ending *ending = nullptr)
{
    int release = -1;
    const pid_t holder = holdInWaitingChild(file, &release);
    if (holder <= 0)
        return false;
    const bool moved = ::rename(local(FileHold::lockPathOf(file)).constData(), local(aside).constData()) == 0;
    if (ending != nullptr && moved) {
        ending->pid = holder;
        ending->release = release;
        return true;
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(release);
    return moved;
}

// What stands at a file's lock's aside name when the next start comes.
struct LeftAside
{
    const char *name;
    bool removed;
    // Puts it there (aside, in f's folder); ending keeps a holder that must
    // live on.
    bool (*put)(Spot &f, const QString &aside, Ending *ending);
};

const LeftAside kLeftAsides[] = {
    {"a killed end's lock", true, [](Spot &f, const QString &aside, Ending *) { return endHalfWay(f.p.file, aside); }},
    {"another file's killed end's lock", false,
     [](Spot &f, const QString &aside, Ending *) {
         const QString other = f.p.folder + QStringLiteral("/b.zorcfg");
         return writeFile(other, "<x/>") && endHalfWay(other, aside);
     }},
    {"a lock whose end is under way", false,
     [](Spot &f, const QString &aside, Ending *ending) { return endHalfWay(f.p.file, aside, ending); }},
    {"a killed end's lock with a second name", false,
     [](Spot &f, const QString &aside, Ending *) {
         return endHalfWay(f.p.file, aside)
                && ::link(local(aside).constData(), local(f.p.folder + QStringLiteral("/kept")).constData()) == 0;
     }},
    {"a save's leftover", false,
     [](Spot &, const QString &aside, Ending *) { return writeFile(aside, "<ZOR_CONFIG/>\n"); }},
    {"a pipe", false, [](Spot &, const QString &aside, Ending *) { return zor::test::makeFifo(aside); }},
};

void PrintTo(const LeftAside &c, std::ostream *os)
{
    *os << c.name;
}

class FileHoldLeftAside : public ::testing::TestWithParam<LeftAside>
{};

// A holder killed between moving its lock file aside and removing it left
// the lock under its aside name.  The next start of the same file removes
// it, and nothing else: not another file's lock put there, nor one whose
// holder is still in its end (it holds it), nor a file with another name
// too, nor one in another form, nor a pipe (never waited on).
TEST_P(FileHoldLeftAside, TheNextStartRemovesOnlyAKilledEndsLock)
{
    const LeftAside &c = GetParam();
    Spot f;
    ASSERT_TRUE(f.make());
    const QStringList moved = namesMovedToAtAnEnd(f.p.folder, f.p.file);
    ASSERT_EQ(moved.size(), 1) << moved.join(QLatin1Char(' ')).toStdString();
    const QString aside = f.p.folder + QLatin1Char('/') + moved.at(0);
    Ending ending;
    ASSERT_TRUE(c.put(f, aside, &ending)) << c.name;
    QStringList expected = f.names();
    ASSERT_TRUE(expected.contains(moved.at(0))) << c.name;
    if (c.removed)
        expected.removeAll(moved.at(0));

    const Outcome o = holdInChild(f.p.file, nullptr);
    ASSERT_FALSE(o.hung) << c.name;
    ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    EXPECT_TRUE(o.held) << o.refusal.toStdString();
    EXPECT_EQ(f.names().join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHoldLeftAside, ::testing::ValuesIn(kLeftAsides),
                         [](const ::testing::TestParamInfo<LeftAside> &info) { return testName(info.param.name); });

} // namespace

namespace {

// A process of the test's own that a lock names, killed and reaped when the
// case ends.
class NamedProcess
{
public:
    NamedProcess() = default;
    NamedProcess(const NamedProcess &) = delete;
    NamedProcess &operator=(const NamedProcess &) = delete;
    ~NamedProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

    // Another program, alive: `sleep`.  Empty when it runs, else why not.
    QByteArray startSleep()
    {
        const QByteArray said = start([](int) { ::execlp("sleep", "sleep", "3600", static_cast<char *>(nullptr)); });
        // The report's end came with the program's start (the channel is
        // closed on exec) or with the child's end.
        if (!said.isEmpty() || ::waitpid(pid_, nullptr, WNOHANG) != 0)
            return "no sleep program: " + said;
        return QByteArray();
    }

    // This very program, alive and holding nothing.
    QByteArray startIdle()
    {
        const QByteArray said = start([](int report) {
            if (::write(report, "ready", 5) == 5)
                for (;;)
                    ::pause();
        });
        return said == "ready" ? QByteArray() : "no idle child: " + said;
    }

    // This program holding file, then killed and left unreaped by the test,
    // its parent: a zombie whose lock file stays, its lines naming it.
    QByteArray startKilledHolder(const QString &file)
    {
        const QByteArray said = start([&file](int report) {
            try {
                FileHold hold(file);
                if (hold.held() && ::write(report, "held", 4) == 4)
                    for (;;)
                        ::pause();
            } catch (...) {}
        });
        if (said != "held")
            return "the holder did not hold the file: " + said;
        siginfo_t info{};
        if (::kill(pid_, SIGKILL) != 0 || ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) != 0)
            return "the holder was not killed";
        return QByteArray();
    }

private:
    // Runs body in a child, which may write its report (a word) into the
    // descriptor it is handed; what it wrote, once it wrote or the channel
    // closed (an exec or its end).
    QByteArray start(const std::function<void(int)> &body)
    {
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return "pipe";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(channel[0]);
            body(channel[1]);
            const char failed[] = "failed";
            [[maybe_unused]] const ssize_t n = ::write(channel[1], failed, sizeof failed - 1);
            ::_exit(1);
        }
        ::close(channel[1]);
        if (pid_ < 0) {
            ::close(channel[0]);
            return "fork";
        }
        pollfd wait{channel[0], POLLIN, 0};
        char said[16];
        ssize_t n = -1;
        if (::poll(&wait, 1, kPatienceMs) == 1)
            n = ::read(channel[0], said, sizeof said);
        ::close(channel[0]);
        return n < 0 ? QByteArray("no answer") : QByteArray(said, int(n));
    }

    pid_t pid_ = -1;
};

// What stands at the lock's place of a file whose folder keeps no kernel's
// locks for the process that tries to hold it.
enum class LockLines {
    None,
    LiveHolder,
    Killed,
    OtherMachine,
    TheTrier,
    AnotherProgram,
    ProcessOne,
    IdleOfTheProgram,
    Unreaped
};

struct WithoutKernelLocks
{
    const char *name;
    LockLines lines;
    bool refused; // else the file goes unheld
};

const WithoutKernelLocks kWithoutKernelLocks[] = {
    {"no lock there", LockLines::None, false},
    {"a live workbench holds it", LockLines::LiveHolder, true},
    {"a killed workbench's lock", LockLines::Killed, false},
    {"a live process of another machine named", LockLines::OtherMachine, false},
    {"the trying process itself named", LockLines::TheTrier, false},
    {"its number now another program's (sleep)", LockLines::AnotherProgram, false},
    {"its number now process 1's", LockLines::ProcessOne, false},
    {"its number now a workbench's that holds nothing", LockLines::IdleOfTheProgram, false},
    {"a killed workbench not yet reaped (a zombie)", LockLines::Unreaped, false},
};

class FileHoldWithoutKernelLocks : public ::testing::TestWithParam<WithoutKernelLocks>
{};

} // namespace

// Where the kernel's lock cannot be taken (flock fails with ENOLCK, as on a
// file system without such locks), a lock whose lines name its live holder
// on this machine, not the one trying, is a holder's: the start is refused
// naming it.  A lock whose named process is gone, a zombie, another program
// or this program holding nothing is a leftover, as a killed holder's, and
// like any other lock, or none, leaves the file unheld; nothing at the
// lock's place is changed.
TEST_P(FileHoldWithoutKernelLocks, OnlyALiveHolderNamedInTheLockHoldsTheFile)
{
    const WithoutKernelLocks &c = GetParam();
    Spot f;
    ASSERT_TRUE(f.make());
    std::unique_ptr<FileHold> holder;
    NamedProcess named;
    switch (c.lines) {
    case LockLines::None:
    case LockLines::TheTrier:
        break;
    case LockLines::LiveHolder:
        holder = std::make_unique<FileHold>(f.p.file);
        ASSERT_TRUE(holder->held());
        break;
    case LockLines::Killed:
        ASSERT_TRUE(writeFile(f.p.lock, ownLines(deadPid())));
        break;
    case LockLines::OtherMachine:
        ASSERT_TRUE(writeFile(f.p.lock, QByteArray::number(qint64(::getpid())) + "\nTARNEL\nelsewhere."
                                            + QSysInfo::machineHostName().toUtf8() + "\na.zorcfg.lock\n"));
        break;
    case LockLines::AnotherProgram:
        ASSERT_EQ(named.startSleep().toStdString(), "");
        ASSERT_TRUE(writeFile(f.p.lock, ownLines(named.pid())));
        break;
    case LockLines::ProcessOne:
        ASSERT_TRUE(::kill(1, 0) == 0 || errno == EPERM) << "no process 1";
        ASSERT_TRUE(writeFile(f.p.lock, ownLines(1)));
        break;
    case LockLines::IdleOfTheProgram:
        ASSERT_EQ(named.startIdle().toStdString(), "");
        ASSERT_TRUE(writeFile(f.p.lock, ownLines(named.pid())));
        break;
    case LockLines::Unreaped:
        ASSERT_EQ(named.startKilledHolder(f.p.file).toStdString(), "");
        // Its own lines, left by the kill.
        ASSERT_EQ(readLockLines(f.p.lock).toStdString(), ownLines(named.pid()).toStdString());
        break;
    }
    const QByteArray before = readLockLines(f.p.lock);
    const QString lock = f.p.lock;
    const Outcome o = holdInChild(f.p.file, nullptr, {}, [&]() -> QByteArray {
        if (c.lines == LockLines::TheTrier && !writeFile(lock, ownLines(::getpid())))
            return "the lock";
        return zor::test::refuseKernelLocks() ? QByteArray() : QByteArray("skip: no seccomp filter here");
    });
    if (!o.skipped.isEmpty())
        GTEST_SKIP() << o.skipped.toStdString();
    ASSERT_FALSE(o.hung);
    ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    if (c.refused) {
        EXPECT_FALSE(o.held) << "held beside a live holder";
        EXPECT_EQ(o.refusal.toStdString(), runningWorkbench(f.p, ::getpid()).toStdString());
    } else {
        EXPECT_TRUE(o.held) << o.refusal.toStdString();
        EXPECT_EQ(o.lock.toStdString(), "(no lock file)");
    }
    if (c.lines != LockLines::TheTrier) {
        EXPECT_EQ(readLockLines(f.p.lock).toStdString(), before.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHoldWithoutKernelLocks, ::testing::ValuesIn(kWithoutKernelLocks),
                         [](const ::testing::TestParamInfo<WithoutKernelLocks> &info) {
                             return testName(info.param.name);
                         });

namespace {

// In a child: folder seen at `at` too, as another mount of it, in a mount
// namespace of the child's own (and a user namespace of its own, the same
// user inside, where it is not root).  Empty when done, else "skip: " and
// why not.
QByteArray mountAgainInChild(const QString &folder, const QString &at)
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return "skip: no mount namespace of its own here: " + QByteArray(std::strerror(errno));
    } else {
        const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
        const QByteArray gid = QByteArray::number(qulonglong(::getegid()));
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "skip: no user and mount namespace of its own here: " + QByteArray(std::strerror(errno));
        if (!writeFile(QStringLiteral("/proc/self/setgroups"), "deny")
            || !writeFile(QStringLiteral("/proc/self/uid_map"), uid + ' ' + uid + " 1\n")
            || !writeFile(QStringLiteral("/proc/self/gid_map"), gid + ' ' + gid + " 1\n"))
            return "skip: no user of its own in the namespace here";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(local(folder).constData(), local(at).constData(), nullptr, MS_BIND, nullptr) != 0)
        return "skip: no bind mount here: " + QByteArray(std::strerror(errno));
    return QByteArray();
}

} // namespace

// Every path to a file is one file: a link, its target, a path through "..",
// a relative name, a link to its folder, a link to a file not there yet and
// the file made through it.  A hard link, another name of the same content,
// is a file of its own, and so is another file of the folder.
TEST(FileIdentityOf, EveryPathToAFileIsOneFileAndAHardLinkAnother)
{
    using qvo::io::FileIdentity;
    Spot f;
    ASSERT_TRUE(f.make());
    const QString sub = f.p.folder + QStringLiteral("/sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(QFile::link(QStringLiteral("../a.zorcfg"), sub + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(f.p.folder, f.p.folder + QStringLiteral("/folder link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("later.zorcfg"), f.p.folder + QStringLiteral("/to later")));
    ASSERT_EQ(::link(local(f.p.file).constData(), local(f.p.folder + QStringLiteral("/hard.zorcfg")).constData()), 0);
    const FileIdentity file(f.p.file);
    const QString relative = QDir::current().relativeFilePath(f.p.file);
    ASSERT_FALSE(relative.startsWith(QLatin1Char('/')));
    for (const QString &path : {f.p.file, sub + QStringLiteral("/link"), sub + QStringLiteral("/../a.zorcfg"), relative,
                                f.p.folder + QStringLiteral("/folder link/a.zorcfg")})
        EXPECT_EQ(FileIdentity(path), file) << path.toStdString();
    for (const QString &path : {f.p.folder + QStringLiteral("/hard.zorcfg"), f.p.folder + QStringLiteral("/b.zorcfg"),
                                sub + QStringLiteral("/a.zorcfg")})
        EXPECT_NE(FileIdentity(path), file) << path.toStdString();
    const FileIdentity later(f.p.folder + QStringLiteral("/to later"));
    ASSERT_TRUE(writeFile(f.p.folder + QStringLiteral("/to later"), "<x/>"));
    EXPECT_EQ(later, FileIdentity(f.p.folder + QStringLiteral("/later.zorcfg")));
}

// Another mount of the file's folder (a bind mount, seen by a child alone)
// leads to the same file and the same lock: the child finds the file one
// with its real name, and its hold through that mount is refused naming
// the holder, this process.
TEST(FileIdentityOf, AnotherMountOfTheFolderIsTheSameFile)
{
    Spot f;
    ASSERT_TRUE(f.make());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString at = QFileInfo(elsewhere.path()).canonicalFilePath();
    const QString bound = at + QStringLiteral("/a.zorcfg");
    FileHold hold(f.p.file);
    ASSERT_TRUE(hold.held());
    const QString real = f.p.file;
    const Outcome o = holdInChild(bound, nullptr, {}, [&]() -> QByteArray {
        if (const QByteArray why = mountAgainInChild(f.p.folder, at); !why.isEmpty())
            return why;
        if (qvo::io::FileIdentity(bound) != qvo::io::FileIdentity(real))
            return "another mount of the folder taken for another file";
        return QByteArray();
    });
    if (!o.skipped.isEmpty())
        GTEST_SKIP() << o.skipped.toStdString();
    ASSERT_FALSE(o.hung);
    ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    EXPECT_FALSE(o.held);
    Place p = f.p;
    p.file = bound;
    p.lock = bound + QStringLiteral(".lock");
    EXPECT_EQ(o.refusal.toStdString(), runningWorkbench(p, ::getpid()).toStdString());
}

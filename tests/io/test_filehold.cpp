// The hold of a file against every other workbench, at the edges of what may
// stand at its lock's place: nodes that would hang a reader, links, locks
// that cannot be read or replaced, locks of programs that run and of ones
// that have ended, and two starts meeting at a takeover.  Each attempt runs
// in a child process that the test kills when it does not answer in time, so
// a hang fails the case instead of stopping the run; a child can run as
// another user to meet another user's lock.
#include "filehold.h"
#include "fifo_watchdog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qvo::io::FileHold;
using qvo::io::FileInUse;

namespace {

// Far more than any attempt takes, waits included.
constexpr int kPatienceMs = 30000;

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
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

// A lock as QLockFile writes it, naming pid and program on this machine.
QByteArray lockText(qint64 pid, const QString &program)
{
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Every node below root as lstat sees it, and what it holds: what a hold
// must leave as it was.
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
    QString failure; // the child could not do its part
};

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// Holds file in a child process (as `account` when given), tells what came
// of it and lets go.  A child that has not answered in kPatienceMs is killed.
Outcome holdInChild(const QString &file, const Account *account, const std::function<void(pid_t)> &started = {})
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
            report = "failed\nsetuid";
        } else {
            try {
                FileHold hold(file);
                report = QByteArray("held\n")
                         + (hold.held() ? readFile(hold.lockPath()) : QByteArray("(no lock file)"));
            } catch (const FileInUse &e) {
                report = QByteArray("refused\n") + e.what();
            } catch (const std::exception &e) {
                report = QByteArray("failed\n") + e.what();
            }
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
    const QByteArray kind = report.left(split);
    const QByteArray rest = split < 0 ? QByteArray() : report.mid(split + 1);
    if (kind == "held") {
        outcome.held = true;
        outcome.lock = rest;
    } else if (kind == "refused") {
        outcome.refusal = QString::fromUtf8(rest);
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

// The test process holds the file for as long as the case runs.
std::unique_ptr<FileHold> parentHold;

bool holdHere(Place &p)
{
    parentHold = std::make_unique<FileHold>(p.file);
    p.holder = ::getpid();
    return parentHold->held();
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
    {"empty lock just made", Runner::Self, Folder::Closed, [](Place &p) { return writeFile(p.lock, QByteArray()); },
     [](const Place &p) {
         return utf8("Файл %1 не удаётся занять: его блокировка %2 пуста или испорчена.\n"
                     "Если её не записывает сейчас другое рабочее место, удалите %2.")
             .arg(p.file, p.lock);
     }},
    {"empty lock left long ago",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, QByteArray()) && setAge(p.lock, 3600); },
     {}},
    {"link to an empty file left long ago", Runner::Self, Folder::Closed,
     [](Place &p) {
         const QString target = p.elsewhere + QStringLiteral("/empty");
         return writeFile(target, QByteArray()) && setAge(target, 3600) && QFile::link(target, p.lock);
     },
     [](const Place &p) {
         return utf8("Файл %1 не удаётся занять: его блокировка %2 пуста или испорчена.\n"
                     "Если её не записывает сейчас другое рабочее место, удалите %2.")
             .arg(p.file, p.lock);
     }},
    {"dead process",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     {}},
    {"link to a lock a dead process left elsewhere",
     Runner::Self,
     Folder::Closed,
     [](Place &p) {
         const QString target = p.elsewhere + QStringLiteral("/old.lock");
         return writeFile(target, lockText(deadPid(), QStringLiteral("TARNEL"))) && QFile::link(target, p.lock);
     },
     {}},
    {"live process of another program",
     Runner::Self,
     Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(::getpid(), QStringLiteral("TARNEL"))); },
     {}},
    {"live holder", Runner::Self, Folder::Closed, holdHere,
     [](const Place &p) { return runningWorkbench(p, p.holder); }},
    {"holder on another machine", Runner::Self, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, "4242\nTARNEL\nother-machine\n"); },
     [](const Place &p) {
         return utf8("Файл %1 занят другим запущенным рабочим местом (программа TARNEL, процесс 4242 на машине "
                     "other-machine).\nЕсли там оно уже закрыто, удалите файл %2.")
             .arg(p.file, p.lock);
     }},
    {"pipe where a takeover is kept", Runner::Self, Folder::Closed,
     [](Place &p) { return zor::test::makeFifo(p.lock + QStringLiteral(".rmlock")); },
     [](const Place &p) {
         return utf8("Файл %1 не удаётся занять: рядом с его блокировкой %2 стоит %3. Это именованный канал, а не "
                     "файл.\nУдалите %3.")
             .arg(p.file, p.lock, p.lock + QStringLiteral(".rmlock"));
     }},
    {"dead process, another user's lock, closed folder", Runner::OtherUser, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1").arg(deadPid()), utf8("нет прав на запись в папку %1").arg(p.folder));
     }},
    {"dead process, another user's lock, shared folder", Runner::OtherUser, Folder::Shared,
     [](Place &p) { return writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1").arg(deadPid()), utf8("она принадлежит другому пользователю"));
     }},
    {"live process of another program, another user's lock", Runner::OtherUser, Folder::Closed,
     [](Place &p) { return writeFile(p.lock, lockText(::getpid(), QStringLiteral("TARNEL"))); },
     [](const Place &p) {
         return leftBehind(p, utf8("процесс %1; под этим номером теперь работает %2").arg(::getpid()).arg(ownProgram()),
                           utf8("нет прав на запись в папку %1").arg(p.folder));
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
        socketNode.reset();
    }

    QTemporaryDir dir;
};

// Each case in a folder of its own: nothing hangs, the refusal says what it
// is and names the lock, and nothing but the child's own lock is written or
// removed (a hold lets go of its lock when it ends).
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
    const QMap<QString, QByteArray> after = snapshot(dir.path());
    QMap<QString, QByteArray> expected = before;
    if (c.refusal) {
        EXPECT_FALSE(o.held) << c.name;
        EXPECT_EQ(o.refusal.toStdString(), c.refusal(p).toStdString()) << c.name;
    } else {
        EXPECT_TRUE(o.held) << c.name << ": " << o.refusal.toStdString();
        EXPECT_TRUE(o.lock.startsWith(QByteArray::number(o.pid) + '\n')) << c.name << ": " << o.lock.toStdString();
        // Its own lock, gone with the hold.
        expected.remove(p.lock);
    }
    EXPECT_EQ(describe(after), describe(expected)) << c.name;
    EXPECT_EQ(local(QFile::symLinkTarget(p.lock)), c.refusal ? targetOfDevice : QByteArray()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHoldEdges, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *ch = info.param.name; *ch != 0; ++ch)
                                 name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             return name;
                         });

// Waits for `count` closings of path after reading it; false on a time-out.
bool waitForReads(int watch, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    int seen = 0;
    while (seen < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - std::chrono::steady_clock::now());
        pollfd wait{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            return false;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & IN_CLOSE_NOWRITE) != 0)
                ++seen;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}

// Two starts find a lock a dead workbench left: one (here, the test itself)
// takes it over while the other looks.  The other is refused naming the one
// that now holds the file, not the dead one it read first.
TEST(FileHoldTakeover, TheOneThatLosesNamesTheWinner)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Place p;
    p.folder = QFileInfo(dir.path()).canonicalFilePath();
    p.file = p.folder + QStringLiteral("/a.zorcfg");
    ASSERT_TRUE(writeFile(p.file, "<x/>"));
    p.lock = FileHold::lockPathOf(p.file);
    ASSERT_TRUE(writeFile(p.lock, lockText(deadPid(), QStringLiteral("TARNEL"))));
    // The winner has begun its takeover: it holds the lock of the takeover.
    QLockFile taking(p.lock + QStringLiteral(".rmlock"));
    ASSERT_TRUE(taking.tryLock(0));
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, local(p.lock).constData(), IN_CLOSE_NOWRITE), 0);
    const QByteArray winner = lockText(::getpid(), ownProgram());
    bool replaced = false;

    const Outcome o = holdInChild(p.file, nullptr, [&](pid_t) {
        // The loser has failed, read the dead one's lock and read it again:
        // only now does the winner put its own in place (at once, by a
        // rename, as a lock is never half there) and end its takeover.
        if (!waitForReads(watch, 3))
            return;
        const QString fresh = p.folder + QStringLiteral("/winner.tmp");
        replaced = writeFile(fresh, winner) && ::rename(local(fresh).constData(), local(p.lock).constData()) == 0;
        taking.unlock();
    });
    ::close(watch);
    ASSERT_FALSE(o.hung);
    ASSERT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(o.held);
    EXPECT_EQ(o.refusal.toStdString(), runningWorkbench(p, ::getpid()).toStdString());
    EXPECT_EQ(readFile(p.lock), winner);
    EXPECT_EQ(QDir(p.folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.zorcfg"), QStringLiteral("a.zorcfg.lock")}));
}

} // namespace

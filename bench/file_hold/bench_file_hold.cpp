// The configuration file's lock (FileHold): its take (the constructor) and
// its end (the destructor), each timed alone, in a folder holding only the
// file and in one with 20,000 other files beside it (100,000 with --large),
// on the temporary folder's file system and on /dev/shm (tmpfs) where there
// is one, or in the folders named on the command line.  A configuration
// kept in a large folder pays the take at every start and every save.
// Then the device session's save of a held configuration (the default one,
// loaded through a link and saved under the link's name): one that finds the
// file holding its bytes already (the transmitter window's quiet save while
// nothing changed) and one that replaces it (a change every time).
// Then, in the temporary folder, a start (the take, held or refused) with
// each thing that may stand at the lock's place, and starts while a pipe and
// a plain file are swapped there as fast as a child can: a start answers at
// once whatever it meets, which the tests, on a machine of any load, leave
// to this program.
// Run: build/bench-bin/file_hold_bench [--large] [folder...]
#include "devicesession.h"
#include "fifo_watchdog.h"
#include "filehold.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBeside = 20000;
constexpr int kLargeBeside = 100000;
// Takes and ends timed per folder, after a few untimed ones.
constexpr int kRuns = 300;
constexpr int kWarmUp = 20;

using Clock = std::chrono::steady_clock;

double usSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Spread
{
    double min, median, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Empty files named as a user's folder might hold them.
bool fillFolder(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(folder) + "/measurement-" + QByteArray::number(i) + ".dat";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Times kRuns takes and ends of the lock of a file in a fresh folder below
// root with `beside` other files; prints one line.  False when the folder
// cannot be made or the file is not held.
bool measure(const QString &root, const char *where, int beside)
{
    QTemporaryDir dir(root + QStringLiteral("/file_hold_bench-XXXXXX"));
    if (!dir.isValid() || !fillFolder(dir.path(), beside)) {
        std::fprintf(stderr, "no folder with %d files below %s\n", beside, qPrintable(root));
        return false;
    }
    const QString file = dir.filePath(QStringLiteral("a.zorcfg"));
    QFile made(file);
    if (!made.open(QIODevice::WriteOnly) || made.write("<x/>\n") != 5)
        return false;
    made.close();
    std::vector<double> takes, ends;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        const Clock::time_point t0 = Clock::now();
        auto hold = std::make_unique<qvo::io::FileHold>(file);
        const double take = usSince(t0);
        if (!hold->held()) {
            std::fprintf(stderr, "the file in %s is not held\n", qPrintable(dir.path()));
            return false;
        }
        const Clock::time_point t1 = Clock::now();
        hold.reset();
        const double end = usSince(t1);
        if (run >= kWarmUp) {
            takes.push_back(take);
            ends.push_back(end);
        }
    }
    const Spread t = spread(takes);
    const Spread e = spread(ends);
    std::printf("  %-24s %6d beside  take %8.1f %8.1f %8.1f us   end %8.1f %8.1f %8.1f us\n", where, beside, t.min,
                t.median, t.max, e.min, e.median, e.max);
    return true;
}

// Times kRuns saves of the session's held configuration in a fresh folder
// below root; prints one line per kind of save.
bool measureSaves(const QString &root, const char *where)
{
    QTemporaryDir dir(root + QStringLiteral("/file_hold_bench-XXXXXX"));
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("real")))
        return false;
    const QString real = dir.filePath(QStringLiteral("real/a.zorcfg"));
    const QString link = dir.filePath(QStringLiteral("a.zorcfg"));
    if (!QFile::link(QStringLiteral("real/a.zorcfg"), link))
        return false;
    DeviceSession &session = DeviceSession::instance();
    const std::string name = QFile::encodeName(link).toStdString();
    try {
        session.saveConfigFileAs(name);
        session.confFile()->load(name);
        session.holdConfigFile(name);
        for (const bool change : {false, true}) {
            std::vector<double> saves;
            for (int run = 0; run < kWarmUp + kRuns; ++run) {
                if (change)
                    session.config()->rsname = run % 2 == 0 ? "a" : "b";
                const Clock::time_point t0 = Clock::now();
                session.saveConfigFile(DeviceSession::Ask::Never);
                if (run >= kWarmUp)
                    saves.push_back(usSince(t0));
            }
            const Spread s = spread(saves);
            std::printf("  %-24s %-16s save %8.1f %8.1f %8.1f us\n", where, change ? "replaced" : "unchanged", s.min,
                        s.median, s.max);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the save in %s failed: %s\n", qPrintable(dir.path()), e.what());
        return false;
    }
    session.releaseOtherConfigFiles();
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A process number no process can have: above the system's largest.
QByteArray deadPid()
{
    QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
    bool ok = false;
    const qint64 value = max.open(QIODevice::ReadOnly) ? max.readAll().trimmed().toLongLong(&ok) : 0;
    return QByteArray::number(ok ? value + 1 : 4194305);
}

bool nothingAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0;
}

// Held for the whole run, so that a start meets a live holder.
int liveHolder = -1;

// What may stand at the lock's place, put there (again) whenever nothing
// does: a start that holds the file removes its lock at its end.  A killed
// holder leaves what a dead process does: its lock file, the kernel's lock
// gone with it.
struct Standing
{
    const char *name;
    std::function<bool(const QString &file, const QString &lock)> put;
};

const Standing kStandings[] = {
    {"nothing", [](const QString &, const QString &) { return true; }},
    {"empty lock just made", [](const QString &, const QString &lock) { return writeFile(lock, QByteArray()); }},
    {"lock a dead process left",
     [](const QString &, const QString &lock) {
         return writeFile(lock, deadPid() + "\nTARNEL\n" + QSysInfo::machineHostName().toUtf8() + '\n'
                                    + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
     }},
    {"live holder",
     [](const QString &, const QString &lock) {
         if (!writeFile(lock, "4242\nTARNEL\nother-machine\n"))
             return false;
         liveHolder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
         return liveHolder >= 0 && ::flock(liveHolder, LOCK_EX | LOCK_NB) == 0;
     }},
    {"pipe", [](const QString &, const QString &lock) { return zor::test::makeFifo(lock); }},
    {"link to a device", [](const QString &, const QString &lock) { return QFile::link("/dev/zero", lock); }},
    {"folder", [](const QString &, const QString &lock) { return QDir().mkpath(lock); }},
    {"garbage a byte bigger than a lock",
     [](const QString &, const QString &lock) { return writeFile(lock, QByteArray(1025, '\x01')); }},
    {"sparse file of 4 GiB",
     [](const QString &, const QString &lock) {
         QFile big(lock);
         return big.open(QIODevice::WriteOnly) && big.resize(qint64(4) << 30);
     }},
};

// Times kRuns starts with `what` at the lock's place, or with a pipe and a
// plain file swapped there when what is null, in a fresh folder below root;
// prints one line.  False when the place cannot be made.
bool measureStart(const QString &root, const Standing *what)
{
    QTemporaryDir dir(root + QStringLiteral("/file_hold_bench-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("a.zorcfg"));
    if (!dir.isValid() || !writeFile(file, "<x/>\n")) {
        std::fprintf(stderr, "no folder below %s\n", qPrintable(root));
        return false;
    }
    const QString lock = qvo::io::FileHold::lockPathOf(file);
    std::unique_ptr<zor::test::PipeSwapper> swapper;
    if (what == nullptr) {
        swapper = std::make_unique<zor::test::PipeSwapper>(lock, dir.filePath(QStringLiteral("swap.spare")));
        if (!swapper->ok()) {
            std::fprintf(stderr, "the swapper does not run\n");
            return false;
        }
    }
    std::vector<double> takes;
    int held = 0;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        if (what != nullptr && nothingAt(lock) && !what->put(file, lock)) {
            std::fprintf(stderr, "%s cannot be put at %s\n", what->name, qPrintable(lock));
            return false;
        }
        const Clock::time_point t0 = Clock::now();
        std::unique_ptr<qvo::io::FileHold> hold;
        try {
            hold = std::make_unique<qvo::io::FileHold>(file);
        } catch (const qvo::io::FileInUse &) {}
        const double take = usSince(t0);
        if (run >= kWarmUp) {
            takes.push_back(take);
            held += hold && hold->held() ? 1 : 0;
        }
        hold.reset();
    }
    if (liveHolder >= 0) {
        ::close(liveHolder);
        liveHolder = -1;
    }
    swapper.reset();
    const Spread t = spread(takes);
    std::printf("  %-36s start %8.1f %8.1f %8.1f us   held %3d of %d\n",
                what != nullptr ? what->name : "a pipe swapped in", t.min, t.median, t.max, held, kRuns);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int largest = kBeside;
    QStringList roots;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            largest = kLargeBeside;
        else
            roots << QFile::decodeName(argv[i]);
    }
    if (roots.isEmpty()) {
        roots << QDir::tempPath();
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            roots << QStringLiteral("/dev/shm");
    }
    std::printf("Lock of a configuration file, %d takes and ends (min, median, max):\n", kRuns);
    bool ok = true;
    for (const QString &root : roots) {
        const QByteArray where = QFile::encodeName(root);
        for (const int beside : {0, largest})
            ok = measure(root, where.constData(), beside) && ok;
    }
    std::printf("Save of the held configuration under a link's name, %d saves (min, median, max):\n", kRuns);
    for (const QString &root : roots)
        ok = measureSaves(root, QFile::encodeName(root).constData()) && ok;
    std::printf("A start with what stands at the lock's place, %d each (min, median, max):\n", kRuns);
    for (const Standing &what : kStandings)
        ok = measureStart(QDir::tempPath(), &what) && ok;
    ok = measureStart(QDir::tempPath(), nullptr) && ok;
    return ok ? 0 : 1;
}

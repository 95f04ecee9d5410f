// The viewer's memory dump as its dialog runs it after OK, without the
// progress window: 0x40000 words of the simulated module, eight a line
// (32,768 lines of 84 bytes), through MemoryDump::write into a whole-file
// writer, committed.  Timed into a file in the temporary folder, into one on
// /dev/shm (tmpfs) where there is one, or in the folders named on the
// command line, and into /dev/null (a device, written in place), which
// leaves the reads and the formatting: min, median and max of kRuns of the
// wall time and of the process's CPU time (user and system, less at the
// mercy of a shared machine), the places taken in turn, and the write calls
// one dump makes.
// Run: build/bench-bin/viewer_dump_bench [folder...]
#include "kd4device.h"
#include "longwork.h"
#include "memorydump.h"
#include "wholefilewriter.h"

#include <platform/sim.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr const char *kResource = "VXI0::5::INSTR";
constexpr quint32 kStart = 0x400000;
constexpr quint32 kWords = 0x40000;
constexpr int kWidth = 8;
constexpr int kRuns = 11;

using Clock = std::chrono::steady_clock;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The write calls this thread has made so far (-1: not counted here).
qint64 writeCalls()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct Run
{
    double wallMs = -1; // negative: the dump failed
    double cpuMs = 0;
    qint64 writes = 0;
};

Run dumpOnce(const Kd4Device &device, const QString &target)
{
    Run r;
    const qint64 writes = writeCalls();
    const double cpu = cpuMs();
    const Clock::time_point t0 = Clock::now();
    zor::files::WholeFileWriter out(target);
    // Paced as the dialog's run, its window never shown.
    zor::gui::LongWork run(QStringLiteral("bench"), kWords, nullptr, INT_MAX);
    if (!out.open() || MemoryDump::write(device, kStart, kWords, kWidth, out, run) != MemoryDump::Outcome::Done
        || !out.commit())
        return r;
    r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    r.cpuMs = cpuMs() - cpu;
    r.writes = writeCalls() - writes;
    return r;
}

void sortAndPrint(const char *what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("  %s %8.1f %8.1f %8.1f ms", what, v.front(), v[v.size() / 2], v.back());
}

} // namespace

int main(int argc, char **argv)
{
    // The run's pauses for the event loop need one; no window ever shows.
    QCoreApplication app(argc, argv);
    zorsim::resetWorld();
    zorsim::setJournalEnabled(false);
    Kd4Device device;
    if (device.open(kResource) < VI_SUCCESS) {
        std::fprintf(stderr, "the module did not open\n");
        return 1;
    }
    QStringList roots;
    for (int i = 1; i < argc; ++i)
        roots << QFile::decodeName(argv[i]);
    if (roots.isEmpty()) {
        roots << QDir::tempPath();
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            roots << QStringLiteral("/dev/shm");
    }
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    QStringList targets;
    for (const QString &root : roots) {
        folders.push_back(std::make_unique<QTemporaryDir>(root + QStringLiteral("/viewer_dump_bench-XXXXXX")));
        if (!folders.back()->isValid()) {
            std::fprintf(stderr, "no folder below %s\n", qPrintable(root));
            return 1;
        }
        targets << folders.back()->filePath(QStringLiteral("dump.txt"));
    }
    targets << QStringLiteral("/dev/null");
    std::vector<std::vector<double>> wall(std::size_t(targets.size())), cpu(std::size_t(targets.size()));
    std::vector<qint64> writes(std::size_t(targets.size()));
    // One untimed round first: the module's memory and the page cache warm.
    for (int run = -1; run < kRuns; ++run) {
        for (int t = 0; t < targets.size(); ++t) {
            const Run r = dumpOnce(device, targets.at(t));
            if (r.wallMs < 0) {
                std::fprintf(stderr, "the dump into %s failed\n", qPrintable(targets.at(t)));
                return 1;
            }
            if (run >= 0) {
                wall[std::size_t(t)].push_back(r.wallMs);
                cpu[std::size_t(t)].push_back(r.cpuMs);
                writes[std::size_t(t)] = r.writes;
            }
        }
    }
    std::printf("Dump of 0x%X words, %d a line, %d runs (min, median, max):\n", kWords, kWidth, kRuns);
    for (int t = 0; t < targets.size(); ++t) {
        const QString where = t < roots.size() ? roots.at(t) : targets.at(t);
        std::printf("  into %-12s", qPrintable(where));
        sortAndPrint("wall", wall[std::size_t(t)]);
        sortAndPrint("  cpu", cpu[std::size_t(t)]);
        std::printf("  %lld writes\n", static_cast<long long>(writes[std::size_t(t)]));
    }
    return 0;
}

// The viewer's memory dump as its dialog runs it after OK, without the
// progress window: 0x40000 words of the simulated module, eight a line
// (32,768 lines of 84 bytes), through MemoryDump::write into a whole-file
// writer, committed.  Timed into a file in the temporary folder, into one on
// /dev/shm (tmpfs) where there is one, or in the folders named on the
// command line, and into /dev/null (a device, written in place), which
// leaves the reads and the formatting; then the same lines handed to the
// writer alone, without the module: min, median and max of kRuns of the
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
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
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
    double wallMs = -1; // negative: the work failed
    double cpuMs = 0;
    qint64 writes = 0;
};

// One run of work, which writes into target and says whether it did.
Run timed(const std::function<bool(const QString &)> &work, const QString &target)
{
    Run r;
    const qint64 writes = writeCalls();
    const double cpu = cpuMs();
    const Clock::time_point t0 = Clock::now();
    if (!work(target))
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

// kRuns runs of work into each target in turn, after an untimed round (the
// module's memory and the page cache warm); false when one failed.
bool measure(const char *title, const std::function<bool(const QString &)> &work, const QStringList &targets,
             const QStringList &places)
{
    const std::size_t n = std::size_t(targets.size());
    std::vector<std::vector<double>> wall(n), cpu(n);
    std::vector<qint64> writes(n);
    for (int run = -1; run < kRuns; ++run) {
        for (std::size_t t = 0; t < n; ++t) {
            const Run r = timed(work, targets.at(int(t)));
            if (r.wallMs < 0) {
                std::fprintf(stderr, "%s into %s failed\n", title, qPrintable(targets.at(int(t))));
                return false;
            }
            if (run >= 0) {
                wall[t].push_back(r.wallMs);
                cpu[t].push_back(r.cpuMs);
                writes[t] = r.writes;
            }
        }
    }
    std::printf("%s, %d runs (min, median, max):\n", title, kRuns);
    for (std::size_t t = 0; t < n; ++t) {
        std::printf("  into %-12s", qPrintable(places.at(int(t))));
        sortAndPrint("wall", wall[t]);
        sortAndPrint("  cpu", cpu[t]);
        std::printf("  %lld writes\n", static_cast<long long>(writes[t]));
    }
    return true;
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
    const QStringList places = roots + QStringList{QStringLiteral("/dev/null")};
    const auto dump = [&device](const QString &target) {
        zor::files::WholeFileWriter out(target);
        // Paced as the dialog's run, its window never shown.
        zor::gui::LongWork run(QStringLiteral("bench"), kWords, nullptr, INT_MAX);
        return out.open() && MemoryDump::write(device, kStart, kWords, kWidth, out, run) == MemoryDump::Outcome::Done
               && out.commit();
    };
    char title[80];
    std::snprintf(title, sizeof title, "Dump of 0x%X words, %d a line", kWords, kWidth);
    if (!measure(title, dump, targets, places))
        return 1;
    // The writing alone: the dump's lines, as the last dump wrote them,
    // handed over one at a time.
    QFile written(targets.at(0));
    if (!written.open(QIODevice::ReadOnly))
        return 1;
    QList<QByteArray> lines = written.readAll().split('\n');
    lines.removeLast(); // after the last line's end
    for (QByteArray &line : lines)
        line += '\n';
    const auto write = [&lines](const QString &target) {
        zor::files::WholeFileWriter out(target);
        if (!out.open())
            return false;
        for (const QByteArray &line : lines)
            if (!out.write(line))
                return false;
        return out.commit();
    };
    std::snprintf(title, sizeof title, "Its %d lines alone", int(lines.size()));
    if (!measure(title, write, targets, places))
        return 1;
    return 0;
}

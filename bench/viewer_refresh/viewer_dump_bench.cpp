// The viewer's memory dump as its dialog runs it after OK, without the
// progress window: 0x40000 words of the simulated module, eight a line
// (32,768 lines of 84 bytes), through MemoryDump::write into a whole-file
// writer, committed.  Timed into a file in the temporary folder, into one on
// /dev/shm (tmpfs) where there is one, or in the folders named on the
// command line, and into /dev/null (a device, written in place), which
// leaves the reads and the formatting: min, median and max of kRuns, the
// places taken in turn (the machine is shared).
// Run: build/bench-bin/viewer_dump_bench [folder...]
#include "kd4device.h"
#include "longwork.h"
#include "memorydump.h"
#include "wholefilewriter.h"

#include <platform/sim.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr const char *kResource = "VXI0::5::INSTR";
constexpr quint32 kStart = 0x400000;
constexpr quint32 kWords = 0x40000;
constexpr int kWidth = 8;
constexpr int kRuns = 11;

using Clock = std::chrono::steady_clock;

// One dump into target; its wall time in ms, or a negative number when it
// failed.
double dumpOnce(const Kd4Device &device, const QString &target)
{
    const Clock::time_point t0 = Clock::now();
    zor::files::WholeFileWriter out(target);
    // Paced as the dialog's run, its window never shown.
    zor::gui::LongWork run(QStringLiteral("bench"), kWords, nullptr, INT_MAX);
    if (!out.open() || MemoryDump::write(device, kStart, kWords, kWidth, out, run) != MemoryDump::Outcome::Done
        || !out.commit())
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    std::vector<std::vector<double>> times(std::size_t(targets.size()));
    // One untimed round first: the module's memory and the page cache warm.
    for (int run = -1; run < kRuns; ++run) {
        for (int t = 0; t < targets.size(); ++t) {
            const double ms = dumpOnce(device, targets.at(t));
            if (ms < 0) {
                std::fprintf(stderr, "the dump into %s failed\n", qPrintable(targets.at(t)));
                return 1;
            }
            if (run >= 0)
                times[std::size_t(t)].push_back(ms);
        }
    }
    std::printf("Dump of 0x%X words, %d a line, %d runs (min, median, max):\n", kWords, kWidth, kRuns);
    for (int t = 0; t < targets.size(); ++t) {
        std::vector<double> &v = times[std::size_t(t)];
        std::sort(v.begin(), v.end());
        const QString where = t < roots.size() ? roots.at(t) : targets.at(t);
        std::printf("  into %-24s %8.1f %8.1f %8.1f ms\n", qPrintable(where), v.front(), v[v.size() / 2], v.back());
    }
    return 0;
}

// Register and memory viewer figures against the simulated module, through
// the driver library as KD4 links it (no memory manager):
//  - host CPU of one refresh tick (reads and repaint) of page 0 (32 register
//    words), page 1 (15 registers) and a memory page (64 words; also with
//    every word changing), with the module idle and with both buses at full
//    load, as a share of the 250 ms refresh period;
//  - dump and fill throughput over 0x10000 words: the bare device loop, the
//    run paced without a window (formatting and the whole file written
//    included for the dump, as the dialog writes it), and with the progress
//    window shown from the start: the last two differ by what the window
//    costs.
// Run: build/bench-bin/viewer_refresh_bench (offscreen unless a display is set).
#include "kd4device.h"
#include "kd4window.h"
#include "longwork.h"
#include "memorydump.h"
#include "ramview.h"
#include "wholefilewriter.h"

#include <platform/bus/module_bus.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr const char *kResource = "VXI0::5::INSTR";
constexpr double kPeriodUs = 250000.0;
constexpr quint32 kWords = 0x10000;

double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double wallUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both buses busy all the time: an endless frame of 32 data words to
// terminal 5 on bus A while terminal 6 sends 32 words on bus B, every word
// recorded by the monitor (the load of the bus benchmark, on the live clock).
void startFullLoad(zorsim::Module &m)
{
    auto mem = [&](uint32_t a, const std::vector<uint32_t> &w) {
        for (size_t i = 0; i < w.size(); ++i)
            m.writeMemory(a + uint32_t(i), w[i]);
    };
    auto reg = [&](unsigned r, uint32_t v) {
        m.hostWrite16(r + 16, uint16_t(v >> 16));
        m.hostWrite16(r, uint16_t(v));
    };
    mem(0x480000 + 5 * 0x100 + 1 * 8, {1 | 8u << 16, 0x10000u | 5u << 11, 63, 0});
    mem(0x480000 + 6 * 0x100 + 2 * 8 + 4, {1 | 8u << 16, 0x10000u | 6u << 11, 63, 0x486000});
    std::vector<uint32_t> block;
    for (uint32_t i = 0; i < 32; ++i) {
        block.push_back(0x21);
        block.push_back(0x6000 + i);
    }
    mem(0x486000, block);
    std::vector<uint32_t> items{0x21, 0x10000u | 5u << 11 | 1u << 5, 0x21 | 2 | 8 | 8u << 16,
                                0x10000u | 6u << 11 | 0x400 | 2u << 5};
    for (uint32_t i = 0; i < 32; ++i) {
        items.push_back(0x21);
        items.push_back(i);
    }
    mem(0x400000, {1, 3 | uint32_t(items.size()) << 19, 0x100000});
    mem(0x400003, items);
    reg(2, 1u << 5 | 1u << 6);
    reg(10, 0);
    reg(5, 8);
    reg(0, 3);
    reg(5, 0x100);
}

// One tick as the timer runs it: the reads, then the event loop repaints
// what changed.  With `churn` every word of the memory page changes before
// each tick (written directly into the module, outside the measurement), so
// all 64 cells are set and repainted.
void measureTicks(Kd4Window &window, zorsim::Module &module, const char *load)
{
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
    const struct
    {
        int page;
        bool churn;
        const char *name;
    } pages[] = {{0, false, "page 0, 32 register words"},
                 {1, false, "page 1, 15 registers"},
                 {2, false, "memory page, 64 words"},
                 {2, true, "memory page, all changing"}};
    for (const auto &p : pages) {
        tabs->setCurrentIndex(p.page);
        QCoreApplication::processEvents();
        window.refresh(); // the first tick sets every text
        QCoreApplication::processEvents();
        std::vector<double> cpu, wall;
        for (int i = 0; i < 200; ++i) {
            if (p.churn)
                for (uint32_t k = 0; k < 64; ++k)
                    module.writeMemory(0x480000 + k, 0x01010101u * uint32_t(i + 1) + k);
            const double c0 = threadCpuUs(), w0 = wallUs();
            window.refresh();
            QCoreApplication::processEvents();
            cpu.push_back(threadCpuUs() - c0);
            wall.push_back(wallUs() - w0);
        }
        const double c = median(cpu);
        std::printf("  %-10s %-28s cpu %7.1f us  wall %7.1f us  = %.3f %% of the 250 ms period\n", load, p.name, c,
                    median(wall), 100.0 * c / kPeriodUs);
    }
}

// Each variant's wall time, the median over interleaved repetitions (the
// machine is shared): 0 the bare device loop, 1 the run paced without a
// window, 2 the run with the progress window shown from the start.  For the
// paced runs also the share of the run that went to the event loop and the
// window (measured inside the run, so less at the mercy of other load).
struct Figures
{
    double wall[3];
    double paused[3]; // share of the run, per cent
};

template<class Step>
Figures measureRuns(Step step, quint32 words, int repetitions)
{
    std::vector<double> wall[3], paused[3];
    for (int rep = 0; rep < repetitions; ++rep) {
        for (int variant = 0; variant < 3; ++variant) {
            std::unique_ptr<zor::gui::LongWork> run;
            if (variant > 0)
                run = std::make_unique<zor::gui::LongWork>(QStringLiteral("bench"), words, nullptr,
                                                           variant == 1 ? INT_MAX : 0);
            const double w0 = wallUs();
            step(run.get(), words);
            const double us = wallUs() - w0;
            wall[variant].push_back(us);
            paused[variant].push_back(run ? 100.0 * run->pausedNs() / 1e3 / us : 0.0);
            if (variant == 2 && !run->windowShown())
                std::printf("  (the progress window did not show)\n");
        }
    }
    Figures f;
    for (int v = 0; v < 3; ++v) {
        f.wall[v] = median(wall[v]);
        f.paused[v] = median(paused[v]);
    }
    return f;
}

template<class Step>
void report(Step step, const char *what)
{
    const Figures f = measureRuns(step, kWords, 11);
    auto rate = [](double us) { return kWords / (us / 1e6); };
    std::printf("  %-5s bare loop %7.0f words/s, paced without window %7.0f words/s, with window %7.0f words/s\n", what,
                rate(f.wall[0]), rate(f.wall[1]), rate(f.wall[2]));
    std::printf("        event loop and window take %.2f %% of the run with the window (showing it included), "
                "%.2f %% without\n",
                f.paused[2], f.paused[1]);
    // A run long enough that showing the window once weighs little.
    const quint32 longWords = 16 * kWords;
    const Figures g = measureRuns(step, longWords, 3);
    std::printf("        over 0x%X words (%.1f s): %.2f %% with the window, %.2f %% without\n", longWords,
                g.wall[2] / 1e6, g.paused[2], g.paused[1]);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zorsim::resetWorld();
    zorsim::setJournalEnabled(false);

    Kd4Window window;
    window.open_device(QString::fromLatin1(kResource));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the viewer window did not show\n");
        return 1;
    }
    auto module = zorsim::module(kResource);
    window.findChild<RamView *>()->setBase(0x480000);

    std::printf("Refresh tick (median of 200), host CPU of the user-interface thread:\n");
    measureTicks(window, *module, "idle");
    startFullLoad(*module);
    auto *bus = zorsim::bus::busOf(*module);
    const uint64_t words0 = bus->wordsCarried();
    const double t0 = wallUs();
    QTest::qWait(200);
    measureTicks(window, *module, "full load");
    const double seconds = (wallUs() - t0) / 1e6;
    std::printf("  (bus carried %.0f words/s during the full-load ticks)\n",
                double(bus->wordsCarried() - words0) / seconds);
    module->hostWrite16(5 + 16, 0);
    module->hostWrite16(5, 0x20 | 0x80); // controller and monitor off
    window.hide();

    // The dump and fill on their own, as the dialog runs them after OK.
    std::printf("\nDump and fill of 0x%X words (median of 11):\n", kWords);
    Kd4Device own;
    window.close_device();
    if (own.open(kResource) < VI_SUCCESS) {
        std::fprintf(stderr, "the module did not open\n");
        return 1;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no folder for the dump\n");
        return 1;
    }
    const QString dumpFile = folder.filePath(QStringLiteral("dump.txt"));
    report(
        [&](zor::gui::LongWork *run, quint32 words) {
            if (run) {
                zor::files::WholeFileWriter out(dumpFile);
                if (!out.open() || MemoryDump::write(own, 0x400000, words, 8, out, *run) != MemoryDump::Outcome::Done
                    || !out.commit())
                    std::fprintf(stderr, "the dump was not written\n");
            } else {
                for (quint32 a = 0x400000; a < 0x400000 + words; ++a) {
                    ViUInt32 v = 0;
                    own.readRam(a, &v);
                }
            }
        },
        "dump");
    report(
        [&](zor::gui::LongWork *run, quint32 words) {
            if (run) {
                MemoryDump::fill(own, 0x400000, words, 0x5A5A5A5A, *run);
            } else {
                for (quint32 a = 0x400000; a < 0x400000 + words; ++a)
                    own.writeRam(a, 0x5A5A5A5A);
            }
        },
        "fill");
    return 0;
}

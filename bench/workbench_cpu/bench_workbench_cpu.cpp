// The workbench's CPU use, as a share of one core: the main window on the
// simulated module with the demonstration's configuration loaded, first at
// rest (module attached, nothing running), then recording the
// demonstration (group start: the controller's endless 100 ms frame of four
// messages, 40 messages a second, with the monitor's window shown).  Each
// state runs `seconds` (default 10) after a settling second; the figure is the
// process's CPU time over that stretch divided by its wall time, with the
// busiest threads by name.  Goals: under 2 % at rest, under 5 % recording.
//
//   QT_QPA_PLATFORM=offscreen workbench_cpu_bench [seconds]
//   DISPLAY=:N QT_QPA_PLATFORM=xcb workbench_cpu_bench [seconds]
//
// The second form, under Xvfb with a window manager, paints as the
// operator's screen does; offscreen leaves out the window system's share.
#include "proc_cpu.h"

#include "config.h"
#include "deviceactionblock.h"
#include "mt_window_rig.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "tracefile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Share
{
    double percent = 0;
    std::vector<std::pair<double, std::string>> threads; // percent of a core, name
};

// The event loop as the program runs it, blocked until something is due
// (QTest::qWait would wake it every 10 ms and add its own share).
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Share measure(int seconds)
{
    runEvents(1000);
    const auto threads0 = zor::bench::threadCpuSeconds();
    const double cpu0 = zor::bench::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double cpu = zor::bench::processCpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    Share s;
    s.percent = 100 * cpu / elapsed;
    for (const auto &t : zor::bench::threadCpuSeconds()) {
        const auto before = threads0.find(t.first);
        const double used = t.second - (before == threads0.end() ? 0 : before->second);
        if (used > 0)
            s.threads.emplace_back(100 * used / elapsed, t.first);
    }
    std::sort(s.threads.rbegin(), s.threads.rend());
    return s;
}

void print(const char *state, const Share &s, double goal)
{
    std::printf("  %-22s %6.2f %% of a core  (goal < %.0f %%: %.2f of the goal)\n", state, s.percent, goal,
                s.percent / goal);
    for (size_t i = 0; i < s.threads.size() && i < 5; ++i)
        std::printf("      %-18s %6.2f %%\n", s.threads[i].second.c_str(), s.threads[i].first);
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the rig's folders and the settings go there.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("workbench-cpu-XXXXXX")));
    qputenv("HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    mtwindowtest::MainRig rig;
    if (!rig.open() || !rig.load(QStringLiteral(MT_DEMO_CONFIG))) {
        std::fprintf(stderr, "workbench_cpu_bench: the module or the demonstration did not open\n");
        return 1;
    }
    rig.build();
    rig.window->show();

    const Share idle = measure(seconds);

    rig.mtWindow()->subWindow()->show();
    zor::gui::deviceActionBlock->acStartCommon->trigger();
    if (!rig.mtControl()->is_running()) {
        std::fprintf(stderr, "workbench_cpu_bench: the recording did not start\n");
        return 1;
    }
    TraceFile *trace = rig.mtControl()->traceFile();
    runEvents(1000);
    const quint64 before = trace->messageCount();
    QElapsedTimer wall;
    wall.start();
    const Share recording = measure(seconds);
    const double rate = (trace->messageCount() - before) / (wall.nsecsElapsed() / 1e9);
    zor::gui::deviceActionBlock->acStopAll->trigger();

    std::printf("workbench CPU use over %d s a state\n", seconds);
    print("at rest", idle, 2);
    print("recording the demo", recording, 5);
    std::printf("  recorded %.1f messages/s\n", rate);
    rig.close();
    return 0;
}

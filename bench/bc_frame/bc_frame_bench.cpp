// Bus controller figures on a frame of 2000 mixed messages (every format in
// turn, 32 data words where the format has a count), against the simulated
// module through the device session:
//  - the checks a list refresh makes (every message's checkMessage and
//    effectiveGap, every word's wordNeedsDetail) with frameTime;
//  - building the table in host memory;
//  - the whole load, until the module holds the table;
//  - the whole load with 200 chunks (repeat 200 x 1023).
// Run by hand: build/bench-bin/bc_frame_bench.
#include "bc_rig.h"
#include "bccontrol.h"
#include "bcframetable.h"
#include "devicesession.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace bctest;

namespace {

// Derives a message from its index alone, so each run of the program measures the same frame.
// Format changes with every message, bus with every ten, terminal address cycles through 1 to 30:
// i = 13 gives format 4 on bus B for terminal 14.
Msg mixedMessage(int i)
{
    const int format = 1 + i % 10;
    const bool busB = (i / 10) % 2 != 0;
    const unsigned rt = 1 + unsigned(i) % 30;
    std::vector<wgword> data32;
    for (int k = 0; k < 32; ++k)
        data32.push_back(dw(busB, std::uint16_t(i + k)));
    Msg m;
    m.format = format;
    m.busB = busB;
    m.gap = 200;
    // Only the first command word carries the gap; second commands in formats 3 and 8 are built
    // without it.
    const std::uint32_t first = (busB ? kBusB : 0u) | gapField(200);
    switch (format) {
    case 1:
        m.commands = {cw(first, command(rt, false, 1, 0))};
        m.data = data32;
        break;
    case 2:
        m.commands = {cw(first, command(rt, true, 2, 0))};
        break;
    case 3:
        // The second terminal is the next address, wrapping 30 to 1, so the two always differ.
        m.commands = {cw(first, command(rt, false, 3, 0)), cw(busB, command(rt % 30 + 1, true, 4, 0))};
        break;
    case 4:
        m.commands = {cw(first, command(rt, true, 0, 1))};
        break;
    case 5:
        m.commands = {cw(first, command(rt, true, 0, 16))};
        break;
    case 6:
        m.commands = {cw(first, command(rt, false, 0, 17))};
        m.data = {dw(busB, 1)};
        break;
    case 7:
        // Address 31 is the broadcast address, which rt never reaches.
        m.commands = {cw(first, command(31, false, 5, 0))};
        m.data = data32;
        break;
    case 8:
        m.commands = {cw(first, command(31, false, 6, 0)), cw(busB, command(rt, true, 7, 0))};
        break;
    case 9:
        m.commands = {cw(first, command(31, true, 0, 1))};
        break;
    default:
        m.commands = {cw(first, command(31, false, 0, 17))};
        m.data = {dw(busB, 2)};
        break;
    }
    return m;
}

// Milliseconds of each of n runs: the best and the median.
void report(const char *what, int n, const std::function<void()> &run, double limitMs)
{
    // n must be at least 1, because the best and the median are read from the sorted times without
    // a check for none.
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // After sorting, the best is the first entry. For an even n the median is the upper middle
    // one: with 10 runs, the sixth fastest. The limit is only printed, never compared.
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s best %9.3f ms  median %9.3f ms  (target < %g ms)\n", what, ms.front(), ms[ms.size() / 2],
                limitMs);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModuleRig rig;
    if (!rig.open()) {
        std::fprintf(stderr, "the simulated module did not open\n");
        return 1;
    }
    zorsim::setJournalEnabled(false);
    std::vector<Msg> frame;
    for (int i = 0; i < 2000; ++i)
        frame.push_back(mixedMessage(i));
    setFrame(frame);
    zor::device::BcConfig &bc = currentConfig()->bc;
    bc.period = 200000;
    BcControl control(bc.equip());

    std::size_t flagged = 0;
    report(
        "checks of a list refresh, with frameTime", 50,
        [&] {
            // Every result goes into a sum that is printed at the end, so the compiler cannot drop
            // the checks as unused. It starts from frameTime, so it is no count of flagged items.
            std::uint64_t sink = control.frameTime();
            for (std::size_t i = 0; i < bc.messages.size(); ++i) {
                const zor::device::BcMessage *m = bc.messages[i];
                sink += control.checkMessage(m) + control.effectiveGap(int(i));
                for (std::size_t w = 0; w < m->commandwords.size(); ++w)
                    sink += control.wordNeedsDetail(m, false, int(w));
                for (std::size_t w = 0; w < m->datawords.size(); ++w)
                    sink += control.wordNeedsDetail(m, true, int(w));
            }
            flagged = sink;
        },
        10);

    // Keeps the block count of the last build, made before the repeat is raised below.
    std::size_t blocks = 0;
    report(
        "build of the table in host memory", 20,
        [&] { blocks = bcframe::buildPlan(control, bc.messages, bc.repeat).blocks.size(); }, 100);

    bool loaded = true;
    const auto load = [&] {
        // Clearing the loaded state first makes each run start from the same point. One failed
        // load keeps the flag false for all later runs.
        control.set_unloaded();
        control.load();
        loaded = loaded && control.is_loaded();
    };
    report("whole load (until the module holds it)", 10, load, 1000);
    // Set to 204600 only after the earlier figures are taken, so it affects the last one alone.
    bc.repeat = 200 * 1023;
    report("whole load with K = 200", 10, load, 1000);

    std::printf("%zu blocks, %d messages, sum %zu, every load %s\n", blocks, int(bc.messages.size()), flagged,
                loaded ? "succeeded" : "FAILED");
    rig.close();
    // The exit code reflects failed loads, not missed time targets.
    return loaded ? 0 : 1;
}

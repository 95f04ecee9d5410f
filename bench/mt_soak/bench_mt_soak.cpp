// The bus monitor's acquisition held at full load for a long stretch of bus
// time: the operator's soak run, by hand.
//
//   mt_soak [bus seconds, default 3600] [bus seconds a recording, default 60]
//
// The simulated module's controller keeps both buses busy; the control
// records while its thread drains the channel, the bus stepped one second at
// a time as soon as the channel is empty.  The control drains every 50 ms, so
// bus time runs at most about 20 times real time; each line shows the pace it
// reached (bus seconds over wall seconds).  A step of one second of full load
// (1.6 MB) is far within the carrier buffer, so the path is still held to
// drop nothing.  Every recording is started, filled, stopped and checked: the
// words it holds against the words the bus delivered, nothing dropped by the
// module, no box shown.  One line a recording, with the resident and peak
// memory, so that growth over the run shows.  Exit status 1 on any loss.
#include "proc_memory.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "mt_rig.h"
#include "mtcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace mttest;

namespace {

constexpr std::uint64_t kStep = 4000000; // one second of 0.25 us ticks
constexpr std::uint64_t kTicksPerSecond = 4000000;

quint64 recordedWords(const TraceFile &trace)
{
    std::vector<TraceIndexRecord> index(trace.messageCount());
    if (!index.empty() && !trace.readIndex(index.data(), quint32(index.size()), 0))
        return ~quint64(0);
    quint64 words = 0;
    for (const TraceIndexRecord &r : index)
        words += r.word_count;
    return words;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    const long total = argc > 1 ? std::atol(argv[1]) : 3600;
    const long perRecording = argc > 2 ? std::atol(argv[2]) : 60;
    if (total <= 0 || perRecording <= 0) {
        std::fprintf(stderr, "usage: mt_soak [bus seconds] [bus seconds a recording]\n");
        return 2;
    }

    ModuleRig rig;
    if (!rig.open(true)) {
        std::fprintf(stderr, "mt_soak: the simulated module did not open\n");
        return 1;
    }
    // The bus log and the simulator's call journal are the tests' records,
    // not part of what is soaked: left on, they would fill memory and hide
    // any growth of the path itself.
    rig.bus->setLogEnabled(false);
    zorsim::setJournalEnabled(false);
    currentConfig()->common.reset();
    currentConfig()->mt.reset();
    zor::test::ModalAnswerer answerer;
    auto control = std::make_unique<MtControl>(currentConfig()->mt.equip());

    QElapsedTimer wall;
    wall.start();
    bool lost = false;
    quint64 allWords = 0;
    long busSeconds = 0;
    for (int recording = 1; busSeconds < total; ++recording) {
        const quint64 before = rig.bus->recordsDelivered();
        control->start();
        if (!control->is_running()) {
            std::fprintf(stderr, "mt_soak: recording %d did not start\n", recording);
            return 1;
        }
        rig.startFullLoad();
        const std::uint64_t steps = std::uint64_t(perRecording) * kTicksPerSecond / kStep;
        for (std::uint64_t step = 0; step < steps; ++step) {
            rig.bus->advance(kStep);
            while (rig.module->sentPackets() > 0)
                QTest::qWait(2);
        }
        rig.stopFrame();
        control->stop();
        busSeconds += perRecording;

        const quint64 delivered = rig.bus->recordsDelivered() - before;
        const quint64 words = recordedWords(*control->traceFile());
        const bool ok = words == delivered && rig.module->droppedInputs() == 0 && answerer.records().isEmpty();
        lost = lost || !ok;
        allWords += words;
        const long rss = zor::bench::procStatusKiB("VmRSS");
        const long hwm = zor::bench::procStatusKiB("VmHWM");
        std::printf("recording %3d  bus %5ld s  wall %7.1f s  (%.1fx real time)  words %10llu  delivered %10llu"
                    "  dropped %llu  boxes %d  rss %ld KiB  hwm %ld KiB  %s\n",
                    recording, busSeconds, wall.elapsed() / 1000.0,
                    busSeconds * 1000.0 / std::max<qint64>(1, wall.elapsed()), (unsigned long long)words,
                    (unsigned long long)delivered, (unsigned long long)rig.module->droppedInputs(),
                    int(answerer.records().size()), rss, hwm, ok ? "ok" : "LOST");
        std::fflush(stdout);
    }
    control.reset();
    rig.close();
    std::printf("soak: %ld s of bus time at full load in %.1f s of wall time (%.1fx real time), %llu words, %s\n",
                busSeconds, wall.elapsed() / 1000.0, busSeconds * 1000.0 / std::max<qint64>(1, wall.elapsed()),
                (unsigned long long)allWords, lost ? "LOSSES" : "nothing lost");
    return lost ? 1 : 0;
}

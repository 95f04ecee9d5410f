// The frame on the simulated bus, the module clock stepped by hand and the
// control's poll called where its timer would fire.  Terminals 1 and 2
// answer 48 ticks after a command, as long as the response time the frame's
// timing assumes (time-out 14 us less 2 us), so every pass is known to the
// tick: the expected logs below are worked out by hand from the gaps.
#include "bc_rig.h"
#include "bccontrol.h"
#include "devicesession.h"
#include "modal_answerer.h"

#include <libzor/karzor.h>

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using namespace bctest;
using zorsim::bus::BusLogEntry;

namespace {

constexpr std::uint64_t kResponseDelay = 48;
constexpr std::uint64_t kPassTicks = 4000; // period 1000 us

// One word as the test expects it: bus, start relative to the pass's first
// word, value, command/status sync.
struct Expected
{
    int bus;
    std::uint64_t at;
    std::uint16_t value;
    bool sync;
};

// The words of one pass of frame() below, relative to message 0's command word:
//   m0  A  format 1 to terminal 1: 0, 80, 160; status 160 + 80 + 48 = 288
//   m1  B  format 2 from terminal 2, 100 after the end of that status (368):
//          468; status 596, data 676 and 756
//   m2  B  format 5 (vector word) 60 after the end of that response (836):
//          896; status 1024, vector word 1104
//   m3  A  format 7 broadcast, 40 after the end of that response (1184):
//          1224, 1304
// then the idle time up to the period; message 0 counts 400 from the end of
// the controller's words on bus A (1384), that is from the end of the idle
// time: the next pass begins 4000 after this one.
const std::vector<Expected> kPass{
    {0, 0, 0x0822, true},     {0, 80, 0x1111, false},  {0, 160, 0x2222, false},  {0, 288, 0x0800, true},
    {1, 468, 0x1442, true},   {1, 596, 0x1000, true},  {1, 676, 0x2001, false},  {1, 756, 0x2002, false},
    {1, 896, 0x1410, true},   {1, 1024, 0x1000, true}, {1, 1104, 0x2016, false}, {0, 1224, 0xF861, true},
    {0, 1304, 0x7777, false},
};

std::vector<Msg> frame(bool messageZeroFromStart = false)
{
    const std::uint32_t m0 = (messageZeroFromStart ? kStart : 0u) | gapField(400);
    return {
        {1, false, {cw(m0, command(1, false, 1, 2))}, {dw(false, 0x1111), dw(false, 0x2222)}, 400},
        {2, true, {cw(kBusB | kAlt | kAact | gapField(100), command(2, true, 2, 2))}, {}, 100},
        {5, true, {cw(kBusB | kAact | gapField(60), command(2, true, 0, 16))}, {}, 60},
        {7, false, {cw(kAlt | kAact | gapField(40), command(31, false, 3, 1))}, {dw(false, 0x7777)}, 40},
    };
}

std::vector<BusLogEntry> sorted(std::vector<BusLogEntry> log)
{
    std::stable_sort(log.begin(), log.end(),
                     [](const BusLogEntry &a, const BusLogEntry &b) { return a.start < b.start; });
    return log;
}

QString describe(const BusLogEntry &e, std::uint64_t origin)
{
    return QStringLiteral("%1 %2 %3%4")
        .arg(e.bus ? 'B' : 'A')
        .arg(qint64(e.start) - qint64(origin))
        .arg(e.value, 4, 16, QLatin1Char('0'))
        .arg(e.commandSync ? QStringLiteral(" cs") : QString());
}

QString describe(const Expected &e)
{
    return QStringLiteral("%1 %2 %3%4")
        .arg(e.bus ? 'B' : 'A')
        .arg(e.at)
        .arg(e.value, 4, 16, QLatin1Char('0'))
        .arg(e.sync ? QStringLiteral(" cs") : QString());
}

} // namespace

class TestBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(rig.open());
        rig.module->setClockManual(true);
        rig.bus->setLogEnabled(true);
        rig.answer(1, false, 1, false, kResponseDelay);
        rig.answer(2, false, 2, true, kResponseDelay, {0x2001, 0x2002});
        rig.answer(2, true, 16, true, kResponseDelay, {0x2016});
        rig.enableTerminals(1u << 1 | 1u << 2);
        resetConfig();
        currentConfig()->bc.period = 1000;
        control = std::make_unique<BcControl>(currentConfig()->bc.equip());
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->records().size(), 0);
        answerer.reset();
        control.reset();
        resetConfig();
        rig.close();
    }

    void formatsOnBothBusesRunTheirPasses()
    {
        setFrame(frame());
        currentConfig()->bc.repeat = 2;
        control->load();
        QVERIFY(control->is_loaded());
        QCOMPARE(control->frameTime(), 1784u); // 468 + 428 + 328 + 160 + 400
        const std::uint64_t t0 = rig.bus->now();
        control->start();
        QVERIFY(control->is_running());
        QVERIFY(!control->waiting_for_start());
        QVERIFY(rig.module->peekRegister(0) & 0x2); // the controller enabled
        run(5000);
        control->poll();
        QVERIFY2(control->is_running(), "the second pass is running");
        run(5000);
        control->poll();
        QVERIFY2(!control->is_running(), "the frame ran out: the poll stopped the control");
        QVERIFY(control->is_loaded());

        const std::vector<BusLogEntry> log = sorted(rig.bus->takeLog());
        QCOMPARE(log.size(), 2 * kPass.size());
        const std::uint64_t first = t0 + 400; // counted from the start of the frame
        for (std::size_t pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < kPass.size(); ++i) {
                const BusLogEntry &got = log[pass * kPass.size() + i];
                const std::uint64_t origin = first + pass * kPassTicks;
                QCOMPARE(describe(got, origin), describe(kPass[i]));
                QCOMPARE(got.end - got.start, std::uint64_t(80));
            }
        }
    }

    void passFromTheStartOfTheLastWordsIsLongerByThem()
    {
        // Message 0 counting from the start of the controller's segment:
        // the frame time leaves the last message's words (160) out, while
        // the idle pause still counts from their end.
        setFrame(frame(true));
        currentConfig()->bc.repeat = 3;
        control->load();
        QVERIFY(control->is_loaded());
        QCOMPARE(control->frameTime(), 1624u);
        control->start();
        run(3 * 4200);
        control->poll();
        QVERIFY(!control->is_running());
        std::vector<std::uint64_t> starts;
        for (const BusLogEntry &e : sorted(rig.bus->takeLog()))
            if (e.value == 0x0822)
                starts.push_back(e.start);
        QCOMPARE(starts.size(), std::size_t(3));
        QCOMPARE(starts[1] - starts[0], kPassTicks + 160);
        QCOMPARE(starts[2] - starts[1], kPassTicks + 160);
    }

    void deferredStartWaitsForTheStartSignal()
    {
        setFrame(frame());
        currentConfig()->bc.deferred_start = true;
        control->load();
        QSignalSpy running(control.get(), &zor::core::IHControl::running_changed);
        control->start();
        QVERIFY(control->is_running());
        QVERIFY(control->waiting_for_start());
        QCOMPARE(running.size(), 1);
        for (int tick = 0; tick < 5; ++tick) {
            run(20000);
            control->poll();
        }
        QVERIFY(control->is_running());
        QVERIFY(control->waiting_for_start());
        QCOMPARE(running.size(), 1);
        QVERIFY(rig.bus->takeLog().empty());

        const std::uint64_t signal = rig.bus->now();
        rig.bus->externalStart();
        run(100);
        control->poll();
        QVERIFY(!control->waiting_for_start());
        QVERIFY(control->is_running());
        QCOMPARE(running.size(), 2);
        QCOMPARE(running.at(1).at(0).toBool(), true);
        run(5000);
        control->poll();
        QVERIFY(!control->is_running());
        const std::vector<BusLogEntry> log = sorted(rig.bus->takeLog());
        QCOMPARE(log.size(), kPass.size());
        QCOMPARE(log.front().start, signal + 400);
    }

    void stopAtEndOfFrameWhileWaitingStopsAtOnce()
    {
        setFrame(frame());
        currentConfig()->bc.deferred_start = true;
        control->load();
        control->start();
        QVERIFY(control->waiting_for_start());
        control->stopAtEndOfFrame();
        QVERIFY(!control->is_running());
        rig.bus->externalStart(); // the stop disarmed the start signal
        run(10000);
        QVERIFY(rig.bus->takeLog().empty());
    }

    void stopEndsTheFrameAtOnce()
    {
        setFrame(frame());
        currentConfig()->bc.repeat = 0;
        control->load();
        const std::uint64_t t0 = rig.bus->now();
        control->start();
        // Into the broadcast's command word of the second pass.
        run(400 + kPassTicks + 1250);
        const std::uint64_t stopped = rig.bus->now();
        QCOMPARE(stopped, t0 + 400 + kPassTicks + 1250);
        control->stop();
        QVERIFY(!control->is_running());
        run(3 * kPassTicks);
        const std::vector<BusLogEntry> log = sorted(rig.bus->takeLog());
        QCOMPARE(log.size(), kPass.size() + kPass.size() - 1); // its data word never starts
        for (const BusLogEntry &e : log)
            QVERIFY2(e.start <= stopped, qPrintable(describe(e, t0)));
        QCOMPARE(log.back().value, std::uint16_t(0xF861));
    }

    void stopAtEndOfFrameCompletesThePass()
    {
        setFrame(frame());
        currentConfig()->bc.repeat = 3;
        control->load();
        const QList<BcControl::SaveFrameHeader> headers = control->frameHeaders();
        QCOMPARE(headers.size(), 1);
        control->start();
        run(400 + 1000); // in the first pass
        control->stopAtEndOfFrame();
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        QCOMPARE(rig.module->readMemory(headers[0].address), (headers[0].header & 0x3FFFFF) | 0x100000);
        control->poll();
        QVERIFY2(control->is_running(), "the pass is still running");
        run(3 * kPassTicks);
        control->poll();
        QVERIFY(!control->is_running());
        QCOMPARE(rig.module->readMemory(headers[0].address), headers[0].header);
        // The whole pass and nothing after it.
        QCOMPARE(rig.bus->takeLog().size(), kPass.size());

        // The headers are back: the same table runs its full count again.
        control->start();
        run(3 * kPassTicks + 1000);
        control->poll();
        QVERIFY(!control->is_running());
        QCOMPARE(countFirstWords(), 3);
    }

    void headersAreBackWhenStopReturnsAlsoWithASlowRing()
    {
        setFrame(frame());
        currentConfig()->bc.repeat = 2;
        control->load();
        const QList<BcControl::SaveFrameHeader> headers = control->frameHeaders();
        control->start();
        run(400 + 1000);
        // 20 ring entries a second: each header takes 50 ms to arrive.
        rig.module->setOutputSpeed(20);
        control->stopAtEndOfFrame();
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        run(2 * kPassTicks);
        control->poll();
        QVERIFY(!control->is_running());
        QCOMPARE(rig.module->readMemory(headers[0].address), headers[0].header);
        QVERIFY(control->is_loaded());

        rig.module->setOutputSpeed(0);
        control->start();
        run(2 * kPassTicks + 1000);
        control->poll();
        QVERIFY(!control->is_running());
        QCOMPARE(countFirstWords(), 1 + 2);
    }

private:
    void run(std::uint64_t ticks) { QVERIFY(rig.bus->advance(ticks)); }
    int countFirstWords()
    {
        int n = 0;
        for (const BusLogEntry &e : rig.bus->takeLog())
            n += e.value == 0x0822 ? 1 : 0;
        return n;
    }

    ModuleRig rig;
    std::unique_ptr<BcControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestBus)
#include "test_bus.moc"

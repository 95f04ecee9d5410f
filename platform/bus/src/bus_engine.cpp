#include "platform/bus/bus_engine.h"

#include "context.h"
#include "controller.h"
#include "line.h"
#include "monitor.h"
#include "sync_outputs.h"
#include "terminals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace zorsim {
namespace bus {

namespace {

constexpr size_t kLogKept = 1 << 20;
/* A word within this time counts as bus activity (creg bit 31). */
constexpr uint64_t kActivityWindow = kTicksPerSecond / 4;
/* Step of the real-time thread while the bus has something due. */
constexpr auto kRealTimeStep = std::chrono::milliseconds(1);
constexpr uint64_t kStepTicks = kTicksPerSecond / 1000;
/* The thread's wake-up while the clock is stepped by hand: only a change of
 * the clock moves the bus then, and that wakes the thread itself. */
constexpr uint64_t kWakeOnClockOnly = 0;

Sender senderOf(Source s)
{
    switch (s) {
    case Source::Controller:
        return Sender::Controller;
    case Source::Terminal:
        return Sender::Terminal;
    default:
        return Sender::Outside;
    }
}

} // namespace

struct BusEngine::Impl
{
    explicit Impl(ModulePort &port)
        : ctx(port), monitor(ctx), bc(ctx, line), rts(ctx, line, [this](uint64_t t) { bc.startAt(t); })
    {}

    Context ctx;
    Line line;
    Monitor monitor;
    Controller bc;
    Terminals rts;

    bool clockSeen = false;
    uint64_t lastClock = 0;
    uint64_t nextGenPulse = kNever;
    uint64_t nextGen2Pulse = kNever;
    uint32_t bmPtStored = 0;
    uint64_t words = 0;
    uint64_t records = 0;
    uint64_t lastActivity = 0;
    bool anyActivity = false;
    bool logOn = false;
    std::deque<BusLogEntry> log;
    std::deque<SyncPulse> syncLog;
    std::vector<Word> ended;

    /* The engine tick the thread sleeps until (kNever: until woken;
     * kWakeOnClockOnly while the clock is held).  Under the module lock. */
    uint64_t wakeAt = kWakeOnClockOnly;
    /* Set while the engine moves the clock itself and syncs after it: no
     * wake-up of the thread is needed for that.  Under the module lock. */
    bool movingClock = false;
    uint64_t passes = 0; /* of the thread; under the module lock */

    /* The thread owns nothing but its sleep; the bus state stays under the
     * module lock.  threadMu guards quit and woken and is taken only after the
     * module lock or without it, never the other way round. */
    std::thread thread;
    std::mutex threadMu; /* guards quit and woken */
    std::condition_variable cv;
    bool quit = false;
    bool woken = false;

    uint64_t genPeriod() const
    {
        const uint64_t ist1 = ctx.wgBcPt >> 16;
        return usToTicks((ist1 ? ist1 : 65536) * 100); /* units of 100 us */
    }

    uint64_t gen2Period() const
    {
        const uint64_t ist2 = ctx.rules >> kRulesIst2Shift;
        return usToTicks((ist2 ? ist2 : 65536) * 100);
    }

    void updateGenerator()
    {
        if (!(ctx.comCfg & CfgSyncIn1IntGen))
            nextGenPulse = kNever;
        else if (nextGenPulse == kNever)
            nextGenPulse = ctx.now + genPeriod();
        if (!(ctx.comCfg & CfgSyncIn2IntGen))
            nextGen2Pulse = kNever;
        else if (nextGen2Pulse == kNever)
            nextGen2Pulse = ctx.now + gen2Period();
    }

    void logPulse(SyncLine line, uint64_t t, bool internal, const Word *w = nullptr)
    {
        if (!logOn)
            return;
        SyncPulse p;
        p.line = line;
        p.time = t;
        p.internal = internal;
        if (w) {
            p.bus = w->bus;
            p.value = w->value;
            p.commandSync = w->commandSync;
        }
        syncLog.push_back(p);
        if (syncLog.size() > kLogKept)
            syncLog.pop_front();
    }

    void syncIn1Pulse(uint64_t t, bool internal)
    {
        logPulse(SyncLine::In1, t, internal);
        bc.onSyncPulse(t);
    }

    void syncIn2Pulse(uint64_t t, bool internal)
    {
        logPulse(SyncLine::In2, t, internal);
        bc.startSignal();
    }

    void wordEnded(const Word &w)
    {
        ++words;
        lastActivity = w.end;
        anyActivity = true;
        if (logOn) {
            uint32_t first = 0;
            uint32_t second = 0;
            Monitor::makeRecord(ctx, w, first, second);
            BusLogEntry e;
            e.bus = w.bus;
            e.start = w.start;
            e.end = w.end;
            e.value = w.value;
            e.commandSync = w.commandSync;
            e.status = first & 0xFFFE0000u;
            e.sender = senderOf(w.source);
            e.terminal = w.terminal;
            log.push_back(e);
            if (log.size() > kLogKept)
                log.pop_front();
        }
        if (syncOut1Matches(ctx, w))
            logPulse(SyncLine::Out1, w.end, false, &w);
        if (syncOut2Matches(ctx, w))
            logPulse(SyncLine::Out2, w.end, false, &w);
        monitor.onWordEnd(w);
        rts.onWordEnd(w);
    }

    uint64_t nextEvent() const { return std::min({line.nextEventTime(), bc.wakeTime(), nextGenPulse, nextGen2Pulse}); }

    /* Simulates up to `target` (lock held). */
    void runTo(uint64_t target)
    {
        for (;;) {
            uint64_t t = nextEvent();
            if (t == kNever || t > target)
                break;
            if (t < ctx.now)
                t = ctx.now;
            ctx.now = t;
            if (nextGenPulse <= t) {
                syncIn1Pulse(t, true);
                nextGenPulse = t + genPeriod();
            }
            if (nextGen2Pulse <= t) {
                syncIn2Pulse(t, true);
                nextGen2Pulse = t + gen2Period();
            }
            line.startWordsAt(t); /* others' words first: the controller hears them before it sends */
            bc.evaluate();
            line.startWordsAt(t);
            ended.clear();
            line.takeWordsEndingAt(t, ended);
            for (const Word &w : ended)
                wordEnded(w);
            bc.evaluate();
            line.startWordsAt(t);
        }
        if (target > ctx.now)
            ctx.now = target;
    }

    /* Catches the bus up with the module clock and hands the records over (state lock held). */
    void sync()
    {
        const uint64_t c = ctx.port.clockTicks();
        if (!clockSeen) {
            clockSeen = true;
            ctx.now = c;
            ctx.clockZero = 0;
        } else if (c < lastClock) {
            ctx.clockZero = ctx.now; /* the clock was set back to 0 */
        }
        lastClock = c;
        runTo(ctx.clockZero + c);
        records = monitor.recordsMade();
        if (ctx.bmPt != bmPtStored) {
            bmPtStored = ctx.bmPt;
            ctx.port.setRegister(RegBmPt, ctx.bmPt);
        }
        auto &entries = monitor.pending();
        if (!entries.empty()) {
            ctx.port.fifoPush(entries.data(), entries.size() / 2);
            entries.clear();
        }
    }

    void wakeThread()
    {
        {
            std::lock_guard<std::mutex> lock(threadMu);
            woken = true;
        }
        cv.notify_one();
    }

    /* After anything that may have brought the next event forward (module
     * lock held): wakes the thread when it would otherwise sleep past it by
     * more than its step.  An idle bus then costs no wake-ups at all, and a
     * busy one no more than the step's. */
    void wakeIfSooner()
    {
        if (wakeAt == kWakeOnClockOnly)
            return;
        const uint64_t next = nextEvent();
        if (next == kNever || next + kStepTicks >= wakeAt)
            return;
        wakeAt = kWakeOnClockOnly; /* one wake-up is enough until the thread plans again */
        wakeThread();
    }

    /* How long the thread may sleep after a sync (module lock held); false:
     * until woken.  The simulated times do not depend on it: the bus runs
     * every event at its own tick whenever it catches up, so the sleep only
     * sets how soon the records of the words reach the FIFO. */
    bool planSleep(std::chrono::nanoseconds &sleep)
    {
        if (!ctx.port.clockFollowsHost()) {
            wakeAt = kWakeOnClockOnly;
            return false;
        }
        const uint64_t next = nextEvent();
        if (next == kNever) {
            wakeAt = kNever;
            return false;
        }
        wakeAt = std::max(next, ctx.now + kStepTicks);
        sleep = std::chrono::nanoseconds((wakeAt - ctx.now) * (1000000000 / kTicksPerSecond));
        return true;
    }

    void threadBody()
    {
        std::unique_lock<std::mutex> wait(threadMu);
        while (!quit) {
            woken = false;
            wait.unlock();
            std::chrono::nanoseconds sleep{kRealTimeStep};
            bool timed = true;
            {
                auto state = ctx.port.lockState();
                ++passes;
                sync();
                timed = planSleep(sleep);
            }
            wait.lock();
            const auto done = [this] { return quit || woken; };
            if (timed)
                cv.wait_for(wait, sleep, done);
            else
                cv.wait(wait, done);
        }
    }

    void restartModuleClock()
    {
        movingClock = true;
        ctx.port.restartClock();
        movingClock = false;
        lastClock = ctx.port.clockTicks();
        ctx.clockZero = ctx.now - std::min(ctx.now, lastClock);
    }

    void creg(uint32_t v)
    {
        if (v & CregReset) {
            bc.stop();
            monitor.start();
        }
        if (v & CregBcStop)
            bc.stop();
        if (v & CregMonitorStop)
            monitor.stop();
        if (v & CregMonitorStart) {
            monitor.start();
            restartModuleClock();
        }
        if (v & CregBcStart)
            bc.start();
    }
};

BusEngine::BusEngine(ModulePort &port) : d_(new Impl(port))
{
    {
        auto state = port.lockState();
        d_->sync();
    }
    d_->thread = std::thread([this] { d_->threadBody(); });
    // Named, so that its share shows apart in a thread list or a profile.
    pthread_setname_np(d_->thread.native_handle(), "zorsim-bus");
}

BusEngine::~BusEngine()
{
    shutdown();
}

void BusEngine::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(d_->threadMu);
        d_->quit = true;
    }
    d_->cv.notify_all();
    if (d_->thread.joinable())
        d_->thread.join();
}

void BusEngine::onWordWritten(unsigned wordIndex, uint32_t reg32)
{
    if (wordIndex >= 16)
        return; /* the high half takes effect with the low one */
    auto state = d_->ctx.port.lockState();
    d_->sync();
    Context &c = d_->ctx;
    switch (wordIndex) {
    case RegComCfg:
        c.comCfg = reg32;
        d_->updateGenerator();
        if (reg32 & CfgBcEnable)
            d_->bc.arm();
        break;
    case RegRtEna:
        c.rtEna = reg32;
        break;
    case RegCreg:
        d_->creg(reg32);
        break;
    case RegWgBcPt:
        c.wgBcPt = reg32;
        break;
    case RegBcPt:
        c.bcPt = reg32;
        break;
    case RegRtBmRules:
        c.rules = reg32;
        break;
    case RegBmPt:
        c.bmPt = reg32;
        d_->bmPtStored = reg32;
        break;
    case RegBmMask:
        c.bmMask = reg32;
        break;
    default:
        break;
    }
    d_->wakeIfSooner();
}

void BusEngine::onClockChanged()
{
    auto state = d_->ctx.port.lockState();
    if (!d_->movingClock)
        d_->wakeThread();
}

bool BusEngine::readWord(unsigned wordIndex, uint16_t &value)
{
    /* Whatever the host reads, the bus has caught up with the clock first, so a
     * FIFO hand-over that follows covers every word up to now. */
    auto state = d_->ctx.port.lockState();
    d_->sync();
    if (wordIndex != RegCreg + 16)
        return false;
    uint32_t v = 0;
    if (d_->bc.running())
        v |= CregBcFrameBusy | CregBcWordBusy;
    if (d_->anyActivity && d_->ctx.now < d_->lastActivity + kActivityWindow)
        v |= CregBusActivity;
    value = uint16_t(value | (v >> 16));
    return true;
}

uint64_t BusEngine::now() const
{
    auto state = d_->ctx.port.lockState();
    return d_->ctx.now;
}

void BusEngine::sync()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
}

bool BusEngine::advance(uint64_t ticks)
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    d_->movingClock = true;
    const bool stepped = d_->ctx.port.advanceClock(ticks);
    d_->movingClock = false;
    d_->sync();
    return stepped;
}

void BusEngine::externalStart()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    d_->bc.startSignal();
    d_->wakeIfSooner();
}

void BusEngine::syncIn1()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    if (d_->ctx.comCfg & CfgSyncIn1Enable)
        d_->syncIn1Pulse(d_->ctx.now, false);
    d_->wakeIfSooner();
}

void BusEngine::syncIn2()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    if (d_->ctx.comCfg & CfgSyncIn2Enable)
        d_->syncIn2Pulse(d_->ctx.now, false);
    d_->wakeIfSooner();
}

namespace {

Word externalWord(const RawWord &raw, uint64_t start)
{
    Word w;
    w.bus = raw.bus & 1;
    w.start = start;
    w.end = w.start + raw.length;
    w.value = raw.value;
    w.commandSync = raw.commandSync;
    w.status = raw.status & kRecErrorBits;
    w.responseMark = raw.responseMark;
    w.source = Source::External;
    return w;
}

} // namespace

void BusEngine::putWord(const RawWord &raw)
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    d_->line.schedule(externalWord(raw, std::max(raw.start, d_->ctx.now)));
    d_->wakeIfSooner();
}

void BusEngine::putWordAfterNextFrameStart(const RawWord &raw, uint64_t delay)
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    d_->bc.putAfterNextStart(externalWord(raw, 0), delay, raw.length);
    d_->wakeIfSooner();
}

void BusEngine::setLogEnabled(bool on)
{
    auto state = d_->ctx.port.lockState();
    d_->logOn = on;
    if (!on) {
        d_->log.clear();
        d_->syncLog.clear();
    }
}

std::vector<BusLogEntry> BusEngine::takeLog()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    std::vector<BusLogEntry> out(d_->log.begin(), d_->log.end());
    d_->log.clear();
    return out;
}

std::vector<SyncPulse> BusEngine::takeSyncLog()
{
    auto state = d_->ctx.port.lockState();
    d_->sync();
    std::vector<SyncPulse> out(d_->syncLog.begin(), d_->syncLog.end());
    d_->syncLog.clear();
    return out;
}

bool BusEngine::controllerRunning() const
{
    auto state = d_->ctx.port.lockState();
    return d_->bc.running();
}

uint64_t BusEngine::wordsCarried() const
{
    auto state = d_->ctx.port.lockState();
    return d_->words;
}

uint64_t BusEngine::recordsDelivered() const
{
    auto state = d_->ctx.port.lockState();
    return d_->records;
}

uint64_t BusEngine::framesCompleted() const
{
    auto state = d_->ctx.port.lockState();
    return d_->bc.framesRun();
}

uint64_t BusEngine::threadPasses() const
{
    auto state = d_->ctx.port.lockState();
    return d_->passes;
}

} // namespace bus
} // namespace zorsim

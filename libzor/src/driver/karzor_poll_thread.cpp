// Output poll thread: while the output stream is on and the ring has work,
// notices every 1 ms when the carrier has finished a sub-block and starts the
// next one, so transfers go on while the caller does other work.
#include "karzor_ctx.h"

#include <chrono>
#include <system_error>

#include <pthread.h>
#include <sched.h>

namespace karzor {

namespace {

// Real-time scheduling where the system allows it; otherwise the thread
// keeps the normal policy.
void raise_priority(std::thread &thread)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (param.sched_priority > 0)
        pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}

// Whether a pass has anything to do: a sub-block in flight (A != S) or
// pushed entries not started yet (P != S, a start that failed).  Read
// without the lock: a push seen late costs nothing, because the pusher starts
// its own sub-block and the next pass, a millisecond later, sees it in flight.
bool out_work_pending(const karzor_ctx *ctx)
{
    const ViUInt32 s = ctx->sent.load();
    return ctx->acked.load() != s || ctx->pushed.load() != s;
}

// Waits while the ring is idle and the thread is meant to run.  An idle
// workbench then costs no wake-ups at all: a 1 ms sleep loop alone is several
// per cent of a core.  Only a push gives the ring work, and push wakes us.
void park_while_idle(karzor_ctx *ctx)
{
    if (out_work_pending(ctx) || !ctx->poll_run.load())
        return;
    std::unique_lock<std::mutex> lock(ctx->park_lock);
    ctx->park_wake.wait(lock, [ctx] { return !ctx->poll_run.load() || out_work_pending(ctx); });
}

void karzor_poll_thread(karzor_ctx *ctx)
{
    while (ctx->poll_run.load()) {
        if (out_work_pending(ctx))
            karzor_out_poll(ctx, true);
        park_while_idle(ctx);
        // While there is work, a pass every millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

ViStatus karzor_poll_start(karzor_ctx *ctx)
{
    if (ctx->poll_run.load())
        return VI_SUCCESS;
    // The system timer resolution needs no raising here: sleeps already have
    // sub-millisecond resolution.
    ctx->poll_run.store(true);
    try {
        ctx->poll_thread = std::thread(karzor_poll_thread, ctx);
    } catch (const std::system_error &) {
        ctx->poll_run.store(false);
        return KARZOR_ERROR_THREAD;
    }
    raise_priority(ctx->poll_thread);
    // Named, so that a poll thread outliving its session shows in a thread list.
    pthread_setname_np(ctx->poll_thread.native_handle(), "karzor-poll");
    return VI_SUCCESS;
}

void karzor_poll_wake(karzor_ctx *ctx)
{
    {
        std::lock_guard<std::mutex> lock(ctx->park_lock);
    }
    ctx->park_wake.notify_one();
}

void karzor_poll_stop(karzor_ctx *ctx)
{
    if (!ctx->poll_run.exchange(false))
        return;
    karzor_poll_wake(ctx);
    // The context may be freed right after this returns: wait for the
    // thread's last pass to finish instead of hoping it has.
    if (ctx->poll_thread.joinable())
        ctx->poll_thread.join();
}

} // namespace karzor

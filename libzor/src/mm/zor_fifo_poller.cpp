// FIFO poller: a thread that drains the module-to-host FIFO in batches into
// the client's callback, sleeping between passes.
//
// Stopping never waits for the thread while holding the session's lock (the
// thread takes it shared for every batch): the stop flag is set first, the
// thread is joined without the lock, and only then is the lock taken.
#include "zor_internal.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace {

bool on_poller_thread(const zor_session *session)
{
    return session->thread_id.load() == std::this_thread::get_id();
}

// Passes end with an empty read, which lengthens the sleep by 1 ms up to the
// maximum; a pass that found entries brings it back to the minimum, so a
// quiet FIFO is polled less often and a busy one at full pace.
void idle_longer(zor_session *session)
{
    std::uint8_t ms = session->idle_ms.load();
    if (ms < ZOR_FIFO_IDLE_MAX_MS)
        session->idle_ms.store(static_cast<std::uint8_t>(ms + 1));
}

} // namespace

namespace zormm {

void poller_stop_locked(zor_session *session)
{
    {
        std::lock_guard<std::mutex> sleep(session->sleep_mutex);
        session->stop.store(1);
    }
    session->wake.notify_all();
    // The thread leaves after its current pass, callback included.
    if (session->thread.joinable())
        session->thread.join();
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    session->thread = std::thread();
    session->thread_id.store(std::thread::id());
}

} // namespace zormm

extern "C" {

ViStatus zor_fifo_set_callback(zor_session *session, void *user, zor_fifo_callback callback)
{
    // From the callback, taking the lock exclusively would wait for itself.
    if (session == nullptr || user == nullptr || callback == nullptr || on_poller_thread(session))
        return -1;
    std::lock_guard<std::mutex> control(session->poller_control);
    zormm::poller_stop_locked(session);
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    session->callback = callback;
    session->user = user;
    return 0;
}

ViStatus zor_fifo_clear_callback(zor_session *session)
{
    if (session == nullptr || on_poller_thread(session))
        return -1;
    std::lock_guard<std::mutex> control(session->poller_control);
    zormm::poller_stop_locked(session);
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    session->callback = nullptr;
    session->user = nullptr;
    return 0;
}

ViStatus zor_fifo_start(zor_session *session)
{
    if (session == nullptr || on_poller_thread(session))
        return -1;
    std::lock_guard<std::mutex> control(session->poller_control);
    // A thread told to stop from its own callback is still to be joined.
    if (session->stop.load() != 0 && session->thread.joinable())
        zormm::poller_stop_locked(session);
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    if (session->callback == nullptr || session->stop.load() == 0)
        return -1;
    session->stop.store(0);
    try {
        session->thread = std::thread(zor_fifo_thread, session);
    } catch (const std::system_error &) {
        // The stop flag stays clear: a further start waits for zor_fifo_stop.
        std::printf("\nError Creating Thread#\n\n");
        return -1;
    }
    return 0;
}

ViStatus zor_fifo_stop(zor_session *session)
{
    if (session == nullptr)
        return -1;
    if (on_poller_thread(session)) {
        // Asked from the callback: the thread cannot wait for itself; it
        // ends after this pass and a later stop joins it.
        session->stop.store(1);
        return 0;
    }
    std::lock_guard<std::mutex> control(session->poller_control);
    zormm::poller_stop_locked(session);
    return 0;
}

ViStatus zor_fifo_poll(zor_session *session)
{
    if (session == nullptr)
        return -1;
    std::array<FifoEntry, ZOR_FIFO_BATCH> batch{};
    for (;;) {
        std::shared_lock<std::shared_mutex> shared(session->lock);
        if (session->callback == nullptr)
            return -1;
        ViUInt32 got = 0;
        const ViStatus st = karzor_fifo_read(session->driver, reinterpret_cast<ViUInt32 *>(batch.data()),
                                             ZOR_FIFO_BATCH, &got);
        if (st < VI_SUCCESS) {
            std::printf("karzor_fifo_read whith mses=%d error = %d\n", static_cast<int>(session->driver),
                        static_cast<int>(st));
            return st;
        }
        if (got == 0) {
            if (session->pass.exchange(0) != 0)
                idle_longer(session);
            return st;
        }
        session->callback(session->user, batch.data(), got);
        session->idle_ms.store(ZOR_FIFO_IDLE_MIN_MS);
    }
}

ViStatus zor_fifo_thread(zor_session *session)
{
    if (session == nullptr)
        return -1;
    // Runs at normal priority: the short idle period keeps the FIFO drained.
    session->thread_id.store(std::this_thread::get_id());
    while (session->stop.load() == 0) {
        session->pass.store(1);
        zor_fifo_poll(session);
        std::unique_lock<std::mutex> sleep(session->sleep_mutex);
        session->wake.wait_for(sleep, std::chrono::milliseconds(session->idle_ms.load()),
                               [session] { return session->stop.load() != 0; });
    }
    return 0;
}

} // extern "C"

// Memory manager FIFO poller: batches of one pass, the thread's start and
// stop rules, a stop while the callback runs, the idle period, failures.
#include "mm_rig.h"

#include "zor_internal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace mm_test;
using namespace std::chrono_literals;

namespace {

// What the callback saw: batch sizes and every payload in order.
struct Recorder
{
    // The vectors are filled on whichever thread runs the pass, the poller's own or the one
    // calling zor_fifo_poll, so callback, waitFor and entries all take this lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ViUInt32> batches;
    std::vector<ViUInt32> payloads;

    static void callback(void *user, const FifoEntry *batch, ViUInt32 count)
    {
        auto *self = static_cast<Recorder *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->batches.push_back(count);
        // Payloads are copied out one by one, so the recorder holds nothing that points into the
        // batch once the callback returns.
        for (ViUInt32 i = 0; i < count; ++i)
            self->payloads.push_back(batch[i].payload);
        self->changed.notify_all();
    }
    // Counts the total since the recorder was made, not since the last call: after waitFor(40) a
    // test asks for 56 to see 16 more. Entries that arrived before the call count too, and false
    // means the limit ran out.
    bool waitFor(size_t entries, std::chrono::milliseconds limit = 60s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return payloads.size() >= entries; });
    }
    size_t entries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return payloads.size();
    }
};

class Poller : public MemoryManager
{
protected:
    // Payloads run from first upwards, so pushEntries(40) and then pushEntries(16, 40) together
    // equal iota(56). A failed ASSERT leaves only this helper; the calling test goes on.
    void pushEntries(ViUInt32 count, ViUInt32 first = 0)
    {
        for (ViUInt32 i = 0; i < count; ++i)
            ASSERT_TRUE(module->pushInput(0x1000 + first + i, first + i));
    }
    static std::vector<ViUInt32> iota(ViUInt32 count, ViUInt32 first = 0)
    {
        std::vector<ViUInt32> v(count);
        for (ViUInt32 i = 0; i < count; ++i)
            v[i] = first + i;
        return v;
    }
    Recorder rec;
};

TEST_F(Poller, OnePassHandsOutBatchesOf256)
{
    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    pushEntries(600);
    // Drops the calls journalled so far, so that only the reads of the next poll are counted.
    zorsim::clearJournal();
    EXPECT_EQ(zor_fifo_poll(mm), VI_SUCCESS);
    EXPECT_EQ(rec.batches, (std::vector<ViUInt32>{256, 256, 88}));
    EXPECT_EQ(rec.payloads, iota(600));
    // Three reads with entries, then the empty one that ends the pass.
    size_t reads = 0;
    for (const auto &e : driver_test::calls("karbase_m_read_packet"))
        reads += e.arguments.at(0) == 32 ? 1 : 0;
    // A lower bound: 600 entries in batches of at most 256 need three reads (256 + 256 + 88), and
    // the closing empty read may be counted as well.
    EXPECT_GE(reads, 3u);

    EXPECT_EQ(zor_fifo_poll(mm), VI_SUCCESS); // nothing new: no callback
    EXPECT_EQ(rec.batches.size(), 3u);
}

TEST_F(Poller, StartAndStopRules)
{
    EXPECT_EQ(zor_fifo_start(mm), -1); // no callback yet
    EXPECT_EQ(zor_fifo_poll(mm), -1);
    // The user pointer must be non-null just like the function, so a callback without state still
    // has to pass some address.
    EXPECT_EQ(zor_fifo_set_callback(mm, nullptr, Recorder::callback), -1);
    EXPECT_EQ(zor_fifo_set_callback(mm, &rec, nullptr), -1);
    EXPECT_EQ(zor_fifo_set_callback(nullptr, &rec, Recorder::callback), -1);
    EXPECT_EQ(zor_fifo_stop(mm), 0); // stopping a stopped poller is harmless

    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);
    EXPECT_EQ(zor_fifo_start(mm), -1); // already running
    pushEntries(40);
    ASSERT_TRUE(rec.waitFor(40));
    // Read without the lock: all 40 entries have arrived and nothing more is pushed, so the poller
    // has nothing to call back with.
    EXPECT_EQ(rec.payloads, iota(40));

    ASSERT_EQ(zor_fifo_stop(mm), 0);
    pushEntries(16, 40);
    // That nothing happens can only be shown by waiting; the pause gives a thread that was still
    // running time to read the new entries.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(rec.entries(), 40u); // stopped: nothing read
    EXPECT_EQ(module->sentPackets(), 2u);

    ASSERT_EQ(zor_fifo_start(mm), 0); // resumes
    ASSERT_TRUE(rec.waitFor(56));
    // The 16 entries pushed while stopped waited in the module; the sequence 0 to 55 shows that
    // none was lost, repeated or reordered across the restart.
    EXPECT_EQ(rec.payloads, iota(56));
}

TEST_F(Poller, SettingTheCallbackStopsThePoller)
{
    Recorder other;
    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);
    ASSERT_EQ(zor_fifo_set_callback(mm, &other, Recorder::callback), 0);
    pushEntries(8);
    std::this_thread::sleep_for(60ms);
    // Neither recorder may get anything: the old callback is replaced and the new one has not been
    // started.
    EXPECT_EQ(rec.entries() + other.entries(), 0u);

    ASSERT_EQ(zor_fifo_start(mm), 0);
    // The eight entries that waited during the stop go to the new callback.
    ASSERT_TRUE(other.waitFor(8));
    EXPECT_EQ(rec.entries(), 0u);

    // Also ends the use of other, a local that must outlive every callback made with its address.
    ASSERT_EQ(zor_fifo_clear_callback(mm), 0); // stops it as well
    EXPECT_EQ(zor_fifo_poll(mm), -1);
    EXPECT_EQ(zor_fifo_start(mm), -1);
}

// A stop while the thread is inside the callback returns only after the
// callback and its pass have finished.
TEST_F(Poller, StopWaitsForARunningCallback)
{
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable cv;
        // Both flags are guarded by the mutex; returned is atomic because the stopping thread
        // reads it without the lock.
        bool entered = false, release = false;
        std::atomic<bool> returned{false};
    } gate;
    auto callback = [](void *user, const FifoEntry *, ViUInt32) {
        auto *g = static_cast<Gate *>(user);
        std::unique_lock<std::mutex> lock(g->mutex);
        g->entered = true;
        g->cv.notify_all();
        // The wait gives up the mutex, which lets the test see entered and set release. As release
        // stays true, a further call would pass straight through.
        g->cv.wait(lock, [g] { return g->release; });
        g->returned = true;
    };
    ASSERT_EQ(zor_fifo_set_callback(mm, &gate, callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);
    pushEntries(8);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        // Stopping before the thread is inside the callback would only test the stop of an idle
        // poller.
        ASSERT_TRUE(gate.cv.wait_for(lock, 60s, [&] { return gate.entered; }));
    }
    std::atomic<bool> callbackDoneAtReturn{false};
    // The stop needs a thread of its own: it blocks until the callback is released, and this test
    // does the releasing.
    auto stopper = std::async(std::launch::async, [&] {
        const ViStatus st = zor_fifo_stop(mm);
        // Sampled directly after the stop returns, so true proves that the callback got to its end
        // first.
        callbackDoneAtReturn = gate.returned.load();
        return st;
    });
    EXPECT_EQ(stopper.wait_for(100ms), std::future_status::timeout);
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        // Set under the mutex, so the change cannot fall between the callback's check of release
        // and its going to sleep, where the wakeup would be lost.
        gate.release = true;
    }
    gate.cv.notify_all();
    ASSERT_EQ(stopper.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(stopper.get(), 0);
    EXPECT_TRUE(callbackDoneAtReturn);
}

// The callback may stop its own poller; a later start begins afresh.
TEST_F(Poller, CallbackStopsItsOwnPoller)
{
    struct Self
    {
        zor_session *mm;
        std::atomic<int> calls{0};
        // The initial 1 is neither of the expected results, 0 and -1, so a call that never
        // happened shows up.
        std::atomic<ViStatus> stopStatus{1}, startStatus{1};
    } self{mm};
    auto callback = [](void *user, const FifoEntry *, ViUInt32) {
        auto *s = static_cast<Self *>(user);
        s->stopStatus = zor_fifo_stop(s->mm);
        s->startStatus = zor_fifo_start(s->mm); // would wait for itself: refused
        // Counted last: once the test sees the new count, both statuses have been stored.
        ++s->calls;
    };
    ASSERT_EQ(zor_fifo_set_callback(mm, &self, callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);
    pushEntries(8);
    for (auto end = std::chrono::steady_clock::now() + 60s; self.calls == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(self.calls.load(), 1);
    EXPECT_EQ(self.stopStatus.load(), 0);
    EXPECT_EQ(self.startStatus.load(), -1);
    // The pass that called back ends with an empty read, which clears the
    // pass flag; the thread then sees its stop and reads no more.
    for (auto end = std::chrono::steady_clock::now() + 60s;
         mm->pass.load() != 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(mm->pass.load(), 0u);
    // Pushed only after the pass flag is 0; earlier, the same pass could still read these entries
    // and call back a second time.
    pushEntries(8, 8);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(self.calls.load(), 1); // the thread has ended

    ASSERT_EQ(zor_fifo_start(mm), 0);
    for (auto end = std::chrono::steady_clock::now() + 60s; self.calls == 1 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(2ms);
    // The second call comes from the eight entries left unread by the ended thread.
    EXPECT_EQ(self.calls.load(), 2);
}

TEST_F(Poller, IdlePeriodGrowsWithEmptyPassesUpToItsBoundAndDataResetsIt)
{
    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    EXPECT_EQ(mm->idle_ms.load(), 1u);
    EXPECT_EQ(zor_fifo_poll(mm), VI_SUCCESS); // no pass flag: unchanged
    EXPECT_EQ(mm->idle_ms.load(), 1u);
    for (int pass = 0; pass < 300; ++pass) {
        // The flag has to be set anew each round, because the empty read clears it, and only an
        // empty read that finds it set lengthens the period. Round 0 goes from 1 to 2 ms, round 1
        // to 3 ms, until ZOR_FIFO_IDLE_MAX_MS holds it.
        mm->pass.store(1);
        ASSERT_EQ(zor_fifo_poll(mm), VI_SUCCESS);
        ASSERT_EQ(mm->idle_ms.load(), std::min(2 + pass, int(ZOR_FIFO_IDLE_MAX_MS))) << pass;
    }
    pushEntries(8);
    mm->pass.store(1);
    ASSERT_EQ(zor_fifo_poll(mm), VI_SUCCESS);
    EXPECT_EQ(rec.entries(), 8u);
    EXPECT_EQ(mm->idle_ms.load(), 2u); // back to 1 ms, then the empty read of the pass
}

TEST_F(Poller, FailingReadEndsThePassWithItsStatus)
{
    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    pushEntries(16);
    zorsim::failCall("karbase_m_read_packet", 1, KARBASE_ERROR_CHANNEL);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zor_fifo_poll(mm), KARBASE_ERROR_CHANNEL);
    char line[128];
    // The comparison is exact, so the library's spelling of the message is repeated letter for
    // letter.
    std::snprintf(line, sizeof line, "karzor_fifo_read whith mses=%d error = %d\n", static_cast<int>(rig.session),
                  static_cast<int>(KARBASE_ERROR_CHANNEL));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(rec.entries(), 0u);
    zorsim::clearFaults();
    EXPECT_EQ(zor_fifo_poll(mm), VI_SUCCESS);
    // The failed read consumed nothing: all 16 entries arrive, in order, with the next poll.
    EXPECT_EQ(rec.payloads, iota(16));
}

TEST_F(Poller, DestroyStopsARunningPoller)
{
    ASSERT_EQ(zor_fifo_set_callback(mm, &rec, Recorder::callback), 0);
    ASSERT_EQ(zor_fifo_start(mm), 0);
    pushEntries(24);
    ASSERT_TRUE(rec.waitFor(24));
    // No stop beforehand: destroying the session has to end the thread itself.
    EXPECT_EQ(zor_destroy(mm), 0);
    mm = nullptr;
    // The module outlives the session, so entries can still be pushed; a surviving thread would
    // deliver them to rec.
    pushEntries(8, 24);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(rec.entries(), 24u);
}

} // namespace

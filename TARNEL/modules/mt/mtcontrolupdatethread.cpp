#include "mtcontrolupdatethread.h"

#include "mtcontrol.h"

#include <chrono>

namespace {
constexpr std::chrono::milliseconds kPollInterval{50};
}

MtControlUpdateThread::MtControlUpdateThread(MtControl *control) : QThread(control), control_(control) {}

MtControlUpdateThread::~MtControlUpdateThread()
{
    stopPolling();
}

void MtControlUpdateThread::startPolling(QThread::Priority priority)
{
    run_.store(true);
    start(priority);
}

void MtControlUpdateThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(pauseMutex_);
        run_.store(false);
    }
    pause_.notify_all();
}

void MtControlUpdateThread::stopPolling()
{
    requestStop();
    if (QThread::currentThread() != this) {
        wait();
        // The thread's last steps are ordered before this point by wait(),
        // but through a lock the thread sanitizer cannot see; taking the
        // mutex the loop ends under makes that order visible to it too.
        std::lock_guard<std::mutex> lock(pauseMutex_);
    }
}

void MtControlUpdateThread::run()
{
    std::unique_lock<std::mutex> lock(pauseMutex_);
    while (run_.load()) {
        lock.unlock();
        control_->drainFifo();
        lock.lock();
        pause_.wait_for(lock, kPollInterval, [this] { return !run_.load(); });
    }
}

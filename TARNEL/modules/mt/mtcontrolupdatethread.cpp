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
    if (QThread::currentThread() != this)
        wait();
}

void MtControlUpdateThread::run()
{
    while (run_.load()) {
        control_->drainFifo();
        std::unique_lock<std::mutex> lock(pauseMutex_);
        pause_.wait_for(lock, kPollInterval, [this] { return !run_.load(); });
    }
}

#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class MtControl;

// The bus monitor's acquisition thread: drains the module's FIFO through
// the control every 50 ms from the monitor's start to its stop.  It owns
// nothing; while it runs it is the only user of the control's assembler and
// time members (the control's stop and abort wait for it first).
class MtControlUpdateThread : public QThread
{
    Q_OBJECT
public:
    // The thread is a child object of the control.
    explicit MtControlUpdateThread(MtControl *control);
    ~MtControlUpdateThread() override;

    // Sets the run flag and starts the thread with that priority.
    void startPolling(QThread::Priority priority);
    // Clears the run flag; unless called from the thread itself, waits until
    // the thread has finished (the current drain ends first).
    void stopPolling();
    // Clears the run flag without waiting: the loop ends after the current
    // drain.  Safe from any thread.
    void requestStop();
    bool polling() const { return run_.load(); }

protected:
    void run() override;

private:
    MtControl *control_;
    std::atomic<bool> run_{false};
    // Wakes the pause between drains when the flag is cleared, so a stop
    // does not wait out the rest of it.  Held by the loop between drains and
    // when it ends; guards no data of its own.
    std::mutex pauseMutex_;
    std::condition_variable pause_;
};

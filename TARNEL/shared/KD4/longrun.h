#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QWidget;

namespace zor::gui {
class ProgressWindow;
}

// Paces a long loop that runs in the user-interface thread (a dump or fill
// of up to 2^32 module words).  The loop reports its position after each
// step; every 50 ms the run lends the thread to the event loop, so timers
// and queued hand-overs of other parts of the program keep running.  Until
// the run has lasted `delayMs` only non-input events are processed; then a
// modal progress window with Cancel appears and all events are.  Once the
// operator has confirmed a cancel, `advance` returns false and the loop
// stops after its current step.
class LongRun
{
public:
    static constexpr int kDefaultDelayMs = 500;

    // `total` counts the loop's steps; `parent` positions the window.
    LongRun(const QString &description, quint64 total, QWidget *parent, int delayMs = kDefaultDelayMs);
    ~LongRun();

    LongRun(const LongRun &) = delete;
    LongRun &operator=(const LongRun &) = delete;

    // `done` steps are finished.  False once the operator has cancelled.
    bool advance(quint64 done);

    bool cancelled() const { return cancelled_; }
    // Whether the progress window has been shown (it stays until the run ends).
    bool windowShown() const { return window_ != nullptr; }
    // Time lent to the event loop and the window so far, in nanoseconds:
    // what the pacing costs the run.
    qint64 pausedNs() const { return pausedNs_; }

private:
    void lendToEventLoop(quint64 done);

    QString description_;
    quint64 total_;
    QWidget *parent_;
    int delayMs_;
    QElapsedTimer clock_;
    qint64 nextPause_;
    bool cancelled_ = false;
    qint64 pausedNs_ = 0;
    std::unique_ptr<zor::gui::ProgressWindow> window_;
};

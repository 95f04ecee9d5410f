#pragma once

// When a viewer that follows a growing trace shows the newest message.  A
// recording appends a burst every 50 ms, faster than anyone reads, and every
// follow lays out and repaints the page and refills the tables: the first
// burst after a quiet spell is shown at once, later ones wait for a timer,
// which shows the newest message of all of them, at most once per kPeriodMs.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class TraceFollow
{
public:
    static constexpr int kPeriodMs = 250;

    // What to do with a burst.
    struct Decision
    {
        // Show the newest message now (or, not following, move the slider).
        bool now = false;
        // Otherwise, when >= 0: start the timer for this many ms.
        int waitMs = -1;
    };
    // `following`: the viewer shows the newest message; `waiting`: the timer
    // runs; `sinceMs`: ms since the last follow that moved the page, -1
    // before the first.
    static Decision decide(bool following, bool waiting, qint64 sinceMs);

    // `follow` shows the newest message when the timer runs out.
    explicit TraceFollow(std::function<void()> follow);

    // A burst arrived: true when it is to be shown now; otherwise the timer
    // shows it later.
    bool arrived(bool following);
    // The page moved to the newest message.
    void followed() { since_.start(); }
    // A binding: a follow still waiting belongs to the trace bound before.
    void stop();
    bool waiting() const { return timer_.isActive(); }
    // No follow moved the page within the last kPeriodMs.
    bool quiet() const { return !since_.isValid() || since_.hasExpired(kPeriodMs); }

private:
    QTimer timer_;
    // Since the last follow that moved the page; invalid before the first.
    QElapsedTimer since_;
};

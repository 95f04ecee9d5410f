/*
 * Paces follows: arrived() hands the timer's and clock's state to the stateless decide() and
 * starts the timer only when told to wait.
 */
#include "tracefollow.h"

#include <utility>

TraceFollow::Decision TraceFollow::decide(bool following, bool waiting, qint64 sinceMs)
{
    // Not following, only the slider moves, and it moves with every burst.
    if (!following)
        return {true, -1};
    // The running timer covers this burst too; restarting it would postpone the follow.
    if (waiting)
        return {false, -1};
    // At 100 ms since the last follow, the wait is 150 ms.
    if (sinceMs >= 0 && sinceMs <= kPeriodMs)
        return {false, kPeriodMs - int(sinceMs)};
    return {true, -1};
}

TraceFollow::TraceFollow(std::function<void()> follow)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(follow));
}

bool TraceFollow::arrived(bool following)
{
    const Decision d = decide(following, timer_.isActive(), since_.isValid() ? since_.elapsed() : -1);
    if (d.waitMs >= 0)
        timer_.start(d.waitMs);
    return d.now;
}

void TraceFollow::stop()
{
    timer_.stop();
    // The next burst then passes -1 to decide() and shows at once.
    since_.invalidate();
}

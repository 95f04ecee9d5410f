/*
 * Examines one position per call, going round the view until the start comes up again.
 */
#include "tracesearchwalk.h"

TraceSearchWalk::TraceSearchWalk(quint64 count, quint64 start)
    : count_(count), start_(start < count ? start : 0), i_(start_)
{}

TraceSearchWalk::Step TraceSearchWalk::step(const std::function<bool(quint64 position)> &matches)
{
    if (matches(i_))
        return Step::Found;
    // Tested before advancing: from start 0 the last position ends the walk without AtEnd.
    if ((i_ + 1) % count_ == start_)
        return Step::NoneMatches;
    ++i_;
    return i_ == count_ ? Step::AtEnd : Step::Moved;
}

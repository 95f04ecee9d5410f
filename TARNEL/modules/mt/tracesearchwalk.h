#pragma once

// The trace viewer's search steps over the positions of a view: forward
// from where the search stands to the end, then, when the operator agrees,
// from position 0 round to where it started, examining every position once.
// The viewer asks the questions and shows the progress; this says what
// comes next.

#include <QtGlobal>

#include <functional>

class TraceSearchWalk
{
public:
    enum class Step {
        // position() matches.
        Found,
        // Every position was examined once; none matches.
        NoneMatches,
        // Past the last position: wrap() goes on from position 0.
        AtEnd,
        // Moved on to position(); examined() positions so far.
        Moved,
    };

    // A walk over `count` positions (at least one) from `start`; a start past
    // the view (a view replaced since the search began) starts over at 0.
    TraceSearchWalk(quint64 count, quint64 start);

    // Examines position() with `matches` and moves on.
    Step step(const std::function<bool(quint64 position)> &matches);
    void wrap() { i_ = 0; }

    quint64 position() const { return i_; }
    quint64 examined() const { return (i_ + count_ - start_) % count_; }
    // Where the next search starts after a find: the position after it.
    quint64 resumeAt() const { return (i_ + 1) % count_; }

private:
    quint64 count_;
    quint64 start_;
    quint64 i_;
};

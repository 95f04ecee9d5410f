#pragma once
// The walk that turns a filter into a view of a trace: every message that
// passes, with up to `additional` messages before and after it, each message
// once and in trace order.  The viewer wraps it in its dialog and progress
// window; it runs here without either.

#include "filteredtrace.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class MtFilter;
class TraceFile;

struct FilterWalkResult
{
    enum class Status {
        // The walk went over the whole trace.
        Finished,
        // The progress callback asked to stop: the view is the whole trace.
        Cancelled,
        // The filtered view could not keep an entry (no temporary file, or
        // the disk refused it): no view, the caller keeps the one it has.
        Failed,
    };
    Status status = Status::Failed;
    // The new view; null when the walk failed.
    std::unique_ptr<AbstractFilteredTrace> view;
};

// Told the number of each message examined; false cancels the walk.
using FilterWalkProgress = std::function<bool(quint64 message)>;

// Evaluates every message of `file` against `filter` (its enable_filter is
// the caller's business).  The message count is read afresh at every step.
// A finished walk gives the filtered view, or the whole trace when every
// message ended up in it.
FilterWalkResult filterTrace(TraceFile *file, const MtFilter &filter, const FilterWalkProgress &progress);

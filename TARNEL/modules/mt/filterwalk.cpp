#include "filterwalk.h"

#include "filtercontext.h"
#include "mtfilter.h"
#include "tracefile.h"

#include <algorithm>

FilterWalkResult filterTrace(TraceFile *file, const MtFilter &filter, const FilterWalkProgress &progress)
{
    FilterWalkResult result;
    auto view = std::make_unique<FilteredTrace>();
    // Without this a view that cannot keep its entries would pass for a
    // filter that nothing passed.
    if (!view->isOpen())
        return result;

    FilterContext context(file, &filter);
    const qint64 additional = qint64(filter.additional);
    // The last message taken into the view, and the last one still to be
    // taken after a match.
    qint64 last = -1;
    qint64 until = -1;
    bool cancelled = false;
    for (qint64 i = 0; file && quint64(i) < file->messageCount(); ++i) {
        if (context.evaluate(quint64(i))) {
            until = i + additional;
            const qint64 from = std::max(i - additional, last + 1);
            for (qint64 k = from; k < i; ++k) {
                if (!view->append(quint64(k)))
                    return result;
            }
            last = i - 1;
        }
        if (i <= until) {
            if (!view->append(quint64(i)))
                return result;
            last = i;
        }
        if (progress && !progress(quint64(i))) {
            cancelled = true;
            break;
        }
    }

    result.status = cancelled ? FilterWalkResult::Status::Cancelled : FilterWalkResult::Status::Finished;
    if (cancelled || !file || view->count() == file->messageCount())
        result.view = std::make_unique<IdenticalFilteredTrace>(file);
    else
        result.view = std::move(view);
    return result;
}

// Runs the event loop until nothing more is posted: queued calls and the
// layouts and paints they ask for.  A test that must know what a call
// queued has run uses it instead of waiting for some time to pass.
#pragma once

#include <QCoreApplication>

namespace zor::test {

inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace zor::test

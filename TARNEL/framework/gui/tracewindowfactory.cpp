/*
 * Hands out one shared function table, created with null pointers on first use.
 */
#include "tracewindowfactory.h"

namespace zor::gui {

TraceWindowFactory &traceWindowFactory()
{
    static TraceWindowFactory factory;
    return factory;
}

} // namespace zor::gui

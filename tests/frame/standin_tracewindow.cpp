/*
 * Answers a trace window's file name with its stored path.
 */
#include "standin_tracewindow.h"

#include "devicetreemodel.h"

QString traceWindowFileName(const TraceWindow *window)
{
    return window->path;
}

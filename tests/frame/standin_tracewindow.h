#pragma once

// Stands in for the trace window in the device tree's tests: the tree needs
// only its file name, which it asks of the trace window factory.
#include "tracewindowfactory.h"

#include <QString>

class TraceWindow
{
public:
    explicit TraceWindow(const QString &path) : path(path)
    {
        zor::gui::traceWindowFactory().fileName = [](const TraceWindow *window) { return window->path; };
    }
    QString path;
};

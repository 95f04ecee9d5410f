#pragma once

// Stands in for the trace window in the device tree's tests: the tree needs
// only its file name.
#include <QString>

class TraceWindow
{
public:
    explicit TraceWindow(const QString &path) : path(path) {}
    QString path;
};

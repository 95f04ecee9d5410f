#pragma once

#include <QString>

class QWidget;

// The role's failure box: critical, titled "Error", one OK button, parented
// to the window (none without one).
void showRtError(QWidget *window, const QString &text);

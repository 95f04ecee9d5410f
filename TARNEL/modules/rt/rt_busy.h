#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// While a long operation of the terminal's control runs in the user-interface
// thread, its window (when it has one) is disabled and shows the wait cursor;
// the window's own cursor shape comes back afterwards.  Without a window
// nothing changes.
class RtWindowBusy
{
public:
    explicit RtWindowBusy(QWidget *window);
    ~RtWindowBusy();
    RtWindowBusy(const RtWindowBusy &) = delete;
    RtWindowBusy &operator=(const RtWindowBusy &) = delete;

private:
    QPointer<QWidget> window_;
    Qt::CursorShape shape_ = Qt::ArrowCursor;
};

// The role's failure box: critical, titled "Error", one OK button, parented
// to the window (none without one).
void showRtError(QWidget *window, const QString &text);

/*
 * Blocks a window for the lifetime of an object and shows the failure box.
 */
#include "rt_busy.h"

#include <QCoreApplication>
#include <QMessageBox>

RtWindowBusy::RtWindowBusy(QWidget *window) : window_(window)
{
    if (!window_)
        return;
    shape_ = window_->cursor().shape();
    window_->setCursor(Qt::WaitCursor);
    window_->setEnabled(false);
    // Lets the disabled look and cursor appear before the long work holds the thread.
    QCoreApplication::processEvents();
}

RtWindowBusy::~RtWindowBusy()
{
    // The QPointer is null if the window was destroyed meanwhile.
    if (!window_)
        return;
    window_->setEnabled(true);
    window_->unsetCursor();
    window_->setCursor(shape_);
    QCoreApplication::processEvents();
}

void showRtError(QWidget *window, const QString &text)
{
    QMessageBox::critical(window, QStringLiteral("Error"), text, QMessageBox::Ok);
}

#include "MdiChild.h"

#include <QEvent>
#include <QLayout>
#include <QMdiArea>

namespace zor::gui {

QMdiArea *sharedMdiArea = nullptr;

MdiChild::MdiChild() : QWidget(nullptr)
{
    if (sharedMdiArea == nullptr)
        return;
    subWindow_ = sharedMdiArea->addSubWindow(this, Qt::WindowFlags());
    subWindowAlive_ = subWindow_;
    subWindow_->installEventFilter(this);
}

MdiChild::~MdiChild()
{
    // The sub-window outlives its widget only as an empty frame: take it
    // away once control is back in the event loop.
    if (QObject *sub = subWindowAlive_.data())
        sub->deleteLater();
}

bool MdiChild::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != nullptr && watched == subWindowAlive_.data()) {
        if (event->type() == QEvent::Hide) {
            emit changingVisible(false);
        } else if (event->type() == QEvent::Show) {
            if (!fitted)
                fitSubWindow();
            emit changingVisible(true);
        }
    }
    return false;
}

void MdiChild::fitSubWindow()
{
    if (layout() != nullptr)
        layout()->activate();
    if (subWindow() != nullptr)
        subWindow_->resize(QLayout::closestAcceptableSize(subWindow_, size()));
    fitted = true;
}

} // namespace zor::gui

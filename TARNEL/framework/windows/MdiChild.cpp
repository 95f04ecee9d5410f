#include "MdiChild.h"

#include "formscroll.h"

#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QResizeEvent>

namespace zor::gui {

QMdiArea *sharedMdiArea = nullptr;

namespace {

// The left or top edge that puts a span of length at start wholly inside
// [low, low + room), moving it as little as needed; a span longer than the
// room starts at low.
int inside(int start, int length, int low, int room)
{
    if (length >= room)
        return low;
    return qBound(low, start, low + room - length);
}

} // namespace

MdiChild::MdiChild() : QWidget(nullptr)
{
    if (sharedMdiArea == nullptr)
        return;
    mdiSubWindow = sharedMdiArea->addSubWindow(this, Qt::WindowFlags());
    mdiSubWindowAlive = mdiSubWindow;
    mdiSubWindow->installEventFilter(this);
}

MdiChild::~MdiChild()
{
    // The sub-window outlives its widget only as an empty frame: take it
    // away once control is back in the event loop.
    if (QObject *sub = mdiSubWindowAlive.data())
        sub->deleteLater();
}

bool MdiChild::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != nullptr && watched == mdiSubWindowAlive.data()) {
        if (event->type() == QEvent::Hide) {
            emit changingVisible(false);
        } else if (event->type() == QEvent::Show) {
            if (!fitted)
                fitSubWindow();
            // The area's own placement puts a large window where only a
            // strip of its title bar can be seen.
            keepInView(true);
            keepMaximisedWhole();
            mdiSubWindow->raise();
            emit changingVisible(true);
        } else if (event->type() == QEvent::WindowStateChange) {
            keepMaximisedWhole();
        } else if (event->type() == QEvent::Resize && !keeping && mdiSubWindow->isMaximized()) {
            keepMaximisedWhole();
        } else if (event->type() == QEvent::Resize && !keeping) {
            // A form that grows keeps its window in view; one that the
            // operator had moved partly out of view stays where it is.
            auto *resize = static_cast<QResizeEvent *>(event);
            const QMdiArea *area = mdiSubWindow->mdiArea();
            const bool wasInside = area != nullptr
                                   && area->viewport()->rect().contains(QRect(mdiSubWindow->pos(), resize->oldSize()));
            keepInView(wasInside);
        }
    }
    return false;
}

void MdiChild::fitSubWindow()
{
    if (layout() != nullptr)
        layout()->activate();
    if (subWindow() != nullptr)
        mdiSubWindow->resize(QLayout::closestAcceptableSize(mdiSubWindow, size()));
    fitted = true;
}

void MdiChild::bringIntoView()
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr) {
        show();
        raise();
        return;
    }
    sub->show();
    // Already shown, it may lie out of view where the operator left it.
    keepInView(true);
    sub->raise();
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
}

QLayout *MdiChild::formLayout() const
{
    return formHeld != nullptr ? formHeld : layout();
}

void MdiChild::keepInView(bool place)
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr || keeping || !sub->isVisible() || sub->isMinimized() || sub->isMaximized())
        return;
    QMdiArea *area = sub->mdiArea();
    if (area == nullptr || !area->isVisible())
        return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty())
        return;
    keeping = true;
    const QSize size = sub->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        if (least.width() > room.width() || least.height() > room.height())
            wrapInScrollArea();
        sub->resize(QLayout::closestAcceptableSize(sub, size.boundedTo(room.size())));
    }
    if (place) {
        const QRect frame = sub->geometry();
        const QPoint at(inside(frame.x(), frame.width(), room.x(), room.width()),
                        inside(frame.y(), frame.height(), room.y(), room.height()));
        if (at != frame.topLeft())
            sub->move(at);
    }
    keeping = false;
}

void MdiChild::keepMaximisedWhole()
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr || keeping || !sub->isMaximized())
        return;
    QMdiArea *area = sub->mdiArea();
    if (area == nullptr)
        return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty())
        return;
    // The area gives a maximised window its view, but never less than the
    // form's minimum: a form taller or wider than the view would lose its
    // bottom or right edge past the view, with no scroll bar to reach it.
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    if (least.width() <= room.width() && least.height() <= room.height())
        return;
    keeping = true;
    wrapInScrollArea();
    sub->setGeometry(room);
    keeping = false;
}

void MdiChild::wrapInScrollArea()
{
    if (scroll != nullptr)
        return;
    QLayout *form = layout();
    scroll = scrollForm(this);
    if (scroll == nullptr)
        return;
    formHeld = form;
    if (QLayout *frame = mdiSubWindow->layout()) {
        frame->invalidate();
        frame->activate();
    }
}

} // namespace zor::gui

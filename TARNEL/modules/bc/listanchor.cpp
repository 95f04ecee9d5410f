#include "listanchor.h"

#include <QListView>
#include <QScrollBar>

ListAnchor::ListAnchor(QListView *view) : QObject(view), view_(view) {}

void ListAnchor::note()
{
    // A second change before the row is back: the first note holds what
    // the operator saw.
    if (putting_)
        return;
    noted_ = false;
    if (!view_->isVisible())
        return;
    const QRect shown = view_->viewport()->rect();
    QModelIndex row = view_->currentIndex();
    QRect place = row.isValid() ? view_->visualRect(row) : QRect();
    if (!place.intersects(shown)) {
        row = view_->indexAt(shown.topLeft());
        place = view_->visualRect(row);
    }
    if (!place.isValid())
        return;
    row_ = row;
    top_ = place.top();
    noted_ = true;
}

void ListAnchor::restore()
{
    if (!noted_ || putting_)
        return;
    // Once the change's other receivers are done: laid out at once, the
    // rows would read the configuration in the middle of its change.
    putting_ = true;
    QMetaObject::invokeMethod(this, &ListAnchor::putBack, Qt::QueuedConnection);
}

void ListAnchor::putBack()
{
    putting_ = false;
    if (!noted_)
        return;
    noted_ = false;
    if (!row_.isValid() || !view_->isVisible())
        return;
    // Asking for the row's place lays the rows out now, and sets the scroll
    // bar's range for them.
    const QRect place = view_->visualRect(row_);
    if (!place.isValid())
        return;
    QScrollBar *bar = view_->verticalScrollBar();
    bar->setValue(bar->value() + place.top() - top_);
}

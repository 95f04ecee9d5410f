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
        row = topRow();
        place = view_->visualRect(row);
    }
    if (!place.intersects(shown))
        return;
    row_ = row;
    top_ = place.top();
    const QScrollBar *bar = view_->verticalScrollBar();
    atEnd_ = bar->maximum() > 0 && bar->value() == bar->maximum();
    noted_ = true;
}

QModelIndex ListAnchor::topRow() const
{
    // Not indexAt: a list still laid out in batches finds no row at any point
    // until its last batch is laid out, although the rows laid out so far
    // have their places.  Those places are a first run of the rows, each
    // below the one before: the top row is the first to reach into view.
    const QAbstractItemModel *model = view_->model();
    if (model == nullptr)
        return QModelIndex();
    int low = 0;
    int high = model->rowCount(view_->rootIndex());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QRect place = view_->visualRect(model->index(middle, 0, view_->rootIndex()));
        if (!place.isValid() || place.bottom() >= 0)
            high = middle;
        else
            low = middle + 1;
    }
    return model->index(low, 0, view_->rootIndex());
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

void ListAnchor::batchesEnded()
{
    if (putting_)
        putBack();
}

void ListAnchor::putBack()
{
    if (view_->layoutMode() == QListView::Batched)
        return;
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
    int value = atEnd_ ? bar->maximum() : bar->value() + place.top() - top_;
    // The current row whole when it fits: scrolled down at least as far as
    // shows its bottom, and no further than shows its top.
    const int room = view_->viewport()->height();
    if (row_ == view_->currentIndex() && place.height() <= room) {
        const int rowTop = bar->value() + place.top();
        value = qBound(rowTop + place.height() - room, value, rowTop);
    }
    bar->setValue(value);
}

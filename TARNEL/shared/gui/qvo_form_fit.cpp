#include "qvo_form_fit.h"

#include <QComboBox>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qvo {
namespace gui {

void fitFixedRowsToContents(QWidget *form)
{
    QList<QWidget *> rows;
    for (QObject *o : form->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow())
            rows << w;
    }
    std::stable_sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });

    int shift = 0;     // how far the current row moves down
    int rowGrowth = 0; // how much taller the current row became
    int rowY = -1;
    for (QWidget *w : rows) {
        if (w->y() != rowY) {
            shift += rowGrowth;
            rowGrowth = 0;
            rowY = w->y();
        }
        const QSize hint = w->layout() ? w->layout()->sizeHint() : w->sizeHint();
        QSize size = w->size().expandedTo(hint);
        if (qobject_cast<QComboBox *>(w))
            size.setWidth(w->width());
        rowGrowth = std::max(rowGrowth, size.height() - w->height());
        w->setGeometry(w->x(), w->y() + shift, size.width(), size.height());
    }
}

QSize windowFrameSize(const QWidget *window)
{
    // A title bar and borders, as a generous guess for a window the window
    // manager has not framed yet.
    static const QSize leastFrame(16, 40);
    if (window->windowType() == Qt::Popup || (window->windowFlags() & Qt::FramelessWindowHint))
        return QSize(0, 0);
    return (window->frameGeometry().size() - window->size()).expandedTo(leastFrame);
}

QRect windowScreenRoom(const QWidget *window)
{
    const QWidget *anchor = window->parentWidget() != nullptr ? window->parentWidget() : window;
    const QScreen *screen = anchor->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint placeInside(const QRect &window, const QSize &frame, const QRect &available)
{
    const QSize whole = window.size() + frame;
    // Where the upper bound falls below the lower one (a window larger than
    // the room), qBound gives the lower: the top-left corner, with the title
    // bar, stays inside.
    return QPoint(qBound(available.left(), window.x(), available.left() + available.width() - whole.width()),
                  qBound(available.top(), window.y(), available.top() + available.height() - whole.height()));
}

void keepOnScreen(QWidget *window)
{
    const QRect available = windowScreenRoom(window);
    if (available.isNull())
        return;
    const QPoint at = placeInside(QRect(window->pos(), window->size()), windowFrameSize(window), available);
    if (at != window->pos())
        window->move(at);
}

} // namespace gui
} // namespace qvo

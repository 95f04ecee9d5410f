#include "qvo_form_fit.h"

#include <QComboBox>
#include <QLayout>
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

} // namespace gui
} // namespace qvo

#include "look_check.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace zor::test {

namespace {

// Whether some ancestor up to root shows only part of the widget.
bool cutByParents(QWidget *w, QWidget *root)
{
    QRect r = w->rect();
    for (QWidget *cur = w; cur != root && cur->parentWidget() != nullptr; cur = cur->parentWidget()) {
        r.translate(cur->pos());
        if (!cur->parentWidget()->rect().contains(r))
            return true;
    }
    return false;
}

} // namespace

bool saveRender(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral("renders"));
    const QImage shot = widget->grab().toImage();
    return !shot.isNull() && shot.save(QStringLiteral("renders/") + name + QStringLiteral(".png"));
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && !l->wordWrap()
            && (l->width() < l->fontMetrics().horizontalAdvance(l->text()) || cutByParents(l, root)))
            clipped << l->text();
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        // The icon and its gap stand beside the text.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        if (!b->text().isEmpty() && b->isVisibleTo(root)
            && (b->width() < b->fontMetrics().horizontalAdvance(b->text()) + icon + 2 || cutByParents(b, root)))
            clipped << b->text();
    }
    return clipped;
}

} // namespace zor::test

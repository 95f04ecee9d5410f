/*
 * Paints table cells through QItemDelegate after copying the cell's own foreground colour into the
 * palette entry used for selected text.
 */
#include "wordsitemdelegate.h"

#include <QColor>

WordsItemDelegate::WordsItemDelegate(QObject *parent) : QItemDelegate(parent) {}

void WordsItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem textColour(option);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A cell without a foreground colour keeps the highlight colour it came with.
    if (foreground.canConvert<QColor>())
        textColour.palette.setColor(QPalette::HighlightedText, qvariant_cast<QColor>(foreground));
    QItemDelegate::paint(painter, textColour, index);
}

#pragma once

#include <QItemDelegate>

// Draws the rows of the trace viewer's words table so that a selected row
// keeps its red, blue or black text on the highlight: a faulty word must
// stay red while it is looked at.
class WordsItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit WordsItemDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

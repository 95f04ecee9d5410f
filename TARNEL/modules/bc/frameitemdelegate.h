#pragma once

// Paints the frame list's rows as rich text with a maroon separator between
// rows and a tinted frame around the selected row, and gives their sizes.
// With a FrameModel it keeps each row's typeset size until the model says the
// row's text may have changed.

#include <QStyledItemDelegate>

class QTextDocument;

class FrameItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FrameItemDelegate(QObject *parent = nullptr);
    ~FrameItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The pixel width a text needs: the document's ideal width plus the
    // row's margins.  A plain text is wrapped at `width` when that is > 0.
    int textWidth(const QString &text, int width) const;

    // The row texts are HTML (the window sets it) rather than plain text.
    bool html = false;

private:
    // The text's document as the rows typeset it.
    void setUp(QTextDocument &doc, const QString &text, const QFont &font) const;
    // The size of a row's text at the text width, without the separator
    // strip; typeset afresh.
    QSize typesetSize(const QStyleOptionViewItem &option, const QModelIndex &index, int textWidth) const;
};

#pragma once

// Paints the frame list's rows as rich text with a maroon separator between
// rows and a tinted frame around the selected row, and gives their sizes.
// With a FrameModel it keeps each row's typeset size until the model says the
// row's text may have changed, and finds a new text's size from the sizes of
// its lines, which most rows share with their previous texts.

#include <QFont>
#include <QStyledItemDelegate>

#include <memory>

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

    // The size of a row of this text (as the model gives it) at the text
    // width, without the separator strip: as the row typesets, found from the
    // sizes of its lines where that gives the same size, typeset otherwise.
    QSize rowSize(const QString &text, const QFont &font, int textWidth) const;
    // How many row texts rowSize has typeset in full.
    int rowsTypeset() const { return rowsTypeset_; }
    // How many row sizes sizeHint has measured, not found kept.
    int rowsMeasured() const { return rowsMeasured_; }

    // The row texts are HTML (the window sets it) rather than plain text.
    bool html = false;

private:
    struct LineSizes;
    struct RowLayout;

    // The one document every row is typeset in, holding the text as the rows
    // typeset it at the text width (-1: none).
    QTextDocument &setUp(const QString &text, const QFont &font, qreal width) const;
    // The size of a row's text at the text width, without the separator
    // strip; typeset afresh.
    QSize typesetSize(const QStyleOptionViewItem &option, const QModelIndex &index, int textWidth) const;
    QSize typesetSize(const QString &text, const QFont &font, int textWidth) const;
    // The size from the row's lines, invalid where that would not be exact.
    QSize sizeFromLines(const QString &text, const QFont &font, int textWidth) const;
    // Makes lines_ measure for this row font, <pre> style and text width,
    // and gives how such rows are laid out; null when their lines cannot be
    // measured alone.
    const RowLayout *measureLinesFor(const QFont &font, const QString &style, int textWidth) const;

    mutable std::unique_ptr<QTextDocument> doc_;
    // The last row font asked for, and it in the fixed family that a
    // preformatted row text takes.
    mutable QFont rowFont_;
    mutable QFont fixedRowFont_;
    mutable QString fixedFamily_;
    mutable std::unique_ptr<LineSizes> lines_;
    mutable int rowsTypeset_ = 0;
    mutable int rowsMeasured_ = 0;
};

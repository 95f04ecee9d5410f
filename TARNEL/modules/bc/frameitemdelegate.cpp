#include "frameitemdelegate.h"

#include "framemodel.h"
#include "textbuilder.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextDocument>

namespace {

// The strip under every row but the last that holds the separator line.
constexpr int kSeparator = 3;

bool isLastRow(const QModelIndex &index)
{
    return index.model()->rowCount(index.parent()) == index.row() + 1;
}

} // namespace

FrameItemDelegate::FrameItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

FrameItemDelegate::~FrameItemDelegate() = default;

QTextDocument &FrameItemDelegate::setUp(const QString &text, const QFont &font, qreal width) const
{
    // One document for every row: a new one per row costs as much again as
    // the typesetting.
    if (!doc_) {
        doc_ = std::make_unique<QTextDocument>();
        doc_->setUndoRedoEnabled(false);
        doc_->setDocumentMargin(1);
    }
    QTextDocument &doc = *doc_;
    // Emptied first, and the font and the width set while it is empty: the
    // document lays its text out again at every one of these changes, and
    // the text is then laid out once.
    doc.clear();
    doc.setTextWidth(width);
    const QString paragraph = html ? zor::core::preAsParagraph(text) : QString();
    if (!paragraph.isNull()) {
        if (fixedFamily_.isNull() || !(font == rowFont_)) {
            if (fixedFamily_.isNull())
                fixedFamily_ = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
            rowFont_ = font;
            fixedRowFont_ = font;
            fixedRowFont_.setFamily(fixedFamily_);
        }
        if (!(doc.defaultFont() == fixedRowFont_))
            doc.setDefaultFont(fixedRowFont_);
        doc.setHtml(paragraph);
        return doc;
    }
    if (!(doc.defaultFont() == font))
        doc.setDefaultFont(font);
    if (html)
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    return doc;
}

void FrameItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool last = isLastRow(index);

    QRect r = opt.rect;
    if (!last)
        r.setBottom(r.bottom() - kSeparator);

    if (opt.state & QStyle::State_Selected) {
        const QColor h = opt.palette.color(QPalette::Highlight);
        QColor fill;
        fill.setHsv(h.hsvHue(), 35, opt.palette.color(QPalette::Base).value(), 255);
        painter->save();
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->setPen(QPen(h, 2));
        painter->drawRect(r.adjusted(0, 1, -1, -1).adjusted(0, 0, -1, -1));
        painter->restore();
    }

    if (!last) {
        painter->save();
        painter->setPen(QColor(QStringLiteral("maroon")));
        const QRect &full = opt.rect;
        painter->drawLine(full.left() + 3, full.bottom() - 1, full.right() - 3, full.bottom() - 1);
        painter->restore();
    }

    r.adjust(3, 3, -3, -3);
    QTextDocument &doc = setUp(opt.text, opt.font, r.width());
    painter->save();
    painter->translate(r.topLeft());
    doc.drawContents(painter, QRectF(0, 0, r.width(), r.height()));
    painter->restore();
}

QSize FrameItemDelegate::typesetSize(const QStyleOptionViewItem &option, const QModelIndex &index, int textWidth) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument &doc = setUp(opt.text, opt.font, textWidth);
    return QSize(int(doc.idealWidth()), int(doc.size().height())) + QSize(6, 8);
}

QSize FrameItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int textWidth = option.rect.adjusted(3, 4, -3, -4).width();
    const QSize strip(0, isLastRow(index) ? 0 : kSeparator);

    const auto *model = qobject_cast<const FrameModel *>(index.model());
    if (model == nullptr)
        return typesetSize(option, index, textWidth) + strip;

    RowSizeCache &cache = model->rowSizes();
    const RowSizeCache::Key key{textWidth, option.font, html};
    const int rows = model->rowCount();
    QString text; // the row's text, asked for once and only when needed
    const auto textNow = [&text, &index] {
        if (text.isNull())
            text = index.data(Qt::DisplayRole).toString();
        return text;
    };
    QSize size = cache.size(index.row(), rows, key, textNow);
    if (!size.isValid()) {
        size = typesetSize(option, index, textWidth);
        cache.store(index.row(), rows, key, size, textNow());
    }
    return size + strip;
}

int FrameItemDelegate::textWidth(const QString &text, int width) const
{
    QTextDocument &doc = setUp(text, QFont(), !html && width > 0 ? width : -1);
    return int(doc.idealWidth() + 6);
}

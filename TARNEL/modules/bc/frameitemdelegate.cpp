#include "frameitemdelegate.h"

#include "framemodel.h"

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

void FrameItemDelegate::setUp(QTextDocument &doc, const QString &text, const QFont &font) const
{
    doc.setDefaultFont(font);
    doc.setDocumentMargin(1);
    if (html)
        doc.setHtml(text);
    else
        doc.setPlainText(text);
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
    QTextDocument doc;
    setUp(doc, opt.text, opt.font);
    doc.setTextWidth(r.width());
    painter->save();
    painter->translate(r.topLeft());
    doc.drawContents(painter, QRectF(0, 0, r.width(), r.height()));
    painter->restore();
}

QSize FrameItemDelegate::typesetSize(const QStyleOptionViewItem &option, const QModelIndex &index, int textWidth) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    setUp(doc, opt.text, opt.font);
    doc.setTextWidth(textWidth);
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
    QSize size = cache.size(index.row(), rows, key);
    if (!size.isValid()) {
        size = typesetSize(option, index, textWidth);
        cache.store(index.row(), rows, key, size);
    }
    return size + strip;
}

int FrameItemDelegate::textWidth(const QString &text, int width) const
{
    QTextDocument doc;
    doc.setDocumentMargin(1);
    if (html) {
        doc.setHtml(text);
    } else {
        doc.setPlainText(text);
        if (width > 0)
            doc.setTextWidth(width);
    }
    return int(doc.idealWidth() + 6);
}

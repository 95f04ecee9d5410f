#include "frameitemdelegate.h"

#include "framemodel.h"
#include "textbuilder.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The strip under every row but the last that holds the separator line.
constexpr int kSeparator = 3;

bool isLastRow(const QModelIndex &index)
{
    return index.model()->rowCount(index.parent()) == index.row() + 1;
}

// Marks, in a line's key, where the colour of its text changes, and a key
// of a row's last line.
constexpr QChar kColourChange(0x0001);
constexpr QChar kLastLine(0x0002);

// How many line sizes each of the two generations keeps, and a size found
// in the older generation moves to the newer one.  The maximal frame has
// about 69,000 different lines in its longest width mode: all of them fit in
// one generation.  With fewer, its lines came to be split over the two at
// start-up, and the first re-layout of the whole list (the first "Применить"
// that changes the rows) moved most of them over: 10 MB of fresh memory,
// and both copies kept.
constexpr int kLinesKept = 1 << 17;

// The width lines are measured at: the rows' lines are never wrapped.
constexpr qreal kLineWidth = 100000;

// The value of a hexadecimal digit, -1 for any other character.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The row's style as TextBuilder writes it with no colour: bold or nothing.
// Any other style may change how the lines are laid out.
bool isPlainStyle(const QStringRef &css)
{
    return css.isEmpty() || css == QLatin1String("font-weight: bold;");
}

bool isWhole(qreal value)
{
    return value == std::floor(value);
}

} // namespace

// How the rows of one row font, <pre> style and text width are laid out.
struct FrameItemDelegate::RowLayout
{
    QFont rowFont;
    QString style;
    bool hasStyle = false;
    int textWidth = 0;
    // The lines can be measured alone for it.
    bool usable = false;
    // The lines' font and layout options in the document.
    QFont font;
    QTextOption option;
    // What the document adds around its lines.
    qreal extraWidth = 0;
    qreal extraHeight = 0;
    unsigned lastUse = 0;
};

// The sizes of single lines of row text as the document lays them out, kept
// across rows and texts.  A row as shown is one paragraph whose lines end in
// line separators; the document is as wide as its widest line and its
// margins, and as high as its margins, each line but the last with its
// leading, and the last without.  A new text usually differs from the
// previous one in a line or two.  Each line is laid out alone with the font,
// options of the document, split where its colour changes as
// the document splits it (a kerned pair across a colour change is not kerned
// there), and, but for the last, followed by a line separator and a letter:
// a line ended by a separator leaves its trailing blanks out of its width.
struct FrameItemDelegate::LineSizes
{
    struct Size
    {
        qreal width = 0;
        qreal height = 0;  // the line's own height
        qreal advance = 0; // to the next line: the height and the leading
    };

    // A list asks at its viewport's width and, now and then, at others.
    static constexpr std::size_t kLayouts = 4;
    std::vector<RowLayout> layouts;
    unsigned uses = 0;

    // The font and options the line sizes below were measured with: they
    // do not depend on the text width (no line is wrapped).
    QFont font;
    QTextOption option;
    bool measuring = false;
    // Keyed by the line's text with kColourChange where its colour changes,
    // and kLastLine in front of a last line.
    QHash<QString, Size> current;
    QHash<QString, Size> older;

    // The key of the line being read, reused for every line.
    QString key;

    // Measures lines as the row layout lays them out, keeping the sizes found
    // when its font and options are those of the sizes.
    void measureFor(const RowLayout &layout)
    {
        if (measuring && layout.font == font && sameLayout(layout.option, option))
            return;
        current.clear();
        older.clear();
        font = layout.font;
        option = layout.option;
        measuring = true;
    }

    static bool sameLayout(const QTextOption &a, const QTextOption &b)
    {
        return a.wrapMode() == b.wrapMode() && a.flags() == b.flags() && a.alignment() == b.alignment()
               && a.textDirection() == b.textDirection() && a.tabStopDistance() == b.tabStopDistance()
               && a.useDesignMetrics() == b.useDesignMetrics() && a.tabs() == b.tabs();
    }

    bool find(const QString &line, Size *size)
    {
        auto it = current.constFind(line);
        if (it != current.constEnd()) {
            *size = *it;
            return true;
        }
        auto old = older.constFind(line);
        if (old != older.constEnd())
            *size = *old;
        else if (!measure(line, size))
            return false;
        if (current.size() >= kLinesKept) {
            older.swap(current);
            current.clear();
        }
        current.insert(line, *size);
        return true;
    }

    // Lays the line out alone; false when it does not come out as one line
    // of whole-pixel height, ascent and leading, which the sums assume.
    bool measure(const QString &line, Size *size) const
    {
        const bool last = line.startsWith(kLastLine);
        QString text;
        text.reserve(line.size() + 2);
        QVector<QTextLayout::FormatRange> parts;
        int start = 0;
        for (int i = last ? 1 : 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c != kColourChange) {
                text += c;
                continue;
            }
            // Two formats in turn: only where one part ends matters.
            QTextLayout::FormatRange part;
            part.start = start;
            part.length = text.size() - start;
            part.format.setForeground(parts.size() % 2 ? Qt::red : Qt::blue);
            parts.append(part);
            start = text.size();
        }
        if (!parts.isEmpty()) {
            QTextLayout::FormatRange part;
            part.start = start;
            part.length = text.size() - start;
            part.format.setForeground(parts.size() % 2 ? Qt::red : Qt::blue);
            parts.append(part);
        }
        if (!last) {
            text += QChar::LineSeparator;
            text += QLatin1Char('x');
        }
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        if (!parts.isEmpty())
            layout.setFormats(parts);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        int lines = 0;
        for (QTextLine next = first; next.isValid(); next = layout.createLine()) {
            next.setLineWidth(kLineWidth);
            ++lines;
        }
        layout.endLayout();
        if (lines != (last ? 1 : 2) || !isWhole(first.ascent()) || !isWhole(first.descent())
            || !isWhole(first.leading()))
            return false;
        size->width = first.naturalTextWidth();
        size->height = first.height();
        size->advance = first.height() + first.leading();
        return true;
    }
};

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
    return typesetSize(opt.text, opt.font, textWidth);
}

QSize FrameItemDelegate::typesetSize(const QString &text, const QFont &font, int textWidth) const
{
    QTextDocument &doc = setUp(text, font, textWidth);
    return QSize(int(doc.idealWidth()), int(doc.size().height())) + QSize(6, 8);
}

const FrameItemDelegate::RowLayout *FrameItemDelegate::measureLinesFor(const QFont &font, const QString &style,
                                                                       int textWidth) const
{
    if (!lines_) {
        lines_ = std::make_unique<LineSizes>();
        lines_->layouts.reserve(LineSizes::kLayouts);
    }
    LineSizes &lines = *lines_;
    const bool hasStyle = !style.isNull();
    auto &layouts = lines.layouts;
    auto it = std::find_if(layouts.begin(), layouts.end(), [&](const RowLayout &l) {
        return l.textWidth == textWidth && l.hasStyle == hasStyle && l.style == style && l.rowFont == font;
    });
    if (it != layouts.end()) {
        it->lastUse = ++lines.uses;
        if (!it->usable)
            return nullptr;
        lines.measureFor(*it);
        return &*it;
    }
    if (layouts.size() < LineSizes::kLayouts) {
        layouts.emplace_back();
        it = layouts.end() - 1;
    } else {
        it = std::min_element(layouts.begin(), layouts.end(),
                              [](const RowLayout &a, const RowLayout &b) { return a.lastUse < b.lastUse; });
        *it = RowLayout();
    }
    RowLayout &layout = *it;
    layout.rowFont = font;
    layout.style = style;
    layout.hasStyle = hasStyle;
    layout.textWidth = textWidth;
    layout.lastUse = ++lines.uses;

    const QString open = hasStyle ? QStringLiteral("<pre style=\"%1\">").arg(style) : QStringLiteral("<pre>");
    const QString close = QStringLiteral("</pre>");
    QTextDocument &doc = setUp(open + QLatin1Char('x') + close, font, textWidth);
    const QSizeF docSize = doc.size();
    const QTextBlock block = doc.begin();
    if (doc.blockCount() != 1 || block.layout() == nullptr || block.layout()->lineCount() != 1 || block.begin().atEnd())
        return nullptr;
    layout.font = block.begin().fragment().charFormat().font().resolve(doc.defaultFont());
    layout.option = block.layout()->textOption();
    const qreal idealWidth = doc.idealWidth();
    lines.measureFor(layout);
    LineSizes::Size x;
    if (!lines.find(QString(kLastLine) + QLatin1Char('x'), &x))
        return nullptr;
    layout.extraWidth = idealWidth - x.width;
    layout.extraHeight = docSize.height() - x.height;

    // The sums must also hold over several lines, colour changes, a kerned
    // pair split by one and letters of both alphabets; where they do not
    // (another font or style sheet), every row is typeset.
    layout.usable = true;
    for (const QString &sample :
         {QStringLiteral("AV\u2028<span style=\"color: #ff0000\">W</span>A \u0416"),
          QStringLiteral(" 0F21  \u2028\u2028\u0422<span style=\"color: #008000\">o</span> * 1.5  ")}) {
        const QString row = open + sample + close;
        if (sizeFromLines(row, font, textWidth) != typesetSize(row, font, textWidth)) {
            layout.usable = false;
            return nullptr;
        }
    }
    return &layout;
}

QSize FrameItemDelegate::sizeFromLines(const QString &text, const QFont &font, int textWidth) const
{
    // Read as the HTML reader reads a <pre> of TextBuilder's making as
    // shown: text, line separators and colour spans, nothing else.
    const QLatin1String open("<pre"), close("</pre>"), styled(" style=\""), span("<span style=\"color: #"),
        spanEnd("</span>");
    if (!html || !text.startsWith(open) || !text.endsWith(close))
        return QSize();
    const int end = text.size() - close.size();
    int at = open.size();
    QString style;
    if (text.midRef(at, styled.size()) == styled) {
        const int quote = text.indexOf(QLatin1Char('"'), at + styled.size());
        if (quote < 0 || quote + 1 >= end || text.at(quote + 1) != QLatin1Char('>'))
            return QSize();
        const QStringRef css = text.midRef(at + styled.size(), quote - at - styled.size());
        if (!isPlainStyle(css))
            return QSize();
        style = css.toString();
        if (style.isNull())
            style = QLatin1String("");
        at = quote + 2;
    } else if (at < end && text.at(at) == QLatin1Char('>')) {
        ++at;
    } else {
        return QSize();
    }
    const RowLayout *const layout = measureLinesFor(font, style, textWidth);
    if (layout == nullptr)
        return QSize();

    LineSizes &lines = *lines_;
    QString &key = lines.key;
    key.resize(0);
    // The colour of the text being read (-1: none), and of the line's last
    // character once the line has one.
    qint64 colour = -1;
    bool lineBegun = false;
    qint64 lastColour = -1;
    qreal width = 0;
    qreal height = 0;
    LineSizes::Size line;
    while (at < end) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('<')) {
            if (text.midRef(at, spanEnd.size()) == spanEnd) {
                if (colour < 0)
                    return QSize();
                colour = -1;
                at += spanEnd.size();
                continue;
            }
            const int digits = at + span.size();
            if (colour >= 0 || text.midRef(at, span.size()) != span || digits + 8 > end
                || text.midRef(digits + 6, 2) != QLatin1String("\">"))
                return QSize();
            qint64 rgb = 0;
            for (int i = digits; i < digits + 6; ++i) {
                const int digit = hexValue(text.at(i));
                if (digit < 0)
                    return QSize();
                rgb = rgb * 16 + digit;
            }
            colour = rgb;
            at = digits + 8;
            continue;
        }
        const ushort u = c.unicode();
        if (c == QLatin1Char('&') || c == QLatin1Char('>') || u < 0x20 || (u >= 0x7f && u < 0xa0)
            || c == QChar::ParagraphSeparator)
            return QSize();
        ++at;
        if (c == QChar::LineSeparator) {
            if (!lines.find(key, &line))
                return QSize();
            width = std::max(width, line.width);
            height += line.advance;
            key.resize(0);
            lineBegun = false;
            continue;
        }
        if (lineBegun && lastColour != colour)
            key += kColourChange;
        key += c;
        lastColour = colour;
        lineBegun = true;
    }
    key.prepend(kLastLine);
    if (!lines.find(key, &line))
        return QSize();
    width = std::max(width, line.width);
    height += line.height;
    return QSize(int(layout->extraWidth + width), int(layout->extraHeight + height)) + QSize(6, 8);
}

QSize FrameItemDelegate::rowSize(const QString &text, const QFont &font, int textWidth) const
{
    // As the row shows it: displayText makes line separators of line ends.
    const QString shown = displayText(text, QLocale());
    const QSize size = sizeFromLines(shown, font, textWidth);
    if (size.isValid())
        return size;
    ++rowsTypeset_;
    return typesetSize(shown, font, textWidth);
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
        ++rowsMeasured_;
        size = rowSize(textNow(), option.font, textWidth);
        cache.store(index.row(), rows, key, size, textNow());
    }
    return size + strip;
}

int FrameItemDelegate::textWidth(const QString &text, int width) const
{
    QTextDocument &doc = setUp(text, QFont(), !html && width > 0 ? width : -1);
    return int(doc.idealWidth() + 6);
}

#include "look_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QtMath>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>

#include <functional>

namespace zor::test {

namespace {

// Whether some ancestor up to root shows only part of the widget.
bool cutByParents(QWidget *w, QWidget *root)
{
    QRect r = w->rect();
    for (QWidget *cur = w; cur != root && cur->parentWidget() != nullptr; cur = cur->parentWidget()) {
        // A form too large for its window scrolls: all of its page can be
        // brought into view.
        const QWidget *viewport = cur->parentWidget();
        if (viewport->parentWidget() != nullptr
            && viewport->parentWidget()->objectName() == QLatin1String("formScrollArea"))
            return false;
        r.translate(cur->pos());
        if (!cur->parentWidget()->rect().contains(r))
            return true;
    }
    return false;
}

// Rich-text labels are measured as laid out, not by their markup.
int labelTextWidth(const QLabel *l)
{
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        return qCeil(doc.idealWidth());
    }
    // With a buddy, a single '&' marks the shortcut's letter and is not drawn.
    QString text = l->text();
    if (l->buddy() != nullptr)
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    // A plain text of several lines is as wide as its widest line.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, l->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Whether some pixel of other within one pixel of (x, y) has about the
// colour c.
bool nearMatch(QRgb c, const QImage &other, int x, int y)
{
    // Anti-aliased edges shift their shading between rasterisers; a glyph's
    // own strokes are far darker than that.
    const int tolerance = 64;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int ox = x + dx;
            const int oy = y + dy;
            if (ox < 0 || oy < 0 || ox >= other.width() || oy >= other.height())
                continue;
            const QRgb o = other.pixel(ox, oy);
            if (qAbs(qRed(c) - qRed(o)) <= tolerance && qAbs(qGreen(c) - qGreen(o)) <= tolerance
                && qAbs(qBlue(c) - qBlue(o)) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

QString pictureChange(const QImage &drawn, const QImage &stored, const QList<QRect> &live)
{
    if (stored.isNull())
        return QStringLiteral("no stored picture");
    if (drawn.size() != stored.size())
        return QStringLiteral("%1x%2 drawn, %3x%4 stored")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(stored.width())
            .arg(stored.height());
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = stored.convertToFormat(QImage::Format_RGB32);
    // Under ten pixels: rasterisers' odd pixel.  The smallest letter cut off
    // changes some tens.
    const int allowed = 9;
    int changed = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            bool inLive = false;
            for (const QRect &r : live)
                inLive = inLive || r.contains(x, y);
            if (inLive)
                continue;
            if (!nearMatch(a.pixel(x, y), b, x, y) || !nearMatch(b.pixel(x, y), a, x, y)) {
                ++changed;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    if (changed <= allowed)
        return QString();
    return QStringLiteral("%1 pixels changed in %2,%3 %4x%5")
        .arg(changed)
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height());
}

bool saveRender(QWidget *widget, const QString &name, bool alsoDoubled)
{
    QDir().mkpath(QStringLiteral("renders"));
    const QImage shot = widget->grab().toImage();
    if (shot.isNull() || !shot.save(QStringLiteral("renders/%1.png").arg(name)))
        return false;
    if (!alsoDoubled)
        return true;
    const QImage large = shot.scaled(shot.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return large.save(QStringLiteral("renders/%1_x2.png").arg(name));
}

namespace {

// The style draws a title clipped to the rectangle it gives the title, which
// Fusion measures by the glyphs' outline, narrower than the drawn text: a
// wide box can still lose the title's last letter.
bool titleCutByStyle(const QGroupBox *g)
{
    if (g->isCheckable()) // the rectangle holds the check box as well
        return false;
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.textAlignment = g->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    // The drawn ink ends at the last letter's outline, not at its advance.
    const QString title = g->title();
    const int ink = g->fontMetrics().horizontalAdvance(title.left(title.size() - 1))
                    + g->fontMetrics().boundingRect(title.right(1)).right() + 1;
    return label.width() < ink;
}

} // namespace

namespace {

// Each visible text of root's labels, buttons, combo boxes, line edits and
// group box titles, with its widget and whether the widget itself is too
// small for it (word-wrapped labels excepted).
void eachText(QWidget *root, const std::function<void(QWidget *, const QString &, bool)> &take)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && !l->wordWrap())
            take(l, l->text(),
                 l->contentsRect().width() < labelTextWidth(l)
                     || l->contentsRect().height() < l->fontMetrics().height());
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !b->isVisibleTo(root))
            continue;
        // The icon or the check box's indicator stands beside the text.
        int need = b->fontMetrics().horizontalAdvance(b->text()) + 2;
        if (qobject_cast<QCheckBox *>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        take(b, b->text(), b->width() < need || b->height() < b->fontMetrics().tightBoundingRect(b->text()).height());
    }
    for (QComboBox *c : root->findChildren<QComboBox *>())
        if (c->isVisibleTo(root))
            take(c, c->currentText(), c->width() < c->fontMetrics().horizontalAdvance(c->currentText()) + 20);
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (e->isVisibleTo(root))
            take(e, e->text(), e->width() < e->fontMetrics().horizontalAdvance(e->text()) + 4);
    for (QGroupBox *g : root->findChildren<QGroupBox *>())
        if (!g->title().isEmpty() && g->isVisibleTo(root))
            take(g, g->title(), g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 8 || titleCutByStyle(g));
}

// Named by object name where there is one, else by the text itself.
QString textName(const QObject *o, const QString &text)
{
    return o->objectName().isEmpty() ? text : o->objectName();
}

} // namespace

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    eachText(root, [&](QWidget *w, const QString &text, bool cut) {
        // Line edits and combo boxes answer for their own width only.
        const bool framed = qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w);
        if (cut || (!framed && cutByParents(w, root)))
            clipped << textName(w, text);
    });
    return clipped;
}

QStringList textsCutByTheirWidgets(QWidget *root)
{
    QStringList cut;
    eachText(root, [&](QWidget *w, const QString &text, bool tooSmall) {
        // A tool button that shows its icon only draws no text.
        const auto *tool = qobject_cast<const QToolButton *>(w);
        if (tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        if (tooSmall)
            cut << textName(w, text);
    });
    return cut;
}

} // namespace zor::test

#pragma once

// The look tests' check that a window shows every text whole: labels,
// buttons, check boxes and group box titles narrower or lower than their
// text are named (by object name, else by text).  Rich-text labels are
// measured as laid out, not by their markup.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace zor::test {

inline int textWidth(const QLabel *l)
{
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        return qCeil(doc.idealWidth());
    }
    return l->fontMetrics().horizontalAdvance(l->text());
}

inline QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    auto name = [](const QObject *o, const QString &text) {
        return o->objectName().isEmpty() ? text : o->objectName();
    };
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && !l->wordWrap()
            && (l->width() < textWidth(l) || l->height() < l->fontMetrics().height()))
            clipped << name(l, l->text());
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !b->isVisibleTo(root))
            continue;
        int need = b->fontMetrics().horizontalAdvance(b->text()) + 2;
        if (qobject_cast<QCheckBox *>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
        if (!b->icon().isNull())
            need += b->iconSize().width();
        if (b->width() < need || b->height() < b->fontMetrics().tightBoundingRect(b->text()).height())
            clipped << name(b, b->text());
    }
    for (QGroupBox *g : root->findChildren<QGroupBox *>())
        if (!g->title().isEmpty() && g->isVisibleTo(root)
            && g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 8)
            clipped << name(g, g->title());
    return clipped;
}

} // namespace zor::test

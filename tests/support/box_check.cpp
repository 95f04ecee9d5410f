/*
 * Checks a shown message box from the outside in: first its frame against the screen, then its
 * visible buttons, then the text view and the scrolling of its text. The first failure ends the
 * check and comes back as a sentence with the measured rectangles or sizes, so an empty string
 * means that each step passed.
 */
#include "box_check.h"

#include "messagebox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

namespace zor::test {

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()), QString::number(r.height()));
}

} // namespace

QString boxOutOfReach(QMessageBox *box)
{
    const QRect area = box->screen()->availableGeometry();
    if (!area.contains(box->frameGeometry()))
        return QStringLiteral("the box (%1) leaves the screen's free area (%2)")
            .arg(rectText(box->frameGeometry()), rectText(area));
    for (QAbstractButton *button : box->buttons()) {
        if (!button->isVisible())
            continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        // Two coordinate systems: the screen test needs global positions, the box test positions
        // relative to the box, whose rect() starts at 0,0 and leaves out the window frame.
        if (!area.contains(onScreen) || !box->rect().contains(QRect(button->mapTo(box, QPoint(0, 0)), button->size())))
            return QStringLiteral("button \"%1\" (%2) out of the box or the screen")
                .arg(button->text(), rectText(onScreen));
    }
    QTextEdit *view = zor::gui::messageTextView(box);
    if (view == nullptr || !view->isVisible())
        return QStringLiteral("no text view");
    const QRect inBox(view->mapTo(box, QPoint(0, 0)), view->size());
    if (!box->rect().contains(inBox))
        return QStringLiteral("the text (%1) leaves the box (%2)").arg(rectText(inBox), rectText(box->rect()));
    const QWidget *viewport = view->viewport();
    const QTextDocument *document = view->document();
    if (document->idealWidth() > viewport->width())
        return QStringLiteral("text %1 wide in a view %2 wide")
            .arg(QString::number(document->idealWidth()), QString::number(viewport->width()));
    // The fractional height is rounded up: 300.4 in a viewport 200 high leaves 101 below, so the
    // bar must be visible with a maximum of at least 101.
    const int below = qCeil(document->size().height()) - viewport->height();
    if (below > 0) {
        const QScrollBar *bar = view->verticalScrollBar();
        if (!bar->isVisible() || bar->maximum() < below)
            return QStringLiteral("text %1 high in a view %2 high, scrolling %3")
                .arg(QString::number(document->size().height()), QString::number(viewport->height()),
                     QString::number(bar->isVisible() ? bar->maximum() : 0));
    }
    return QString();
}

} // namespace zor::test

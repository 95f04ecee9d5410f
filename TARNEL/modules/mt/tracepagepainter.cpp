/*
 * Paints in layers, so that what is left uncovered tells its own story. The area is first filled
 * green, then the pager's walks lay boxes and gaps over it with the base brush that drawPage sets
 * once and both helpers rely on. Nothing is measured or prepared here: the places come from
 * TracePager, whose page must have been prepared before.
 */
#include "tracepagepainter.h"

#include "tracepager.h"

#include <QPainter>
#include <QPalette>
#include <QTextDocument>

namespace trace {

namespace {

// `y` is the box's top edge when `down` is set and its bottom edge otherwise, matching what
// walkDown and walkUp hand out.
void drawMessage(QPainter &painter, const QPalette &palette, int width, const PreparedMessage &message, int y,
                 bool down, bool selected)
{
    const int box = message.height + kBoxPadding;
    const QRect rect(0, down ? y : y - box, width, box);
    painter.save();
    if (selected) {
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const QColor base = palette.color(QPalette::Base);
        painter.setPen(QPen(highlight, 2));
        painter.setBrush(QBrush(QColor::fromHsv(highlight.hsvHue(), 35, base.value(), 255), Qt::SolidPattern));
        // Pulled in by one pixel because the two pixel pen straddles the outline and would
        // otherwise paint into the gaps.
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRect(rect);
    }
    painter.save();
    painter.translate(kTextInset, rect.top() + kTextInset);
    message.document->drawContents(&painter, QRectF(0, 0, width - kBoxPadding, message.height));
    painter.restore();
    painter.restore();
}

void drawSeparator(QPainter &painter, int width, int y)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(0, y, width, kGap));
    painter.setPen(QColor(QStringLiteral("maroon")));
    painter.drawLine(3, y + 1, width - 4, y + 1);
    painter.restore();
}

} // namespace

void drawPage(QPainter &painter, const QRect &rect, const QPalette &palette, const TracePager &pager)
{
    painter.save();
    painter.setBrush(QBrush(Qt::green, Qt::SolidPattern));
    painter.setPen(QColor(QStringLiteral("red")));
    painter.drawRect(rect);
    painter.restore();
    painter.setBrush(QBrush(palette.color(QPalette::Base), Qt::SolidPattern));

    if (pager.preparedCount() == 0) {
        painter.drawRect(rect);
        return;
    }

    // What is not drawn keeps the green: a message that could not be
    // prepared.  The messages above are still drawn.
    const int width = rect.width();
    const auto separator = [&](int y) { drawSeparator(painter, width, y); };
    int end = 0;
    const bool whole = pager.walkDown(
        rect.height(),
        [&](const PreparedMessage &message, int y, bool current) {
            drawMessage(painter, palette, width, message, y, true, current);
        },
        separator, end);
    // A walk cut short by a missing box must leave the green below it; the plain filling is for a
    // view that has ended.
    if (whole && end < rect.height())
        painter.drawRect(rect.adjusted(0, end, 0, 0));
    const auto above = [&](const PreparedMessage &message, int y, bool) {
        drawMessage(painter, palette, width, message, y, false, false);
    };
    pager.walkUp(above, separator);
}

} // namespace trace

#pragma once

// Draws the four funnel pictures of the address filter's "все" buttons.
// A filled funnel means "mark all", a hollow one crossed by a slash means
// "clear all"; green belongs to the terminal table, greys to the subaddress
// tables.  The PNGs in the library's icons folder are exactly what this draws
// (see draw_filter_icons.cpp), so they can be made again at any time.

#include "icon_canvas.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

namespace filter_icons {

struct Style
{
    const char *fileName;
    QColor fill;
    QColor outline;
    bool crossed;
};

inline const Style *styles(int *count)
{
    static const Style all[] = {
        {"mt_filter_green.png", QColor(0x3c, 0xb0, 0x43), QColor(0x1e, 0x6b, 0x23), false},
        {"mt_filter_grayed.png", QColor(0xf4, 0xf4, 0xf4), QColor(0x80, 0x80, 0x80), true},
        {"mt_filter_lgray.png", QColor(0xa8, 0xa8, 0xa8), QColor(0x55, 0x55, 0x55), false},
        {"mt_filter_grayed2.png", QColor(0xf8, 0xf8, 0xf8), QColor(0xb4, 0xb4, 0xb4), true},
    };
    *count = int(sizeof(all) / sizeof(all[0]));
    return all;
}

// One funnel on the 16 x 16 grid.
inline void paint(QPainter &p, const Style &style)
{
    QPolygonF funnel;
    funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 12.5) << QPointF(6.5, 14.5)
           << QPointF(6.5, 8.5) << QPointF(1.5, 2.5);
    p.setPen(QPen(style.outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(style.fill);
    p.drawPolygon(funnel);
    if (!style.crossed) {
        // A light rim line gives the filled funnel its opening.
        p.setPen(QPen(style.fill.lighter(150), 1.0));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 3.5));
    } else {
        p.setPen(QPen(style.outline.darker(110), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2.0, 14.0), QPointF(14.0, 2.0));
    }
}

inline QImage draw(const Style &style, int size = 16)
{
    return icon_canvas::drawScaled(size, 16, [&style](QPainter &p) { paint(p, style); });
}

} // namespace filter_icons

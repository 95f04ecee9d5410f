#pragma once

// Draws the pictures of the bus controller window's list buttons and of its
// frame stop button.  The PNGs under TARNEL/modules/bc/icons are exactly what
// this draws (see draw_bc_icons.cpp).  Shapes and colours come from the
// frame's pictures, so the window matches the main window; each picture has
// its own silhouette so that the buttons stay apart at 16 pixels: the width
// buttons point sideways, the move buttons up and down, the message buttons
// are pages with a badge.

#include "frame_icon_painter.h"

namespace bc_icons {

using frame_icons::pen;
namespace palette = frame_icons::palette;

inline QColor arrowFill()
{
    return QColor(0x1e, 0x88, 0xe5);
}
inline QColor arrowLine()
{
    return QColor(0x0d, 0x47, 0xa1);
}

// A fat arrow along x from x0 to x1 (either way) around the height y.
inline void sideArrow(QPainter &p, qreal x0, qreal x1, qreal y, const QColor &fill, const QColor &line)
{
    const qreal dir = x1 > x0 ? 1.0 : -1.0;
    const qreal head = x1 - dir * 9;
    QPolygonF a;
    a << QPointF(x0, y - 3.5) << QPointF(head, y - 3.5) << QPointF(head, y - 9) << QPointF(x1, y)
      << QPointF(head, y + 9) << QPointF(head, y + 3.5) << QPointF(x0, y + 3.5);
    p.setPen(pen(line, 1.0));
    p.setBrush(fill);
    p.drawPolygon(a);
}

inline void upDownArrow(QPainter &p, qreal y0, qreal y1, qreal x)
{
    const qreal dir = y1 > y0 ? 1.0 : -1.0;
    const qreal head = y1 - dir * 10;
    QPolygonF a;
    a << QPointF(x - 4, y0) << QPointF(x - 4, head) << QPointF(x - 10, head) << QPointF(x, y1) << QPointF(x + 10, head)
      << QPointF(x + 4, head) << QPointF(x + 4, y0);
    p.setPen(pen(arrowLine(), 1.0));
    p.setBrush(arrowFill());
    p.drawPolygon(a);
}

// The list's edge the width buttons push or pull.
inline void edge(QPainter &p, qreal x)
{
    p.setPen(pen(palette::ink(), 3.0));
    p.drawLine(QPointF(x, 4), QPointF(x, 28));
}

inline void listLines(QPainter &p, qreal x0, qreal x1, std::initializer_list<qreal> ys)
{
    p.setPen(pen(QColor(0x90, 0xa4, 0xae), 2.0));
    for (qreal y : ys)
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

inline void crossBadge(QPainter &p, QPointF c, qreal r)
{
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(palette::stopFill());
    p.drawEllipse(c, r, r);
    p.setPen(pen(Qt::white, 2.4));
    const qreal d = r * 0.45;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(d, -d), c + QPointF(-d, d));
}

inline void textLines(QPainter &p, const QRectF &r)
{
    p.setPen(pen(QColor(0x90, 0x90, 0x90), 1.2));
    for (qreal y = r.top() + 9; y < r.bottom() - 2; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

inline void clipboard(QPainter &p)
{
    p.setPen(pen(QColor(0x4e, 0x34, 0x2e), 1.0));
    p.setBrush(QColor(0xa1, 0x88, 0x7f));
    p.drawRoundedRect(QRectF(3.5, 4.5, 20, 25), 2, 2);
    p.setBrush(QColor(0xb0, 0xbe, 0xc5));
    p.setPen(pen(QColor(0x37, 0x47, 0x4f), 1.0));
    p.drawRoundedRect(QRectF(8.5, 2.5, 10, 5), 1.5, 1.5);
}

struct Icon
{
    const char *path; // under the resource prefix /bc, e.g. "icons/new.png"
    void (*draw)(QPainter &p);
};

inline const Icon *icons(int *count)
{
    static const Icon all[] = {
        {"icons/expandright.png",
         [](QPainter &p) {
             edge(p, 4.5);
             sideArrow(p, 8, 30, 16, palette::runFill(), palette::runLine());
         }},
        {"icons/shrinkleft.png",
         [](QPainter &p) {
             edge(p, 4.5);
             sideArrow(p, 30, 8, 16, palette::waitFill(), palette::waitLine());
         }},
        {"icons/new.png",
         [](QPainter &p) {
             frame_icons::page(p, QRectF(4.5, 2.5, 19, 25));
             textLines(p, QRectF(4.5, 2.5, 19, 25));
             frame_icons::plusBadge(p, QPointF(23.0, 23.0), 8);
         }},
        {"icons/delete.png",
         [](QPainter &p) {
             frame_icons::page(p, QRectF(4.5, 2.5, 19, 25));
             textLines(p, QRectF(4.5, 2.5, 19, 25));
             crossBadge(p, QPointF(23.0, 23.0), 8);
         }},
        {"icons/copy.png",
         [](QPainter &p) {
             frame_icons::page(p, QRectF(2.5, 2.5, 17, 21));
             textLines(p, QRectF(2.5, 2.5, 17, 21));
             frame_icons::page(p, QRectF(12.5, 8.5, 17, 21));
             textLines(p, QRectF(12.5, 8.5, 17, 21));
         }},
        {"icons/paste.png",
         [](QPainter &p) {
             clipboard(p);
             frame_icons::page(p, QRectF(12.5, 10.5, 17, 20));
             textLines(p, QRectF(12.5, 10.5, 17, 20));
         }},
        {"icons/moveup.png",
         [](QPainter &p) {
             listLines(p, 2, 9, {8, 16, 24});
             upDownArrow(p, 29, 3, 20);
         }},
        {"icons/movedown.png",
         [](QPainter &p) {
             listLines(p, 2, 9, {8, 16, 24});
             upDownArrow(p, 3, 29, 20);
         }},
        {"icons/stop_block.png",
         [](QPainter &p) {
             frame_icons::block(p, QRectF(5.5, 5.5, 21, 21), palette::stopFill(), palette::stopLine());
         }},
    };
    *count = int(sizeof(all) / sizeof(all[0]));
    return all;
}

inline QImage draw(const Icon &icon, int size = 32)
{
    return icon_canvas::drawScaled(size, 32, icon.draw);
}

} // namespace bc_icons

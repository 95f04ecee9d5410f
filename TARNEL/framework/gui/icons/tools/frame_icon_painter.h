/*
 * Holds the drawing recipe of the frame's pictures as a table that pairs a relative path with a
 * function painting on a QPainter. A caller takes the table and its length from icons() and passes
 * one row at a time to draw(), which runs the recipe through icon_canvas. The recipes are built
 * from small shape helpers that share no data except the painter. The painter's pen and brush
 * therefore carry over from one helper to the next, and pencil() alone puts them back. Later
 * shapes cover earlier ones, so the order of calls inside a recipe is part of the picture.
 */
#pragma once

// Draws the pictures of the main window, the device tree and the role
// window panels.  The PNGs under TARNEL/framework/gui/icons are exactly what
// this draws (see draw_frame_icons.cpp), so they can be made again at any
// time.
//
// Everything is drawn on a 32 x 32 grid.  The equipment pictures share one
// scheme so that the device tree tells its rows apart at a glance: the
// role's glyph at the top left (bus controller blue, remote terminal teal,
// bus monitor purple), a round state badge at the bottom right (green with a
// play arrow: running; red with a square: stopped; amber with an hourglass:
// waiting for the start signal) and, for members of the group start, a gold
// star at the top right.

#include "icon_canvas.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <cmath>

namespace frame_icons {

namespace palette {
// Also fills the plus badge and the green arrows of the action pictures, so a change here
// recolours more than the running badge.
inline QColor runFill()
{
    return QColor(0x2e, 0xa0, 0x3c);
}
// The same value is written out in the monitor's trace line and in the outline of the module's
// lamp; those two do not follow a change made here.
inline QColor runLine()
{
    return QColor(0x1b, 0x5e, 0x20);
}
// Shared by the stopped badge, the stop blocks, the delete cross, the arrow of quit.png and the
// ball on the mast of tx.png.
inline QColor stopFill()
{
    return QColor(0xd6, 0x32, 0x2f);
}
inline QColor stopLine()
{
    return QColor(0x7f, 0x1d, 0x1d);
}
inline QColor waitFill()
{
    return QColor(0xf2, 0xa1, 0x00);
}
inline QColor waitLine()
{
    return QColor(0x8a, 0x5a, 0x00);
}
// Besides the controller's box, this colours the wave of opentrace.png, the title bar of
// openwin.png, the arcs of tx.png and, darkened, the digits of binary.png.
inline QColor bcFill()
{
    return QColor(0x1e, 0x63, 0xb5);
}
// Used by both the terminal glyph and the two boxes on the terminals' folder, which keeps the
// folder and its rows in one colour.
inline QColor rtFill()
{
    return QColor(0x00, 0x89, 0x7b);
}
inline QColor mtFill()
{
    return QColor(0x7b, 0x3f, 0xa0);
}
inline QColor ink()
{
    return QColor(0x26, 0x32, 0x38);
}
inline QColor paper()
{
    return QColor(0xfc, 0xfc, 0xfa);
}
inline QColor folder()
{
    return QColor(0xf4, 0xc4, 0x30);
}
inline QColor folderLine()
{
    return QColor(0x9a, 0x70, 0x00);
}
inline QColor gold()
{
    return QColor(0xff, 0xc8, 0x1e);
}
// The outline of the connector fingers in vxi_ready.png repeats this value as a literal, so the
// two have to be changed together.
inline QColor goldLine()
{
    return QColor(0x8a, 0x60, 0x00);
}
inline QColor board()
{
    return QColor(0x2f, 0x6b, 0x3a);
}
} // namespace palette

// Round caps lengthen a stroke by half its width at both ends: a line from x 6 to 7 with width 2
// covers 5 to 8. Coordinates next to an edge have to allow for that. Qt::white and the like
// convert to QColor on the way in.
inline QPen pen(const QColor &c, qreal w = 1.0)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// --- small shapes -----------------------------------------------------------

inline void playTriangle(QPainter &p, QPointF c, qreal r, const QColor &fill, const QColor &line, qreal lw = 1.0)
{
    // The point c is not the middle of the bounding box: the shape reaches 0.62 r to the left and
    // a full r to the right. With c.x 16.5 and r 12 it runs from x 9.06 to 28.5 and is 24 high.
    QPolygonF t;
    t << QPointF(c.x() - r * 0.62, c.y() - r) << QPointF(c.x() + r, c.y()) << QPointF(c.x() - r * 0.62, c.y() + r);
    p.setPen(pen(line, lw));
    p.setBrush(fill);
    p.drawPolygon(t);
}

// The corner radius is fixed at 1.2 whatever the size. Callers mostly pass edges ending in .5,
// because an outline one unit wide centred on 5.5 fills exactly the grid column from 5 to 6.
inline void block(QPainter &p, const QRectF &r, const QColor &fill, const QColor &line, qreal lw = 1.0)
{
    p.setPen(pen(line, lw));
    p.setBrush(fill);
    p.drawRoundedRect(r, 1.2, 1.2);
}

// Here h is half the height, so h 4.2 gives a figure 8.4 high and about 5 wide.
inline void hourglass(QPainter &p, QPointF c, qreal h, const QColor &fill)
{
    QPolygonF g;
    // The centre is listed twice on purpose. Without the last point the polygon would close
    // straight from the bottom left to the top left corner and fill the left side of the waist.
    g << QPointF(c.x() - h * 0.6, c.y() - h) << QPointF(c.x() + h * 0.6, c.y() - h) << QPointF(c.x(), c.y())
      << QPointF(c.x() + h * 0.6, c.y() + h) << QPointF(c.x() - h * 0.6, c.y() + h) << QPointF(c.x(), c.y());
    p.setPen(pen(fill, 1.0));
    p.setBrush(fill);
    p.drawPolygon(g);
}

inline void star(QPainter &p, QPointF c, qreal outer, qreal inner)
{
    QPolygonF s;
    // Ten corners 36 degrees apart alternate between the outer and the inner radius. The start at
    // -90 degrees points up, since y grows downwards: corner 0 lies at (c.x, c.y - outer).
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        s << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.setPen(pen(palette::goldLine(), 1.0));
    p.setBrush(palette::gold());
    p.drawPolygon(s);
}

// The rectangle must be wider and higher than the fold of 7, or the outline crosses itself.
inline void page(QPainter &p, const QRectF &r)
{
    const qreal fold = 7;
    QPolygonF body;
    // The body leaves out the top right corner, and the flap drawn below fills the lower left half
    // of that 7 x 7 square. For the page of new.png, with right edge 25.5 and top 3.5, the flap
    // joins (18.5, 3.5), (18.5, 10.5) and (25.5, 10.5).
    body << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold) << r.bottomRight()
         << r.bottomLeft();
    p.setPen(pen(palette::ink(), 1.0));
    p.setBrush(palette::paper());
    p.drawPolygon(body);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xdd, 0xd8));
    p.drawPolygon(corner);
}

// The darker back with its tab goes first and the front panel covers its lower part. An open
// folder's front leans 2 units past the right edge of r, so the caller has to leave room there: in
// open.png r ends at 27.5 and the front at 29.5.
inline void folderShape(QPainter &p, const QRectF &r, bool open)
{
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 3);
    back.lineTo(r.left() + 2, r.top());
    back.lineTo(r.left() + r.width() * 0.4, r.top());
    back.lineTo(r.left() + r.width() * 0.4 + 2, r.top() + 3);
    back.lineTo(r.right(), r.top() + 3);
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setPen(pen(palette::folderLine(), 1.0));
    // The argument of darker() is a percentage: 112 divides the brightness by 1.12, just enough to
    // set the back off from the front.
    p.setBrush(palette::folder().darker(112));
    p.drawPath(back);
    QPolygonF front;
    if (open)
        front << QPointF(r.left() + 4, r.top() + 8) << QPointF(r.right() + 2, r.top() + 8)
              << QPointF(r.right(), r.bottom()) << QPointF(r.left(), r.bottom());
    else
        front << QPointF(r.left(), r.top() + 6) << QPointF(r.right(), r.top() + 6) << QPointF(r.right(), r.bottom())
              << QPointF(r.left(), r.bottom());
    p.setBrush(palette::folder());
    p.drawPolygon(front);
}

// The cut corner and the label's margins are fixed lengths, while the shutter, its slot and the
// label's top scale with r. The shutter ends at 0.32 of the height and the label starts at 0.5, so
// they stay apart at both sizes used here.
inline void floppy(QPainter &p, const QRectF &r)
{
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - 4, r.top());
    body.lineTo(r.right(), r.top() + 4);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(pen(QColor(0x12, 0x3c, 0x70), 1.0));
    p.setBrush(QColor(0x2c, 0x6e, 0xc0));
    p.drawPath(body);
    // The shutter and the label.
    p.setBrush(QColor(0xc8, 0xd0, 0xd8));
    p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.32));
    p.setBrush(QColor(0x2c, 0x6e, 0xc0));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(r.left() + r.width() * 0.52, r.top() + 1.5, r.width() * 0.12, r.height() * 0.22));
    // The slot was drawn without a pen, so the outline has to be set again for the label.
    p.setPen(pen(QColor(0x12, 0x3c, 0x70), 1.0));
    p.setBrush(palette::paper());
    p.drawRect(QRectF(r.left() + 3, r.top() + r.height() * 0.5, r.width() - 6, r.height() * 0.5 - 2));
}

// The pencil is drawn lying along the x axis with its tip at the origin: point from 0 to 4, body
// up to len, eraser over the last 3. A len above 7 keeps the eraser off the point.
inline void pencil(QPainter &p, QPointF tip, qreal len)
{
    // The saved state brings back the transform as well as the pen and brush; otherwise whatever
    // the caller draws next would be shifted and turned too.
    p.save();
    p.translate(tip);
    // Coming after the translation, the turn is about the tip. A negative angle is
    // counterclockwise on screen, so the body rises to the right: from tip (15.5, 29.5) with len
    // 17 it ends near (27.5, 17.5).
    p.rotate(-45);
    p.setPen(pen(QColor(0x5d, 0x40, 0x37), 1.0));
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawRect(QRectF(4, -2.5, len - 4, 5));
    QPolygonF point;
    point << QPointF(0, 0) << QPointF(4, -2.5) << QPointF(4, 2.5);
    p.setBrush(QColor(0xf5, 0xde, 0xb3));
    p.drawPolygon(point);
    p.setBrush(QColor(0xe5, 0x73, 0x73));
    p.drawRect(QRectF(len - 3, -2.5, 3, 5));
    p.restore();
}

inline void plusBadge(QPainter &p, QPointF c, qreal r)
{
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(palette::runFill());
    p.drawEllipse(c, r, r);
    p.setPen(pen(Qt::white, 2.2));
    p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.55));
}

// The pins stick out 2.5 on the left and right of r, plus their round ends, and the caller must
// leave that space. They are drawn first so that the body covers their inner ends. On return the
// painter has no pen.
inline void chip(QPainter &p, const QRectF &r)
{
    p.setPen(pen(QColor(0x90, 0x90, 0x90), 1.2));
    const int pins = 4;
    for (int i = 0; i < pins; ++i) {
        // Half a step from the top and then a quarter of the height apart: for top 9.5 and height
        // 10 the pins lie at 10.75, 13.25, 15.75 and 18.25.
        const qreal y = r.top() + (i + 0.5) * r.height() / pins;
        p.drawLine(QPointF(r.left() - 2.5, y), QPointF(r.left(), y));
        p.drawLine(QPointF(r.right(), y), QPointF(r.right() + 2.5, y));
    }
    p.setPen(pen(Qt::black, 1.0));
    p.setBrush(QColor(0x37, 0x3b, 0x40));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(QColor(0x9e, 0xa4, 0xaa));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.left() + 3, r.top() + 3), 1.2, 1.2);
}

// Strokes with the pen the caller has set, but clears the brush, so a caller that fills something
// afterwards must set its brush again. The line starts and ends low, and a period is one high step
// followed by one low step.
inline void squareWave(QPainter &p, qreal x0, qreal x1, qreal yHigh, qreal yLow, int periods)
{
    QPolygonF w;
    // Two steps make a period: from 8.5 to 23.5 with 3 periods a step is 2.5, so the line is high
    // from 8.5 to 11 and low from 11 to 13.5.
    const qreal step = (x1 - x0) / (2 * periods);
    qreal x = x0;
    w << QPointF(x, yLow);
    for (int i = 0; i < periods; ++i) {
        w << QPointF(x, yHigh) << QPointF(x + step, yHigh) << QPointF(x + step, yLow) << QPointF(x + 2 * step, yLow);
        x += 2 * step;
    }
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(w);
}

// Both digits use the caller's pen. This one also uses the caller's brush, which has to be
// Qt::NoBrush if the zero is to be a plain ring.
inline void digitZero(QPainter &p, const QRectF &r)
{
    p.drawEllipse(r.adjusted(0.5, 0, -0.5, 0));
}

inline void digitOne(QPainter &p, const QRectF &r)
{
    // The stem stands half a unit right of the centre to balance the flag on its left: in a box
    // from x 18 to 26 it is at 22.5 and the flag ends at 20.
    const qreal x = r.center().x() + 0.5;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    p.drawLine(QPointF(x, r.top()), QPointF(x - 2.5, r.top() + 2.5));
}

// --- equipment pictures -----------------------------------------------------

enum class Role { Bc, Rt, Mt };
// A new value needs a case in both switches of stateBadge(), one for the colours and one for the
// symbol. The catalogue uses Waiting for the bus controller only.
enum class State { Running, Stopped, Waiting };

// Keep telling details out of the area right of and below about 15.5, because the state badge or
// the plus badge is painted over it.
inline void roleGlyph(QPainter &p, Role role)
{
    switch (role) {
    case Role::Bc: {
        // The controller: a box with its list of commands.
        p.setPen(pen(palette::bcFill().darker(160), 1.0));
        p.setBrush(palette::bcFill());
        p.drawRoundedRect(QRectF(2.5, 3.5, 18, 17), 2.5, 2.5);
        p.setPen(pen(Qt::white, 2.0));
        for (qreal y : {8.5, 12.0, 15.5}) {
            p.drawLine(QPointF(6, y), QPointF(7, y));
            p.drawLine(QPointF(9.5, y), QPointF(17, y));
        }
        break;
    }
    case Role::Rt: {
        // A terminal hanging on the bus line.
        p.setPen(pen(palette::ink(), 2.0));
        // The bus line and the stub come before the box, which then hides the stub's round end
        // reaching down to y 9. The stub's x of 11.5 is the middle of the box.
        p.drawLine(QPointF(1.5, 3.0), QPointF(20.5, 3.0));
        p.drawLine(QPointF(11.5, 3.0), QPointF(11.5, 8.0));
        p.setPen(pen(palette::rtFill().darker(160), 1.0));
        p.setBrush(palette::rtFill());
        p.drawRoundedRect(QRectF(3.5, 8.0, 16, 13), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8.0, 14.5), 2.0, 2.0);
        p.drawRect(QRectF(12.0, 12.5, 4.5, 4.0));
        break;
    }
    case Role::Mt: {
        // A monitor screen with a trace on it.
        p.setPen(pen(palette::mtFill().darker(160), 1.0));
        p.setBrush(palette::mtFill());
        p.drawRoundedRect(QRectF(1.5, 3.5, 20, 15), 2.0, 2.0);
        p.setBrush(QColor(0xe8, 0xf5, 0xe9));
        p.drawRect(QRectF(4.0, 6.0, 15, 10));
        p.setPen(pen(QColor(0x1b, 0x5e, 0x20), 1.3));
        squareWave(p, 5.0, 18.0, 8.5, 13.5, 3);
        // The wave left its thin green pen and no brush, so the case's colours are set again for
        // the stand and the foot.
        p.setPen(pen(palette::mtFill().darker(160), 1.0));
        p.setBrush(palette::mtFill());
        p.drawRect(QRectF(9.5, 18.5, 4, 2.5));
        p.drawRoundedRect(QRectF(6.0, 21.0, 11, 2.0), 1.0, 1.0);
        break;
    }
    }
}

inline void stateBadge(QPainter &p, State state)
{
    // plusBadge() is called with the same centre and radius for add_device.png, so both badges sit
    // in the same place.
    const QPointF c(23.5, 23.5);
    const qreal r = 8.0;
    QColor fill;
    QColor line;
    switch (state) {
    case State::Running:
        fill = palette::runFill();
        line = palette::runLine();
        break;
    case State::Stopped:
        fill = palette::stopFill();
        line = palette::stopLine();
        break;
    case State::Waiting:
        fill = palette::waitFill();
        line = palette::waitLine();
        break;
    }
    // The white ring separates the badge from the glyph beneath it. It covers radii 7.25 to 8.75;
    // the dark ring drawn next covers 6.7 to 7.7, so about one unit of white stays visible outside
    // it.
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    p.setPen(pen(line, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 0.8, r - 0.8);
    switch (state) {
    case State::Running:
        // The shift of 0.8 makes up for the triangle's weight lying left of its c. It then spans x
        // 21.7 to 28.5, and its farthest corner is 5 from the badge's centre, clear of the dark
        // ring.
        playTriangle(p, c + QPointF(0.8, 0), 4.2, Qt::white, Qt::white);
        break;
    case State::Stopped:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 3.5, c.y() - 3.5, 7, 7));
        break;
    case State::Waiting:
        hourglass(p, c, 4.2, Qt::white);
        break;
    }
}

// The star comes last because its left point, near x 20.5, touches the right edge of the glyph.
// Its top lies at y 0.2 and its right point at x 31.5, so it cannot move further out; its lowest
// points, near y 10.7, stay above the badge.
inline void equipment(QPainter &p, Role role, State state, bool group)
{
    roleGlyph(p, role);
    stateBadge(p, state);
    if (group)
        star(p, QPointF(26.0, 6.0), 5.8, 2.5);
}

// --- the catalogue ----------------------------------------------------------

struct Icon
{
    const char *path; // under the resource root, e.g. "icons/devices/bc_running.png"
    void (*draw)(QPainter &p);
};

// The file argument must be a string literal, since it is joined to the folder by literal
// concatenation, and role and state are bare enumerator names. The row ("bc_paused_cs.png", Bc,
// Stopped, true) yields the path icons/devices/bc_paused_cs.png and a call with Role::Bc and
// State::Stopped. The lambda captures nothing, which lets it convert to the plain function pointer
// in Icon.
#define FRAME_EQUIPMENT_ICON(file, role, state, group) \
    { \
        "icons/devices/" file, [](QPainter &p) { equipment(p, Role::role, State::state, group); } \
    }

// The table is static, so the returned pointer stays valid and the caller must not free it. The
// count comes from the array's size and follows added rows by itself; it is written
// unconditionally, so the pointer must not be null. Paths have to be unique, or the tool would
// write one picture over another.
inline const Icon *icons(int *count)
{
    static const Icon all[] = {
        // The main window's actions.
        {"icons/ready.png",
         [](QPainter &p) {
             // Load: an arrow down into the module's chip.
             chip(p, QRectF(8.5, 17.5, 15, 11));
             // chip() leaves the painter without a pen, so the arrow would have no outline if this
             // were not set here.
             p.setPen(pen(palette::runLine(), 1.0));
             p.setBrush(palette::runFill());
             QPolygonF arrow;
             arrow << QPointF(13, 1.5) << QPointF(19, 1.5) << QPointF(19, 9) << QPointF(24, 9) << QPointF(16, 17)
                   << QPointF(8, 9) << QPointF(13, 9);
             p.drawPolygon(arrow);
         }},
        {"icons/open.png", [](QPainter &p) { folderShape(p, QRectF(2.5, 6.5, 25, 20), true); }},
        {"icons/saveas.png",
         [](QPainter &p) {
             // This disk is smaller than the one of save.png and moved to the top left, leaving
             // room for the pencil that is drawn across its lower right corner.
             floppy(p, QRectF(2.5, 2.5, 22, 22));
             pencil(p, QPointF(15.5, 29.5), 17);
         }},
        {"icons/save.png", [](QPainter &p) { floppy(p, QRectF(4.5, 4.5, 23, 23)); }},
        {"icons/new.png",
         [](QPainter &p) {
             page(p, QRectF(6.5, 3.5, 19, 25));
             // The star sits on the left corner because page() folds the right one.
             star(p, QPointF(9.0, 8.0), 6.5, 2.8);
         }},
        {"icons/opentrace.png",
         [](QPainter &p) {
             page(p, QRectF(5.5, 2.5, 21, 27));
             p.setPen(pen(palette::bcFill(), 1.6));
             squareWave(p, 8.5, 23.5, 12.0, 17.0, 3);
             p.setPen(pen(QColor(0x90, 0x90, 0x90), 1.2));
             p.drawLine(QPointF(9, 21.5), QPointF(23, 21.5));
             p.drawLine(QPointF(9, 25), QPointF(20, 25));
         }},
        {"icons/quit.png",
         [](QPainter &p) {
             // A door and an arrow leaving through it.
             p.setPen(pen(QColor(0x4e, 0x34, 0x2e), 1.0));
             p.setBrush(QColor(0x8d, 0x6e, 0x63));
             p.drawRect(QRectF(3.5, 3.5, 14, 25));
             p.setBrush(QColor(0xff, 0xd5, 0x4f));
             p.drawEllipse(QPointF(14.5, 16.5), 1.3, 1.3);
             p.setPen(pen(palette::stopLine(), 1.0));
             p.setBrush(palette::stopFill());
             QPolygonF arrow;
             // The tail starts at x 12, inside the door that ends at 17.5, so the arrow must be
             // painted after the door to appear to come out of it.
             arrow << QPointF(12, 13) << QPointF(21, 13) << QPointF(21, 8.5) << QPointF(30, 16) << QPointF(21, 23.5)
                   << QPointF(21, 19) << QPointF(12, 19);
             p.drawPolygon(arrow);
         }},
        {"icons/run_arrow.png",
         [](QPainter &p) { playTriangle(p, QPointF(16.5, 16), 12, palette::runFill(), palette::runLine()); }},
        {"icons/stop_block.png",
         [](QPainter &p) { block(p, QRectF(5.5, 5.5, 21, 21), palette::stopFill(), palette::stopLine()); }},
        {"icons/run_2arrows.png",
         [](QPainter &p) {
             // The triangles overlap: the first reaches x 19 and the second starts near 15.4. The
             // second is drawn later and covers the first one's tip.
             playTriangle(p, QPointF(10, 16), 9, palette::runFill(), palette::runLine());
             playTriangle(p, QPointF(21, 16), 9, palette::runFill(), palette::runLine());
         }},
        {"icons/stop_2blocks.png",
         [](QPainter &p) {
             block(p, QRectF(2.5, 9.5, 12, 13), palette::stopFill(), palette::stopLine());
             block(p, QRectF(17.5, 9.5, 12, 13), palette::stopFill(), palette::stopLine());
         }},
        {"icons/stop_3blocks.png",
         [](QPainter &p) {
             block(p, QRectF(1.5, 10.5, 8, 11), palette::stopFill(), palette::stopLine());
             // The whole-number left edge keeps the spacing even: the blocks cover 1.5 to 9.5, 12
             // to 20 and 22.5 to 30.5, with 2.5 between neighbours.
             block(p, QRectF(12.0, 10.5, 8, 11), palette::stopFill(), palette::stopLine());
             block(p, QRectF(22.5, 10.5, 8, 11), palette::stopFill(), palette::stopLine());
         }},
        {"icons/add_device.png",
         [](QPainter &p) {
             roleGlyph(p, Role::Rt);
             plusBadge(p, QPointF(23.5, 23.5), 8);
         }},
        {"icons/delete.png",
         [](QPainter &p) {
             // Both dark strokes come before both red ones, so no dark line cuts through the red
             // crossing. The widths 7 and 4.6 leave a rim of 1.2 on either side.
             p.setPen(pen(palette::stopLine(), 7.0));
             p.drawLine(QPointF(7, 7), QPointF(25, 25));
             p.drawLine(QPointF(25, 7), QPointF(7, 25));
             p.setPen(pen(palette::stopFill(), 4.6));
             p.drawLine(QPointF(7, 7), QPointF(25, 25));
             p.drawLine(QPointF(25, 7), QPointF(7, 25));
         }},
        {"icons/inspect.png",
         [](QPainter &p) {
             // A magnifier over a table of registers.
             p.setPen(pen(QColor(0x90, 0xa4, 0xae), 1.0));
             p.setBrush(palette::paper());
             p.drawRect(QRectF(1.5, 1.5, 22, 22));
             for (qreal v : {7.0, 12.5, 18.0}) {
                 p.drawLine(QPointF(1.5, v), QPointF(23.5, v));
                 p.drawLine(QPointF(v, 1.5), QPointF(v, 23.5));
             }
             // The handle is drawn before the lens, whose ring then covers the place where they
             // join.
             p.setPen(pen(QColor(0x37, 0x47, 0x4f), 4.0));
             p.drawLine(QPointF(20, 20), QPointF(28.5, 28.5));
             p.setPen(pen(QColor(0x37, 0x47, 0x4f), 2.0));
             // The last value is the alpha, 176 of 255, which lets the table show through the
             // glass.
             p.setBrush(QColor(0xb3, 0xe5, 0xfc, 0xb0));
             p.drawEllipse(QPointF(14.5, 14.5), 7.5, 7.5);
         }},
        {"icons/settings.png",
         [](QPainter &p) {
             QPainterPath gear;
             const QPointF c(16, 16);
             const int teeth = 8;
             // Four points make a tooth, two at radius 14 and two at 10.5, in steps of 11.25
             // degrees. Points 0 and 1 lie at about -8.4 and 2.8 degrees on the outer radius,
             // points 2 and 3 at about 14.1 and 25.3 on the inner one.
             for (int i = 0; i < teeth * 4; ++i) {
                 const qreal a = i * 2 * M_PI / (teeth * 4) - M_PI / (teeth * 4) * 1.5;
                 const qreal r = (i % 4 < 2) ? 14.0 : 10.5;
                 const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                 if (i == 0)
                     gear.moveTo(pt);
                 else
                     gear.lineTo(pt);
             }
             gear.closeSubpath();
             gear.addEllipse(c, 4.5, 4.5);
             // A point within the inner circle lies inside both outlines, and the odd-even rule
             // leaves it unfilled, so the hub is a real hole whatever the direction of the two
             // outlines.
             gear.setFillRule(Qt::OddEvenFill);
             p.setPen(pen(QColor(0x37, 0x47, 0x4f), 1.0));
             p.setBrush(QColor(0x90, 0xa4, 0xae));
             p.drawPath(gear);
         }},
        {"icons/openwin.png",
         [](QPainter &p) {
             p.setPen(pen(QColor(0x15, 0x41, 0x7a), 1.0));
             p.setBrush(palette::paper());
             p.drawRect(QRectF(2.5, 4.5, 25, 21));
             p.setBrush(palette::bcFill());
             p.drawRect(QRectF(2.5, 4.5, 25, 5));
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(22, 6, 3.5, 2));
             // An arrow pointing into the window.
             p.setPen(pen(palette::runLine(), 1.0));
             p.setBrush(palette::runFill());
             QPolygonF arrow;
             // The tip is the corner (16.5, 16.5); the tail starts outside the window, which ends
             // at (27.5, 25.5).
             arrow << QPointF(31, 30) << QPointF(27, 30) << QPointF(20.5, 23.5) << QPointF(20.5, 28)
                   << QPointF(16.5, 28) << QPointF(16.5, 16.5) << QPointF(28, 16.5) << QPointF(28, 20.5)
                   << QPointF(23.5, 20.5) << QPointF(31, 28);
             p.drawPolygon(arrow);
         }},
        {"icons/tx.png",
         [](QPainter &p) {
             // A transmitting mast.
             p.setPen(pen(palette::ink(), 2.0));
             p.drawLine(QPointF(16, 12), QPointF(10, 29));
             p.drawLine(QPointF(16, 12), QPointF(22, 29));
             p.drawLine(QPointF(12.5, 22), QPointF(19.5, 22));
             p.setBrush(palette::stopFill());
             p.setPen(pen(palette::stopLine(), 1.0));
             // The ball is drawn after the legs and hides the point where they meet at y 12. Its
             // centre (16, 10) is also that of the arcs below.
             p.drawEllipse(QPointF(16, 10), 2.6, 2.6);
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(palette::bcFill(), 2.0));
             // drawArc() takes sixteenths of a degree, counterclockwise from three o'clock. The
             // first call spans -40 to 40 degrees on the right, the second 140 to 220 on the left;
             // the larger radius reaches from x 5 to 27.
             for (qreal r : {6.5, 11.0}) {
                 // Waves to either side of the mast's top.
                 p.drawArc(QRectF(16 - r, 10 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
                 p.drawArc(QRectF(16 - r, 10 - r, 2 * r, 2 * r), 140 * 16, 80 * 16);
             }
         }},
        {"icons/binary.png",
         [](QPainter &p) {
             p.setPen(pen(QColor(0x90, 0xa4, 0xae), 1.0));
             p.setBrush(palette::paper());
             p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 2, 2);
             // The digit helpers rely on this pen and the empty brush. The four digits read 01
             // above 10.
             p.setPen(pen(palette::bcFill().darker(120), 2.0));
             p.setBrush(Qt::NoBrush);
             digitZero(p, QRectF(5, 4.5, 8, 10));
             digitOne(p, QRectF(18, 4.5, 8, 10));
             digitOne(p, QRectF(5, 17.5, 8, 10));
             digitZero(p, QRectF(18, 17.5, 8, 10));
         }},

        // The device tree.
        {"icons/devices/vxi_ready.png",
         [](QPainter &p) {
             // The module: a board with its connector fingers, a chip and a lit lamp.
             p.setPen(pen(palette::board().darker(160), 1.0));
             p.setBrush(palette::board());
             p.drawRoundedRect(QRectF(2.5, 4.5, 27, 20), 1.5, 1.5);
             p.setPen(pen(QColor(0x8a, 0x60, 0x00), 0.8));
             p.setBrush(palette::gold());
             // The fingers hang from the board's bottom edge at y 24.5. The last one starts at x
             // 25 and ends at 27.6, still under the board, which ends at 29.5.
             for (int i = 0; i < 6; ++i)
                 p.drawRect(QRectF(5.0 + i * 4.0, 24.5, 2.6, 4.5));
             chip(p, QRectF(8.5, 9.5, 11, 10));
             p.setPen(pen(QColor(0x1b, 0x5e, 0x20), 1.0));
             p.setBrush(QColor(0x76, 0xff, 0x03));
             p.drawEllipse(QPointF(25.0, 9.0), 2.4, 2.4);
         }},
        {"icons/devices/ready.png",
         [](QPainter &p) {
             // The folder of remote terminals.
             folderShape(p, QRectF(1.5, 5.5, 29, 23), false);
             // The closed folder's front begins at y 11.5, so the boxes from 15.5 to 23.5 lie
             // wholly on it, placed evenly about its middle at x 16.
             p.setPen(pen(palette::rtFill().darker(160), 1.0));
             p.setBrush(palette::rtFill());
             p.drawRoundedRect(QRectF(6.0, 15.5, 8, 8), 1.5, 1.5);
             p.drawRoundedRect(QRectF(18.0, 15.5, 8, 8), 1.5, 1.5);
         }},
        FRAME_EQUIPMENT_ICON("bc_running.png", Bc, Running, false),
        FRAME_EQUIPMENT_ICON("bc_running_cs.png", Bc, Running, true),
        FRAME_EQUIPMENT_ICON("bc_paused.png", Bc, Stopped, false),
        FRAME_EQUIPMENT_ICON("bc_paused_cs.png", Bc, Stopped, true),
        FRAME_EQUIPMENT_ICON("bc_waiting.png", Bc, Waiting, false),
        FRAME_EQUIPMENT_ICON("bc_waiting_cs.png", Bc, Waiting, true),
        FRAME_EQUIPMENT_ICON("rt_running.png", Rt, Running, false),
        FRAME_EQUIPMENT_ICON("rt_running_cs.png", Rt, Running, true),
        FRAME_EQUIPMENT_ICON("rt_paused.png", Rt, Stopped, false),
        FRAME_EQUIPMENT_ICON("rt_paused_cs.png", Rt, Stopped, true),
        FRAME_EQUIPMENT_ICON("mt_running.png", Mt, Running, false),
        FRAME_EQUIPMENT_ICON("mt_running_cs.png", Mt, Running, true),
        FRAME_EQUIPMENT_ICON("mt_paused.png", Mt, Stopped, false),
        FRAME_EQUIPMENT_ICON("mt_paused_cs.png", Mt, Stopped, true),
    };
    *count = int(sizeof(all) / sizeof(all[0]));
    return all;
}

#undef FRAME_EQUIPMENT_ICON

// The recipes' coordinates assume the fixed 32 passed here; size alone changes the picture asked
// for, so a recipe needs no change for another size.
inline QImage draw(const Icon &icon, int size = 32)
{
    return icon_canvas::drawScaled(size, 32, icon.draw);
}

} // namespace frame_icons

#pragma once

// The canvas every picture-drawing tool draws on (the filter's pictures
// here, the frame's and the bus controller window's through
// frame_icon_painter.h and bc_icon_painter.h): a picture is drawn on a square
// grid of its own and scaled to the size asked for.

#include <QImage>
#include <QPainter>

namespace icon_canvas {

// A size x size picture, transparent where nothing is drawn, of what
// paint(QPainter &) draws antialiased on a grid x grid square.
template<typename Paint>
QImage drawScaled(int size, int grid, const Paint &paint)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / double(grid), size / double(grid));
    paint(p);
    p.end();
    return img;
}

} // namespace icon_canvas

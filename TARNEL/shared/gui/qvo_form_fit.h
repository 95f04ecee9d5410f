#pragma once

#include "qvowidgets_global.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qvo {
namespace gui {

// Forms that place their rows at fixed points were drawn for a small system
// font; with a larger one their texts would be cut off.  Grows each direct
// child of the form to at least what its contents need (its layout's or its
// own size hint) and moves the rows below down by what the rows above grew,
// so places, order and spacing stay as drawn.  Combo boxes keep their width:
// a long item is elided there and shown whole in the list.
void fitFixedRowsToContents(QWidget *form);

// What a window manager's frame adds to a top-level window's size: its
// title bar and borders, as drawn now or, before the window is first shown,
// a generous guess.  Nothing for a pop-up or a frameless window, which have
// no frame.
QVOWIDGETS_EXPORT QSize windowFrameSize(const QWidget *window);

// The part of the screen a top-level window may use: the available geometry
// of its parent's screen (its own when it has no parent); null when it has
// no screen.
QVOWIDGETS_EXPORT QRect windowScreenRoom(const QWidget *window);

// Where a window goes so that it stays inside available, moved as little as
// that needs: window is where its frame's top-left corner stands (a
// top-level widget's pos()) and the size of its contents, frame what the
// frame adds to that size.  One larger than available keeps its top-left
// corner inside.
QVOWIDGETS_EXPORT QPoint placeInside(const QRect &window, const QSize &frame, const QRect &available);

// Moves a top-level window (a dialog, a pad, a pop-up) placed with move()
// by the least that keeps it, with its frame, inside its screen's room.
QVOWIDGETS_EXPORT void keepOnScreen(QWidget *window);

} // namespace gui
} // namespace qvo

#pragma once

class QLayout;
class QScrollArea;
class QWidget;

namespace zor::gui {

// Moves owner's layout, with the widgets it manages, onto a page inside a
// scroll area that becomes owner's only content, so that owner can be
// smaller than its form.  Returns the scroll area (the one made before when
// called again); null when owner has no layout.  The form's layout stays
// the same object.
QScrollArea *scrollForm(QWidget *owner);

// The scroll area scrollForm put around owner's form, else null.
QScrollArea *formScrollArea(const QWidget *owner);

// Bounds a top-level window (a dialog, a pad) to the available part of its
// parent's screen, leaving room for the window manager's frame where it has
// one: a form taller or wider than that scrolls.  A window placed with
// move() is moved as little as keeps it inside that part.
void fitToScreen(QWidget *window);

// Puts a top-level window (a dialog, the register viewer) over the middle of
// owner, a window or a widget inside one, kept whole on owner's screen,
// instead of where the window manager puts a new window or beside the
// control that opened it.  Only the first time: once placed, or moved by the
// operator, it opens again where it was.
void placeOver(QWidget *window, const QWidget *owner);

} // namespace zor::gui

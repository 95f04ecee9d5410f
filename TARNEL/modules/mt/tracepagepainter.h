#pragma once

// Draws the trace viewer's page: the current message's box and those below
// it down to the area's bottom, those above it up to the top, the gaps with
// their maroon lines, the current box highlighted, and green where no
// message is (a view's end, a message that cannot be read).  No widget: the
// viewer hands in its paint area's painter, size and palette, and tests draw
// into an image.

class QPainter;
class QPalette;
class QRect;
class TracePager;

#include <QtGlobal>

namespace trace {

// `count`: the positions of the view the pager pages through.
void drawPage(QPainter &painter, const QRect &rect, const QPalette &palette, TracePager &pager, quint64 count);

} // namespace trace

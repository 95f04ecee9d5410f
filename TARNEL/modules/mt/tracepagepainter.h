#pragma once

// Draws the trace viewer's page: the current message's box and those below
// it down to the area's bottom, those above it up to the top, the gaps with
// their maroon lines, the current box highlighted, and green where no
// message is (a view's end, a message that cannot be read).  It only reads
// the page: the pager has prepared every message in sight before.  No
// widget: the paint area hands in its painter, size and palette, and tests
// draw into an image.

class QPainter;
class QPalette;
class QRect;
class TracePager;

namespace trace {

void drawPage(QPainter &painter, const QRect &rect, const QPalette &palette, const TracePager &pager);

} // namespace trace

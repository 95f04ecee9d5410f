#pragma once

// Giving one part of a window's form a width of its own by resizing the
// window: the list of a role window, the page of a trace viewer, whose
// widths the width buttons step through.  The part is a widget of the form
// that takes the form's extra width; the layout may share that width with
// other parts, so the window is resized in steps until the part has what it
// was asked for.

#include <climits>
#include <functional>
#include <optional>

class QWidget;

namespace zor::gui {

// The widths a part can be given with the part in view whole.
struct WidthRange
{
    int least = 0;
    int most = INT_MAX;
    bool holds(int width) const { return width >= least && width <= most; }
};

// The width of a width mode when the range holds it, so that one press of a
// width button gives the part exactly that width; none when the window
// cannot give it in view (the button is then disabled).  A width inside the
// mode's step but not its own would leave the part wider than the mode (a
// maximised window's page keeps what its form gives it) and the press
// would not reach it.
std::optional<int> givableWidth(const WidthRange &range, int width);

// The widths part can be given by resizing window: an MDI sub-window whose
// widget is an MdiChild answers by its room in the area
// (MdiChild::partWidths); any other window can take any width.
WidthRange partWidths(const QWidget *window, const QWidget *part);
// Gives part the width by resizing window, keeping its height (an MdiChild's
// sub-window by MdiChild::givePartWidth); false when part did not reach it.
bool givePartWidth(QWidget *window, QWidget *part, int width);

// Calls give with the width part still misses, again after each call has
// been laid out, until part has the width or a call changed nothing; at most
// a few times.  False when part did not reach the width.
bool stepPartWidth(QWidget *part, int width, const std::function<void(int missing)> &give);

} // namespace zor::gui

#pragma once

// The widths one part of a window's form can be given: the list of a role
// window, the page of a trace viewer, whose widths the width buttons step
// through.  zor::gui::partWidths and zor::gui::givePartWidth (MdiChild.h)
// answer and give them.

#include <climits>
#include <optional>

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

} // namespace zor::gui

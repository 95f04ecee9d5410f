#pragma once

#include <Qt>

namespace qvo {
namespace gui {

// The window of every pad, the small panel a number or a set of numbers is
// picked from beside the control that opened it (the number editor's pad,
// the terminal's pad of allowed word counts).  As Qt pop-ups they all close
// alike without a choice, by Qt's own pop-up handling and not by code of
// each pad's: Escape, and a click anywhere outside the pad.  A pad takes
// that close for its cancel: nothing it edits changes.
constexpr Qt::WindowFlags kPadWindowFlags = Qt::Popup | Qt::FramelessWindowHint;

} // namespace gui
} // namespace qvo

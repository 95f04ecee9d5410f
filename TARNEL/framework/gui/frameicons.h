#pragma once

namespace zor::gui {

// Makes the frame's pictures (":/icons/...", ":/icons/devices/...") available.
// They are compiled into this static library, and a program only carries
// them when something of it refers to them: every class here that shows
// them calls this in its constructor, and code that builds one of the
// frame's forms before any such class (a test, for one) calls it first.
void initFrameIcons();

} // namespace zor::gui

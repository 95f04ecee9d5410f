#pragma once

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

} // namespace gui
} // namespace qvo

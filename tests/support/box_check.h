#pragma once

// For the tests of the boxes that may name a file: whether a shown box and
// all it holds are within the operator's reach.

#include <QString>

class QMessageBox;

namespace zor::test {

// What of the shown box lies beyond its screen's free area (the box with
// its frame, a button) or beyond reach inside it (text cut at the side, or
// below without a scroll bar that reaches it); empty when nothing does.
QString boxOutOfReach(QMessageBox *box);

} // namespace zor::test

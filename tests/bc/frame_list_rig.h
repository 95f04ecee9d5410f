#pragma once

// What the frame list's tests share: the session's bus controller equipment
// created with its real control object (no window, no module), and small
// frames for it.

#include "bc_rig.h"

#include <QString>

#include <vector>

class BcControl;
class BcWindow;
class QListView;

namespace bctest {

// Creates the session's bus controller control through its equipment, as
// the frame list finds it; the destructor destroys it and resets the
// configuration.
class ControlRig
{
public:
    ControlRig();
    ~ControlRig();
    ControlRig(const ControlRig &) = delete;
    ControlRig &operator=(const ControlRig &) = delete;

    BcControl *control() const;
};

// Format 1 to terminal 1, subaddress 1, two data words 1111 and 2222, its
// first word `gap` ticks after the previous message's start.
Msg twoWords(std::uint32_t gap = 376, bool busB = false);
// Format 1 with `words` data words (1..32) counting from 0.
Msg manyWords(int words, std::uint32_t gap);
// A frame of n messages of the mixed kinds the tests use.
std::vector<Msg> mixedFrame(int n);

// The controller's equipment created over the session's configuration as
// it stands, marked unmodified first, with its real control and window.
BcWindow *openControllerWindow();

// Every row of the shown list, laid out as it stands, against its text
// typeset afresh by a delegate that keeps nothing, as the view's own options
// give it: the first row whose height differs, as "row r is h high, its
// text w"; empty when every row is as high as its text.
QString rowHeightMismatch(QListView &view);

} // namespace bctest

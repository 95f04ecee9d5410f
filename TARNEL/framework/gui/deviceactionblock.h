#pragma once

class QAction;
class Ui_MainWindow;

namespace zor::gui {

// The main window's actions that act on an equipment (the device tree's
// current row) or on the group.  The main window fills the block from its
// form and publishes it; the device actions, the role window panels and the
// remote terminal window trigger and enable these actions through it.
struct DeviceActionBlock
{
    QAction *acLoad = nullptr;
    QAction *acStart = nullptr;
    QAction *acStop = nullptr;
    QAction *acStartCommon = nullptr;
    QAction *acStopCommon = nullptr;
    QAction *acStopAll = nullptr;
    QAction *acRemoveDevice = nullptr;
};

// The seven actions of the main window's form, in the block's order.
DeviceActionBlock actionBlockOf(const Ui_MainWindow &form);

// Set by the main window while it lives, null otherwise.
extern DeviceActionBlock *deviceActionBlock;

} // namespace zor::gui

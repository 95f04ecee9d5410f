/*
 * Gathers action pointers from the form into one block; the actions themselves are not copied, so
 * the block is usable only while they live.
 */
#include "deviceactionblock.h"

#include "mainwindowform.h"

namespace zor::gui {

DeviceActionBlock *deviceActionBlock = nullptr;

DeviceActionBlock actionBlockOf(const Ui_MainWindow &form)
{
    DeviceActionBlock block;
    block.acLoad = form.acLoad;
    block.acStart = form.acStart;
    block.acStop = form.acStop;
    block.acStartCommon = form.acStartCommon;
    block.acStopCommon = form.acStopCommon;
    block.acStopAll = form.acStopAll;
    block.acRemoveDevice = form.acRemoveDevice;
    return block;
}

} // namespace zor::gui

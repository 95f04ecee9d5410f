/*
 * Refuses every close event and hides the enclosing sub-window, or the widget itself without one.
 */
#include "SDWindow.h"

#include <QCloseEvent>

namespace zor::core {

SDWindow::SDWindow(ISDEquip *equip) : equip_(equip) {}

void SDWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (subWindow() != nullptr)
        subWindow()->hide();
    else
        hide();
}

} // namespace zor::core

/*
 * Connects the remote terminal's control and window with the core's role factories and the main
 * window's hooks.
 */
#include "rt_role.h"

#include "rolefactories.h"
#include "rtcontrol.h"
#include "rtwindow.h"
#include "terminalhooks.h"

void installRtRole()
{
    zor::core::installRole<zor::device::RtConfig, RtControl, RtWindow, createRtControl, destroyRtControl,
                           createRtWindow, destroyRtWindow>();

    zor::gui::TerminalHooks &hooks = zor::gui::terminalHooks();
    hooks.syncRunningFlags = syncRtRunningFlags;
    hooks.terminalAdded = [](zor::core::ISDEquip *equip) {
        // The cast gives null for no window or one of another kind, and nothing is raised then.
        if (auto *window = dynamic_cast<RtWindow *>(equip->window()))
            window->raisePauseToCommonMinimum();
    };
}

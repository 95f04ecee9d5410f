#include "rt_role.h"

#include "rtcontrol.h"
#include "rtwindow.h"
#include "terminalhooks.h"

void installRtRole()
{
    zor::core::RoleFactories &f = RtEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) -> zor::core::IHControl * {
        RtControl *control = nullptr;
        return asHControl(createRtControl(&control, equip));
    };
    f.destroy_control = [](zor::core::IHControl *control) { destroyRtControl(static_cast<RtControl *>(control)); };
    f.create_window = [](zor::core::ISDEquip *equip) -> zor::core::SDWindow * {
        RtWindow *window = nullptr;
        return asSDWindow(createRtWindow(equip, &window));
    };
    f.destroy_window = [](zor::core::SDWindow *window) { destroyRtWindow(static_cast<RtWindow *>(window)); };

    zor::gui::TerminalHooks &hooks = zor::gui::terminalHooks();
    hooks.syncRunningFlags = syncRtRunningFlags;
    hooks.terminalAdded = [](zor::core::ISDEquip *equip) {
        if (auto *window = dynamic_cast<RtWindow *>(equip->window()))
            window->raisePauseToCommonMinimum();
    };
}

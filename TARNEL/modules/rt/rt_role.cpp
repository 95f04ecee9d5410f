#include "rt_role.h"

#include "SDWindow.h"
#include "rtcontrol.h"

void installRtRole()
{
    zor::core::RoleFactories &f = RtEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) -> zor::core::IHControl * {
        RtControl *control = nullptr;
        return asHControl(createRtControl(&control, equip));
    };
    f.destroy_control = [](zor::core::IHControl *control) { destroyRtControl(static_cast<RtControl *>(control)); };
    if (f.create_window == nullptr) {
        f.create_window = [](zor::core::ISDEquip *equip) { return new zor::core::SDWindow(equip); };
        f.destroy_window = [](zor::core::SDWindow *window) { delete window; };
    }
}

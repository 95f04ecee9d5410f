#include "bc_role.h"

#include "bccontrol.h"
#include "bcwindow.h"

void installBcRole()
{
    using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;
    zor::core::RoleFactories &f = BcEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) { return asHControl(createBcControl(equip)); };
    f.destroy_control = [](zor::core::IHControl *control) { destroyBcControl(static_cast<BcControl *>(control)); };
    f.create_window = [](zor::core::ISDEquip *equip) {
        zor::core::SDWindow *window = nullptr;
        createBcWindow(window, equip);
        return window;
    };
    f.destroy_window = destroyBcWindow;
}

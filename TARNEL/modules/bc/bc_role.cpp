#include "bc_role.h"

#include "SDWindow.h"
#include "bccontrol.h"

void installBcRole()
{
    using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;
    zor::core::RoleFactories &f = BcEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) { return asHControl(createBcControl(equip)); };
    f.destroy_control = [](zor::core::IHControl *control) { destroyBcControl(static_cast<BcControl *>(control)); };
    if (f.create_window == nullptr) {
        f.create_window = [](zor::core::ISDEquip *equip) { return new zor::core::SDWindow(equip); };
        f.destroy_window = [](zor::core::SDWindow *window) { delete window; };
    }
}

#include "mt_role.h"

#include "SDWindow.h"
#include "mt_config.h"
#include "mtcontrol.h"

void installMtRole()
{
    using MtEquip = zor::core::ISDEquipImpl<zor::device::MtConfig, MtControl, MtWindow>;
    zor::core::RoleFactories &f = MtEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) -> zor::core::IHControl * {
        MtControl *control = nullptr;
        return asHControl(createMtControl(&control, equip));
    };
    f.destroy_control = [](zor::core::IHControl *control) { destroyMtControl(static_cast<MtControl *>(control)); };
    if (f.create_window == nullptr) {
        f.create_window = [](zor::core::ISDEquip *equip) { return new zor::core::SDWindow(equip); };
        f.destroy_window = [](zor::core::SDWindow *window) { delete window; };
    }
}

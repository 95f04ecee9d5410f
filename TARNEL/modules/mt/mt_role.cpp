#include "mt_role.h"

#include "mt_config.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "tracewindow.h"

void installMtRole()
{
    using MtEquip = zor::core::ISDEquipImpl<zor::device::MtConfig, MtControl, MtWindow>;
    zor::core::RoleFactories &f = MtEquip::factories();
    f.create_control = [](zor::core::ISDEquip *equip) -> zor::core::IHControl * {
        MtControl *control = nullptr;
        return asHControl(createMtControl(&control, equip));
    };
    f.destroy_control = [](zor::core::IHControl *control) { destroyMtControl(static_cast<MtControl *>(control)); };
    f.create_window = [](zor::core::ISDEquip *equip) {
        MtWindow *window = nullptr;
        return asSDWindow(createMtWindow(&window, equip));
    };
    f.destroy_window = [](zor::core::SDWindow *window) { destroyMtWindow(static_cast<MtWindow *>(window)); };
    installTraceWindow();
}

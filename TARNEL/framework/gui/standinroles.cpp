#include "standinroles.h"

#include "HControl.h"
#include "SDWindow.h"
#include "config.h"

namespace {

using zor::core::HControl;
using zor::core::IHControl;
using zor::core::ISDEquip;
using zor::core::RoleFactories;
using zor::core::SDWindow;

// Nothing is programmed into the module, so nothing is loaded or running.
class StandInControl : public HControl
{
public:
    explicit StandInControl(ISDEquip *equip) : HControl(equip) {}
    void load() override {}
    void start() override {}
    void stop() override {}
};

RoleFactories standInFactories()
{
    RoleFactories f;
    f.create_control = [](ISDEquip *equip) -> IHControl * { return new StandInControl(equip); };
    f.destroy_control = [](IHControl *control) { delete control; };
    f.create_window = [](ISDEquip *equip) { return new SDWindow(equip); };
    f.destroy_window = [](SDWindow *window) { delete window; };
    return f;
}

template<class Equip>
void installIfNone()
{
    RoleFactories &f = Equip::factories();
    if (f.create_control == nullptr && f.create_window == nullptr)
        f = standInFactories();
}

} // namespace

void installStandInRoles()
{
    using namespace zor::device;
    installIfNone<zor::core::ISDEquipImpl<BcConfig, BcControl, BcWindow>>();
    installIfNone<zor::core::ISDEquipImpl<RtConfig, RtControl, RtWindow>>();
    installIfNone<zor::core::ISDEquipImpl<MtConfig, MtControl, MtWindow>>();
}

#pragma once

// Roles for the frame's tests: the bus controller, the terminals and the
// monitor get plain HControls (load, start and stop just move the flags) and
// bare role windows.  The bus controller's control is also an IBCControl
// whose waiting flag the test sets, as the bus controller role's will be.

#include "HControl.h"
#include "IBCControl.h"
#include "ISDEquip.h"
#include "SDWindow.h"
#include "config.h"

namespace frame_test {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;
using RtEquip = zor::core::ISDEquipImpl<zor::device::RtConfig, RtControl, RtWindow>;
using MtEquip = zor::core::ISDEquipImpl<zor::device::MtConfig, MtControl, MtWindow>;

class WaitingBcControl : public zor::core::HControl, public zor::core::IBCControl
{
    Q_OBJECT
    Q_INTERFACES(zor::core::IBCControl)

public:
    explicit WaitingBcControl(zor::core::ISDEquip *equip) : HControl(equip) {}
    bool waiting_for_start() const override { return waiting; }

    bool waiting = false;
};

inline zor::core::RoleFactories roleFactories(bool busController)
{
    zor::core::RoleFactories f;
    if (busController)
        f.create_control = [](zor::core::ISDEquip *e) -> zor::core::IHControl * { return new WaitingBcControl(e); };
    else
        f.create_control = [](zor::core::ISDEquip *e) -> zor::core::IHControl * { return new zor::core::HControl(e); };
    f.destroy_control = [](zor::core::IHControl *c) { delete c; };
    f.create_window = [](zor::core::ISDEquip *e) { return new zor::core::SDWindow(e); };
    f.destroy_window = [](zor::core::SDWindow *w) { delete w; };
    return f;
}

inline void installRoles()
{
    BcEquip::factories() = roleFactories(true);
    RtEquip::factories() = roleFactories(false);
    MtEquip::factories() = roleFactories(false);
}

inline void removeRoles()
{
    BcEquip::factories() = zor::core::RoleFactories();
    RtEquip::factories() = zor::core::RoleFactories();
    MtEquip::factories() = zor::core::RoleFactories();
}

inline WaitingBcControl *bcControl(zor::device::Config &config)
{
    return static_cast<WaitingBcControl *>(config.bc.equip()->control());
}

inline zor::core::HControl *controlOf(zor::core::ISDConfig *config)
{
    return static_cast<zor::core::HControl *>(config->equip()->control());
}

} // namespace frame_test

/*
 * Gives three equipment types a control with empty operations and a plain SDWindow, going through
 * one template that checks each type's factories in turn.
 */
#include "standinroles.h"

#include "HControl.h"
#include "SDWindow.h"
#include "config.h"
#include "rolefactories.h"

namespace {

using zor::core::HControl;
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

template<class Equip>
void installIfNone()
{
    // Must stay a reference: the assignment below has to reach the factories of Equip, not a local
    // copy.
    RoleFactories &f = Equip::factories();
    // Both pointers must be null, because the assignment replaces the whole structure; a role that
    // set just one keeps it.
    if (f.create_control == nullptr && f.create_window == nullptr)
        f = zor::core::roleFactories<StandInControl, SDWindow>();
}

} // namespace

void installStandInRoles()
{
    using namespace zor::device;
    installIfNone<zor::core::ISDEquipImpl<BcConfig, BcControl, BcWindow>>();
    installIfNone<zor::core::ISDEquipImpl<RtConfig, RtControl, RtWindow>>();
    installIfNone<zor::core::ISDEquipImpl<MtConfig, MtControl, MtWindow>>();
}

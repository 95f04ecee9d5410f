#pragma once

#include "IHControl.h"
#include "ISDEquip.h"
#include "SDWindow.h"

namespace zor::core {

// The one way a role installs itself: its equipment makes the control as
// new Control(equip), then the window as new Window(equip), and deletes both
// through their virtual destructors (null allowed).  A constructor's
// exception passes on, with the memory released.
//   ISDEquipImpl<Cfg, Ctl, Win>::factories() = roleFactories<Ctl, Win>();
// Control derives from IHControl, Window from SDWindow; both take the
// ISDEquip* of their equipment.
template<class Control, class Window>
RoleFactories roleFactories()
{
    RoleFactories f;
    f.create_control = [](ISDEquip *equip) -> IHControl * { return new Control(equip); };
    f.destroy_control = [](IHControl *control) { delete control; };
    f.create_window = [](ISDEquip *equip) -> SDWindow * { return new Window(equip); };
    f.destroy_window = [](SDWindow *window) { delete window; };
    return f;
}

// Installs roleFactories<Ctl, Win>() for the role whose equipment binds Cfg,
// Ctl and Win.
template<class Cfg, class Ctl, class Win>
void installRole()
{
    ISDEquipImpl<Cfg, Ctl, Win>::factories() = roleFactories<Ctl, Win>();
}

} // namespace zor::core

#pragma once

#include "IHControl.h"
#include "ISDEquip.h"
#include "SDWindow.h"

namespace zor::core {

// The one way a role's control or window comes into being: a new Part built
// for the equipment, also stored through out when out is given.  A
// constructor's exception passes on, with the memory released and out left
// as it was.  Every role's named factory forwards here.
template<class Part>
Part *newRolePart(ISDEquip *equip, Part **out = nullptr)
{
    Part *part = new Part(equip);
    if (out != nullptr)
        *out = part;
    return part;
}

// Deletes a role's control or window through its virtual destructor; null
// is allowed.
template<class Part>
void deleteRolePart(Part *part)
{
    delete part;
}

namespace role_detail {

// The roles' named creators come in four shapes (the object returned, or
// stored through an out pointer before or after the equipment, or through a
// reference); each is called the way it is declared.
template<class T>
T *make(T *(*create)(ISDEquip *), ISDEquip *equip)
{
    return create(equip);
}

template<class T>
T *make(T *(*create)(T **, ISDEquip *), ISDEquip *equip)
{
    T *out = nullptr;
    return create(&out, equip);
}

template<class T>
T *make(T *(*create)(ISDEquip *, T **), ISDEquip *equip)
{
    T *out = nullptr;
    return create(equip, &out);
}

template<class T>
T *make(void (*create)(T *&, ISDEquip *), ISDEquip *equip)
{
    T *out = nullptr;
    create(out, equip);
    return out;
}

template<class T, class Base>
void drop(void (*destroy)(T *), Base *part)
{
    destroy(static_cast<T *>(part));
}

} // namespace role_detail

// The factories an equipment calls for the role (Control, Window): the
// control's creator, then the window's, and their destroyers, window first.
// A role passes its named factories.  Control derives from IHControl, Window
// from SDWindow; both take the ISDEquip* of their equipment.
template<class Control, class Window, auto CreateControl, auto DestroyControl, auto CreateWindow, auto DestroyWindow>
RoleFactories roleFactories()
{
    RoleFactories f;
    f.create_control = [](ISDEquip *equip) -> IHControl * { return role_detail::make(CreateControl, equip); };
    f.destroy_control = [](IHControl *control) { role_detail::drop(DestroyControl, control); };
    f.create_window = [](ISDEquip *equip) -> SDWindow * { return role_detail::make(CreateWindow, equip); };
    f.destroy_window = [](SDWindow *window) { role_detail::drop(DestroyWindow, window); };
    return f;
}

// The same for classes without named factories: newRolePart and
// deleteRolePart of the two classes.
template<class Control, class Window>
RoleFactories roleFactories()
{
    return roleFactories<Control, Window, &newRolePart<Control>, &deleteRolePart<Control>, &newRolePart<Window>,
                         &deleteRolePart<Window>>();
}

// Installs a role's named factories into the equipment type that binds Cfg,
// Ctl and Win, e.g.
//   installRole<RtConfig, RtControl, RtWindow, createRtControl,
//               destroyRtControl, createRtWindow, destroyRtWindow>();
template<class Cfg, class Ctl, class Win, auto CreateControl, auto DestroyControl, auto CreateWindow,
         auto DestroyWindow>
void installRole()
{
    ISDEquipImpl<Cfg, Ctl, Win>::factories() =
        roleFactories<Ctl, Win, CreateControl, DestroyControl, CreateWindow, DestroyWindow>();
}

} // namespace zor::core

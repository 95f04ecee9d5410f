/*
 * Builds and deletes an equipment's control object and window through its role's factories,
 * working on the equipment's own pointers by reference.
 */
#include "ISDEquip.h"

#include "IHControl.h"
#include "ISDConfig.h"

namespace zor::core {

void ISDEquip::connect_config_to_control(ISDEquip *equip)
{
    QObject::connect(equip->config(), &IConfig::was_modified, equip->control(), &IHControl::set_config_modified);
}

void ISDEquip::create_parts(const RoleFactories &factories, IHControl *&ctl, SDWindow *&win)
{
    if (!factories.create_control || !factories.create_window)
        throw std::logic_error("ISDEquip::create: the role has not installed its factories");
    // The window type is only declared here, so a window cannot be deleted
    // without the role's destroyer.
    if (!factories.destroy_window)
        throw std::logic_error("ISDEquip::create: the role has not installed its window destroyer");
    // Stored at once, so control() already answers while create_window runs, and destroy_parts can
    // still delete the control if that call throws.
    ctl = factories.create_control(this);
    win = factories.create_window(this);
    // Reads the control back through control(), so it must follow the assignment to ctl.
    connect_config_to_control(this);
}

void ISDEquip::destroy_parts(const RoleFactories &factories, IHControl *&ctl, SDWindow *&win)
{
    if (win && factories.destroy_window)
        factories.destroy_window(win);
    // Cleared so that a repeated destroy finds nothing to delete.
    win = nullptr;
    if (ctl) {
        if (factories.destroy_control)
            factories.destroy_control(ctl);
        else
            delete ctl;
    }
    ctl = nullptr;
}

} // namespace zor::core

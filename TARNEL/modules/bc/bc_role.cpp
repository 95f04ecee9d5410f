/*
 * Names the role's three classes and four factory functions as template arguments to installRole.
 */
#include "bc_role.h"

#include "bccontrol.h"
#include "bcwindow.h"
#include "rolefactories.h"

void installBcRole()
{
    zor::core::installRole<zor::device::BcConfig, BcControl, BcWindow, createBcControl, destroyBcControl,
                           createBcWindow, destroyBcWindow>();
}

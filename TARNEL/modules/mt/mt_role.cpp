/*
 * Passes the monitor's control and window create/destroy pairs as template arguments, so they are
 * bound at compile time.
 */
#include "mt_role.h"

#include "mt_config.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "rolefactories.h"
#include "tracewindow.h"

void installMtRole()
{
    zor::core::installRole<zor::device::MtConfig, MtControl, MtWindow, createMtControl, destroyMtControl,
                           createMtWindow, destroyMtWindow>();
    installTraceWindow();
}

#pragma once

// Installs the bus monitor role's factories into its equipment type
// (ISDEquipImpl<MtConfig, MtControl, MtWindow>::factories()): the control
// object and the monitor's window; and the saved-trace window into the main
// window's trace commands.  Called once at start-up, before the device
// session builds the user interface.
void installMtRole();

#pragma once

// Installs the bus monitor role's factories into its equipment type
// (ISDEquipImpl<MtConfig, MtControl, MtWindow>::factories()): the control
// object, and, until the monitor's own window is installed over it, a plain
// role window.  Called once at start-up, before the device session builds
// the user interface.
void installMtRole();

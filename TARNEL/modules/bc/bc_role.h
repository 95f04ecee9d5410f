#pragma once

// Installs the bus controller role's factories into its equipment type
// (ISDEquipImpl<BcConfig, BcControl, BcWindow>::factories()): the control
// object and the controller's window.  Called once at start-up, before the device session
// builds the user interface.
void installBcRole();

#pragma once

// Installs the remote terminal role's factories into its equipment type
// (ISDEquipImpl<RtConfig, RtControl, RtWindow>::factories()): the control
// object and the terminal window (RtWindow).  Called once at start-up, before the device session builds the
// user interface.
void installRtRole();

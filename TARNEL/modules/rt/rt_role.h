#pragma once

// Installs the remote terminal role's factories into its equipment type
// (ISDEquipImpl<RtConfig, RtControl, RtWindow>::factories()): the control
// object, and, until the terminal's own window is installed over it, a plain
// role window.  Called once at start-up, before the device session builds the
// user interface.
void installRtRole();

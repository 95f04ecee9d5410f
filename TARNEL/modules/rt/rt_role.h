#pragma once

// Installs the remote terminal role's factories into its equipment type
// (ISDEquipImpl<RtConfig, RtControl, RtWindow>::factories()): the control
// object and the terminal window (RtWindow); and the main window's terminal
// hooks (zor::gui::terminalHooks(): the device-state poll, a terminal just
// added).  Called once at start-up, before the device session builds the
// user interface.
void installRtRole();

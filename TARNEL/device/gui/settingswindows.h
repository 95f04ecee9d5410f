#pragma once

// Installs the constructors of the two settings windows (ComCfgDlg, TxCfg)
// in the device session, which builds them in createCommonWindows and
// deletes them in destroyCommonWindows.  Called once at start-up, before the
// session builds the user interface.
void installSettingsWindows();

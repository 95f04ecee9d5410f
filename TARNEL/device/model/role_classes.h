#pragma once

// The control and window classes of the three roles and the two settings
// windows.  They live in the role and settings modules, built on top of the
// configuration model; the configuration classes only name them.
class BcControl;
class BcWindow;
class RtControl;
class RtWindow;
class MtControl;
class MtWindow;
class ComCfgDlg;
class TxCfg;

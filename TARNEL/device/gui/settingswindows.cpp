/*
 * Hands the device session functions that create and delete the two settings windows.
 */
#include "settingswindows.h"

#include "comcfg.h"
#include "devicesession.h"
#include "txcfg.h"

using zor::device::CommonConfig;

void installSettingsWindows()
{
    CommonWindowFactories &f = DeviceSession::commonWindowFactories();
    f.create_com_cfg_dlg = [](DeviceSession *session, CommonConfig *common) {
        return new ComCfgDlg(session, common, 0);
    };
    // delete needs the complete window type, which this file gets from comcfg.h and txcfg.h.
    f.destroy_com_cfg_dlg = [](ComCfgDlg *window) { delete window; };
    f.create_tx_cfg = [](DeviceSession *session, CommonConfig *common) { return new TxCfg(session, common); };
    f.destroy_tx_cfg = [](TxCfg *window) { delete window; };
}

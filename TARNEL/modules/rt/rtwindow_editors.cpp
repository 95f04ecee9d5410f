// The slots of the response editors, of adding and deleting responses and of
// the state display.  The constructor connects them all, so that every
// connection of the window exists from the start; until the editors are
// built they do nothing.
#include "rtwindow.h"

void RtWindow::editSW(bool) {}
void RtWindow::ci_toggled(bool) {}
void RtWindow::sw_dis_toggled(bool) {}
void RtWindow::wrong_ch_toggled(bool) {}
void RtWindow::n_swb_sav_toggled(bool) {}
void RtWindow::dbca_bcstart_toggled(bool) {}
void RtWindow::dbca_toggled(bool) {}
void RtWindow::enable_rt_des_widgets() {}
void RtWindow::lcmd_dw_toggled(bool) {}
void RtWindow::wa_toggled(bool) {}
void RtWindow::brwarx_toggled(bool) {}
void RtWindow::dw_cou_cb_toggled(bool) {}
void RtWindow::dw_cou_ne_changed(int) {}
void RtWindow::dw_cou_edFin() {}
void RtWindow::restoreNPad() {}
void RtWindow::nPadChanged() {}
void RtWindow::editingFinished() {}
void RtWindow::ltrb_toggled(bool) {}
void RtWindow::wordClick(size_t, int, int) {}
void RtWindow::he_focus_changed(bool) {}
void RtWindow::codDataChanged(uint) {}
void RtWindow::wgPwChanged(uint) {}
void RtWindow::btnResetCodeClicked() {}
void RtWindow::editSW_got_focus() {}
void RtWindow::editSW_loose_focus() {}
void RtWindow::editSWvalueEdited(qlonglong) {}
void RtWindow::editSWvalueEdited(const QString &) {}

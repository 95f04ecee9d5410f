// The terminal's pause before its status word: the dialog that changes it,
// the copy of its gap into every response, and the floor a new terminal's
// pause is raised to.
#include "rtwindow.h"

#include "formscroll.h"
#include "common_config.h"
#include "config.h"
#include "devicesession.h"
#include "navtreeitems.h"
#include "pausesetdialog.h"
#include "rt_config.h"
#include "rt_timing.h"
#include "rtresponseeditor.h"
#include "ui_rtwindow.h"

#include <QDoubleSpinBox>


using zor::device::RtResponse;

std::uint32_t RtWindow::responseGap() const
{
    return rtResponseGap(*rtConfig);
}

std::uint32_t RtWindow::min_silence() const
{
    return rtGapOfPause(m_min_pqnr);
}

void RtWindow::pause_set_btn_clicked()
{
    PauseSetDialog dlg(this);
    dlg.pause_set_sb->setValue(ui->pause_set_sb->value());
    QPoint p = ui->pause_set_btn->mapToGlobal(QPoint(0, 0));
    p += QPoint(ui->pause_set_btn->width(), -4);
    p -= QPoint(dlg.width() + 8, dlg.height() + 28);
    dlg.move(p);
    zor::gui::fitToScreen(&dlg);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A value that stores the pause already in force changes nothing (5.1 us
    // typed over a stored 5 us is the same 20 ticks).
    if (RtResponseEditor::pauseTicks(dlg.pause_set_sb->value()) == rtConfig->resp_pause)
        return;
    ui->pause_set_sb->setValue(dlg.pause_set_sb->value());
    applyPauseToAll();
    // The stored pause, not the typed one: ticks drop what the typed value
    // had beyond a quarter microsecond.
    ui->pause_set_sb->setValue(double(rtConfig->resp_pause) * 0.25);
}

void RtWindow::applyPauseToAll()
{
    terminal().setPause(RtResponseEditor::pauseTicks(ui->pause_set_sb->value()));
    rtConfig->set_modified(true);
    // Only a response has a status word to show: with a section current the
    // lookup would fail and report an error after a good change.
    if (!swEditing || !isResponseItem(currentItem))
        return;
    try {
        RtResponse *r = findResponse(navItemTag(currentItem), currentItem);
        ui->wgPwEdit->setValue(r->statusword.wg_pw);
        wgPwChanged(r->statusword.wg_pw);
    } catch (const rt_exception &e) {
        showError(e);
    }
}

void RtWindow::raisePauseToCommonMinimum()
{
    if (!terminal().raisePauseToFloor(currentConfig()->common.min_pqnr))
        return;
    rtConfig->set_modified(true);
    ui->pause_set_sb->setValue(double(rtConfig->resp_pause) * 0.25);
}

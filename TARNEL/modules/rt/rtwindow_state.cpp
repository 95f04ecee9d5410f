// What the terminal window's strips show: whether the configuration is
// changed, loaded or saved, whether the terminal runs, and which of Load,
// Start and Stop make sense (the rules in RtStripState); with the group-start
// box and the common-setting switches.
#include "rtwindow.h"

#include "common_config.h"
#include "config.h"
#include "devicesession.h"
#include "panelforms.h"
#include "rt_config.h"
#include "rtstripstate.h"
#include "ui_rtwindow.h"

#include <QCheckBox>

#include <cstdio>

void RtWindow::showStrip(const RtStripState::Strip &strip)
{
    if (!strip.confStatus.isNull())
        topUi->confStatus_lbl->setText(strip.confStatus);
    if (!strip.devStatus.isNull())
        topUi->devStatus_lbl->setText(strip.devStatus);
    const std::pair<QWidget *, int> flags[] = {{bottomUi->btnLoad, strip.load},
                                               {bottomUi->btnStart, strip.start},
                                               {bottomUi->btnStop, strip.stop},
                                               {topUi->rtnr_edt, strip.address}};
    for (const auto &flag : flags) {
        // Zero disables the widget, a positive number enables it, and a negative one keeps its
        // present state. The labels above follow the same idea with a null string; an empty but
        // non-null text would clear the label.
        if (flag.second >= 0)
            flag.first->setEnabled(flag.second != 0);
    }
}

void RtWindow::modified_changed(bool modified)
{
    // Without a control object the terminal counts as not loaded. The null test has to come first,
    // since is_loaded() is called through the pointer.
    const bool loaded = rtControl != nullptr && rtControl->is_loaded();
    showStrip(RtStripState::modifiedChanged(modified, rtConfig->is_modified(), loaded));
}

void RtWindow::loaded_changed(bool loaded)
{
    showStrip(RtStripState::loadedChanged(loaded, rtControl != nullptr && rtControl->is_running()));
}

void RtWindow::onRunningChanged(bool running)
{
    showStrip(RtStripState::runningChanged(running));
}

void RtWindow::comstartStateChanged(int state)
{
    // A partially checked box counts as off, because the state must equal Qt::Checked.
    rtConfig->common_start = state == Qt::Checked;
    rtConfig->set_modified(true);
}

void RtWindow::comCfgToggled(bool on, QCheckBox *box)
{
    const zor::device::CommonConfig &common = currentConfig()->common;
    if (box == ui->min_pqnr_cb) {
        std::printf("m_min_pqnr\n");
        // Switched on, the common minimum comes into force; switched off, the terminal's own
        // returns. The value is in quarter-microsecond ticks, so 20 shows as 5.0 in the box, and
        // min_silence() derives the smallest gap from it.
        m_min_pqnr = on ? std::uint32_t(common.min_pqnr) : rtConfig->min_pqnr;
        ui->min_pqnr_sb->setValue(double(m_min_pqnr) * 0.25);
    } else if (box == ui->resp_tout_cb) {
        std::printf("resp_tout\n");
        // The timeout is kept in whole microseconds, so it goes to its spin box unscaled.
        respTout = on ? std::uint32_t(common.resp_tout) : std::uint32_t(rtConfig->resp_tout);
        ui->resp_tout_sb->setValue(int(respTout));
    }
    rtConfig->set_modified(true);
}

void RtWindow::config_state_changed()
{
    RtStripState::printConfigState(rtConfig->is_modified(), rtControl != nullptr && rtControl->is_loaded());
}

void RtWindow::cfg_loaded(bool loaded)
{
    RtStripState::printConfigLoaded(loaded);
}

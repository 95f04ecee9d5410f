// What the terminal window's strips show: whether the configuration is
// changed, loaded or saved, whether the terminal runs, and which of Load,
// Start and Stop make sense; with the group-start box and the common-setting
// switches.
#include "rtwindow.h"

#include "common_config.h"
#include "config.h"
#include "devicesession.h"
#include "panelforms.h"
#include "rt_config.h"
#include "ui_rtwindow.h"

#include <QCheckBox>

#include <cstdio>

namespace {

const char *yesNo(bool b)
{
    return b ? "true" : "false";
}

QString configChangedText()
{
    return RtWindow::tr("<font color='red'>КОНФИГУРАЦИЯ ИЗМЕНЕНА</font>");
}

QString configLoadedText()
{
    return RtWindow::tr("<font color='green'>КОНФИГУРАЦИЯ ЗАГРУЖЕНА</font>");
}

QString configSavedText()
{
    return RtWindow::tr("<font color='black'>КОНФИГУРАЦИЯ СОХРАНЕНА</font>");
}

} // namespace

void RtWindow::modified_changed(bool modified)
{
    if (modified) {
        topUi->confStatus_lbl->setText(configChangedText());
        bottomUi->btnLoad->setEnabled(true);
        std::printf("КОНФИГУРАЦИЯ ИЗМЕНЕНА");
    } else if (!rtConfig->is_modified() && (rtControl == nullptr || !rtControl->is_loaded())) {
        // A loaded terminal keeps showing that it is loaded.
        topUi->confStatus_lbl->setText(configSavedText());
        std::printf("%s\n", topUi->confStatus_lbl->text().toLocal8Bit().constData());
    }
    std::printf("-------- modified_changed(%s)\n", yesNo(modified));
}

void RtWindow::loaded_changed(bool loaded)
{
    topUi->confStatus_lbl->setText(loaded ? configLoadedText() : configChangedText());
    std::printf(loaded ? "КОНФИГУРАЦИЯ ЗАГРУЖЕНА\n" : "КОНФИГУРАЦИЯ ИЗМЕНЕНА");
    if (rtControl == nullptr || !rtControl->is_running())
        bottomUi->btnStart->setEnabled(true);
    std::printf("-------- loaded_changed(%s)\n", yesNo(loaded));
    bottomUi->btnLoad->setEnabled(!loaded);
}

void RtWindow::onRunningChanged(bool running)
{
    topUi->devStatus_lbl->setText(running ? tr("<font color='green'>УСТРОЙСТВО РАБОТАЕТ</font>")
                                          : tr("УСТРОЙСТВО ОСТАНОВЛЕНО"));
    bottomUi->btnStart->setEnabled(!running);
    bottomUi->btnStop->setEnabled(running);
    topUi->rtnr_edt->setEnabled(!running);
}

void RtWindow::comstartStateChanged(int state)
{
    rtConfig->common_start = state == Qt::Checked;
    rtConfig->set_modified(true);
}

void RtWindow::comCfgToggled(bool on, QCheckBox *box)
{
    const zor::device::CommonConfig &common = currentConfig()->common;
    if (box == ui->min_pqnr_cb) {
        std::printf("m_min_pqnr\n");
        m_min_pqnr = on ? std::uint32_t(common.min_pqnr) : rtConfig->min_pqnr;
        ui->min_pqnr_sb->setValue(double(m_min_pqnr) * 0.25);
    } else if (box == ui->resp_tout_cb) {
        std::printf("resp_tout\n");
        respTout = on ? std::uint32_t(common.resp_tout) : std::uint32_t(rtConfig->resp_tout);
        ui->resp_tout_sb->setValue(int(respTout));
    }
    rtConfig->set_modified(true);
}

void RtWindow::config_state_changed()
{
    std::printf("config_state_changed\n");
    const bool modified = rtConfig->is_modified();
    const bool loaded = rtControl != nullptr && rtControl->is_loaded();
    if (modified)
        std::printf("MODIFIED\n");
    if (loaded)
        std::printf("LOADED\n");
    if (!modified && !loaded)
        std::printf("SAVED?\n");
}

void RtWindow::cfg_loaded(bool loaded)
{
    std::printf("cfg_loaded(%s)\n", yesNo(loaded));
}

/*
 * Assembles the bus monitor's window from its form, two shared strips and an embedded viewer, and
 * ties it to the monitor's configuration. An operator's edit goes from an editor's slot into
 * config and marks it modified. A change of the common configuration arrives at
 * common_config_modified(), which compares it with the snapshot in lastCommon and refreshes the
 * editors if the monitor is affected. The control's running state switches the viewer's search and
 * filter and blocks the export.
 */
#include "mtwindow.h"

#include "ISDEquip.h"
#include "codepage.h"
#include "config.h"
#include "devicesession.h"
#include "mtcontrol.h"
#include "mttexts.h"
#include "panelforms.h"
#include "rolefactories.h"
#include "stdslots.h"
#include "tracerecords.h"
#include "tracewin.h"
#include "tracewindow.h"
#include "ui_mtwindow.h"

#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMessageBox>

using zor::device::CommonConfig;
using zor::device::MtConfig;

namespace {

CommonConfig &common()
{
    return DeviceSession::instance().config()->common;
}

void takeCommon(TraceInfo &info, const CommonConfig &c)
{
    info.min_pause_cw = c.min_pqnc;
    info.min_pause_sw = c.min_pqnr;
    info.response_timeout = c.resp_tout;
    info.bm_brcst_dis = c.bm_brcst_dis ? 1 : 0;
    info.mc_dis = c.mc_dis ? 1 : 0;
}

} // namespace

MtWindow::MtWindow(zor::core::ISDEquip *equip) : SDWindow(equip)
{
    ui = new Ui_MtWindow;
    topUi = new Ui_TopPanel;
    bottomUi = new Ui_BottomPanel;
    stdSlots = new StdSlots;
    config = &DeviceSession::instance().config()->mt;

    // The main form comes first: the strips and the viewer are built inside panels that it
    // creates.
    ui->setupUi(this);
    topUi->setupUi(ui->topPanel);
    bottomUi->setupUi(ui->bottomPanel);

    topUi->rtnr_lbl->hide();
    topUi->rtnr_edt->hide();
    bottomUi->btnDump->hide();

    stdSlots->setup(topUi, bottomUi, equip);

    tracewin = new Tracewin(ui->centralPanel, subWindow());
    tracewin->setDefaultExportFolder(configurationFolder);
    auto *centralLayout = new QHBoxLayout;
    centralLayout->setContentsMargins(1, 1, 1, 1);
    centralLayout->addWidget(tracewin);
    ui->centralPanel->setLayout(centralLayout);

    // "Закрыть окно" hides the sub-window, as its close box does.
    if (QMdiSubWindow *sub = subWindow())
        connect(bottomUi->btnHide, &QAbstractButton::clicked, sub, &QWidget::hide);

    topUi->comstart_cb->setChecked(config->common_start);
    connect(topUi->comstart_cb, &QAbstractButton::clicked, this, &MtWindow::common_start_changed);

    // The cast is unchecked, so the equipment passed in must have an MtControl as its control.
    auto *control = static_cast<MtControl *>(equip->control());
    tracewin->setTraceFile(control->traceFile());

    // The snapshot is taken before the connection below, so the first change already has values to
    // be compared with.
    lastCommon = new TraceInfo;
    takeCommon(*lastCommon, common());
    connect(&common(), &zor::core::IConfig::was_modified, this, &MtWindow::common_config_modified);

    setupParameterEditors();

    connect(control, &zor::core::IHControl::running_changed, this, &MtWindow::running_changed);
}

// The form objects only hold pointers to the widgets; the widgets are children of the window and
// Qt deletes them with it. config points into the session's configuration and stays.
MtWindow::~MtWindow()
{
    delete stdSlots;
    delete bottomUi;
    delete topUi;
    delete ui;
    delete lastCommon;
}

void MtWindow::setupParameterEditors()
{
    // The values go in before any connection, so building the window marks
    // nothing modified.
    refreshParameterEditors();
    ui->minPauseCw_cb->setChecked(config->min_pause_cw_common);
    ui->minPauseSw_cb->setChecked(config->min_pause_sw_common);
    ui->timeout_cb->setChecked(config->response_timeout_common);
    ui->minPauseCw->setEnabled(!config->min_pause_cw_common);
    ui->minPauseSw->setEnabled(!config->min_pause_sw_common);
    ui->timeout->setEnabled(!config->response_timeout_common);
    // clicked is sent for the operator's clicks but not for setChecked(), so setting the boxes
    // from code does not run these slots.
    connect(ui->minPauseCw_cb, &QAbstractButton::clicked, this, &MtWindow::minPauseCw_cbClicked);
    connect(ui->minPauseSw_cb, &QAbstractButton::clicked, this, &MtWindow::minPauseSw_cbClicked);
    connect(ui->timeout_cb, &QAbstractButton::clicked, this, &MtWindow::timeout_cbClicked);
    connect(ui->minPauseCw, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &MtWindow::minPauseCwValueChanged);
    connect(ui->minPauseSw, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &MtWindow::minPauseSwValueChanged);
    connect(ui->timeout, qOverload<int>(&QSpinBox::valueChanged), this, &MtWindow::timeoutValueChanged);
}

void MtWindow::refreshParameterEditors()
{
    // Pauses are kept in quarters of a microsecond: a stored 18 is shown as 4.5. The timeout is in
    // whole microseconds.
    ui->minPauseCw->setValue(config->effective_min_pause_cw() * 0.25);
    ui->minPauseSw->setValue(config->effective_min_pause_sw() * 0.25);
    ui->timeout->setValue(config->effective_response_timeout());
}

void MtWindow::minPauseCw_cbClicked(bool b)
{
    // The flag is set before the refresh, so that minPauseCwValueChanged() returns early and the
    // common number put into the editor does not overwrite the monitor's own value.
    config->min_pause_cw_common = b;
    ui->minPauseCw->setEnabled(!b);
    if (b)
        refreshParameterEditors();
    config->set_modified(true);
}

void MtWindow::minPauseSw_cbClicked(bool b)
{
    config->min_pause_sw_common = b;
    ui->minPauseSw->setEnabled(!b);
    if (b)
        refreshParameterEditors();
    config->set_modified(true);
}

void MtWindow::timeout_cbClicked(bool b)
{
    config->response_timeout_common = b;
    ui->timeout->setEnabled(!b);
    if (b)
        refreshParameterEditors();
    config->set_modified(true);
}

void MtWindow::minPauseCwValueChanged(double us)
{
    if (config->min_pause_cw_common)
        return;
    // Back to quarters, with the fraction cut off: 4.5 gives 18, and 4.6 would give 18.4 and be
    // stored as 18.
    config->min_pause_cw = static_cast<std::uint32_t>(us * 4);
    config->set_modified(true);
}

void MtWindow::minPauseSwValueChanged(double us)
{
    if (config->min_pause_sw_common)
        return;
    config->min_pause_sw = static_cast<std::uint32_t>(us * 4);
    config->set_modified(true);
}

void MtWindow::timeoutValueChanged(int us)
{
    if (config->response_timeout_common)
        return;
    config->response_timeout = static_cast<std::uint16_t>(us);
    config->set_modified(true);
}

void MtWindow::common_start_changed(bool cs)
{
    config->common_start = cs;
    config->set_modified(true);
}

void MtWindow::common_config_modified()
{
    const CommonConfig &c = common();
    // The two flags always concern the monitor; a common timing does so only while the monitor
    // uses it in place of its own.
    const bool relevant = (c.bm_brcst_dis ? 1 : 0) != lastCommon->bm_brcst_dis
                          || (c.mc_dis ? 1 : 0) != lastCommon->mc_dis
                          || (config->min_pause_cw_common && c.min_pqnc != lastCommon->min_pause_cw)
                          || (config->min_pause_sw_common && c.min_pqnr != lastCommon->min_pause_sw)
                          || (config->response_timeout_common && c.resp_tout != lastCommon->response_timeout);
    // Remembered even when irrelevant, so the next change is compared with the latest values and
    // not with older ones.
    takeCommon(*lastCommon, c);
    if (!relevant)
        return;
    config->set_modified(true);
    refreshParameterEditors();
}

void MtWindow::running_changed(bool running)
{
    tracewin->setSearchFilterEnabled(!running);
}

void MtWindow::exportTrace()
{
    if (equip()->control()->is_running()) {
        QMessageBox box(QMessageBox::Critical, fromCp1251(mttext::kRefusalTitle), fromCp1251(mttext::kRunningRefusal),
                        QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        return;
    }
    tracewin->exportTrace();
}

MtWindow *createMtWindow(MtWindow **out, zor::core::ISDEquip *equip)
{
    return zor::core::newRolePart(equip, out);
}

void destroyMtWindow(MtWindow *window)
{
    zor::core::deleteRolePart(window);
}

// The class is incomplete to code that has only a forward declaration, which therefore cannot do
// this conversion itself.
zor::core::SDWindow *asSDWindow(MtWindow *window)
{
    return window;
}

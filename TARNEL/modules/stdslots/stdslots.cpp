/*
 * Keeps a role window's two state labels and its Load, Start and Stop buttons in step with the
 * equipment. setup() stores the forms and the equipment, wires the buttons to the shared actions
 * and the change signals to the two slots, then runs both slots once for the first display.
 * Afterwards control arrives through those signals. The configuration slot reads the current state
 * afresh on each call, while the running slot is told the running state by its argument.
 */
#include "stdslots.h"

#include "IBCControl.h"
#include "IHControl.h"
#include "ISDConfig.h"
#include "ISDEquip.h"
#include "deviceactionblock.h"
#include "frameicons.h"
#include "panelforms.h"
#include "syshelpers.h"

#include <QAction>
#include <QColor>
#include <QPalette>

using zor::core::IBCControl;
using zor::core::IConfig;
using zor::core::IHControl;
using zor::core::ISDEquip;

namespace {

// The state texts, in Windows-1251 as the program's other texts are.
const char kConfigModified[] = "\xCA\xCE\xCD\xD4\xC8\xC3\xD3\xD0\xC0\xD6\xC8\xDF "
                               "\xC8\xC7\xCC\xC5\xCD\xC5\xCD\xC0"; // КОНФИГУРАЦИЯ ИЗМЕНЕНА
const char kConfigLoaded[] = "\xCA\xCE\xCD\xD4\xC8\xC3\xD3\xD0\xC0\xD6\xC8\xDF "
                             "\xC7\xC0\xC3\xD0\xD3\xC6\xC5\xCD\xC0"; // КОНФИГУРАЦИЯ ЗАГРУЖЕНА
const char kConfigSaved[] = "\xCA\xCE\xCD\xD4\xC8\xC3\xD3\xD0\xC0\xD6\xC8\xDF "
                            "\xD1\xCE\xD5\xD0\xC0\xCD\xC5\xCD\xC0"; // КОНФИГУРАЦИЯ СОХРАНЕНА
const char kDeviceWaiting[] = "\xD3\xD1\xD2\xD0\xCE\xC9\xD1\xD2\xC2\xCE "
                              "\xC6\xC4\xC5\xD2 \xD1\xC8\xC3\xCD\xC0\xCB\xC0"; // УСТРОЙСТВО ЖДЕТ СИГНАЛА
const char kDeviceRunning[] = "\xD3\xD1\xD2\xD0\xCE\xC9\xD1\xD2\xC2\xCE "
                              "\xD0\xC0\xC1\xCE\xD2\xC0\xC5\xD2"; // УСТРОЙСТВО РАБОТАЕТ
const char kDeviceStopped[] = "\xD3\xD1\xD2\xD0\xCE\xC9\xD1\xD2\xC2\xCE "
                              "\xCE\xD1\xD2\xC0\xCD\xCE\xC2\xCB\xC5\xCD\xCE"; // УСТРОЙСТВО ОСТАНОВЛЕНО

const QColor kRed(0xff, 0x00, 0x00);
const QColor kDarkGreen(0x00, 0x80, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kBrown(120, 40, 0);

void showState(QLabel *label, const char *text, const QColor &colour)
{
    label->setText(fromCp1251(text));
    // The label's own palette is copied and put back with one role changed, so its other colours
    // stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour); // every colour group
    label->setPalette(palette);
}

} // namespace

StdSlots::StdSlots(QObject *parent) : QObject(parent)
{
    zor::gui::initFrameIcons();
}

StdSlots::~StdSlots() = default;

// A second call would connect everything again, and one click would then trigger its action twice.
// equip must not be null, though its configuration and control may be.
void StdSlots::setup(Ui_TopPanel *top, Ui_BottomPanel *bottom, ISDEquip *equip)
{
    top_ = top;
    bottom_ = bottom;
    equip_ = equip;

    // The buttons do exactly what the tool bar does.
    if (zor::gui::DeviceActionBlock *actions = zor::gui::deviceActionBlock) {
        connect(bottom_->btnLoad, &QPushButton::clicked, actions->acLoad, &QAction::trigger);
        connect(bottom_->btnStart, &QPushButton::clicked, actions->acStart, &QAction::trigger);
        connect(bottom_->btnStop, &QPushButton::clicked, actions->acStop, &QAction::trigger);
    }
    if (IConfig *config = equip_->config())
        connect(config, &IConfig::modified_changed, this, &StdSlots::config_state_changed);
    if (IHControl *control = equip_->control()) {
        connect(control, &IHControl::loaded_changed, this, &StdSlots::config_state_changed);
        connect(control, &IHControl::running_changed, this, &StdSlots::running_state_changed);
    }

    // The signals report later changes only, so the labels and buttons need this first pass.
    config_state_changed();
    // A control that was just built is never running.
    running_state_changed(false);
}

void StdSlots::config_state_changed()
{
    // The slots are public and may be called before setup(); top_ stands for all three pointers,
    // which are set together.
    if (top_ == nullptr)
        return;
    IConfig *config = equip_->config();
    IHControl *control = equip_->control();
    const bool loaded = control != nullptr && control->is_loaded();
    // Modified outranks loaded: a configuration that is both shows the red text, while the Load
    // button goes by loaded alone and stays disabled.
    if (config != nullptr && config->is_modified())
        showState(top_->confStatus_lbl, kConfigModified, kRed);
    else if (loaded)
        showState(top_->confStatus_lbl, kConfigLoaded, kDarkGreen);
    else
        showState(top_->confStatus_lbl, kConfigSaved, kBlack);
    bottom_->btnLoad->setEnabled(!loaded);
}

void StdSlots::running_state_changed(bool r)
{
    if (top_ == nullptr)
        return;
    // The cast gives null both for a missing control and for one of another kind, so either falls
    // through to the plain running or stopped text.
    auto *bc = qobject_cast<IBCControl *>(equip_->control());
    if (r && bc != nullptr && bc->waiting_for_start())
        showState(top_->devStatus_lbl, kDeviceWaiting, kBrown);
    else if (r)
        showState(top_->devStatus_lbl, kDeviceRunning, kDarkGreen);
    else
        showState(top_->devStatus_lbl, kDeviceStopped, kBlack);
    // Waiting for a signal counts as running here: Start is disabled and Stop enabled, so the wait
    // can be stopped.
    bottom_->btnStart->setEnabled(!r);
    bottom_->btnStop->setEnabled(r);
}

/*
 * Turns the shared load, start and stop actions into calls on an equipment's control, and enables
 * or disables those actions as the equipment changes. The slots take the tree's current equipment
 * or walk the device session, and hand each equipment to loadEquip, startEquip or stopEquip.
 * Modified settings are saved before a load or a start, and a failed save ends the operation. In
 * the other direction, hook connects an equipment's signals to the two enabling methods, which
 * read the state afresh.
 */
#include "device_actions.h"

#include "IConfig.h"
#include "IHControl.h"
#include "IRtConfig.h"
#include "ISDConfig.h"
#include "ISDEquip.h"
#include "SDWindow.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "mainwindow.h"
#include "messagebox.h"

#include <QAction>
#include <QMessageBox>
#include <QTreeView>

#include <exception>

using zor::core::IHControl;
using zor::core::ISDConfig;
using zor::core::ISDEquip;

namespace zor::gui {

DeviceActions::DeviceActions(QObject *parent) : QObject(parent)
{
    DeviceActionBlock *block = deviceActionBlock;
    connect(block->acLoad, &QAction::triggered, this, &DeviceActions::load);
    connect(block->acStart, &QAction::triggered, this, &DeviceActions::start);
    connect(block->acStop, &QAction::triggered, this, &DeviceActions::stop);
    connect(block->acStartCommon, &QAction::triggered, this, &DeviceActions::startCommon);
    connect(block->acStopCommon, &QAction::triggered, this, &DeviceActions::stopCommon);
    connect(block->acStopAll, &QAction::triggered, this, &DeviceActions::stopAll);
}

DeviceActions::~DeviceActions() = default;

ISDEquip *DeviceActions::currentEquip()
{
    if (mainWindow == nullptr)
        return nullptr;
    // The cast gives null both for a row without a configuration and for a configuration of
    // another class, so one test below covers both.
    auto *config = qobject_cast<ISDConfig *>(mainWindow->deviceModel()->configOf(mainWindow->currentRow()));
    return config != nullptr ? config->equip() : nullptr;
}

bool DeviceActions::saveConfig()
{
    try {
        DeviceSession::instance().saveConfig();
        return true;
    } catch (const std::exception &e) {
        // Left to go on, the exception would end the program with the
        // operator's edits unsaved.
        zor::gui::execMessageBox(mainWindow, QMessageBox::Critical, QStringLiteral("Ошибка"),
                                 QString::fromUtf8(e.what()));
        return false;
    }
}

bool DeviceActions::loadEquip(ISDEquip *e)
{
    IHControl *control = e->control();
    // Nothing to do counts as success, since false is kept for a failed save.
    if (control == nullptr || control->is_loaded())
        return true;
    // Saving comes before the control is touched, so when it fails a running equipment simply goes
    // on running.
    if (e->config()->is_modified() && !saveConfig())
        return false;
    if (control->is_running()) {
        // A running equipment is stopped for the load and started again afterwards, so the
        // operator finds it in the state it had before.
        control->stop();
        control->load();
        // A failed load leaves half-written tables: started again, the
        // equipment would answer from them while shown as running.
        if (control->is_loaded())
            control->start();
    } else {
        control->load();
    }
    return true;
}

bool DeviceActions::startEquip(ISDEquip *e)
{
    IHControl *control = e->control();
    // Equipment that already runs returns before the save, so its pending edits stay unsaved here.
    if (control == nullptr || control->is_running())
        return true;
    if (e->config()->is_modified() && !saveConfig())
        return false;
    // Tables that are already loaded are used as they are; only a missing load is made up for.
    if (!control->is_loaded())
        control->load();
    // Only what loaded is started; the load reported its own failure.
    if (control->is_loaded())
        control->start();
    return true;
}

void DeviceActions::stopEquip(ISDEquip *e)
{
    // The running test makes this harmless to repeat, which lets the group and stop-all walks call
    // it for equipment in any state.
    if (e->control() != nullptr && e->control()->is_running())
        e->control()->stop();
}

bool DeviceActions::inGroup(ISDEquip *e)
{
    return e->config()->common_start();
}

void DeviceActions::load()
{
    if (ISDEquip *e = currentEquip())
        loadEquip(e);
}

void DeviceActions::start()
{
    if (ISDEquip *e = currentEquip())
        startEquip(e);
}

void DeviceActions::stop()
{
    if (ISDEquip *e = currentEquip())
        stopEquip(e);
}

void DeviceActions::startCommon()
{
    // The callback cannot break off the walk, so once goOn is false the remaining equipment is
    // still visited but left alone.
    bool goOn = true;
    DeviceSession::instance().forEachEquip(
        [&goOn](ISDEquip *e) {
            // After a failed save every further member would ask again.
            if (goOn && inGroup(e))
                goOn = startEquip(e);
        },
        true);
}

void DeviceActions::stopCommon()
{
    DeviceSession::instance().forEachEquip([](ISDEquip *e) {
        if (inGroup(e))
            stopEquip(e);
    });
}

bool DeviceActions::stopAll()
{
    bool stopped = false;
    DeviceSession::instance().forEachEquip([&stopped](ISDEquip *e) {
        // The flag must be read before stopEquip, which may clear it. Once stopped is true the
        // test is skipped, but the stop below still runs for every equipment visited.
        stopped = stopped || (e->control() != nullptr && e->control()->is_running());
        stopEquip(e);
    });
    return stopped;
}

void DeviceActions::enableActions()
{
    // The current row's actions are handled first; the walk below decides only the group actions
    // and the stop of everything.
    enableActionsShortly();
    bool startable = false;
    bool stoppable = false;
    bool running = false;
    DeviceSession::instance().forEachEquip([&](ISDEquip *e) {
        if (e->control() == nullptr)
            return;
        const bool g = inGroup(e);
        const bool r = e->control()->is_running();
        // One stopped member is enough to allow a group start and one running member to allow a
        // group stop, so a half-running group has both actions enabled.
        startable = startable || (g && !r);
        stoppable = stoppable || (g && r);
        running = running || r;
    });
    deviceActionBlock->acStartCommon->setEnabled(startable);
    deviceActionBlock->acStopCommon->setEnabled(stoppable);
    deviceActionBlock->acStopAll->setEnabled(running);
}

void DeviceActions::enableActionsShortly()
{
    ISDEquip *e = currentEquip();
    IHControl *control = e != nullptr ? e->control() : nullptr;
    DeviceActionBlock *block = deviceActionBlock;
    if (block == nullptr)
        return;
    // Without a control both flags are false, which is why each action below also tests the
    // control: "not loaded" alone would enable Load on a folder row.
    const bool loaded = control != nullptr && control->is_loaded();
    const bool running = control != nullptr && control->is_running();
    block->acLoad->setEnabled(control != nullptr && !loaded);
    block->acStart->setEnabled(control != nullptr && !running);
    block->acStop->setEnabled(control != nullptr && running);
    // Implementing IRtConfig is what marks an equipment as a terminal here; a running one has to
    // be stopped before it can be removed.
    const bool terminal = e != nullptr && dynamic_cast<zor::core::IRtConfig *>(e->config()) != nullptr;
    block->acRemoveDevice->setEnabled(control != nullptr && terminal && !running);
}

void DeviceActions::hook(ISDEquip *e)
{
    // Call this once for each equipment: a second call would connect the signals again and run the
    // slots twice.
    connect(e->control(), &IHControl::changed, this, &DeviceActions::enableActions);
    // A change of window visibility needs only the short update. The queued connection runs it
    // from the event loop, after the window has finished the change.
    if (e->window() != nullptr)
        connect(e->window(), &MdiChild::changingVisible, this, &DeviceActions::enableActionsShortly,
                Qt::QueuedConnection);
}

void DeviceActions::hookAll()
{
    DeviceSession::instance().forEachEquip([this](ISDEquip *e) { hook(e); });
}

} // namespace zor::gui

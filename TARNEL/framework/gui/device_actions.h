#pragma once

#include <QObject>

namespace zor::core {
class ISDEquip;
}

namespace zor::gui {

// Carries out the main window's shared equipment actions (load, start and
// stop of the device tree's current equipment, group start and stop, stop
// of everything) and keeps those actions and the removal of a terminal
// enabled exactly when they apply.  It reads the main window (mainWindow)
// and its action block (deviceActionBlock); both must be set before it is
// built.  Every decision reads the flags at the moment of the action.
class DeviceActions : public QObject
{
    Q_OBJECT

public:
    explicit DeviceActions(QObject *parent = nullptr);
    ~DeviceActions() override;

    // The equipment of the tree's current row; null for every other row.
    static zor::core::ISDEquip *currentEquip();

    // Each returns false when saving the configuration failed (the operator
    // has been told): the action went no further and a walk over the group
    // stops there.
    static bool loadEquip(zor::core::ISDEquip *e);
    static bool startEquip(zor::core::ISDEquip *e);
    static void stopEquip(zor::core::ISDEquip *e);
    static bool inGroup(zor::core::ISDEquip *e);
    // The device session's save; a failure is shown in a box and gives false.
    static bool saveConfig();

    // The equipment's control and window re-enable the actions.
    void hook(zor::core::ISDEquip *e);
    void hookAll();

public slots:
    void load();
    void start();
    void stop();
    void startCommon();
    void stopCommon();
    // True when it stopped one: the refusals of the file commands say so.
    bool stopAll();
    void enableActions();
    void enableActionsShortly();
};

} // namespace zor::gui

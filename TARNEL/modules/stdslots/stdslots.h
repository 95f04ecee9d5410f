#pragma once

#include <QObject>

class Ui_TopPanel;
class Ui_BottomPanel;

namespace zor::core {
class ISDEquip;
}

// Binds a role window's two strips to its equipment: the Load, Start and
// Stop buttons trigger the main window's shared actions (which act on the
// device tree's current row, not on this equipment), and the two state
// labels and the enabling of those buttons follow the equipment's
// configuration and control object.
//
// The role window creates it without a parent and owns it together with the
// two panel forms; it must not outlive the equipment's configuration and
// control, whose signals it receives.
class StdSlots : public QObject
{
    Q_OBJECT

public:
    explicit StdSlots(QObject *parent = nullptr);
    ~StdSlots() override;

    // Once, in the role window's constructor, after both forms were set up;
    // the equipment's control object exists by then.  Shows the
    // configuration's state and the stopped device at once.
    void setup(Ui_TopPanel *top, Ui_BottomPanel *bottom, zor::core::ISDEquip *equip);

public slots:
    // The configuration label and the Load button.
    void config_state_changed();
    // The device label and the Start and Stop buttons for running state r.
    void running_state_changed(bool r);

private:
    Ui_TopPanel *top_ = nullptr;
    Ui_BottomPanel *bottom_ = nullptr;
    zor::core::ISDEquip *equip_ = nullptr;
};

#pragma once

#include "MdiChild.h"

namespace zor::core {

class ISDEquip;

// Base of the role windows and the settings windows: an MDI child that knows
// the equipment it edits (null for the settings windows) and that the
// operator can only hide, never close.
class SDWindow : public zor::gui::MdiChild
{
    Q_OBJECT
public:
    explicit SDWindow(ISDEquip *equip);
    ~SDWindow() override = default;

    ISDEquip *equip() const { return equip_; }

protected:
    // Hides the sub-window instead: the window, its equipment and its state
    // stay until the device session tears the user interface down.
    void closeEvent(QCloseEvent *event) override;

private:
    ISDEquip *equip_;
};

} // namespace zor::core

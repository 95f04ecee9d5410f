#pragma once

#include "IHControl.h"

namespace zor::core {

class ISDEquip;

// The default bodies of a role's control object.  Role controls override
// load, start and stop to program the module and move the two flags with
// set_loaded and set_running, which emit the signals for them.
class HControl : public IHControl
{
    Q_OBJECT
public:
    // The equipment is the role's business: a role control keeps it when it
    // needs it, HControl itself does not.
    explicit HControl(ISDEquip *equip);
    ~HControl() override = default;

    bool is_loaded() const override { return loaded; }
    bool is_running() const override { return running; }

    void set_config_modified() override;
    void load() override;
    void start() override;
    void stop() override;
    void set_unloaded() override;

    // Store the flag, emit loaded_changed(v) (running_changed(v)), then
    // changed(); on every call, also when the flag does not change.
    void set_loaded(bool v);
    void set_running(bool v);

private:
    bool loaded = false;
    bool running = false;
};

} // namespace zor::core

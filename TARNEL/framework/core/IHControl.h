#pragma once

#include <QObject>

namespace zor::core {

// The control object of a role: programs the module and keeps the loaded
// and running state.  Only the interface lives here; the default bodies
// (HControl) and the roles come with the hardware side.
class IHControl : public QObject
{
    Q_OBJECT
public:
    IHControl() : QObject(nullptr) {}
    ~IHControl() override = default;

    virtual bool is_loaded() const = 0;
    virtual bool is_running() const = 0;

public slots:
    // The configuration was edited: what is in the module is stale.
    virtual void set_config_modified() = 0;

public:
    virtual void load() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void set_unloaded() = 0;

signals:
    void loaded_changed(bool loaded);
    void running_changed(bool running);
    void changed();
};

} // namespace zor::core

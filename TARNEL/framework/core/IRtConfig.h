#pragma once

#include <QObject>

namespace zor::core {

// What the frame needs of a remote terminal's configuration: its address,
// and a signal after the terminal window changed it (the device tree sorts
// itself again).  A second QObject beside the configuration's IConfig part;
// reach it from an ISDConfig* by dynamic_cast.
class IRtConfig : public QObject
{
    Q_OBJECT
public:
    IRtConfig() : QObject(nullptr) {}
    ~IRtConfig() override = default;

    // Terminal address, 0..31.
    virtual quint16 rt_number() const = 0;

    void notifyRtNumberChanged() { emit rtNumberChanged(this); }

signals:
    void rtNumberChanged(IRtConfig *changed_config);
};

} // namespace zor::core

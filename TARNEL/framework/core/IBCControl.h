#pragma once

#include <QObject>

namespace zor::core {

// The bus controller's second interface beside its HControl: whether a
// deferred start waits for the external start signal.  The role panels hold
// the control as an IHControl and reach this by qobject_cast, so the bus
// controller's control lists it in Q_INTERFACES.
class IBCControl
{
public:
    virtual ~IBCControl() = default;

    virtual bool waiting_for_start() const = 0;
};

} // namespace zor::core

Q_DECLARE_INTERFACE(zor::core::IBCControl, "zor::core::IBCControl")

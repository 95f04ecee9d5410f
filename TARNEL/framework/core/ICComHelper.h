#pragma once

#include "IConfig.h"

namespace zor::core {

// The common configuration's interface: besides the modified flag it tells
// the role windows that the common settings were applied (was_saved).
class ICComHelper : public IConfig
{
    Q_OBJECT
public:
    ICComHelper() = default;
    ~ICComHelper() override = default;

public slots:
    virtual void set_saved() = 0;

signals:
    void was_saved();
};

} // namespace zor::core

#pragma once

#include "IConfig.h"
#include "ISDEquip.h"

namespace zor::core {

// The configuration of an equipment (bus controller, remote terminal, bus
// monitor).
class ISDConfig : public IConfig
{
    Q_OBJECT
public:
    ISDConfig() = default;
    ~ISDConfig() override = default;

    virtual ISDEquip *equip() = 0;
    // Whether the equipment takes part in group start and stop.
    virtual bool common_start() const = 0;
};

// Holds the modified flag.
class ISDConfigImpl : public ISDConfig
{
    Q_OBJECT
public:
    ISDConfigImpl() = default;
    ~ISDConfigImpl() override = default;

    using IConfig::set_modified;
    // Stores m, always emits modified_changed(m), and was_modified() when m
    // is true: no comparison with the old value.
    void set_modified(bool m) override;
    bool is_modified() const override { return modified; }

private:
    bool modified = false;
};

// Glues the configuration class Cfg to its role's control (Ctl) and window
// (Win) classes through an embedded equipment.  Cfg keeps its group-start
// flag in a bool member named common_start, which common_start() returns.
template<class Cfg, class Ctl, class Win>
class ISDConfigImpl2 : public ISDConfigImpl
{
public:
    explicit ISDConfigImpl2(Cfg *self) : equip_(self) {}
    ~ISDConfigImpl2() override = default;

    ISDEquip *equip() override { return &equip_; }
    ISDEquipImpl<Cfg, Ctl, Win> *equipImpl() { return &equip_; }
    bool common_start() const override { return static_cast<const Cfg *>(this)->common_start; }

private:
    ISDEquipImpl<Cfg, Ctl, Win> equip_;
};

} // namespace zor::core

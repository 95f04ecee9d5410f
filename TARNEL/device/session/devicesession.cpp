#include "devicesession.h"

#include "IRtConfig.h"
#include "ISDConfig.h"

DeviceSession &DeviceSession::instance()
{
    static DeviceSession session;
    return session;
}

DeviceSession::DeviceSession() : confFile_(&config_) {}

DeviceSession::~DeviceSession() = default;

std::string DeviceSession::name(char separator) const
{
    return "VXI" + std::string(1, separator) + std::to_string(crate_) + std::string(1, separator)
           + std::to_string(slot_);
}

std::string DeviceSession::settingsGroup() const
{
    return "devices/" + name('#');
}

std::string DeviceSession::configFileKey() const
{
    return settingsGroup() + "/configfile";
}

void DeviceSession::saveConfig()
{
    confFile_.save();
    clearAllModified();
}

void DeviceSession::clearAllModified()
{
    forEachEquip([](zor::core::ISDEquip *e) { e->config()->set_modified(false); });
    config_.common.set_modified(false);
}

void DeviceSession::forEachEquip(EquipFunction f, bool reverse)
{
    if (!reverse) {
        f(config_.bc.equip());
        for (zor::device::RtConfig *rt : config_.rt)
            f(rt->equip());
        f(config_.mt.equip());
    } else {
        f(config_.mt.equip());
        for (auto it = config_.rt.rbegin(); it != config_.rt.rend(); ++it)
            f((*it)->equip());
        f(config_.bc.equip());
    }
}

bool DeviceSession::rtNumberInUse(unsigned n)
{
    bool inUse = false;
    forEachEquip([&inUse, n](zor::core::ISDEquip *e) {
        auto *rt = dynamic_cast<zor::core::IRtConfig *>(e->config());
        if (rt && rt->rt_number() == n)
            inUse = true;
    });
    return inUse;
}

DeviceSession *currentSession()
{
    return &DeviceSession::instance();
}

zor::device::Config *currentConfig()
{
    return DeviceSession::instance().config();
}

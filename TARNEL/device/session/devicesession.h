#pragma once

#include "conffile.h"
#include "config.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zor::core {
class ISDEquip;
}
struct zor_session;

// The one session of the process with its module: the whole configuration
// with the file that holds it, and the hardware sessions (carrier, driver,
// memory manager), which stay closed (0) until the module is opened.
class DeviceSession
{
public:
    using EquipFunction = std::function<void(zor::core::ISDEquip *)>;

    // Built at the first call, destroyed at process exit.
    static DeviceSession &instance();

    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    zor::device::Config *config() { return &config_; }
    qvo::io::ConfFile *confFile() { return &confFile_; }

    bool isOpen() const { return driverSession_ != 0; }
    std::uint32_t carrierSession() const { return carrierSession_; }
    std::uint32_t driverSession() const { return driverSession_; }
    zor_session *memorySession() const { return memorySession_; }
    int crate() const { return crate_; }
    int slot() const { return slot_; }

    // "VXI", separator, crate, separator, slot ('#' for settings keys, '-'
    // for file names).
    std::string name(char separator) const;
    // "devices/" + name('#'): this module's group in the settings store.
    std::string settingsGroup() const;
    // settingsGroup() + "/configfile".
    std::string configFileKey() const;

    // Saves the configuration file under its name, then clears every
    // modified flag; a failed save throws and leaves the flags set.
    void saveConfig();
    // set_modified(false) on the bus controller, every terminal in list
    // order and the bus monitor, then on the common configuration.
    void clearAllModified();
    // Calls f with every equipment: forward the bus controller, the
    // terminals in list order, the bus monitor; reverse the other way round.
    // f must not change the list of terminals.
    void forEachEquip(EquipFunction f, bool reverse = false);
    // Whether some remote terminal has the address n.
    bool rtNumberInUse(unsigned n);

private:
    DeviceSession();
    ~DeviceSession();

    zor::device::Config config_;
    qvo::io::ConfFile confFile_;
    std::uint32_t carrierSession_ = 0;
    std::uint32_t driverSession_ = 0;
    zor_session *memorySession_ = nullptr;
    int crate_ = 0;
    int slot_ = 0;
};

DeviceSession *currentSession();
zor::device::Config *currentConfig();

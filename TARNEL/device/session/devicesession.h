#pragma once

#include "conffile.h"
#include "config.h"
#include "filehold.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zor::core {
class ISDEquip;
}
struct zor_session;
class DeviceSession;

// How the two settings windows are made and disposed of.  The settings module
// installs them (DeviceSession::commonWindowFactories()) as a role installs
// its RoleFactories; a window whose creator is not installed is not built and
// its pointer in the common configuration stays null.  Each creator needs its
// destroyer, which deletes through the virtual destructor and accepts null.
struct CommonWindowFactories
{
    ComCfgDlg *(*create_com_cfg_dlg)(DeviceSession *session, zor::device::CommonConfig *common) = nullptr;
    void (*destroy_com_cfg_dlg)(ComCfgDlg *window) = nullptr;
    TxCfg *(*create_tx_cfg)(DeviceSession *session, zor::device::CommonConfig *common) = nullptr;
    void (*destroy_tx_cfg)(TxCfg *window) = nullptr;
};

// The one session of the process with its module: the whole configuration
// with the file that holds it, and the hardware sessions (carrier, driver,
// memory manager), which stay closed (0) until the module is opened.
class DeviceSession
{
public:
    using EquipFunction = std::function<void(zor::core::ISDEquip *)>;

    // Built at the first call, destroyed at process exit (closing the
    // module).
    static DeviceSession &instance();

    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    // Opens the carrier, finds the bus-interface mezzanine at positions 1..4
    // (position 1 when none is found), opens and attaches the driver session,
    // creates the memory manager and reads crate and slot.  0 on success;
    // otherwise the failing call's status, with every session opened on the
    // way closed again.
    std::int32_t open(std::string resource);
    // Closes the memory manager, the driver session and the carrier; 0 and
    // nothing done when not open.  The first non-zero of the driver's and
    // the carrier's close statuses.
    std::int32_t close();
    // The Windows-1251 text of a status from the driver or the carrier
    // ("Неизвестная ошибка" when neither knows it), then " (%08X)".
    std::string errorText(std::int32_t status) const;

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

    // Whether a save may put the question of a changed file to the
    // operator: one the operator asked for ("Сохранить", "Сохранить как ...",
    // the close) may; one nobody asked for (the transmitter window's every
    // 5 s) never opens a box, and replaces nothing another program changed.
    enum class Ask { Operator, Never };
    // Saves the configuration file under its name, then clears every
    // modified flag; a failed save throws and leaves the flags set.
    void saveConfig(Ask ask = Ask::Operator);
    // Saves the configuration file under its name, the flags as they stand.
    void saveConfigFile(Ask ask = Ask::Operator);
    // Every save of the configuration file: under path, which becomes the
    // file's name once the file there is this configuration (a failure
    // before it was replaced keeps the name and what was seen of the file).
    // The file is held first (holdConfigFile): a workbench that loaded it
    // where its folder could keep no lock takes the hold once the folder
    // can, and a save into a file another running workbench holds throws
    // qvo::io::FileInUse naming it, nothing written.  A save to the file loaded or last saved, under any of
    // its names, replaces it where another program changed it since only
    // when replaceQuestion() says so: else qvo::io::ReplaceDeclined (the
    // operator's "Нет") or qvo::io::FileChanged (nobody asked) is thrown and
    // the file stays.  A hold taken for a save that wrote nothing is let go.
    void saveConfigFileAs(const std::string &path, Ask ask = Ask::Operator);
    // Asked, with the question's whole text (UTF-8: the file, who changed
    // it, what "Да" and "Нет" do), whether a save may replace a file that
    // another program changed; true: replace.  The main window installs it;
    // without it such a file is never replaced.
    using ReplaceQuestion = std::function<bool(const std::string &text)>;
    static ReplaceQuestion &replaceQuestion();
    // Holds the configuration file at path (local 8-bit) against every other
    // running workbench, beside the files held already; nothing when it is
    // held already (under whichever path: qvo::io::FileIdentity), and tried
    // again when it was loaded unheld.  Each workbench saves its own state into the file it
    // loaded on every change, so two on one file drop each other's changes:
    // throws qvo::io::FileInUse, naming the file, its lock and its holder,
    // when another running workbench holds it, or naming the lock and what
    // is wrong with it when the lock can be neither read nor replaced.
    // True when this call took the hold.
    bool holdConfigFile(const std::string &path);
    // Lets go of every file held but the configuration file (its name now):
    // once a change of files is over, whether it went through or not.
    void releaseOtherConfigFiles();
    // set_modified(false) on the bus controller, every terminal in list
    // order and the bus monitor, then on the common configuration.
    void clearAllModified();
    // Calls f with every equipment: forward the bus controller, the
    // terminals in list order, the bus monitor; reverse the other way round.
    // f must not change the list of terminals.
    void forEachEquip(EquipFunction f, bool reverse = false);
    // Whether some remote terminal has the address n.
    bool rtNumberInUse(unsigned n);

    // The settings windows, then every equipment's control object and window
    // (forward order).
    void createGui();
    // The settings windows, then every equipment's window and control object
    // (forward order).
    void destroyGui();
    // Builds the installed settings windows into the common configuration.
    void createCommonWindows(zor::device::CommonConfig *common);
    // Deletes both settings windows and clears their pointers.
    void destroyCommonWindows(zor::device::CommonConfig *common);
    static CommonWindowFactories &commonWindowFactories();

private:
    DeviceSession();
    ~DeviceSession();

    // holdConfigFile for the file worked out already.
    bool hold(const qvo::io::FileIdentity &file);
    // Lets go of the hold of the file identity names, or of every other
    // file's.
    void letGoOf(const qvo::io::FileIdentity &identity, bool others);

    zor::device::Config config_;
    qvo::io::ConfFile confFile_;
    std::uint32_t carrierSession_ = 0;
    std::uint32_t driverSession_ = 0;
    zor_session *memorySession_ = nullptr;
    int crate_ = 0;
    int slot_ = 0;
    std::vector<qvo::io::FileHold> configHolds_;
};

DeviceSession *currentSession();
zor::device::Config *currentConfig();
std::uint32_t currentDriverSession();
zor_session *currentMemorySession();

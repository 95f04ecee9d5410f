#include "devicesession.h"

#include "IRtConfig.h"
#include "ISDConfig.h"
#include "syshelpers.h"

#include <libzor/zor.h>
#include <platform/karbase.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <unistd.h>

static_assert(std::is_same_v<ViSession, std::uint32_t>, "the session stores VISA handles as 32-bit numbers");
static_assert(std::is_same_v<ViStatus, std::int32_t>, "statuses are 32-bit signed numbers");

namespace {

// "Неизвестная ошибка" in Windows-1251, as the drivers' own texts are.
const char kUnknownError[] = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xEE\xF8\xE8\xE1\xEA\xE0";

// The type character of the bus-interface mezzanine in the low byte of the
// carrier's type answer.
constexpr unsigned kMezzanineType = '3';

// The question put before a save replaces a changed file: who changed it,
// as far as known (the workbench whose lock this save's hold took over, one
// that ended without letting go of it), and what each answer does.
std::string replaceQuestionText(const QString &file, const std::string &changed, const qvo::io::LockText &holder)
{
    QString text = QString::fromUtf8(changed.c_str());
    QString whose = QStringLiteral("другой программы");
    if (holder.named && !(holder.pid == ::getpid() && qvo::io::isThisHost(holder.host))) {
        QString who = QStringLiteral("программа %1, процесс %2").arg(holder.program, QString::number(holder.pid));
        if (!qvo::io::isThisHost(holder.host))
            who += QStringLiteral(" на машине %1").arg(holder.host);
        text = QStringLiteral("Файл %1 изменён после того, как это рабочее место его загрузило или сохранило; тем "
                              "временем его занимало другое рабочее место (%2).")
                   .arg(file, who);
        whose = QStringLiteral("того рабочего места");
    }
    return QStringLiteral(
               "%1\n\nЗаменить его?\n«Да» — записать в файл конфигурацию этого рабочего места; изменения "
               "%2 будут потеряны.\n«Нет» — оставить файл как есть; конфигурация не будет сохранена (её можно "
               "сохранить под другим именем командой «Сохранить как ...»).")
        .arg(text, whose)
        .toUtf8()
        .toStdString();
}

} // namespace

DeviceSession &DeviceSession::instance()
{
    static DeviceSession session;
    return session;
}

DeviceSession::DeviceSession() : confFile_(&config_) {}

DeviceSession::~DeviceSession()
{
    close();
}

std::int32_t DeviceSession::open(std::string resource)
{
    // A call that fails may still have written a handle (a positive status
    // is a warning after success): every step closes what its own call
    // wrote, else a failed open would leave a session open and stored.
    const auto closeCarrier = [this] {
        if (carrierSession_ != VI_NULL)
            karbase_close(carrierSession_);
        carrierSession_ = VI_NULL;
    };
    const auto closeDriver = [this] {
        if (driverSession_ != VI_NULL)
            karzor_close(driverSession_);
        driverSession_ = VI_NULL;
    };

    ViSession carrier = VI_NULL;
    ViStatus status = karbase_init(resource.c_str(), 1, 1, &carrier);
    carrierSession_ = carrier;
    if (status != VI_SUCCESS) {
        closeCarrier();
        return status;
    }

    ViUInt16 position = 1;
    for (ViUInt16 p = 1; p <= 4; ++p) {
        ViUInt16 present = 0, type = 0;
        status = karbase_m_type_q(carrierSession_, p, &present, &type);
        if (status < VI_SUCCESS) {
            closeCarrier();
            return status;
        }
        if (present != 0 && (type & 0xFFu) == kMezzanineType) {
            position = p;
            break;
        }
    }

    ViSession driver = VI_NULL;
    status = karzor_init(resource.c_str(), 1, 1, &driver);
    driverSession_ = driver;
    if (status != VI_SUCCESS) {
        closeDriver();
        closeCarrier();
        return status;
    }

    status = karzor_attach(driverSession_, carrierSession_, position, 1, 1);
    if (status != VI_SUCCESS) {
        closeDriver();
        closeCarrier();
        return status;
    }

    zor_session *memory = nullptr;
    status = zor_create(&memory, driverSession_);
    if (status != 0) {
        if (memory != nullptr)
            zor_destroy(memory);
        closeDriver();
        closeCarrier();
        return status;
    }
    memorySession_ = memory;

    // Both are 16-bit attributes; a failed read keeps the number as it was.
    ViInt16 number = 0;
    if (viGetAttribute(carrierSession_, VI_ATTR_MAINFRAME_LA, &number) >= VI_SUCCESS)
        crate_ = number;
    number = 0;
    if (viGetAttribute(carrierSession_, VI_ATTR_SLOT, &number) >= VI_SUCCESS)
        slot_ = number;
    return VI_SUCCESS;
}

std::int32_t DeviceSession::close()
{
    if (!isOpen())
        return VI_SUCCESS;
    if (memorySession_ != nullptr)
        zor_destroy(memorySession_);
    memorySession_ = nullptr;
    const ViStatus driverStatus = karzor_close(driverSession_);
    driverSession_ = VI_NULL;
    const ViStatus carrierStatus = carrierSession_ != VI_NULL ? karbase_close(carrierSession_) : VI_SUCCESS;
    carrierSession_ = VI_NULL;
    return driverStatus != VI_SUCCESS ? driverStatus : carrierStatus;
}

std::string DeviceSession::errorText(std::int32_t status) const
{
    char text[KARZOR_TEXT_BUFLEN] = {};
    if (karzor_error_message(driverSession_, status, text) != VI_SUCCESS
        && karbase_error_message(carrierSession_, status, text) != VI_SUCCESS)
        std::snprintf(text, sizeof text, "%s", kUnknownError);
    text[sizeof text - 1] = '\0'; // the drivers' texts are outside input
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(status));
    return std::string(text) + " (" + code + ")";
}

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

void DeviceSession::saveConfig(Ask ask)
{
    saveConfigFile(ask);
    clearAllModified();
}

void DeviceSession::saveConfigFile(Ask ask)
{
    saveConfigFileAs(confFile_.file_name(), ask);
}

void DeviceSession::saveConfigFileAs(const std::string &path, Ask ask)
{
    if (path.empty())
        throw std::runtime_error("ConfFile: no file name set");
    const QString name = fromLocal8BitString(path);
    // Worked out once: the hold and the check of the file are of one file,
    // whatever path names it.
    const qvo::io::FileIdentity identity(QByteArray::fromStdString(path));
    // Where the folder could keep no lock at loading, a second workbench
    // may have held the file and saved into it since.
    const bool taken = hold(identity);
    qvo::io::ConfFile attempt = confFile_;
    try {
        try {
            attempt.save_as(identity);
        } catch (const qvo::io::FileChanged &e) {
            const ReplaceQuestion &question = replaceQuestion();
            if (ask == Ask::Never || !question)
                throw;
            const qvo::io::LockText none;
            if (!question(replaceQuestionText(name, e.what(), taken ? configHolds_.back().left() : none)))
                throw qvo::io::ReplaceDeclined(
                    QStringLiteral("Конфигурация не сохранена: файл %1 оставлен как есть.\nСохранить её под "
                                   "другим именем можно командой «Сохранить как ...».")
                        .arg(name)
                        .toUtf8()
                        .toStdString());
            attempt.save_as(identity, qvo::io::ConfFile::Replace::Anyway);
        }
    } catch (...) {
        if (attempt.replaced())
            confFile_ = attempt;
        // The workbench whose work was kept could not start on its file
        // again while this one held it for nothing.
        else if (taken)
            letGoOf(identity, false);
        throw;
    }
    confFile_ = attempt;
}

DeviceSession::ReplaceQuestion &DeviceSession::replaceQuestion()
{
    static ReplaceQuestion question;
    return question;
}

bool DeviceSession::holdConfigFile(const std::string &path)
{
    return hold(qvo::io::FileIdentity(QByteArray::fromStdString(path)));
}

bool DeviceSession::hold(const qvo::io::FileIdentity &identity)
{
    // By the file, not by the path: a second hold of its own file through
    // another path would collide with this workbench's own lock.
    for (auto it = configHolds_.begin(); it != configHolds_.end(); ++it) {
        if (it->identity() != identity)
            continue;
        if (it->held())
            return false;
        // Loaded where no lock could be kept: a hold is taken whenever it
        // can be.
        configHolds_.erase(it);
        break;
    }
    configHolds_.emplace_back(identity);
    return configHolds_.back().held();
}

void DeviceSession::letGoOf(const qvo::io::FileIdentity &identity, bool others)
{
    configHolds_.erase(
        std::remove_if(configHolds_.begin(), configHolds_.end(),
                       [&](const qvo::io::FileHold &hold) { return (hold.identity() == identity) != others; }),
        configHolds_.end());
}

void DeviceSession::releaseOtherConfigFiles()
{
    letGoOf(qvo::io::FileIdentity(QByteArray::fromStdString(confFile_.file_name())), true);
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

void DeviceSession::createGui()
{
    createCommonWindows(&config_.common);
    forEachEquip([](zor::core::ISDEquip *e) { e->create(); });
}

void DeviceSession::destroyGui()
{
    destroyCommonWindows(&config_.common);
    forEachEquip([](zor::core::ISDEquip *e) { e->destroy(); });
}

CommonWindowFactories &DeviceSession::commonWindowFactories()
{
    static CommonWindowFactories factories;
    return factories;
}

void DeviceSession::createCommonWindows(zor::device::CommonConfig *common)
{
    const CommonWindowFactories &f = commonWindowFactories();
    // A window without its destroyer could never be deleted again.
    if ((f.create_com_cfg_dlg && !f.destroy_com_cfg_dlg) || (f.create_tx_cfg && !f.destroy_tx_cfg))
        throw std::logic_error("DeviceSession: a settings window is installed without its destroyer");
    ComCfgDlg *settings = f.create_com_cfg_dlg ? f.create_com_cfg_dlg(this, common) : nullptr;
    common->set_windows(settings, common->tx_cfg());
    TxCfg *transmitters = f.create_tx_cfg ? f.create_tx_cfg(this, common) : nullptr;
    common->set_windows(settings, transmitters);
}

void DeviceSession::destroyCommonWindows(zor::device::CommonConfig *common)
{
    const CommonWindowFactories &f = commonWindowFactories();
    if (common->com_cfg_dlg() != nullptr && f.destroy_com_cfg_dlg)
        f.destroy_com_cfg_dlg(common->com_cfg_dlg());
    if (common->tx_cfg() != nullptr && f.destroy_tx_cfg)
        f.destroy_tx_cfg(common->tx_cfg());
    common->set_windows(nullptr, nullptr);
}

DeviceSession *currentSession()
{
    return &DeviceSession::instance();
}

zor::device::Config *currentConfig()
{
    return DeviceSession::instance().config();
}

std::uint32_t currentDriverSession()
{
    return DeviceSession::instance().driverSession();
}

zor_session *currentMemorySession()
{
    return DeviceSession::instance().memorySession();
}

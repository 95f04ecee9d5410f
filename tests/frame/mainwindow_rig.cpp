/*
 * Sets up and takes down the device session for the main window's tests, and records what the
 * window asks of the equipment. openSession gives a fresh simulated module, an empty configuration
 * and a clean record; the role factories then supply controls that write each load, start and stop
 * to one shared Recorder and set their flags without touching hardware. The remaining helpers turn
 * configurations and folders into proxy indexes for the tree, answer file dialogs and prepare or
 * read files.
 */
#include "mainwindow_rig.h"

#include "IRtConfig.h"
#include "SDWindow.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "mainwindow.h"
#include "settingswindows.h"

#include <platform/sim.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>

using zor::core::ISDEquip;
using zor::core::RoleFactories;
using zor::device::BcConfig;
using zor::device::MtConfig;
using zor::device::RtConfig;
using zor::gui::DeviceTreeModel;
using zor::gui::MainWindow;

namespace mainwindow_test {

namespace {

using BcEquip = zor::core::ISDEquipImpl<BcConfig, BcControl, BcWindow>;
using RtEquip = zor::core::ISDEquipImpl<RtConfig, RtControl, RtWindow>;
using MtEquip = zor::core::ISDEquipImpl<MtConfig, MtControl, MtWindow>;

RoleFactories recordingFactories()
{
    RoleFactories f;
    f.create_control = [](ISDEquip *e) -> zor::core::IHControl * { return new RecordingControl(e); };
    f.destroy_control = [](zor::core::IHControl *c) { delete c; };
    f.create_window = [](ISDEquip *e) { return new zor::core::SDWindow(e); };
    f.destroy_window = [](zor::core::SDWindow *w) { delete w; };
    return f;
}

} // namespace

// Faults and the simulated world are reset before the open, so nothing left by an earlier test can
// affect it. The record is cleared last, and a failed open returns before the file is written or
// the record cleared.
bool openSession(const QString &dir)
{
    zorsim::clearFaults();
    zorsim::resetWorld();
    currentConfig()->reset();
    if (DeviceSession::instance().open(kResource) != 0)
        return false;
    DeviceSession::instance().confFile()->save_as(QDir(dir).filePath(QStringLiteral("start.zorcfg")).toStdString());
    recorder() = Recorder();
    return true;
}

void closeSession()
{
    DeviceSession::instance().close();
    zorsim::clearFaults();
    currentConfig()->reset();
}

RtConfig *addTerminal(unsigned rt, bool inGroup)
{
    auto *config = new RtConfig;
    config->RT_Number = std::uint16_t(rt);
    config->common_start = inGroup;
    currentConfig()->rt.push_back(config);
    return config;
}

// The controller and the monitor are known by the address of their equipment, a terminal by its
// configuration's interface. Terminals that share a number share a name, and so an entry in
// failingLoads.
QString nameOf(ISDEquip *e)
{
    zor::device::Config &config = *currentConfig();
    if (e == config.bc.equip())
        return QStringLiteral("bc");
    if (e == config.mt.equip())
        return QStringLiteral("mt");
    if (auto *rt = dynamic_cast<zor::core::IRtConfig *>(e->config()))
        return QStringLiteral("rt%1").arg(rt->rt_number());
    return QStringLiteral("?");
}

Recorder &recorder()
{
    static Recorder r;
    return r;
}

// The request is logged even when the load is told to fail; failure shows only in the loaded flag.
void RecordingControl::load()
{
    const QString name = nameOf(equip_);
    recorder().log << QStringLiteral("load ") + name;
    set_loaded(!recorder().failingLoads.contains(name));
}

// Starts without asking whether the load succeeded, so a wrong start after a failed load appears
// in the log.
void RecordingControl::start()
{
    recorder().log << QStringLiteral("start ") + nameOf(equip_);
    set_running(true);
}

void RecordingControl::stop()
{
    recorder().log << QStringLiteral("stop ") + nameOf(equip_);
    set_running(false);
}

void installRecordingRoles()
{
    BcEquip::factories() = recordingFactories();
    RtEquip::factories() = recordingFactories();
    MtEquip::factories() = recordingFactories();
}

void removeRoles()
{
    BcEquip::factories() = RoleFactories();
    RtEquip::factories() = RoleFactories();
    MtEquip::factories() = RoleFactories();
}

void installSettings(bool on)
{
    if (on)
        installSettingsWindows();
    else
        DeviceSession::commonWindowFactories() = CommonWindowFactories();
}

// The view shows the proxy model, so an index of the device model has to be mapped before the view
// can use it.
QModelIndex proxyIndexOf(MainWindow &window, const QModelIndex &modelIndex)
{
    return window.proxyModel()->mapFromSource(modelIndex);
}

void selectRow(MainWindow &window, zor::core::IConfig *config)
{
    window.deviceView()->setCurrentIndex(proxyIndexOf(window, window.deviceModel()->indexOf(config)));
}

// The module is top-level row 0 and the terminals' folder is its row 1; the traces' folder is row
// 1 of the top level.
QModelIndex rtFolder(MainWindow &window)
{
    DeviceTreeModel *m = window.deviceModel();
    return proxyIndexOf(window, m->index(1, 0, m->index(0, 0)));
}

// The command row comes last, after the terminals: with two terminals the folder has three rows
// and row 2 is taken.
QModelIndex addRow(MainWindow &window)
{
    DeviceTreeModel *m = window.deviceModel();
    const QModelIndex folder = m->index(1, 0, m->index(0, 0));
    return proxyIndexOf(window, m->index(m->rowCount(folder) - 1, 0, folder));
}

QModelIndex traceFolder(MainWindow &window)
{
    return proxyIndexOf(window, window.deviceModel()->index(1, 0));
}

QModelIndex openRow(MainWindow &window)
{
    DeviceTreeModel *m = window.deviceModel();
    const QModelIndex folder = m->index(1, 0);
    return proxyIndexOf(window, m->index(m->rowCount(folder) - 1, 0, folder));
}

// The path is captured by value, as the answer runs after this call has returned. Any other widget
// is closed, so that its modal loop ends.
std::function<void(QWidget *)> chooseFile(const QString &path)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (dialog == nullptr) {
            w->close();
            return;
        }
        // As typed: the name field has the focus, so selectFile() would not fill it.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // done() is protected in QFileDialog but public in QDialog, hence the cast.
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted); // no overwrite question
    };
}

QString rowText(MainWindow &window, zor::core::IConfig *config)
{
    return window.deviceModel()->data(window.deviceModel()->indexOf(config)).toString();
}

// A file left there would make mkpath fail, so it is removed first.
QString unwritablePath(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("taken.zorcfg"));
    QFile::remove(path);
    QDir().mkpath(path);
    return path;
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace mainwindow_test

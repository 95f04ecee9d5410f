#include "mt_window_rig.h"

#include "bc_role.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "mainwindow_rig.h"
#include "mt_role.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "rt_role.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace mtwindowtest {

using MtEquip = zor::core::ISDEquipImpl<zor::device::MtConfig, MtControl, MtWindow>;

bool MainRig::open()
{
    // In the test's own home: TMPDIR, set below, names the last one's folder.
    dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("mtwindow-XXXXXX")));
    // The recording goes to the test's own temporary folder.
    const QString temp = QDir(dir->path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    qputenv("TMPDIR", QFile::encodeName(temp));
    if (!mainwindow_test::openSession(dir->path()))
        return false;
    installRtRole();
    installBcRole();
    installMtRole();
    mainwindow_test::installSettings(true);
    return true;
}

bool MainRig::load(const QString &file)
{
    // A copy in the test's own folder: the window's close saves the
    // configuration it loaded, and a fixture of the source tree is shared by
    // every test that runs at once (a save holds the file and checks it is
    // still the one loaded), nor is it the tests' to write.
    QString loaded = file;
    if (!QFileInfo(file).absoluteFilePath().startsWith(QDir(dir->path()).absolutePath() + QLatin1Char('/'))) {
        loaded = path(QFileInfo(file).fileName());
        QFile::remove(loaded);
        if (!QFile::copy(file, loaded))
            return false;
        // A copy of a read-only checkout's file is read-only too.
        QFile::setPermissions(loaded, QFile::permissions(loaded) | QFileDevice::WriteOwner);
    }
    try {
        DeviceSession::instance().confFile()->load(loaded.toStdString());
    } catch (...) {
        return false;
    }
    return true;
}

void MainRig::build()
{
    window.reset(); // the old window's destructor clears the pointers the new one sets
    window = std::make_unique<zor::gui::MainWindow>();
}

void MainRig::close()
{
    if (window) {
        window->close();
        window.reset();
    }
    mainwindow_test::closeSession();
}

bool MainRig::showWith(const QString &path, const QSize &size)
{
    if (!open() || !load(path))
        return false;
    build();
    window->resize(size);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void MainRig::stopIfRecording()
{
    if (mtControl() != nullptr && mtControl()->is_running())
        zor::gui::deviceActionBlock->acStopAll->trigger();
}

QString MainRig::path(const QString &name) const
{
    return QDir(dir->path()).filePath(name);
}

MtWindow *MainRig::mtWindow() const
{
    return static_cast<MtEquip *>(currentConfig()->mt.equip())->win();
}

MtControl *MainRig::mtControl() const
{
    return static_cast<MtEquip *>(currentConfig()->mt.equip())->ctl();
}

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace mtwindowtest

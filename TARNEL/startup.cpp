#include "startup.h"

#include "bc_role.h"
#include "devicesession.h"
#include "mainwindow.h"
#include "mt_role.h"
#include "qtrussian.h"
#include "rt_role.h"
#include "selectdevicedlg.h"
#include "settingswindows.h"
#include "standinroles.h"
#include "syshelpers.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <exception>
#include <memory>

namespace {

void showRefusal(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("Отказ"), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// Writes the default configuration at path when no file is there, then
// loads the file.  A file that cannot be written or read is refused in a
// box; without this the exception would end the program without a word.
bool loadConfigFile(DeviceSession &session, const std::string &path)
{
    const QString shownPath = fromLocal8BitString(path);
    if (!QFileInfo::exists(shownPath)) {
        try {
            session.confFile()->save_as(path);
        } catch (const std::exception &e) {
            showRefusal(
                QString::fromUtf8("Не удалось создать файл конфигурации %1\n%2").arg(shownPath, fromCString(e.what())));
            return false;
        }
    }
    try {
        session.confFile()->load(path);
    } catch (const std::exception &e) {
        showRefusal(
            QString::fromUtf8("Не удалось загрузить файл конфигурации %1\n%2").arg(shownPath, fromCString(e.what())));
        return false;
    }
    return true;
}

// Every role and window the main window binds, before it builds them: the
// settings windows, each role's own factories, and a plain window for a role
// whose own window is not there.
void installFactories()
{
    installSettingsWindows();
    installRtRole();
    installBcRole();
    installMtRole();
    installStandInRoles();
}

} // namespace

int selectAndOpenDevice()
{
    QString resource;
    {
        SelectDeviceDlg dialog;
        dialog.scan();
        if (dialog.exec() == QDialog::Rejected)
            return 1;
        resource = dialog.resource();
    }

    DeviceSession &session = DeviceSession::instance();
    const std::int32_t status = session.open(resource.toLatin1().toStdString());
    if (status != 0) {
        showRefusal(fromCp1251(session.errorText(status).c_str()));
        return 1;
    }

    const std::string defaultPath = appendBackslash(programDataDir()) + session.name('-') + "-default.zorcfg";
    const QString path =
        QSettings().value(QString::fromStdString(session.configFileKey()), fromLocal8BitString(defaultPath)).toString();
    return loadConfigFile(session, toLocal8BitString(path)) ? 0 : 1;
}

int runWorkbench(QApplication &application)
{
    QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    installQtRussian(&application);
    if (selectAndOpenDevice() != 0)
        return 1;

    DeviceSession &session = DeviceSession::instance();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("VXI#%1#%2 - %3")
                                                   .arg(session.crate())
                                                   .arg(session.slot())
                                                   .arg(fromLocal8BitString(session.confFile()->file_name())));

    timerResolutionGuard timerResolution;
    installFactories();
    auto window = std::make_unique<zor::gui::MainWindow>();
    window->show();
    const int exitCode = application.exec();
    window.reset();
    return exitCode;
}

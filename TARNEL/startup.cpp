#include "startup.h"

#include "bc_role.h"
#include "devicesession.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "mt_role.h"
#include "openablepath.h"
#include "qtrussian.h"
#include "rt_role.h"
#include "selectdevicedlg.h"
#include "settingswindows.h"
#include "standinroles.h"
#include "syshelpers.h"
#include "systemerror.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <cerrno>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString loadFailure()
{
    return QStringLiteral("Не удалось загрузить файл конфигурации");
}

// The heading (what failed) over the reason.  The heading names the file
// unless the reason's first line does: a long path, standing in each
// sentence, made the box several screens tall.
QString refusalText(const QString &heading, const QString &path, const QString &reason)
{
    const bool named = reason.section(QLatin1Char('\n'), 0, 0).contains(path);
    return heading + (named ? QStringLiteral(".") : QLatin1Char(' ') + path) + QLatin1Char('\n') + reason;
}

void showRefusal(const QString &text)
{
    zor::gui::execMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Отказ"), text);
}

// What the system says about a file that could not be opened, as a
// sentence for the box.
QString systemReason(int error, const QString &folder, bool creating)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return creating ? QStringLiteral("Нет прав на запись в папку %1.").arg(folder)
                        : zor::files::readErrorText(error) + QLatin1Char('.');
    case ENOENT:
        return QStringLiteral("Файл не найден.");
    case EROFS:
        return QStringLiteral("Папка %1 только для чтения.").arg(folder);
    default:
        return zor::files::systemErrorText(error) + QLatin1Char('.');
    }
}

// Why the configuration file could not be created or read, as far as the
// file system tells: the reader's own text names the file but, for a file it
// cannot open, not the reason, and the operator is left guessing what to
// fix.  Empty when the file itself opens: its contents are at fault, and the
// reader's text says where.
QString fileReason(const QString &path, bool creating)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (creating) {
        const QFileInfo where(folder);
        if (!where.exists())
            return QStringLiteral("Нет папки %1.").arg(folder);
        if (!where.isDir())
            return QStringLiteral("%1 — не папка.").arg(folder);
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            return systemReason(errno, folder, true);
        // The folder takes files, but not one of this name.
        const QString tooLong = zor::files::nameTooLongText(path);
        return tooLong.isEmpty() ? QString() : tooLong + QLatin1Char('.');
    }
    const QString refusal = zor::files::openRefusal(path, zor::files::Use::Read);
    if (!refusal.isEmpty())
        return refusal + QLatin1Char('.');
    // Without waiting: a pipe put in the file's place meanwhile must not hang
    // the start.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return QString();
    }
    return systemReason(errno, folder, false);
}

void refuseConfigFile(const QString &heading, const QString &path, const std::exception &e, bool creating)
{
    QString text = refusalText(heading, path, fromCString(e.what()));
    // The reader names the reason itself for a node it refuses to open.
    const QString reason = fileReason(path, creating);
    if (!reason.isEmpty() && !text.endsWith(QLatin1Char('\n') + reason))
        text += QLatin1Char('\n') + reason;
    showRefusal(text);
}

// Writes the default configuration at path when no file is there, then
// loads the file.  A file that cannot be written or read is refused in a
// box; without this the exception would end the program without a word.
bool loadConfigFile(DeviceSession &session, const std::string &path)
{
    const QString shownPath = fromLocal8BitString(path);
    // Held before anything is written: a workbench that runs on this file
    // saves into it on every change, and a second one would drop its changes
    // (or have its own dropped).
    try {
        session.holdConfigFile(path);
    } catch (const std::exception &e) {
        showRefusal(refusalText(loadFailure(), shownPath, fromCString(e.what())));
        return false;
    }
    if (!QFileInfo::exists(shownPath)) {
        try {
            // Through the one guarded save, as every write of the file:
            // nobody asked for it, so it asks nothing, and a failure leaves
            // the session without the name of a file it never made.
            session.saveConfigFileAs(path, DeviceSession::Ask::Never);
        } catch (const std::exception &e) {
            refuseConfigFile(QStringLiteral("Не удалось создать файл конфигурации"), shownPath, e, true);
            return false;
        }
    }
    try {
        session.confFile()->load(path);
    } catch (const std::exception &e) {
        refuseConfigFile(loadFailure(), shownPath, e, false);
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

#include "lockrefusal.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace qvo::io {

namespace {

QString cannotRead(const QString &path, const QString &lockPath, const QString &why)
{
    return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. %3.")
        .arg(path, lockPath, why);
}

QString removeIt(const QString &lockPath)
{
    return QStringLiteral("\nУдалите %1.").arg(lockPath);
}

// A lock that cannot be read may still be held: by a workbench of a user
// whose files this one may not read.
QString removeUnlessHeld(const QString &lockPath)
{
    return QStringLiteral("\nЕсли файл не открыт в другом рабочем месте, удалите %1.").arg(lockPath);
}

QString systemError(int error)
{
    if (error == EACCES || error == EPERM)
        return QStringLiteral("Нет прав на её чтение");
    return QStringLiteral("Системная ошибка: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Why a lock no program holds any more could not be replaced: QLockFile
// removes it only where this process may write into its folder and into
// the lock itself.
QString whyNotReplaced(const QString &lockPath)
{
    const QString folder = QFileInfo(lockPath).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray lockName = QFile::encodeName(lockPath);
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("нет прав на запись в папку %1").arg(folder);
    struct stat lock;
    struct stat dir;
    const bool lockKnown = ::lstat(lockName.constData(), &lock) == 0;
    const bool foreign = lockKnown && lock.st_uid != ::geteuid();
    if (::access(lockName.constData(), W_OK) != 0)
        return foreign ? QStringLiteral("она принадлежит другому пользователю")
                       : QStringLiteral("нет прав на запись в неё");
    if (foreign && ::stat(folderName.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
        && dir.st_uid != ::geteuid())
        return QStringLiteral("она принадлежит другому пользователю, а папка %1 не даёт удалять чужие файлы")
            .arg(folder);
    return QStringLiteral("удалить её не удалось");
}

QString namedLockRefusal(const QString &path, const QString &lockPath, const LockFileReading &lock)
{
    using State = LockHolder::State;
    const LockHolder holder = holderOf(lock);
    const QString pid = QString::number(lock.pid);
    switch (holder.state) {
    case State::Running:
        return QStringLiteral("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3).\n"
                              "Блокировка %4 снимется, когда оно закроется.")
            .arg(path, lock.program, pid, lockPath);
    case State::Elsewhere:
        // Whether a program on another machine still runs cannot be seen
        // from here: its lock stays until it ends there, or until someone
        // removes it.
        return QStringLiteral(
                   "Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3 на машине %4).\n"
                   "Если там оно уже закрыто, удалите файл %5.")
            .arg(path, lock.program, pid, lock.host, lockPath);
    case State::Unknown:
        return QStringLiteral("Файл %1, похоже, занят другим запущенным рабочим местом (программа %2, процесс %3): "
                              "процесс с этим номером работает, но что это за программа, узнать нельзя.\n"
                              "Если рабочее место уже закрыто, удалите %4.")
            .arg(path, lock.program, pid, lockPath);
    case State::Ended:
    case State::Replaced:
        break;
    }
    const QString process =
        holder.state == State::Replaced
            ? QStringLiteral("процесс %1; под этим номером теперь работает %2").arg(pid, holder.runningProgram)
            : QStringLiteral("процесс %1").arg(pid);
    return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 оставило рабочее место, которое уже закрыто "
                          "(программа %3, %4), а заменить её нельзя: %5.")
               .arg(path, lockPath, lock.program, process, whyNotReplaced(lockPath))
           + removeIt(lockPath);
}

} // namespace

QString lockRefusal(const QString &path, const QString &lockPath, const LockFileReading &lock)
{
    using Kind = LockFileReading::Kind;
    switch (lock.kind) {
    case Kind::NotFile:
        return cannotRead(path, lockPath, lock.why) + removeIt(lockPath);
    case Kind::Dangling:
        return cannotRead(path, lockPath, QStringLiteral("Это ссылка на несуществующий файл %1").arg(lock.linkTarget))
               + removeIt(lockPath);
    case Kind::Unreadable:
        return cannotRead(path, lockPath, systemError(lock.error)) + removeUnlessHeld(lockPath);
    case Kind::Broken:
        return QStringLiteral("Файл %1 не удаётся занять: его блокировка %2 пуста или испорчена.\n"
                              "Если её не записывает сейчас другое рабочее место, удалите %2.")
            .arg(path, lockPath);
    case Kind::Missing:
        return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 раз за разом создают и удаляют "
                              "другие программы. Повторите попытку.")
            .arg(path, lockPath);
    case Kind::Named:
        break;
    }
    return namedLockRefusal(path, lockPath, lock);
}

QString takeoverNodeRefusal(const QString &path, const QString &lockPath, const QString &node, const QString &why)
{
    return QStringLiteral("Файл %1 не удаётся занять: рядом с его блокировкой %2 стоит %3. %4.")
               .arg(path, lockPath, node, why)
           + removeIt(node);
}

} // namespace qvo::io

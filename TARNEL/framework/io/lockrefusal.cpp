/*
 * Builds the Russian messages shown when a file cannot be held. The refusals about failing to
 * read, create, take or open the lock share one sentence, which takes the verb and the reason as
 * parts; the others carry texts of their own. Where deleting the lock file may help, advice to do
 * so follows on a new line. The functions only compose text from their arguments: they neither
 * touch the lock nor keep any state.
 */
#include "lockrefusal.h"

#include "systemerror.h"

#include <cerrno>

namespace qvo::io {

namespace {

// "нельзя <what>": what cannot be done with the lock.
QString cannot(const QString &path, const QString &lockPath, const QString &what, const QString &why)
{
    // All parts go into one arg() call, which replaces the markers in a single pass: a path that
    // itself contains "%3" stays as it is, while chained calls would fill it in. The full stop
    // after why is added here, so why comes without one.
    return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 нельзя %3. %4.").arg(path, lockPath, what, why);
}

QString cannotRead(const QString &path, const QString &lockPath, const QString &why)
{
    return cannot(path, lockPath, QStringLiteral("прочитать"), why);
}

QString removeIt(const QString &lockPath)
{
    // The leading line break lets this be appended straight to a finished sentence.
    return QStringLiteral("\nУдалите %1.").arg(lockPath);
}

QString systemError(int error)
{
    // These texts also come without a full stop, since cannot() adds it.
    if (error == EACCES || error == EPERM)
        return QStringLiteral("Нет прав на её чтение");
    return zor::files::systemErrorText(error);
}

} // namespace

QString nodeRefusal(const QString &path, const QString &lockPath, const QString &why)
{
    return cannotRead(path, lockPath, why) + removeIt(lockPath);
}

QString unreadableRefusal(const QString &path, const QString &lockPath, int error)
{
    // The holder's lines could not be read, so the advice to delete is conditional, unlike the
    // plain one in nodeRefusal().
    return cannotRead(path, lockPath, systemError(error))
           + QStringLiteral("\nЕсли файл не открыт в другом рабочем месте, удалите %1.").arg(lockPath);
}

QString uncreatableRefusal(const QString &path, const QString &lockPath, int error)
{
    return cannot(path, lockPath, QStringLiteral("создать"), systemError(error));
}

QString unlockableRefusal(const QString &path, const QString &lockPath, int error)
{
    return cannot(path, lockPath, QStringLiteral("установить"), systemError(error));
}

QString unopenableRefusal(const QString &path, const QString &lockPath, int error)
{
    return cannot(path, lockPath, QStringLiteral("открыть"), systemError(error));
}

QString heldRefusal(const QString &path, const QString &lockPath, const LockText &holder)
{
    // Without a process number in the lines, pid is 0 and program is empty, so this text leaves
    // both out.
    if (!holder.named)
        // Its holder has not written its lines yet, or holds it some other way.
        return QStringLiteral("Файл %1 занят другим запущенным рабочим местом.\n"
                              "Блокировка %2 снимется, когда оно закроется.")
            .arg(path, lockPath);
    const QString pid = QString::number(holder.pid);
    // An empty host counts as this machine, so the last text, which names the host, never gets an
    // empty name.
    if (isThisHost(holder.host))
        return QStringLiteral("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3).\n"
                              "Блокировка %4 снимется, когда оно закроется.")
            .arg(path, holder.program, pid, lockPath);
    return QStringLiteral("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3 на машине %4).\n"
                          "Блокировка %5 снимется, когда оно закроется.")
        .arg(path, holder.program, pid, holder.host, lockPath);
}

QString notReplaceableRefusal(const QString &path, const QString &lockPath, const LockText &left, const QString &why)
{
    // As in heldRefusal(), unnamed lines give no program or process to show. In both texts why
    // follows a colon and gets its full stop here.
    if (!left.named)
        return QStringLiteral("Файл %1 не удаётся занять: его блокировка %2 пуста или испорчена, а заменить её нельзя: "
                              "%3.")
                   .arg(path, lockPath, why)
               + removeIt(lockPath);
    return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 оставило рабочее место, которое уже закрыто "
                          "(программа %3, процесс %4), а заменить её нельзя: %5.")
               .arg(path, lockPath, left.program, QString::number(left.pid), why)
           + removeIt(lockPath);
}

QString bigFileRefusal(const QString &path, const QString &lockPath, qint64 size)
{
    // %2 stands twice and both places get lockPath. The limit follows "больше", which takes the
    // genitive, hence the separate function for kMaxLockBytes.
    return QStringLiteral("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером %3, "
                          "а блокировка не бывает больше %4.\n"
                          "Если этот файл не нужен, удалите %2.")
        .arg(path, lockPath, zor::files::bytesText(size), zor::files::bytesTextGenitive(kMaxLockBytes));
}

QString strangeFileRefusal(const QString &path, const QString &lockPath, qint64 size)
{
    return QStringLiteral("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером %3, "
                          "но это не блокировка: в нём нет строк рабочего места.\n"
                          "Если этот файл не нужен, удалите %2.")
        .arg(path, lockPath, zor::files::bytesText(size));
}

QString linkedFileRefusal(const QString &path, const QString &lockPath)
{
    return QStringLiteral("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл, у которого есть и другие "
                          "имена (жёсткие ссылки), а блокировка всегда отдельный файл.\n"
                          "Если этот файл не нужен, удалите %2.")
        .arg(path, lockPath);
}

QString churnRefusal(const QString &path, const QString &lockPath)
{
    return QStringLiteral("Файл %1 не удаётся занять: его блокировку %2 раз за разом создают и удаляют "
                          "другие программы. Повторите попытку.")
        .arg(path, lockPath);
}

} // namespace qvo::io

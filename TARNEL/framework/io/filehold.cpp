#include "filehold.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace qvo::io {

namespace {

// A lock file that cannot be read was left by a program that ended between
// making it and writing its few bytes into it; once it is this old, no one
// is writing it any more.
constexpr qint64 kUnreadableLockAgeMs = 10000;

bool unreadableAndOld(const QString &lockPath, const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, program;
    if (lock.getLockInfo(&pid, &host, &program))
        return false;
    const QDateTime written = QFileInfo(lockPath).lastModified();
    return written.isValid() && qAbs(written.msecsTo(QDateTime::currentDateTime())) > kUnreadableLockAgeMs;
}

QString inUseText(const QString &path, const QString &lockPath, const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return QStringLiteral("Файл %1 занят другим запущенным рабочим местом.").arg(path);
    QString text = QStringLiteral("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3")
                       .arg(path, program)
                       .arg(pid);
    // Whether a program on another machine still runs cannot be seen from
    // here: its lock stays until it ends there, or until someone removes it.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return text + QStringLiteral(" на машине %1).\nЕсли там оно уже закрыто, удалите файл %2.").arg(host, lockPath);
    return text + QStringLiteral(").");
}

} // namespace

FileHold::FileHold(const QString &path) : lockPath_(lockPathOf(path))
{
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // By default a lock older than half a minute counts as left behind, and a
    // second workbench started later would take the file of one that runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError && unreadableAndOld(lockPath_, *lock)) {
        lock->removeStaleLockFile();
        lock->tryLock(0);
    }
    switch (lock->error()) {
    case QLockFile::NoError:
        lock_ = std::move(lock);
        return;
    case QLockFile::LockFailedError:
        throw FileInUse(inUseText(path, lockPath_, *lock).toUtf8().toStdString());
    default:
        return;
    }
}

FileHold::~FileHold() = default;
FileHold::FileHold(FileHold &&other) noexcept = default;
FileHold &FileHold::operator=(FileHold &&other) noexcept = default;

QString FileHold::lockPathOf(const QString &path)
{
    const QFileInfo file(path);
    QString real = file.canonicalFilePath();
    if (real.isEmpty()) {
        // Not there yet: its folder's real name, and its own.
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    }
    return real + QStringLiteral(".lock");
}

} // namespace qvo::io

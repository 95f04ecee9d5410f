#include "systemerror.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace zor::files {

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Нет места на диске");
    case EDQUOT:
        return QStringLiteral("Исчерпана дисковая квота");
    case EMFILE:
        return QStringLiteral("Программа открыла слишком много файлов");
    case ENFILE:
        return QStringLiteral("В системе открыто слишком много файлов");
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла");
    case EACCES:
        return QStringLiteral("Нет прав доступа");
    case EPERM:
        return QStringLiteral("Операция не разрешена");
    case EROFS:
        return QStringLiteral("Файловая система только для чтения");
    case EIO:
        return QStringLiteral("Ошибка ввода-вывода");
    case ENOLCK:
        return QStringLiteral("Система не может установить больше блокировок");
    case ELOOP:
        return QStringLiteral("Слишком много символических ссылок в пути");
    case ENOTDIR:
        return QStringLiteral("Часть пути к файлу — не папка");
    case EISDIR:
        return QStringLiteral("Это папка, а не файл");
    case ENOENT:
        return QStringLiteral("Файл или папка не найдены");
    case EEXIST:
        return QStringLiteral("Файл уже существует");
    case ENOMEM:
        return QStringLiteral("Недостаточно памяти");
    case EBUSY:
        return QStringLiteral("Файл занят");
    case EXDEV:
        return QStringLiteral("Файлы на разных файловых системах");
    case EFBIG:
        // A copy of a large trace to a stick of FAT, which holds no file of
        // 4 GiB, or the process's own limit of a file's size: either is meant.
        return QStringLiteral("Превышен допустимый размер файла");
    case ETXTBSY:
        return QStringLiteral("Файл занят: он запущен как программа");
    case ENXIO:
        // A device node whose device is not there (or a pipe with no reader).
        return QStringLiteral("Нет устройства, которое обозначает этот файл");
    case ENODEV:
        return QStringLiteral("Устройство отсутствует или не поддерживает эту операцию");
    case ESTALE:
        return QStringLiteral("Файл на сетевом диске удалён или заменён на сервере");
    case EINVAL:
        // Also a name that the file system does not take (a colon on FAT).
        return QStringLiteral("Файловая система не допускает такую операцию или такое имя файла");
    case EAGAIN:
        return QStringLiteral("Файл временно недоступен, попробуйте ещё раз");
    case EOVERFLOW:
        return QStringLiteral("Размер файла или место в нём больше, чем может обработать программа");
    default:
        return QStringLiteral("Системная ошибка %1 (%2)")
            .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString readErrorText(int error)
{
    if (error == EACCES || error == EPERM)
        return QStringLiteral("Нет прав на чтение файла");
    return systemErrorText(error);
}

int fileErrorNumber(const QFileDevice *device)
{
    // Error numbers run far below this on every system the programs run on.
    constexpr int kLastErrorNumber = 256;
    if (device == nullptr || device->error() == QFileDevice::NoError)
        return 0;
    const QString text = device->errorString();
    for (int error = 1; error < kLastErrorNumber; ++error) {
        if (qt_error_string(error) == text)
            return error;
    }
    return 0;
}

QString fileErrorText(const QFileDevice *device)
{
    if (device == nullptr || device->error() == QFileDevice::NoError)
        return QString();
    if (const int error = fileErrorNumber(device))
        return systemErrorText(error);
    return QStringLiteral("Системная ошибка (%1)").arg(device->errorString());
}

namespace {

// Which of the three forms a count of bytes takes.
enum class BytesForm { One, Few, Many };

BytesForm bytesForm(qint64 count)
{
    const qint64 last = (count < 0 ? -count : count) % 100;
    if (last / 10 == 1)
        return BytesForm::Many;
    if (last % 10 == 1)
        return BytesForm::One;
    if (last % 10 >= 2 && last % 10 <= 4)
        return BytesForm::Few;
    return BytesForm::Many;
}

} // namespace

QString bytesText(qint64 count)
{
    const QString number = QString::number(count);
    return bytesForm(count) == BytesForm::Few ? QStringLiteral("%1 байта").arg(number)
                                              : QStringLiteral("%1 байт").arg(number);
}

QString bytesTextGenitive(qint64 count)
{
    const QString number = QString::number(count);
    return bytesForm(count) == BytesForm::One ? QStringLiteral("%1 байта").arg(number)
                                              : QStringLiteral("%1 байт").arg(number);
}

QString nameTooLongText(const QString &path)
{
    const QFileInfo info(path);
    const long limit = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    const qint64 length = QFile::encodeName(info.fileName()).size();
    if (limit <= 0 || length <= limit)
        return QString();
    return QStringLiteral("Имя файла длиннее допустимого на %1: в нём %2, а файловая система папки %3 принимает не "
                          "больше %4")
        .arg(bytesText(length - limit), bytesText(length), info.absolutePath(), bytesTextGenitive(limit));
}

} // namespace zor::files

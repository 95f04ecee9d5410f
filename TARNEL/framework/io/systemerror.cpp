#include "systemerror.h"

#include "openablepath.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zor::files {

QString systemErrorText(int error)
{
    // Every error a file's opening, reading, writing, syncing, sizing,
    // seeking, naming, linking, removal or close, a folder's making or a
    // stat can give on this system, on a local disk, a network disk, a file
    // system run by a program or in an encrypted folder.  No text holds a
    // colon or opens with the word "Файл": it follows a sentence about the
    // file after one (reasonAfterColon), which would read as two sentences
    // or name the file twice.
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
    case EREMOTEIO:
        return QStringLiteral("Ошибка ввода-вывода на удалённом устройстве");
    case ENOLCK:
        return QStringLiteral("Система не может установить больше блокировок");
    case EDEADLK:
        return QStringLiteral("Ожидание блокировки привело бы к взаимной блокировке");
    case ELOOP:
        return QStringLiteral("Слишком много символических ссылок в пути");
    case ENOTDIR:
        return QStringLiteral("Часть пути к файлу — не папка");
    case EISDIR:
        return QStringLiteral("Это папка, а не файл");
    case ENOTEMPTY:
        return QStringLiteral("Папка не пуста");
    case EMLINK:
        return QStringLiteral("Слишком много жёстких ссылок на файл или вложенных папок в папке");
    case ENOENT:
        return QStringLiteral("Нет такого файла или папки");
    case EEXIST:
        return QStringLiteral("Такое имя уже занято");
    case EILSEQ:
        // A file system that keeps its names in one encoding (UTF-8 only).
        return QStringLiteral("Файловая система не принимает такое имя файла");
    case ENOMEM:
        return QStringLiteral("Недостаточно памяти");
    case EFAULT:
        return QStringLiteral("Неверный адрес памяти");
    case EBUSY:
        return QStringLiteral("Устройство или файл заняты системой");
    case ETXTBSY:
        // Writing a program's file while it runs.
        return QStringLiteral("Это запущенная программа");
    case EXDEV:
        return QStringLiteral("Нельзя перенести файл на другую файловую систему");
    case EFBIG:
        // A copy of a large trace to a stick of FAT, which holds no file of
        // 4 GiB, or the process's own limit of a file's size: either is meant.
        return QStringLiteral("Превышен допустимый размер файла");
    case ENXIO:
        // A device node whose device is not there (or a pipe with no reader).
        return QStringLiteral("Устройство, которому соответствует этот файл, отсутствует");
    case ENODEV:
        return QStringLiteral("Устройство отсутствует или не поддерживает эту операцию");
    case ENOMEDIUM:
        return QStringLiteral("В устройстве нет носителя");
    case EMEDIUMTYPE:
        return QStringLiteral("Носитель в устройстве не того типа");
    case ESTALE:
        return QStringLiteral("На сервере сетевого диска файл удалён или заменён");
    case ETIMEDOUT:
        return QStringLiteral("Сетевой диск не ответил вовремя");
    // A network disk's connection, and a file system run by a program of
    // its own (sshfs and the like), whose program gone reads as ENOTCONN.
    case ENOTCONN:
        return QStringLiteral("Нет связи с сетевым диском или с программой, которая обслуживает эту файловую систему");
    case ECONNREFUSED:
        return QStringLiteral("Сервер сетевого диска отказал в соединении");
    case ECONNRESET:
        return QStringLiteral("Сервер сетевого диска разорвал соединение");
    case ECONNABORTED:
        return QStringLiteral("Соединение с сервером сетевого диска прервано на этом компьютере");
    case ESHUTDOWN:
        return QStringLiteral("Соединение с сетевым диском закрыто");
    case EHOSTDOWN:
        // The system knows only that the host does not answer, not why.
        return QStringLiteral("Сервер сетевого диска не отвечает");
    case EHOSTUNREACH:
        return QStringLiteral("Сервер сетевого диска недоступен по сети");
    case ENOLINK:
        return QStringLiteral("Связь с сетевым диском потеряна");
    case ECOMM:
        return QStringLiteral("Ошибка связи с сетевым диском при передаче");
    case EPROTO:
        // A network disk's or a user-space file system's program that
        // answered what its protocol does not allow.
        return QStringLiteral("Ошибка протокола сетевого диска или программы, которая обслуживает эту файловую "
                              "систему");
    case EREMOTE:
        return QStringLiteral("Объект находится на удалённом компьютере и отсюда недоступен");
    case ENETDOWN:
        return QStringLiteral("Сеть, через которую подключён сетевой диск, не работает");
    case ENETUNREACH:
        return QStringLiteral("Сеть, в которой находится сервер сетевого диска, недоступна");
    // An encrypted folder (fscrypt, eCryptfs) whose key is not in the
    // system's keyring as it should be.
    case ENOKEY:
        return QStringLiteral("Ключ зашифрованной папки не загружен");
    case EKEYEXPIRED:
        return QStringLiteral("Срок действия ключа зашифрованной папки истёк");
    case EKEYREVOKED:
        return QStringLiteral("Ключ зашифрованной папки отозван");
    case EKEYREJECTED:
        return QStringLiteral("Ключ зашифрованной папки отклонён системой");
    case EBADMSG:
        // A checksum of the file's data or of the file system's records
        // that does not match what was read.
        return QStringLiteral("Данные файла повреждены, их контрольная сумма не сходится");
    case ENODATA:
        // No data where the file system keeps the file's (a network or
        // cluster file system that lost a part of it).
        return QStringLiteral("Данные файла недоступны");
    case EUCLEAN:
        return QStringLiteral("Файловая система повреждена, её нужно проверить");
    case EINVAL:
        // Also a name that the file system does not take (a colon on FAT).
        return QStringLiteral("Файловая система не допускает такую операцию или такое имя файла");
    case EOPNOTSUPP:
        return QStringLiteral("Файловая система не поддерживает эту операцию");
    case ENOSYS:
        return QStringLiteral("Система не поддерживает эту операцию");
    case EAGAIN:
        return QStringLiteral("Операция временно невозможна, повторите попытку");
    case EINTR:
        return QStringLiteral("Операция прервана сигналом, повторите попытку");
    case EBADF:
        return QStringLiteral("Обращение к закрытому файлу или открытому не для этой операции");
    case ESPIPE:
        // A seek of a pipe or a socket.
        return QStringLiteral("Это канал или сокет, а не файл");
    case EPIPE:
        return QStringLiteral("Канал закрыт с другой стороны");
    case EDESTADDRREQ:
        return QStringLiteral("Сокет не соединён с получателем");
    case ENOBUFS:
        return QStringLiteral("Системе не хватает памяти для буферов ввода-вывода");
    case ECANCELED:
        return QStringLiteral("Операция отменена");
    case EOVERFLOW:
        return QStringLiteral("Размер файла или позиция в нём больше, чем может обработать программа");
    default:
        // Not the system's words, which are English where the locale has
        // no others.
        return QStringLiteral("Системная ошибка %1").arg(error);
    }
}

QString reasonAfterColon(const QString &reason)
{
    if (reason.isEmpty())
        return reason;
    return reason.at(0).toLower() + reason.mid(1);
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

namespace {

// The kind of a file that is not a regular one, as the refusals name it;
// empty for a regular file or one that cannot be looked at.
QString kindText(const QFileDevice *device)
{
    struct stat st;
    const int fd = device->handle();
    const bool known = fd >= 0 ? ::fstat(fd, &st) == 0
                               : ::stat(QFile::encodeName(device->fileName()).constData(), &st) == 0;
    // Any kind but a regular file: a device written in place too.
    return known ? modeRefusal(st.st_mode, Use::Read) : QString();
}

// What failed, where neither the system's number nor the file's kind tells
// why.
QString failureText(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        break;
    case QFileDevice::ReadError:
        return QStringLiteral("Ошибка чтения");
    case QFileDevice::WriteError:
        return QStringLiteral("Ошибка записи");
    case QFileDevice::FatalError:
        return QStringLiteral("Неустранимая ошибка");
    case QFileDevice::ResourceError:
        return QStringLiteral("Не хватает ресурсов системы");
    case QFileDevice::OpenError:
        return QStringLiteral("Ошибка открытия");
    case QFileDevice::AbortError:
        return QStringLiteral("Операция прервана");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Истекло время ожидания");
    case QFileDevice::RemoveError:
        return QStringLiteral("Ошибка удаления");
    case QFileDevice::RenameError:
        return QStringLiteral("Ошибка переименования");
    case QFileDevice::PositionError:
        return QStringLiteral("Ошибка перемещения по файлу");
    case QFileDevice::ResizeError:
        return QStringLiteral("Ошибка изменения размера");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Ошибка изменения прав доступа");
    case QFileDevice::CopyError:
        return QStringLiteral("Ошибка копирования");
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("Неизвестная ошибка");
}

} // namespace

QString fileErrorText(const QFileDevice *device)
{
    if (device == nullptr || device->error() == QFileDevice::NoError)
        return QString();
    if (const int error = fileErrorNumber(device))
        return systemErrorText(error);
    // Qt words the failure itself, in English ("file to open is a
    // directory", "Unknown error" for a seek of a device): the reason is
    // then the file's kind, or else what failed.
    const QString kind = kindText(device);
    return kind.isEmpty() ? failureText(device->error()) : kind;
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

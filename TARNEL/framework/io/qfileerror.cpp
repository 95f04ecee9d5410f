#include "qfileerror.h"

#include "savefile.h"
#include "systemerror.h"

#include <QFileDevice>

#include <cerrno>

namespace qvo::utils {

namespace {

const char *const kMessages[] = {
    "Нет ошибок при работе с файлом %1",
    "Не могу прочитать данные из файла %1",
    "Не могу записать данные в файл %1",
    "Фатальная ошибка при работе с файлом %1",
    "Ошибка при работе с файлом %1: Недостаточно места на диске",
    "Не могу открыть файл %1",
    "Ошибка при работе с файлом %1: Операция была аварийно завершена",
    "Ошибка при работе с файлом %1: Дождаться завршения операции не удалось, прервана по таймауту",
    "Возникла неизвестная ошибка при работе с файлом %1",
    "файл %1 не может быть удален",
    "файл %1 не может быть переименован",
    "Текущая позиция в файле %1 не может быть изменена",
    "Размер файла %1 не может быть изменен",
    "Отказано в доступе к файлу %1",
    "Ошибка при копирование файла %1",
};
constexpr int kMessageCount = int(sizeof kMessages / sizeof kMessages[0]);
constexpr int kUnspecified = 8;

} // namespace

QString QFileError::message(int code, const QString &fileName, const QString &reason)
{
    if (code < 0 || code >= kMessageCount)
        code = kUnspecified;
    // Plain substitution: a file name holding "%2" or the like stays as it is.
    QString text = QString::fromUtf8(kMessages[code]);
    if (!reason.isEmpty()) {
        // The reason names the lack itself: a full disk, quota or
        // descriptor table.
        if (code == QFileDevice::ResourceError)
            text = QStringLiteral("Ошибка при работе с файлом %1");
        text += QLatin1Char('\n') + reason + QLatin1Char('.');
    }
    return text.replace(QLatin1String("%1"), fileName);
}

QString QFileError::message(const QFileDevice *device)
{
    if (!device)
        return message(kUnspecified, QString());
    if (const auto *save = dynamic_cast<const zor::files::SaveFile *>(device))
        return message(int(save->failure()), save->fileName(), reasonOf(device));
    return message(int(device->error()), device->fileName(), reasonOf(device));
}

QString QFileError::reasonOf(const QFileDevice *device)
{
    if (!device)
        return QString();
    // A save's new file keeps its own code and reason for every failure,
    // under the line of message(), which names the file.
    if (const auto *save = dynamic_cast<const zor::files::SaveFile *>(device))
        return save->reasonUnderName();
    // Qt gives a full disk and a full descriptor table alike as a lack of
    // resources, in the C library's words: the system's number behind them
    // tells which, and a full disk is the code's own text.
    if (device->error() != QFileDevice::ResourceError)
        return QString();
    const int error = zor::files::fileErrorNumber(device);
    return error == 0 || error == ENOSPC ? QString() : zor::files::systemErrorText(error);
}

QFileError::QFileError(const QFileDevice *device) : std::runtime_error(message(device).toUtf8().toStdString()) {}

QFileError::QFileError(int code, const QString &fileName, const QString &reason)
    : std::runtime_error(message(code, fileName, reason).toUtf8().toStdString())
{}

} // namespace qvo::utils

#include "qfileerror.h"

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

// Whether the system's reason, as Qt words an errno, is a full disk.
bool isDiskFull(const QString &systemText)
{
    return systemText == qt_error_string(ENOSPC) || systemText == qt_error_string(EDQUOT);
}

} // namespace

QString QFileError::message(int code, const QString &fileName, const QString &systemText)
{
    if (code < 0 || code >= kMessageCount)
        code = kUnspecified;
    // Plain substitution: a file name holding "%2" or the like stays as it is.
    QString text = QString::fromUtf8(kMessages[code]);
    // Too many open files is no full disk.
    if (code == QFileDevice::ResourceError && !systemText.isEmpty() && !isDiskFull(systemText))
        text = QStringLiteral("Ошибка при работе с файлом %1: ") + systemText;
    return text.replace(QLatin1String("%1"), fileName);
}

QString QFileError::message(const QFileDevice *device)
{
    if (!device)
        return message(kUnspecified, QString());
    return message(int(device->error()), device->fileName(), device->errorString());
}

QFileError::QFileError(const QFileDevice *device) : std::runtime_error(message(device).toUtf8().toStdString()) {}

QFileError::QFileError(int code, const QString &fileName, const QString &systemText)
    : std::runtime_error(message(code, fileName, systemText).toUtf8().toStdString())
{}

} // namespace qvo::utils

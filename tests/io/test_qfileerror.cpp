// Russian file error messages by the file device's error code.
#include "qfileerror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qvo::utils::QFileError;

TEST(IoQFileError, MessageOfEveryCode)
{
    const char *const expected[] = {
        "Нет ошибок при работе с файлом /d/f.x",
        "Не могу прочитать данные из файла /d/f.x",
        "Не могу записать данные в файл /d/f.x",
        "Фатальная ошибка при работе с файлом /d/f.x",
        "Ошибка при работе с файлом /d/f.x: Недостаточно места на диске",
        "Не могу открыть файл /d/f.x",
        "Ошибка при работе с файлом /d/f.x: Операция была аварийно завершена",
        "Ошибка при работе с файлом /d/f.x: Дождаться завршения операции не удалось, прервана по таймауту",
        "Возникла неизвестная ошибка при работе с файлом /d/f.x",
        "файл /d/f.x не может быть удален",
        "файл /d/f.x не может быть переименован",
        "Текущая позиция в файле /d/f.x не может быть изменена",
        "Размер файла /d/f.x не может быть изменен",
        "Отказано в доступе к файлу /d/f.x",
        "Ошибка при копирование файла /d/f.x",
    };
    for (int code = 0; code < 15; ++code)
        EXPECT_EQ(QFileError::message(code, QStringLiteral("/d/f.x")), QString::fromUtf8(expected[code])) << code;
    for (int code : {-1, 15, 100})
        EXPECT_EQ(QFileError::message(code, QStringLiteral("/d/f.x")), QString::fromUtf8(expected[8])) << code;
}

TEST(IoQFileError, FromAFileThatCannotBeOpened)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/нет/такого.zorcfg");
    QFile f(path);
    ASSERT_FALSE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.error(), QFileDevice::OpenError);
    const QFileError e(&f);
    // what() is UTF-8, Cyrillic included.
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не могу открыть файл ") + path);
    EXPECT_EQ(std::string(e.what()), (QStringLiteral("Не могу открыть файл ") + path).toUtf8().toStdString());
}

TEST(IoQFileError, DeviceWithoutErrorStillGivesAMessage)
{
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/a"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(QString::fromUtf8(QFileError(&f).what()),
              QStringLiteral("Нет ошибок при работе с файлом ") + f.fileName());
    QFile unnamed;
    EXPECT_EQ(QFileError::message(&unnamed), QStringLiteral("Нет ошибок при работе с файлом "));
}

TEST(IoQFileError, IsARuntimeErrorAndCopyable)
{
    try {
        throw QFileError(5, QStringLiteral("x"));
    } catch (const std::runtime_error &e) {
        const std::runtime_error copy = e;
        EXPECT_STREQ(copy.what(), "Не могу открыть файл x");
    }
}

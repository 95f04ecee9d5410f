// Russian file error messages by the file device's error code.
#include "qfileerror.h"
#include "conffile.h"
#include "domarchive.h"
#include "testmodel.h"
#include "no_free_descriptor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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


// Qt reports a full descriptor table and a full disk alike, as a lack of
// resources: the first says the system's reason, whether the device tells
// it or a load of the configuration meets it; the second keeps the disk's
// text.
TEST(IoQFileError, ALackOfResourcesSaysWhichOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zorcfg");
    {
        iotest::T t;
        qvo::io::ConfFile(&t).save_as(path.toStdString());
        // Loaded once with descriptors free: UBSan checks a call's type by
        // a pipe of its own the first time it meets it, so the load under a
        // full table meets only checks it made before.
        qvo::io::ConfFile(&t).load(path.toStdString());
    }
    // The program's Russian, for a file of Qt's as for its load.
    const QString tooMany =
        QStringLiteral("Ошибка при работе с файлом %1\nПрограмма открыла слишком много файлов.").arg(path);
    QFileDevice::FileError code = QFileDevice::NoError;
    QString deviceText;
    std::string loadText = "(loaded)";
    QFile f(path);
    bool opened = true;
    std::exception_ptr failure;
    {
        zor::test::NoFreeDescriptor full;
        ASSERT_TRUE(full.ok());
        opened = f.open(QIODevice::ReadOnly);
        iotest::T t;
        try {
            qvo::io::ConfFile(&t).load(path.toStdString());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Read with descriptors free again: UBSan's type check of a call needs
    // a pipe of its own.
    if (!opened) {
        code = f.error();
        deviceText = QFileError::message(&f);
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const QFileError &e) {
            loadText = e.what();
        }
    }
    EXPECT_EQ(code, QFileDevice::ResourceError);
    EXPECT_EQ(deviceText.toStdString(), tooMany.toStdString());
    EXPECT_EQ(loadText, tooMany.toStdString());

    // Without a reason, a lack of resources is a full disk.
    EXPECT_EQ(QFileError::message(QFileDevice::ResourceError, QStringLiteral("/dev/full")).toStdString(),
              "Ошибка при работе с файлом /dev/full: Недостаточно места на диске");
}

// Whether a word of Latin letters stands in text: Qt words a plain file's
// failure in the C library's English.
bool hasLatinWord(const QString &text, const QString &path)
{
    QString rest = text;
    rest.remove(path);
    for (const QChar c : rest) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

// A plain file of Qt's that meets a full disk or a read error: the message
// is the code's own text, with no Latin word beside the path.
TEST(IoQFileError, APlainFilesFailureInTheCodesOwnWords)
{
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    full.write("x");
    EXPECT_FALSE(full.flush());
    EXPECT_EQ(full.error(), QFileDevice::ResourceError);
    const QString fullText = QFileError::message(&full);
    EXPECT_EQ(fullText.toStdString(), "Ошибка при работе с файлом /dev/full: Недостаточно места на диске");
    EXPECT_FALSE(hasLatinWord(fullText, full.fileName())) << fullText.toStdString();
    EXPECT_EQ(std::string(QFileError(&full).what()), fullText.toStdString());

    // The first page of a process's memory is never mapped: reading it fails.
    const QString memory = QStringLiteral("/proc/self/mem");
    qvo::io::DOMArchive archive;
    archive.set_throw(true);
    std::string readText = "(read)";
    try {
        archive.read_file(memory.toStdString());
    } catch (const QFileError &e) {
        readText = e.what();
    } catch (const std::exception &e) {
        readText = std::string("not a file error: ") + e.what();
    }
    EXPECT_EQ(readText, "Не могу прочитать данные из файла /proc/self/mem");
    EXPECT_FALSE(hasLatinWord(QString::fromStdString(readText), memory)) << readText;

    qvo::io::DOMArchive quiet;
    EXPECT_EQ(quiet.read_file(memory.toStdString()), int(QFileDevice::ReadError));
}

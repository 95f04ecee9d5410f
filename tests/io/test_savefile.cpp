// The whole-file save under a kill, a full disk and a full descriptor table:
// nothing but the old file is left, and every failure keeps its reason.
#include "conffile.h"
#include "domarchive.h"
#include "qfileerror.h"
#include "savefile.h"
#include "systemerror.h"
#include "testmodel.h"
#include "wholefilewriter.h"
#include "child_report.h"
#include "no_free_descriptor.h"
#include "refused_calls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using zor::test::reportOfChild;
using zor::test::writeAll;

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// In a child: folder becomes a small file system (half a megabyte) seen by
// this child alone.  Empty when done, else "skip: " and why not.
QByteArray mountSmall(const QString &folder)
{
    if (::geteuid() != 0)
        return "skip: a small file system is mounted by root only";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "skip: no mount namespace of its own here";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=512k") != 0)
        return "skip: no tmpfs here";
    return QByteArray();
}

// A piece of a large save.
const QByteArray kPiece(1 << 20, 'x');

// A save begun in a child and killed (SIGKILL) in the middle of its writing,
// after it wrote some megabytes: the child says when it got there.
struct KilledSave
{
    const char *name;
    // Opens, writes the first pieces, tells by ready, then waits for ever.
    void (*run)(const QString &target, int ready);
};

void waitForKill(int ready)
{
    writeAll(ready, "r");
    for (;;)
        ::pause();
}

const KilledSave kKilledSaves[] = {
    {"the configuration's save",
     [](const QString &target, int ready) {
         zor::files::SaveFile file(target);
         if (!file.open(QIODevice::WriteOnly))
             ::_exit(1);
         for (int i = 0; i < 4; ++i)
             file.write(kPiece);
         waitForKill(ready);
     }},
    {"an export",
     [](const QString &target, int ready) {
         zor::files::WholeFileWriter out(target);
         if (!out.open())
             ::_exit(1);
         for (int i = 0; i < 4; ++i)
             out.write(kPiece);
         waitForKill(ready);
     }},
};

class KilledInTheMiddle : public ::testing::TestWithParam<KilledSave>
{};

} // namespace

TEST_P(KilledInTheMiddle, LeavesOnlyTheOldFile)
{
    const KilledSave &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("a.zorcfg"));
    ASSERT_TRUE(put(target, "old"));
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        c.run(target, ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    const ssize_t n = ::read(ready[0], &got, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(n, 1) << c.name << ": the child never reached the middle of its save";
    EXPECT_EQ(entries(dir.path()).join(QLatin1Char(' ')).toStdString(), "a.zorcfg") << c.name;
    EXPECT_EQ(contents(target), QByteArray("old")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledInTheMiddle, ::testing::ValuesIn(kKilledSaves),
                         [](const ::testing::TestParamInfo<KilledSave> &info) {
                             return info.index == 0 ? std::string("Configuration") : std::string("Export");
                         });

// The folder becomes a small file system of the child's own, which fills
// after the save's first pieces.
TEST(SaveFile, ADiskThatFillsMidwaySaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = folder + QStringLiteral("/a.zorcfg");
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (const QByteArray why = mountSmall(folder); !why.isEmpty())
            return why;
        iotest::T t;
        qvo::io::ConfFile file(&t);
        try {
            file.save_as(path.toStdString());
        } catch (const std::exception &e) {
            return QByteArray("failed: the first save: ") + e.what();
        }
        const QByteArray old = contents(path);
        // Some megabytes of text, written in pieces of a quarter megabyte.
        for (std::uint32_t i = 0; i < 100000; ++i)
            t.v.emplace_back(i);
        QByteArray text = "(saved)";
        try {
            file.save();
        } catch (const std::exception &e) {
            text = e.what();
        }
        const bool kept = contents(path) == old;
        return text + "\n" + entries(folder).join(QLatin1Char(' ')).toUtf8() + (kept ? "\nkept" : "\nchanged");
    });
    if (report.startsWith("skip: "))
        GTEST_SKIP() << report.mid(6).toStdString();
    const QStringList lines = QString::fromUtf8(report).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << report.toStdString();
    // The file named once, on the line above its reason.
    EXPECT_EQ(lines.at(0), utf8("Ошибка при работе с файлом %1").arg(path));
    EXPECT_EQ(lines.at(1), utf8("Файл не удаётся сохранить: нет места на диске."));
    EXPECT_EQ(lines.at(2), QStringLiteral("a.zorcfg"));
    EXPECT_EQ(lines.at(3), QStringLiteral("kept"));
}

TEST(SaveFile, AFullDiskIsAResourceError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (const QByteArray why = mountSmall(folder); !why.isEmpty())
            return why;
        zor::files::WholeFileWriter out(folder + QStringLiteral("/export.txt"));
        if (!out.open())
            return "failed: open";
        const bool first = out.write(QByteArray(64 * 1024, 'a'));
        const bool second = out.write(kPiece);
        const bool committed = out.commit();
        return QByteArray::number(first) + QByteArray::number(second) + QByteArray::number(committed) + " "
               + QByteArray::number(int(out.error())) + "\n" + out.errorString().toUtf8();
    });
    if (report.startsWith("skip: "))
        GTEST_SKIP() << report.mid(6).toStdString();
    EXPECT_EQ(QString::fromUtf8(report),
              QStringLiteral("100 %1\n").arg(int(QFileDevice::ResourceError))
                  + utf8("Файл %1/export.txt не удаётся сохранить: нет места на диске").arg(folder));
}

// A dump's short lines are gathered before they go out, so the disk filling
// under them may show only at a later write or at the commit: either way
// with its reason and as a full disk, the previous file kept and nothing
// else left.
TEST(SaveFile, AFullDiskUnderShortWritesSaysSoByTheCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/dump.txt");
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (const QByteArray why = mountSmall(folder); !why.isEmpty())
            return why;
        if (!put(target, "old"))
            return "failed: the previous file";
        zor::files::WholeFileWriter out(target);
        if (!out.open())
            return "failed: open";
        // A megabyte in lines of 84 bytes; the writes stop at the first
        // refused, as the dump's do.
        const QByteArray line = QByteArray(82, 'd') + "\r\n";
        int lines = 0;
        while (lines < (1 << 20) / line.size() && out.write(line))
            ++lines;
        const bool committed = out.commit();
        return QByteArray::number(committed) + " " + QByteArray::number(int(out.error())) + "\n"
               + out.errorString().toUtf8() + "\n" + contents(target) + "\n"
               + entries(folder).join(QLatin1Char(' ')).toUtf8();
    });
    if (report.startsWith("skip: "))
        GTEST_SKIP() << report.mid(6).toStdString();
    EXPECT_EQ(QString::fromUtf8(report),
              QStringLiteral("0 %1\n").arg(int(QFileDevice::ResourceError))
                  + utf8("Файл %1 не удаётся сохранить: нет места на диске\nold\ndump.txt").arg(target));
}

TEST(SaveFile, NoNewFileBesideTheConfigurationSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = folder + QStringLiteral("/a.zorcfg");
    iotest::T t;
    qvo::io::ConfFile file(&t);
    file.save_as(path.toStdString());
    // Saved once more over the file there, with descriptors free: UBSan
    // checks a call's type by a pipe of its own the first time it meets it,
    // so the save under a full table meets only checks it made before.
    file.save();
    const QByteArray old = contents(path);
    t.a = 7;
    std::string text = "(saved)";
    std::exception_ptr failure;
    {
        zor::test::NoFreeDescriptor full;
        ASSERT_TRUE(full.ok());
        try {
            file.save();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Read with descriptors free again: UBSan's type check of the call
    // needs a pipe of its own.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            text = e.what();
        }
    }
    EXPECT_EQ(text, utf8("Не могу записать данные в файл %1\n"
                         "Новый файл в папке %2 не удаётся создать: программа открыла слишком много файлов.")
                        .arg(path, folder)
                        .toStdString());
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(entries(folder).join(QLatin1Char(' ')).toStdString(), "a.zorcfg");
}

TEST(SystemErrorText, RussianForTheErrorsReported)
{
    EXPECT_EQ(zor::files::systemErrorText(ENAMETOOLONG), utf8("Слишком длинное имя файла"));
    EXPECT_EQ(zor::files::systemErrorText(EMFILE), utf8("Программа открыла слишком много файлов"));
    EXPECT_EQ(zor::files::systemErrorText(ENOSPC), utf8("Нет места на диске"));
    EXPECT_EQ(zor::files::systemErrorText(ENXIO), utf8("Устройство, которому соответствует этот файл, отсутствует"));
    EXPECT_EQ(zor::files::systemErrorText(EOVERFLOW),
              utf8("Размер файла или позиция в нём больше, чем может обработать программа"));
    EXPECT_EQ(zor::files::systemErrorText(ETXTBSY), utf8("Это запущенная программа"));
    // Any other: a general text with its number, without the system's own
    // words (English where the locale has no others).
    EXPECT_EQ(zor::files::systemErrorText(ECHILD), utf8("Системная ошибка %1").arg(ECHILD));
    // Following a colon in one sentence.
    EXPECT_EQ(zor::files::reasonAfterColon(zor::files::systemErrorText(ENOSPC)), utf8("нет места на диске"));
    EXPECT_EQ(zor::files::reasonAfterColon(QString()), QString());
}

// Every error a file operation of the programs can return on this system
// (open, read, write, fsync, lseek, rename, link, unlink, fallocate,
// ftruncate, close, stat, mkdir, and the locks, network disks, file systems
// run by a program and encrypted folders beneath them) has a Russian text of
// its own: a box never shows the C library's English ("Operation not
// supported" for a file system without a reservation) nor the general text
// with a number, and each reads as one sentence after the step it explains.
TEST(SystemErrorText, EveryErrorAFileOperationReturnsIsInRussian)
{
    const struct
    {
        int error;
        const char *name;
        const char *text;
    } cases[] = {
        {EACCES, "EACCES", "Нет прав доступа"},
        {EAGAIN, "EAGAIN", "Операция временно невозможна, повторите попытку"},
        {EBADF, "EBADF", "Обращение к закрытому файлу или открытому не для этой операции"},
        {EBADMSG, "EBADMSG", "Данные файла повреждены, их контрольная сумма не сходится"},
        {EBUSY, "EBUSY", "Устройство или файл заняты системой"},
        {ECANCELED, "ECANCELED", "Операция отменена"},
        {ECOMM, "ECOMM", "Ошибка связи с сетевым диском при передаче"},
        {ECONNABORTED, "ECONNABORTED", "Соединение с сервером сетевого диска прервано на этом компьютере"},
        {ECONNREFUSED, "ECONNREFUSED", "Сервер сетевого диска отказал в соединении"},
        {ECONNRESET, "ECONNRESET", "Сервер сетевого диска разорвал соединение"},
        {EDEADLK, "EDEADLK", "Ожидание блокировки привело бы к взаимной блокировке"},
        {EDESTADDRREQ, "EDESTADDRREQ", "Сокет не соединён с получателем"},
        {EDQUOT, "EDQUOT", "Исчерпана дисковая квота"},
        {EEXIST, "EEXIST", "Такое имя уже занято"},
        {EFAULT, "EFAULT", "Неверный адрес памяти"},
        {EFBIG, "EFBIG", "Превышен допустимый размер файла"},
        {EHOSTDOWN, "EHOSTDOWN", "Сервер сетевого диска не отвечает"},
        {EHOSTUNREACH, "EHOSTUNREACH", "Сервер сетевого диска недоступен по сети"},
        {EILSEQ, "EILSEQ", "Файловая система не принимает такое имя файла"},
        {EINTR, "EINTR", "Операция прервана сигналом, повторите попытку"},
        {EINVAL, "EINVAL", "Файловая система не допускает такую операцию или такое имя файла"},
        {EIO, "EIO", "Ошибка ввода-вывода"},
        {EISDIR, "EISDIR", "Это папка, а не файл"},
        {EKEYEXPIRED, "EKEYEXPIRED", "Срок действия ключа зашифрованной папки истёк"},
        {EKEYREJECTED, "EKEYREJECTED", "Ключ зашифрованной папки отклонён системой"},
        {EKEYREVOKED, "EKEYREVOKED", "Ключ зашифрованной папки отозван"},
        {ELOOP, "ELOOP", "Слишком много символических ссылок в пути"},
        {EMEDIUMTYPE, "EMEDIUMTYPE", "Носитель в устройстве не того типа"},
        {EMFILE, "EMFILE", "Программа открыла слишком много файлов"},
        {EMLINK, "EMLINK", "Слишком много жёстких ссылок на файл или вложенных папок в папке"},
        {ENAMETOOLONG, "ENAMETOOLONG", "Слишком длинное имя файла"},
        {ENETDOWN, "ENETDOWN", "Сеть, через которую подключён сетевой диск, не работает"},
        {ENETUNREACH, "ENETUNREACH", "Сеть, в которой находится сервер сетевого диска, недоступна"},
        {ENFILE, "ENFILE", "В системе открыто слишком много файлов"},
        {ENOBUFS, "ENOBUFS", "Системе не хватает памяти для буферов ввода-вывода"},
        {ENODATA, "ENODATA", "Данные файла недоступны"},
        {ENODEV, "ENODEV", "Устройство отсутствует или не поддерживает эту операцию"},
        {ENOENT, "ENOENT", "Нет такого файла или папки"},
        {ENOKEY, "ENOKEY", "Ключ зашифрованной папки не загружен"},
        {ENOLCK, "ENOLCK", "Система не может установить больше блокировок"},
        {ENOLINK, "ENOLINK", "Связь с сетевым диском потеряна"},
        {ENOMEDIUM, "ENOMEDIUM", "В устройстве нет носителя"},
        {ENOMEM, "ENOMEM", "Недостаточно памяти"},
        {ENOSPC, "ENOSPC", "Нет места на диске"},
        {ENOSYS, "ENOSYS", "Система не поддерживает эту операцию"},
        {ENOTCONN, "ENOTCONN", "Нет связи с сетевым диском или с программой, которая обслуживает эту файловую систему"},
        {ENOTDIR, "ENOTDIR", "Часть пути к файлу — не папка"},
        {ENOTEMPTY, "ENOTEMPTY", "Папка не пуста"},
        {ENXIO, "ENXIO", "Устройство, которому соответствует этот файл, отсутствует"},
        {EOPNOTSUPP, "EOPNOTSUPP", "Файловая система не поддерживает эту операцию"},
        {EOVERFLOW, "EOVERFLOW", "Размер файла или позиция в нём больше, чем может обработать программа"},
        {EPERM, "EPERM", "Операция не разрешена"},
        {EPIPE, "EPIPE", "Канал закрыт с другой стороны"},
        {EPROTO, "EPROTO", "Ошибка протокола сетевого диска или программы, которая обслуживает эту файловую систему"},
        {EREMOTE, "EREMOTE", "Объект находится на удалённом компьютере и отсюда недоступен"},
        {EREMOTEIO, "EREMOTEIO", "Ошибка ввода-вывода на удалённом устройстве"},
        {EROFS, "EROFS", "Файловая система только для чтения"},
        {ESHUTDOWN, "ESHUTDOWN", "Соединение с сетевым диском закрыто"},
        {ESPIPE, "ESPIPE", "Это канал или сокет, а не файл"},
        {ESTALE, "ESTALE", "На сервере сетевого диска файл удалён или заменён"},
        {ETIMEDOUT, "ETIMEDOUT", "Сетевой диск не ответил вовремя"},
        {ETXTBSY, "ETXTBSY", "Это запущенная программа"},
        {EUCLEAN, "EUCLEAN", "Файловая система повреждена, её нужно проверить"},
        {EXDEV, "EXDEV", "Нельзя перенести файл на другую файловую систему"},
    };
    QStringList seen;
    for (const auto &c : cases) {
        const QString text = zor::files::systemErrorText(c.error);
        EXPECT_EQ(text.toStdString(), std::string(c.text)) << c.name;
        ASSERT_FALSE(text.isEmpty()) << c.name;
        EXPECT_FALSE(text.startsWith(utf8("Системная ошибка"))) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.at(0).isUpper() && text.at(0).script() == QChar::Script_Cyrillic)
            << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.endsWith(QLatin1Char('.'))) << c.name << ": " << text.toStdString();
        // Neither the system's words nor its number.
        const bool foreign = std::any_of(text.begin(), text.end(),
                                         [](QChar ch) { return ch.script() == QChar::Script_Latin || ch.isDigit(); });
        EXPECT_FALSE(foreign) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(seen.contains(text)) << c.name << " says what another error says: " << text.toStdString();
        seen << text;
        // After a step's sentence and its colon ("Файл … не удаётся открыть
        // для записи: …") it goes on as one sentence: no colon of its own,
        // a small first letter, and not the file named again.
        EXPECT_FALSE(text.contains(QLatin1Char(':'))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.startsWith(utf8("Файл ")) || text.startsWith(utf8("Файлы ")))
            << c.name << ": " << text.toStdString();
        const QString after = zor::files::reasonAfterColon(text);
        EXPECT_TRUE(after.at(0).isLower() && after.mid(1) == text.mid(1)) << c.name << ": " << after.toStdString();
    }
}

namespace {

// A node of the kind where a file should be.
enum class Node { Folder, Pipe, Device };

bool makeNode(const QString &path, Node node)
{
    switch (node) {
    case Node::Folder:
        return QDir().mkpath(path);
    case Node::Pipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Node::Device:
        // A device that takes any read, write and seek at its node: the
        // failures are the file's own, not the device's.
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    return false;
}

} // namespace

// Where Qt words a failure itself ("file to open is a directory", "Unknown
// error" for a seek of a device) or the system's number has no text of its
// own, the reason is given in the program's words all the same: by the
// error's number, else by the file's kind.  Each row is a failure a trace's
// opening, reading or merge, the trace's copy or a whole-file export meets
// on a folder, a named pipe or a device in a file's place.
TEST(FileErrorText, NodesInAFilesPlaceAreWordedInRussian)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        Node node;
        QIODevice::OpenMode mode;
        // What is done once it is open: "seek", "resize", "write" or
        // nothing (the opening failed).
        const char *then;
        const char *reason;
    } cases[] = {
        {"a folder opened for reading", Node::Folder, QIODevice::ReadOnly, "", "Это папка, а не файл"},
        {"a folder opened for reading and writing", Node::Folder, QIODevice::ReadWrite, "", "Это папка, а не файл"},
        {"a folder opened for writing", Node::Folder, QIODevice::WriteOnly, "", "Это папка, а не файл"},
        {"a device read at a place", Node::Device, QIODevice::ReadOnly, "seek", "Это устройство, а не файл"},
        {"a device cut short", Node::Device, QIODevice::ReadWrite, "resize",
         "Файловая система не допускает такую операцию или такое имя файла"},
        {"a pipe read at a place", Node::Pipe, QIODevice::ReadWrite, "seek", "Это канал или сокет, а не файл"},
        {"a pipe cut short", Node::Pipe, QIODevice::ReadWrite, "resize",
         "Файловая система не допускает такую операцию или такое имя файла"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("node%1").arg(++n));
        ASSERT_TRUE(makeNode(path, c.node)) << c.name;
        // A pipe opened for reading and writing waits for no other end.
        QFile file(path);
        const bool opened = file.open(c.mode | QIODevice::Unbuffered);
        const QByteArray then(c.then);
        ASSERT_EQ(opened, !then.isEmpty()) << c.name;
        if (then == "seek") {
            EXPECT_FALSE(file.seek(100)) << c.name;
        } else if (then == "resize") {
            EXPECT_FALSE(file.resize(0)) << c.name;
        }
        ASSERT_NE(file.error(), QFileDevice::NoError) << c.name;
        const QString text = zor::files::fileErrorText(&file);
        EXPECT_EQ(text.toStdString(), utf8(c.reason).toStdString())
            << c.name << " (Qt: " << file.errorString().toStdString() << ")";
        const bool latin = std::any_of(text.begin(), text.end(),
                                       [](QChar ch) { return ch.script() == QChar::Script_Latin; });
        EXPECT_FALSE(latin) << c.name << ": " << text.toStdString();
    }
    // Without a failure, no reason.
    QFile fine(dir.filePath(QStringLiteral("fine")));
    EXPECT_EQ(zor::files::fileErrorText(&fine), QString());
}

TEST(SystemErrorText, ANameTooLongSaysByHowMuch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const long limit = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    const QString fits = dir.filePath(QString(int(limit), QLatin1Char('n')));
    EXPECT_EQ(zor::files::nameTooLongText(fits), QString());
    const QString over = dir.filePath(QString(int(limit) + 45, QLatin1Char('n')));
    EXPECT_EQ(zor::files::nameTooLongText(over),
              utf8("Имя файла длиннее допустимого на 45 байт: в нём %1 байт, а файловая система папки %2 "
                   "принимает не больше %3 байт")
                  .arg(limit + 45)
                  .arg(dir.path())
                  .arg(limit));
    // The unit agrees with each count.
    const QString more = dir.filePath(QString(int(limit) + 3, QLatin1Char('n')));
    if (limit == 255) {
        EXPECT_EQ(zor::files::nameTooLongText(more),
                  utf8("Имя файла длиннее допустимого на 3 байта: в нём 258 байт, а файловая система папки %1 "
                       "принимает не больше 255 байт")
                      .arg(dir.path()));
    }
}

// A count of bytes with its unit in agreement, after words of either case.
TEST(SystemErrorText, BytesAgreeWithTheirCount)
{
    const struct
    {
        qint64 count;
        const char *nominative;
        const char *genitive;
    } cases[] = {
        {0, "0 байт", "0 байт"},
        {1, "1 байт", "1 байта"},
        {2, "2 байта", "2 байт"},
        {3, "3 байта", "3 байт"},
        {4, "4 байта", "4 байт"},
        {5, "5 байт", "5 байт"},
        {11, "11 байт", "11 байт"},
        {12, "12 байт", "12 байт"},
        {14, "14 байт", "14 байт"},
        {21, "21 байт", "21 байта"},
        {22, "22 байта", "22 байт"},
        {34, "34 байта", "34 байт"},
        {111, "111 байт", "111 байт"},
        {255, "255 байт", "255 байт"},
        {1024, "1024 байта", "1024 байт"},
        {1025, "1025 байт", "1025 байт"},
        {4294967296, "4294967296 байт", "4294967296 байт"},
        {4294967301, "4294967301 байт", "4294967301 байта"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zor::files::bytesText(c.count), utf8(c.nominative)) << c.count;
        EXPECT_EQ(zor::files::bytesTextGenitive(c.count), utf8(c.genitive)) << c.count;
    }
}

namespace {

// In a child: from now on every unnamed file is refused (openat with
// O_TMPFILE fails with EOPNOTSUPP), as on a file system that makes none.
bool refuseUnnamedFiles()
{
    // O_TMPFILE's own bit: the flag also holds O_DIRECTORY, which a
    // folder's opening has.
    constexpr unsigned kUnnamedBit = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return zor::test::installCallFilter(filter);
}

QByteArray modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QByteArray::number(st.st_mode & 07777, 8)
                                                                 : QByteArray("(none)");
}

} // namespace

// Both ways of making the new file, unnamed and (where the file system
// refuses that) named from the start: the previous file's permissions are
// kept, a new file gets the umask's, and nothing else stays in the folder.
TEST(SaveFile, EitherWayKeepsThePermissionsAndLeavesNothing)
{
    for (const bool unnamedRefused : {false, true}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString old = dir.filePath(QStringLiteral("a.zorcfg"));
        const QString fresh = dir.filePath(QStringLiteral("b.zorcfg"));
        ASSERT_TRUE(put(old, "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0604), 0);
        const QByteArray report = reportOfChild([&]() -> QByteArray {
            if (unnamedRefused && !refuseUnnamedFiles())
                return "failed: no seccomp filter";
            const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
            if (probe >= 0)
                ::close(probe);
            if ((probe < 0) != unnamedRefused)
                return "failed: unnamed files made as they should not be, or not made";
            ::umask(027);
            for (const QString &target : {old, fresh}) {
                zor::files::SaveFile file(target);
                if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3 || !file.commit())
                    return "failed: " + file.errorString().toUtf8();
            }
            return modeOf(old) + " " + modeOf(fresh) + " " + contents(old) + " " + contents(fresh) + " "
                   + entries(dir.path()).join(QLatin1Char(' ')).toUtf8();
        });
        EXPECT_EQ(report.toStdString(), "604 640 new new a.zorcfg b.zorcfg")
            << (unnamedRefused ? "named from the start" : "unnamed");
    }
}

namespace {

// In a child: from now on closing the descriptor fd fails with error, as a
// network file system that writes at the close reports a full quota.
bool failClosing(int fd, int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(fd), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return zor::test::installCallFilter(filter);
}

// In a child: root gives up its rights to pass file permissions, so that a
// folder's mode holds for it as for an operator.
bool asOperator()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// The new file's close is where a file system that writes late reports a
// full quota: the save fails with that reason, not a bare input-output
// error, and the old file stays alone in its folder.
TEST(SaveFile, AFailedCloseKeepsItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/a.zorcfg");
    ASSERT_TRUE(put(target, "old"));
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        zor::files::SaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3)
            return "failed: " + file.errorString().toUtf8();
        if (!failClosing(file.handle(), EDQUOT))
            return "failed: no seccomp filter";
        const bool committed = file.commit();
        return QByteArray(committed ? "committed" : "refused") + " " + QByteArray::number(int(file.failure())) + " "
               + file.errorString().toUtf8();
    });
    EXPECT_EQ(report.toStdString(), QStringLiteral("refused %1 Файл %2 не удаётся сохранить: %3")
                                        .arg(int(QFileDevice::ResourceError))
                                        .arg(target, zor::files::reasonAfterColon(zor::files::systemErrorText(EDQUOT)))
                                        .toStdString());
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(folder).join(QLatin1Char(' ')).toStdString(), "a.zorcfg");
}

// A folder its user may write but not list (mode 0333) cannot be opened to
// be synced: the configuration's save there succeeds all the same, and the
// next save takes the file for its own, not another program's.
TEST(SaveFile, AFolderThatCannotBeListedTakesTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("drop"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/a.zorcfg");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0333), 0);
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (!asOperator())
            return "failed: root keeps its file rights";
        if (::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) >= 0)
            return "failed: the folder opens for reading";
        iotest::T t;
        qvo::io::ConfFile file(&t);
        QByteArray out;
        for (const unsigned a : {1u, 2u}) {
            t.a = a;
            try {
                if (a == 1)
                    file.save_as(path.toStdString());
                else
                    file.save();
                out += "saved ";
            } catch (const std::exception &e) {
                out += QByteArray("failed: ") + e.what() + " ";
            }
        }
        return out + contents(path);
    });
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    iotest::T written;
    written.a = 2;
    qvo::io::DOMArchive archive;
    archive.indent = 0;
    archive.serialize(&written);
    EXPECT_EQ(report.toStdString(), "saved saved " + archive.toByteArray(0).toStdString());
    EXPECT_EQ(entries(folder).join(QLatin1Char(' ')).toStdString(), "a.zorcfg");
}

namespace {

// In a child: from now on no room can be reserved (fallocate fails with
// EOPNOTSUPP), as on a file system that reserves none.
bool refuseReserving()
{
    return zor::test::refuseCall(__NR_fallocate, EOPNOTSUPP);
}

// A dump written in place into a folder that takes no new file, on a small
// file system (half a megabyte).
struct InPlace
{
    const char *name;
    int oldBytes;
    // The dump's lines of 84 bytes.
    int lines;
    // Its size told to open() (the writing's own, else unknown).
    bool sized;
    bool reservable;
    // What the writer says ("" for a success; %1 the file) and what the file
    // then holds: "old", "new" or "cut" (neither).
    const char *said;
    const char *left;
};

const InPlace kInPlace[] = {
    {"too large, reserved", 3, 12483, true, true,
     "Файл %1 не удаётся переписать на месте, он остался прежним: нет места на диске", "old"},
    {"too large, nothing reservable", 3, 12483, true, false,
     "Файл %1 переписывался на месте, и его прежнее содержимое потеряно: нет места на диске", "cut"},
    {"too large, of unknown size", 3, 12483, false, true,
     "Файл %1 переписывался на месте, и его прежнее содержимое потеряно: нет места на диске", "cut"},
    {"shorter than the old file", 300000, 1000, true, true, "", "new"},
    {"longer than the old file", 3000, 1000, true, true, "", "new"},
    {"empty", 3000, 0, true, true, "", "new"},
};

class WrittenInPlace : public ::testing::TestWithParam<InPlace>
{};

} // namespace

// Where the folder takes no new file, a file written in place has the room
// of the whole new content reserved before its old content is touched: a
// disk without that room refuses the opening and leaves the file as it was,
// and one that fills where nothing could be reserved says the old content is
// lost.  Either way the file is known by its own name, and written in place
// it ends where the new content does.
TEST_P(WrittenInPlace, KeepsTheOldFileOrSaysItIsLost)
{
    const InPlace &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/dump.txt");
    const QByteArray old = c.oldBytes == 3 ? QByteArray("old") : QByteArray(c.oldBytes, 'o');
    QByteArray dump;
    for (int i = 0; i < c.lines; ++i)
        dump += QByteArray::number(i).rightJustified(82, '.') + "\r\n";
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (const QByteArray why = mountSmall(folder); !why.isEmpty())
            return why;
        if (!put(target, old) || ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
            return "failed: the previous file";
        if (!asOperator())
            return "failed: root keeps its file rights";
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
            return "failed: the folder takes new files";
        if (!c.reservable && !refuseReserving())
            return "failed: no seccomp filter";
        zor::files::WholeFileWriter out(target);
        bool done = out.open(c.sized ? dump.size() : -1);
        for (int at = 0; done && at < dump.size(); at += 84)
            done = out.write(dump.mid(at, 84));
        done = done && out.commit();
        const QByteArray now = contents(target);
        const char *left = now == old ? "old" : now == dump ? "new" : "cut";
        return (done ? QByteArray() : out.errorString().toUtf8()) + "\n" + left + "\n"
               + entries(folder).join(QLatin1Char(' ')).toUtf8();
    });
    if (report.startsWith("skip: "))
        GTEST_SKIP() << report.mid(6).toStdString();
    const QString said = *c.said ? utf8(c.said).arg(target) : QString();
    EXPECT_EQ(report.toStdString(), (said + QStringLiteral("\n%1\ndump.txt").arg(c.left)).toStdString()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Dumps, WrittenInPlace, ::testing::ValuesIn(kInPlace),
                         [](const ::testing::TestParamInfo<InPlace> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

namespace {

// A save whose file's sync fails, as a disk that fails only when the written
// pages reach it: replaced whole, or written in place where the folder takes
// no new file.
struct FailedSync
{
    const char *name;
    bool inPlace;
    // What the save says (%1 the file), the same under a line that names
    // the file, and what the file then holds.
    const char *said;
    const char *under;
    const char *left;
};

const FailedSync kFailedSyncs[] = {
    {"ReplacedWhole", false, "Файл %1 не удаётся сохранить: ошибка ввода-вывода",
     "Файл не удаётся сохранить: ошибка ввода-вывода", "old"},
    {"InPlace", true, "Файл %1 переписывался на месте, и его прежнее содержимое потеряно: ошибка ввода-вывода",
     "Файл переписывался на месте, и его прежнее содержимое потеряно: ошибка ввода-вывода", "new"},
};

class SyncFailing : public ::testing::TestWithParam<FailedSync>
{};

} // namespace

// Every save is synced before it is called done, a file written in place
// too: the sync's failure fails the commit with its reason, which is still
// there after the commit closed the file.
TEST_P(SyncFailing, FailsTheCommitWithItsReason)
{
    const FailedSync &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/dump.txt");
    ASSERT_TRUE(put(target, "old"));
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        if (c.inPlace) {
            if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0 || !asOperator())
                return "failed: the folder takes new files";
            if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
                return "failed: the folder takes new files";
        }
        zor::files::SaveFile file(target);
        file.setDirectWriteFallback(true, 3);
        if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3)
            return "failed: " + file.errorString().toUtf8();
        if (!zor::test::refuseCall(__NR_fsync, EIO))
            return "failed: no seccomp filter";
        const bool committed = file.commit();
        return QByteArray(committed ? "committed" : "refused") + " " + QByteArray::number(int(file.failure())) + "\n"
               + file.errorString().toUtf8() + "\n" + file.reasonUnderName().toUtf8() + "\n" + contents(target) + "\n"
               + entries(folder).join(QLatin1Char(' ')).toUtf8();
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(report.toStdString(), QStringLiteral("refused %1\n%2\n%3\n%4\ndump.txt")
                                        .arg(int(QFileDevice::WriteError))
                                        .arg(utf8(c.said).arg(target), utf8(c.under), QString::fromUtf8(c.left))
                                        .toStdString())
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Saves, SyncFailing, ::testing::ValuesIn(kFailedSyncs),
                         [](const ::testing::TestParamInfo<FailedSync> &info) { return info.param.name; });

// With the descriptor table full once the new file is in place, the folder
// cannot be opened for its sync: the save says so rather than passing it by
// as a folder its user may not list.
TEST(SaveFile, AFolderSyncWithoutADescriptorSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/a.zorcfg");
    ASSERT_TRUE(put(target, "old"));
    const QByteArray report = reportOfChild([&]() -> QByteArray {
        zor::files::SaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3)
            return "failed: " + file.errorString().toUtf8();
        // Every descriptor below the new file's is taken: once it is closed,
        // its own is the only one free, and the limit keeps that one.
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "failed: no descriptor limit";
        limit.rlim_cur = rlim_t(file.handle());
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "failed: the limit was not lowered";
        const bool committed = file.commit();
        return QByteArray(committed ? "committed" : "refused") + " " + QByteArray(file.replaced() ? "replaced" : "kept")
               + " " + QByteArray::number(int(file.failure())) + " " + file.errorString().toUtf8();
    });
    EXPECT_EQ(report.toStdString(),
              utf8("refused replaced %1 Файл %2 заменён, но папку %3 не удаётся записать на диск: %4")
                  .arg(int(QFileDevice::WriteError))
                  .arg(target, folder, zor::files::reasonAfterColon(zor::files::systemErrorText(EMFILE)))
                  .toStdString());
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(entries(folder).join(QLatin1Char(' ')).toStdString(), "a.zorcfg");
}

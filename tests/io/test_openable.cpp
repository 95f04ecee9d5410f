// Paths that would hang the thread that opens them (a named pipe, a socket)
// or that are no file where a file is read (a device, a folder): the check
// itself, the descriptor opening behind it, and the configuration file and
// the whole-file writer refusing them at once with nothing changed.
#include "conffile.h"
#include "fifo_watchdog.h"
#include "openablepath.h"
#include "qfileerror.h"
#include "testmodel.h"
#include "wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace iotest;
using qvo::io::ConfFile;
using zor::files::WholeFileWriter;
using qvo::utils::QFileError;
using zor::files::Use;
using zor::test::FifoWatchdog;
using zor::test::makeFifo;
using zor::test::SocketNode;

namespace {

const char kPipe[] = "Это именованный канал, а не файл";
const char kSocket[] = "Это сокет, а не файл";
const char kFolder[] = "Это папка, а не файл";
const char kDevice[] = "Это устройство, а не файл";

// The kind of node at path, as lstat sees it; '-' when there is none.
char kindOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    if (S_ISREG(st.st_mode))
        return 'f';
    if (S_ISFIFO(st.st_mode))
        return 'p';
    if (S_ISSOCK(st.st_mode))
        return 's';
    if (S_ISDIR(st.st_mode))
        return 'd';
    if (S_ISLNK(st.st_mode))
        return 'l';
    return 'c';
}

class Openable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeFifo(path("pipe.zorcfg")));
        ASSERT_TRUE(QDir().mkpath(path("folder.zorcfg")));
        QFile file(path("file.zorcfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("<x/>"), 4);
        file.close();
        ASSERT_TRUE(QFile::link(path("pipe.zorcfg"), path("link-to-pipe.zorcfg")));
        ASSERT_TRUE(QFile::link(path("file.zorcfg"), path("link-to-file.zorcfg")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path("device.zorcfg")));
        socket = std::make_unique<SocketNode>(path("socket.zorcfg"));
        ASSERT_TRUE(socket->ok());
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::string local(const char *name) const { return QFile::encodeName(path(name)).toStdString(); }
    QStringList pipes() const { return {path("pipe.zorcfg")}; }

    QTemporaryDir dir;
    std::unique_ptr<SocketNode> socket;
};

struct Case
{
    const char *name;
    const char *read;  // refusal when read; "" when taken
    const char *write; // refusal when written
};

const Case kCases[] = {
    {"file.zorcfg", "", ""},
    {"missing.zorcfg", "", ""},
    {"missing-folder/a.zorcfg", "", ""},
    {"link-to-file.zorcfg", "", ""},
    {"pipe.zorcfg", kPipe, kPipe},
    {"link-to-pipe.zorcfg", kPipe, kPipe},
    {"socket.zorcfg", kSocket, kSocket},
    {"folder.zorcfg", kFolder, kFolder},
    {"device.zorcfg", kDevice, ""},
};

} // namespace

TEST_F(Openable, EachKindOfNodeForReadingAndWriting)
{
    for (const Case &c : kCases) {
        EXPECT_EQ(zor::files::openRefusal(path(c.name), Use::Read), QString::fromUtf8(c.read)) << c.name;
        EXPECT_EQ(zor::files::openRefusal(path(c.name), Use::Write), QString::fromUtf8(c.write)) << c.name;
        EXPECT_EQ(zor::files::mayOpen(path(c.name), Use::Read), *c.read == 0) << c.name;
    }
    EXPECT_EQ(zor::files::openRefusal(QString(), Use::Read), QString());
}

// The descriptor opening refuses the same, takes a file in blocking mode and
// creates a missing one; nothing is created or changed where it refuses.
TEST_F(Openable, DescriptorOpening)
{
    FifoWatchdog watchdog(pipes());
    for (const Case &c : kCases) {
        const char before = kindOf(path(c.name));
        QString refusal;
        errno = 0;
        const int fd = zor::files::openFile(path(c.name), O_WRONLY | O_CREAT | O_APPEND, 0600, Use::Write, &refusal);
        EXPECT_EQ(refusal, QString::fromUtf8(c.write)) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.name;
            ::close(fd);
        } else if (*c.write == 0) {
            EXPECT_EQ(std::string(c.name), "missing-folder/a.zorcfg") << std::strerror(errno);
            EXPECT_EQ(errno, ENOENT);
        }
        if (*c.write != 0) {
            EXPECT_EQ(kindOf(path(c.name)), before) << c.name;
        }
    }
    EXPECT_EQ(kindOf(path("missing.zorcfg")), 'f');
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
}

// Loading, saving under the name and saving again: each refused node gives
// the box's usual "cannot open" text with the reason under it, and keeps its
// kind and the holder's previous name.
TEST_F(Openable, ConfigurationFileRefusesPipesSocketsFoldersAndDevices)
{
    const std::string good = local("file.zorcfg");
    for (const Case &c : kCases) {
        if (*c.read == 0)
            continue;
        const char *name = c.name;
        FifoWatchdog watchdog(pipes());
        const char before = kindOf(path(name));
        const std::string expected = "Не могу открыть файл " + local(name) + "\n" + c.read + ".";
        T t;
        ConfFile f(&t);
        f.save_as(good);
        t.a = 7;
        try {
            f.load(local(name));
            ADD_FAILURE() << name << ": loaded";
        } catch (const QFileError &e) {
            EXPECT_EQ(std::string(e.what()), expected) << name;
        }
        EXPECT_EQ(f.file_name(), good) << name;
        EXPECT_EQ(t.a, 7u) << name;
        ConfFile attempt = f;
        try {
            attempt.save_as(local(name));
            ADD_FAILURE() << name << ": saved";
        } catch (const QFileError &e) {
            EXPECT_EQ(std::string(e.what()), expected) << name;
        }
        EXPECT_THROW(attempt.save(), QFileError) << name;
        watchdog.stop();
        EXPECT_FALSE(watchdog.fired()) << name;
        EXPECT_EQ(kindOf(path(name)), before) << name;
    }
    EXPECT_EQ(QDir(path("folder.zorcfg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A pipe or socket is no export target: refused before opening, with the
// reason; the node stays.  (A device is still written in place.)
TEST_F(Openable, WholeFileWriterRefusesPipesAndSockets)
{
    FifoWatchdog watchdog(pipes());
    for (const char *name : {"pipe.zorcfg", "link-to-pipe.zorcfg", "socket.zorcfg"}) {
        const char before = kindOf(path(name));
        WholeFileWriter out(path(name));
        EXPECT_FALSE(out.open()) << name;
        EXPECT_EQ(out.errorString(), QString::fromUtf8(std::string(name) == "socket.zorcfg" ? kSocket : kPipe)) << name;
        EXPECT_FALSE(out.write("x")) << name;
        EXPECT_FALSE(out.commit()) << name;
        EXPECT_EQ(kindOf(path(name)), before) << name;
    }
    WholeFileWriter device(path("device.zorcfg"));
    EXPECT_TRUE(device.open());
    EXPECT_TRUE(device.write("x"));
    EXPECT_TRUE(device.commit());
    EXPECT_EQ(kindOf(path("device.zorcfg")), 'l');
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
}

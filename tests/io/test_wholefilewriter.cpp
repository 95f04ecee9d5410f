// The whole-file writer: a file is replaced only by a complete write, a
// device is written in place, and every failure (open, write, flush) shows.
#include "wholefilewriter.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using zor::files::WholeFileWriter;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder (its path and a slash) whose files' writes are counted, while
// one is set, and their count.
std::atomic<const char *> watchedFolder{nullptr};
std::atomic<int> writesInFolder{0};

// Counts the write calls that reach a file of the watched folder from now on,
// until it ends.
class FolderWrites
{
public:
    explicit FolderWrites(const QString &folder)
        : prefix_(QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/')
    {
        writesInFolder = 0;
        watchedFolder = prefix_.constData();
    }
    ~FolderWrites() { watchedFolder = nullptr; }
    FolderWrites(const FolderWrites &) = delete;
    FolderWrites &operator=(const FolderWrites &) = delete;

    int count() const { return writesInFolder; }

private:
    const QByteArray prefix_;
};

} // namespace

// Every write call of the program's code, Qt's included, comes here on its
// way to the C library (or the sanitizers' interceptor before it), and is
// counted where its descriptor names a file of the watched folder (an unnamed
// one too: "/folder/#inode (deleted)").  The sanitizers' runtime writes its
// reports and probes by system calls of its own, which do not pass here.
extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write next = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (const char *folder = watchedFolder.load()) {
        char link[32];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char name[PATH_MAX];
        const ssize_t length = ::readlink(link, name, sizeof name);
        const std::size_t wanted = std::strlen(folder);
        if (length > 0 && std::size_t(length) > wanted && std::memcmp(name, folder, wanted) == 0)
            ++writesInFolder;
    }
    return next(fd, data, size);
}

namespace {

using zor::test::FileSizeLimit;

class WholeFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(WholeFile, NewFileGetsEveryPartInOrder)
{
    WholeFileWriter out(path("new.txt"));
    ASSERT_TRUE(out.open());
    EXPECT_TRUE(out.write("head "));
    EXPECT_TRUE(out.write(QByteArray()));
    EXPECT_TRUE(out.write("body"));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(contents(path("new.txt")), QByteArray("head body"));
    EXPECT_EQ(entries(dir.path()), QStringList{"new.txt"});
}

// A dump hands over one line at a time: a thousand lines of 84 bytes go out
// in two writes of at most 64 KiB, not in one each, whole and in order.
TEST_F(WholeFile, ShortWritesGoOutTogether)
{
    FolderWrites writes(dir.path());
    WholeFileWriter out(path("dump.txt"));
    ASSERT_TRUE(out.open());
    QByteArray all;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray line = QByteArray::number(i).rightJustified(82, '.') + "\r\n";
        ASSERT_TRUE(out.write(line)) << i;
        all += line;
    }
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_GE(writes.count(), 1);
    EXPECT_LE(writes.count(), 2);
    EXPECT_EQ(contents(path("dump.txt")), all);
    EXPECT_EQ(entries(dir.path()), QStringList{"dump.txt"});
}

TEST_F(WholeFile, ExistingFileIsReplacedWhole)
{
    put(path("old.txt"), "a longer previous content");
    WholeFileWriter out(path("old.txt"));
    ASSERT_TRUE(out.open());
    EXPECT_TRUE(out.write("new"));
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(contents(path("old.txt")), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList{"old.txt"});
}

TEST_F(WholeFile, FolderOrMissingFolderDoesNotOpen)
{
    ASSERT_TRUE(QDir().mkpath(path("d.txt")));
    for (const char *name : {"d.txt", "missing/a.txt"}) {
        WholeFileWriter out(path(name));
        EXPECT_FALSE(out.open()) << name;
        EXPECT_FALSE(out.write("x")) << name;
        EXPECT_FALSE(out.commit()) << name;
    }
    EXPECT_TRUE(QFileInfo(path("d.txt")).isDir());
    EXPECT_EQ(entries(dir.path()), QStringList{"d.txt"});
    EXPECT_EQ(entries(path("d.txt")), QStringList());
}

// A folder, a named pipe or a device in the target's place: the reason is
// the program's own Russian, whether the writer refuses the node, the
// opening fails or the device takes no write.  The device node without its
// device (major 1, minor 200: none) needs the right to make device nodes.
TEST_F(WholeFile, NodesInTheTargetsPlaceGiveARussianReason)
{
    ASSERT_TRUE(QDir().mkpath(path("folder.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path("full.txt")));
    const bool nodeMade = ::mknod(QFile::encodeName(path("gone.txt")).constData(), S_IFCHR | 0600, makedev(1, 200))
                          == 0;
    const int nodeError = nodeMade ? 0 : errno;
    const struct
    {
        const char *name;
        bool opens;
        const char *reason;
    } cases[] = {
        {"folder.txt", false, "Это папка, а не файл"},
        {"pipe.txt", false, "Это именованный канал, а не файл"},
        {"full.txt", true, "Нет места на диске"},
        {"gone.txt", false, "Устройство, которому соответствует этот файл, отсутствует"},
    };
    for (const auto &c : cases) {
        if (!nodeMade && std::strcmp(c.name, "gone.txt") == 0)
            continue;
        WholeFileWriter out(path(c.name));
        EXPECT_EQ(out.open(), c.opens) << c.name;
        if (c.opens) {
            out.write("x");
            EXPECT_FALSE(out.commit()) << c.name;
        }
        EXPECT_EQ(out.errorString().toStdString(), QString::fromUtf8(c.reason).toStdString()) << c.name;
        EXPECT_EQ(out.reasonUnderName().toStdString(), QString::fromUtf8(c.reason).toStdString()) << c.name;
    }
    EXPECT_TRUE(QFileInfo(path("folder.txt")).isDir());
    EXPECT_EQ(entries(path("folder.txt")), QStringList());
    if (!nodeMade)
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(nodeError);
}

// /dev/full takes nothing: a small write is gathered, so only the commit can
// tell, a large one fails at once.  Either way the system's reason is given,
// in the program's words rather than the C library's English.  The link
// stays a link to the device.
TEST_F(WholeFile, DeviceIsWrittenInPlaceAndItsFailureShows)
{
    ASSERT_TRUE(QFile::link("/dev/full", path("x.html")));
    for (const int size : {6, 100000}) {
        WholeFileWriter out(path("x.html"));
        ASSERT_TRUE(out.open());
        EXPECT_EQ(out.write(QByteArray(size, 'h')), size < 16384) << size;
        EXPECT_FALSE(out.commit()) << size;
        EXPECT_EQ(out.errorString().toStdString(), "Нет места на диске") << size;
        EXPECT_EQ(QFileInfo(path("x.html")).symLinkTarget(), QString("/dev/full"));
        EXPECT_EQ(entries(dir.path()), QStringList{"x.html"});
    }
}

// A short write on a regular file, whether it shows at the write (larger
// than Qt's buffer) or only at the flush, keeps the previous file and
// leaves no temporary file behind.
TEST_F(WholeFile, FailedWriteKeepsThePreviousFile)
{
    for (int size : {1000, 100000}) {
        put(path("kept.txt"), "previous");
        bool committed = true;
        bool wrote = true;
        {
            FileSizeLimit limit(300);
            ASSERT_TRUE(limit.ok());
            WholeFileWriter out(path("kept.txt"));
            ASSERT_TRUE(out.open());
            wrote = out.write(QByteArray(size, 'x'));
            if (!wrote) {
                EXPECT_FALSE(out.write("more")) << size; // refused after a failure
            }
            committed = out.commit();
        }
        EXPECT_FALSE(committed) << size;
        if (size > 20000) {
            EXPECT_FALSE(wrote) << size;
        }
        EXPECT_EQ(contents(path("kept.txt")), QByteArray("previous")) << size;
        EXPECT_EQ(entries(dir.path()), QStringList{"kept.txt"}) << size;
    }
}

// A name as long as the file system takes, new and replaced, with the
// previous file's permissions: the new file beside it has a short name of its
// own, so the longest name that can be opened can be written too.
TEST_F(WholeFile, TheLongestNameIsWrittenAndReplaced)
{
    const long longest = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(longest, 5);
    const QString name = QString(int(longest) - 5, QLatin1Char('e')) + QStringLiteral(".html");
    const QString target = dir.filePath(name);
    for (const QByteArray &text : {QByteArray("first"), QByteArray("second, longer")}) {
        WholeFileWriter out(target);
        ASSERT_TRUE(out.open()) << out.errorString().toStdString();
        EXPECT_TRUE(out.write(text));
        EXPECT_TRUE(out.commit()) << out.errorString().toStdString();
        EXPECT_EQ(contents(target), text);
        EXPECT_EQ(entries(dir.path()), QStringList{name});
        if (text == "first") {
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        }
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Where the trace viewer's export goes, without a window: the folder its
// dialog opens in, which targets are the trace itself, and the copy of a
// bound trace that leaves it readable whatever fails.
#include "fifo_watchdog.h"
#include "message_trace.h"
#include "trace_test_util.h"
#include "traceexport.h"
#include "traceexportplace.h"
#include "tracefile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tracetest;

namespace {

constexpr bool R = false;

std::vector<TraceMessage> messages(unsigned count)
{
    std::vector<TraceMessage> all;
    for (unsigned i = 0; i < count; ++i) {
        WordRun run(1000 + quint64(i) * 2000, false);
        run.cs(commandWord(5, R, 1, 2)).dw(quint16(i)).dw(quint16(i + 1)).cs(statusWord(5), 40);
        all.push_back(messageOf(run));
    }
    return all;
}

TEST(TraceExportPlace, WhichTargetsAreTheTraceItself)
{
    ensureApp();
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("rec.zort"));
    ASSERT_TRUE(writeTrace(trace, messages(3), false));
    ASSERT_TRUE(QFile::exists(trace + QStringLiteral(".index")));
    ASSERT_TRUE(QFile::link(trace, dir.filePath(QStringLiteral("link.zort"))));
    // Hard links: other names of the trace's and the index's own inodes.
    const auto hardLink = [&dir](const QString &file, const char *name) {
        return ::link(QFile::encodeName(file).constData(),
                      QFile::encodeName(dir.filePath(QString::fromUtf8(name))).constData())
               == 0;
    };
    ASSERT_TRUE(hardLink(trace, "hard.txt"));
    ASSERT_TRUE(hardLink(trace + QStringLiteral(".index"), "index.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(writeTrace(dir.filePath(QStringLiteral("other.zort")), messages(1), true));
    // What the refusal says: 't' the trace, 'i' its index, '-' nothing.
    const struct
    {
        const char *target;
        char is;
    } cases[] = {
        {"rec.zort", 't'}, {"rec.zort.index", 'i'}, {"link.zort", 't'},  {"sub/../rec.zort", 't'},
        {"hard.txt", 't'}, {"index.txt", 'i'},      {"other.zort", '-'}, {"missing.zort", '-'},
        {"sub", '-'},      {"rec.zort.txt", '-'},
    };
    const QString traceText = QStringLiteral("Это трасса, открытая в окне просмотра, поэтому она не перезаписывается");
    const QString indexText = QStringLiteral(
        "Это индексный файл трассы, открытой в окне просмотра, поэтому он не перезаписывается");
    for (const auto &c : cases) {
        const QString target = dir.filePath(QString::fromUtf8(c.target));
        EXPECT_EQ(traceexport::boundFileRefusal(target, trace).toStdString(), (c.is == 't'   ? traceText
                                                                               : c.is == 'i' ? indexText
                                                                                             : QString())
                                                                                  .toStdString())
            << c.target;
    }
}

TEST(TraceExportPlace, TheDialogsFolder)
{
    ensureApp();
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QSettings().clear();
    int asked = 0;
    const auto fallback = [&] {
        ++asked;
        return QStringLiteral("/configured");
    };
    EXPECT_EQ(traceexport::startFolder(nullptr), QString());
    EXPECT_EQ(traceexport::startFolder(fallback), QStringLiteral("/configured"));
    EXPECT_EQ(asked, 1);
    // A target in a folder that does not exist stores nothing.
    traceexport::rememberFolder(home.filePath(QStringLiteral("gone/x.txt")));
    EXPECT_EQ(traceexport::startFolder(fallback), QStringLiteral("/configured"));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("out")));
    traceexport::rememberFolder(home.filePath(QStringLiteral("out/../out/x.txt")));
    asked = 0;
    EXPECT_EQ(traceexport::startFolder(fallback), QFileInfo(home.filePath(QStringLiteral("out"))).canonicalFilePath());
    EXPECT_EQ(asked, 0);
    QSettings().clear();
}

// A trace of some messages, "rec.zort" in a folder of its own, its index
// beside it, open for reading as a viewer holds it.
struct BoundTrace
{
    explicit BoundTrace(unsigned count)
    {
        ensureApp();
        trace = dir.filePath(QStringLiteral("rec.zort"));
        ok = writeTrace(trace, messages(count), false) && file.open(trace);
    }

    QTemporaryDir dir;
    QString trace;
    TraceFile file;
    bool ok = false;
};

TEST(TraceExportPlace, TheCopyLeavesTheTraceReadable)
{
    BoundTrace bound(5);
    ASSERT_TRUE(bound.ok);
    const QString copy = bound.dir.filePath(QStringLiteral("copy.zort"));
    ASSERT_TRUE(traceexport::copyBoundTrace(bound.file, copy));
    EXPECT_EQ(bound.file.state(), TraceFile::State::Reading);
    EXPECT_EQ(bound.file.messageCount(), 5u);
    // Merged: the copy opens alone, and so does the trace.
    EXPECT_FALSE(QFile::exists(bound.trace + QStringLiteral(".index")));
    EXPECT_EQ(readFile(copy), readFile(bound.trace));
    TraceFile copied;
    ASSERT_TRUE(copied.open(copy));
    EXPECT_EQ(copied.messageCount(), 5u);

    // Into a folder that does not exist: false with the save's reason, and
    // the trace reads on.
    QString reason;
    EXPECT_FALSE(
        traceexport::copyBoundTrace(bound.file, bound.dir.filePath(QStringLiteral("gone/copy.zort")), &reason));
    EXPECT_TRUE(reason.contains(bound.dir.filePath(QStringLiteral("gone")))
                && reason.contains(QStringLiteral("нет такого файла или папки")))
        << reason.toStdString();
    EXPECT_EQ(bound.file.state(), TraceFile::State::Reading);
    EXPECT_EQ(bound.file.messageCount(), 5u);
}

// A name the file system takes is saved, up to its longest: the copy's
// temporary file beside it must fit too.  An older file there is replaced,
// and nothing else is left in the folder.
TEST(TraceExportPlace, TheCopyTakesEveryNameTheFileSystemTakes)
{
    BoundTrace bound(3);
    ASSERT_TRUE(bound.ok);
    const long nameMax = ::pathconf(QFile::encodeName(bound.dir.path()).constData(), _PC_NAME_MAX);
    // The folder's own limit; the shortest name tried needs a few bytes.
    ASSERT_GT(nameMax, 12);
    for (const long length : {nameMax - 7, nameMax - 6, nameMax}) {
        const QString name = QString(int(length) - 5, QLatin1Char('x')) + QStringLiteral(".zort");
        const QString copy = bound.dir.filePath(name);
        {
            QFile older(copy);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly)) << length;
            ASSERT_EQ(older.write("older"), 5);
        }
        EXPECT_TRUE(traceexport::copyBoundTrace(bound.file, copy)) << length;
        EXPECT_EQ(bound.file.state(), TraceFile::State::Reading) << length;
        EXPECT_EQ(readFile(copy), readFile(bound.trace)) << length;
        EXPECT_EQ(QDir(bound.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("rec.zort"), name}))
            << length;
        QFile::remove(copy);
    }
}

// A folder, a named pipe or a device where a file should be.
enum class Node { Folder, Pipe, Device };

struct NodeCase
{
    const char *name;
    Node node;
    // The reason, as it follows a colon.
    const char *reason;
};

const NodeCase kNodes[] = {
    {"a folder", Node::Folder, "это папка, а не файл"},
    {"a named pipe", Node::Pipe, "это именованный канал, а не файл"},
    {"a device", Node::Device, "это устройство, а не файл"},
};

bool makeNode(const QString &path, Node node)
{
    switch (node) {
    case Node::Folder:
        return QDir().mkpath(path);
    case Node::Pipe:
        return zor::test::makeFifo(path);
    case Node::Device:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    return false;
}

// The trace's copy from a folder, a named pipe or a device gives the
// reason in the program's Russian, as the rest of its sentence, without
// waiting on the pipe; nothing is written.
TEST(TraceExportPlace, ACopyFromANodeSaysWhyInRussian)
{
    ensureApp();
    for (const NodeCase &c : kNodes) {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("rec.zort"));
        ASSERT_TRUE(makeNode(source, c.node)) << c.name;
        const QString target = dir.filePath(QStringLiteral("copy.zort"));
        zor::test::FifoWatchdog watchdog(c.node == Node::Pipe ? QStringList{source} : QStringList());
        QString reason;
        EXPECT_FALSE(traceexport::copyWhole(source, target, &reason)) << c.name;
        watchdog.stop();
        EXPECT_FALSE(watchdog.fired()) << c.name;
        EXPECT_EQ(
            reason.toStdString(),
            QStringLiteral("Трассу %1 не удаётся прочитать: %2").arg(source, QString::fromUtf8(c.reason)).toStdString())
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(target)) << c.name;
    }
}

// A trace read with its side index finds a folder, a named pipe or a
// device in its data file's place when it merges the index in: the merge
// fails with the reason in the program's Russian, and the side index stays.
TEST(TraceExportPlace, AMergeMeetingANodeSaysWhyInRussian)
{
    for (const NodeCase &c : kNodes) {
        BoundTrace bound(5);
        ASSERT_TRUE(bound.ok) << c.name;
        ASSERT_TRUE(QFile::rename(bound.trace, bound.dir.filePath(QStringLiteral("aside.zort")))) << c.name;
        ASSERT_TRUE(makeNode(bound.trace, c.node)) << c.name;
        zor::test::FifoWatchdog watchdog(c.node == Node::Pipe ? QStringList{bound.trace} : QStringList());
        EXPECT_FALSE(bound.file.close(true)) << c.name;
        watchdog.stop();
        EXPECT_FALSE(watchdog.fired()) << c.name;
        // A sentence of its own here.
        QString reason = QString::fromUtf8(c.reason);
        reason[0] = reason.at(0).toUpper();
        EXPECT_EQ(bound.file.mergeFailure().toStdString(), reason.toStdString()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(bound.trace + QStringLiteral(".index"))) << c.name;
    }
}

} // namespace

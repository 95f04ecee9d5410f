// Numbered views of a trace: the whole trace, and chosen messages kept in a
// temporary file, with the failures of that file.
#include "filtercontext.h"
#include "filteredtrace.h"
#include "message_trace.h"
#include "mtfilter.h"
#include "trace_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace tracetest;

namespace {

constexpr quint64 kInvalid = 0xFFFFFFFFFFFFFFFFull;

// A value whose every byte differs, so a torn or misplaced entry shows.
quint64 entryValue(quint64 i)
{
    return 0x0102030405060708ull * (i + 1) ^ (i << 40);
}

} // namespace

TEST(IdenticalFilteredTrace, FollowsTheTraceAndReturnsAnyPositionUnchanged)
{
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grow.zort"));
    TraceFile file;
    ASSERT_TRUE(file.create(path));
    const IdenticalFilteredTrace view(&file);
    EXPECT_EQ(view.count(), 0u);
    for (quint64 n = 0; n < 3; ++n)
        ASSERT_TRUE(appendNumbered(file, n));
    EXPECT_EQ(view.count(), 3u);
    for (quint64 p : {0ull, 2ull, 3ull, 1000ull, kInvalid})
        EXPECT_EQ(view.messageAt(p), p);

    const IdenticalFilteredTrace none(nullptr);
    EXPECT_EQ(none.count(), 0u);
    EXPECT_EQ(none.messageAt(7), 7u);
}

TEST(FilteredTrace, AppendAndMessageAtInTheTemporaryFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const TempDirOverride override(tmp.path());
    QString name;
    {
        FilteredTrace view;
        ASSERT_TRUE(view.isOpen());
        name = view.fileName();
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
        EXPECT_EQ(view.count(), 0u);
        EXPECT_EQ(view.messageAt(0), kInvalid);

        // More than one write batch, so entries come from the file and from
        // memory alike.
        const quint64 n = 2 * FilteredTrace::kWriteBatch + 17;
        for (quint64 i = 0; i < n; ++i)
            ASSERT_TRUE(view.append(entryValue(i))) << i;
        EXPECT_EQ(view.count(), n);
        for (quint64 i = 0; i < n; ++i)
            ASSERT_EQ(view.messageAt(i), entryValue(i)) << i;
        // Backwards and out of order too: reads move the file position.
        EXPECT_EQ(view.messageAt(n - 1), entryValue(n - 1));
        EXPECT_EQ(view.messageAt(3), entryValue(3));
        EXPECT_EQ(view.messageAt(FilteredTrace::kWriteBatch), entryValue(FilteredTrace::kWriteBatch));
        ASSERT_TRUE(view.append(42));
        EXPECT_EQ(view.messageAt(n), 42u);

        // Positions at and past the count.
        EXPECT_EQ(view.messageAt(n + 1), kInvalid);
        EXPECT_EQ(view.messageAt(n + 2), kInvalid);
        EXPECT_EQ(view.messageAt(kInvalid), kInvalid);

        // The file holds the entries as 8 little-endian bytes each.
        QFile raw(name);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.read(16);
        EXPECT_EQ(bytes.toHex(), QByteArray("0807060504030201"
                                            "100e0c0a08070402"));
        EXPECT_GE(raw.size(), qint64(2 * FilteredTrace::kWriteBatch * 8));
    }
    EXPECT_FALSE(QFile::exists(name));
}

TEST(FilteredTrace, AnEntryThatCannotBeReadIsTheInvalidNumberAndDoesNotPass)
{
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.zort"));
    ASSERT_TRUE(
        writeTrace(path, {messageOf(WordRun(1000).cs(commandWord(5, false, 1, 1)).dw(1).cs(statusWord(5), 40))}, true));
    TraceFile file;
    ASSERT_TRUE(file.open(path));

    FilteredTrace view;
    ASSERT_TRUE(view.isOpen());
    for (quint64 i = 0; i <= FilteredTrace::kWriteBatch; ++i)
        ASSERT_TRUE(view.append(0));
    // The first batch is in the file; cut the file short under the view.
    ASSERT_TRUE(QFile::resize(view.fileName(), 4));
    EXPECT_EQ(view.messageAt(0), kInvalid);
    EXPECT_EQ(view.messageAt(FilteredTrace::kWriteBatch), 0u);

    const MtFilter all;
    FilterContext context(&file, &all);
    EXPECT_TRUE(context.evaluate(view.messageAt(FilteredTrace::kWriteBatch)));
    EXPECT_FALSE(context.evaluate(view.messageAt(0)));
}

TEST(FilteredTrace, WithoutATemporaryFolderNothingIsKept)
{
    QTemporaryDir tmp;
    const TempDirOverride override(tmp.filePath(QStringLiteral("missing")));
    const QStringList rootBefore = QDir::root().entryList(QDir::Files);
    const QStringList hereBefore = QDir::current().entryList(QDir::Files);
    FilteredTrace view;
    // Not somewhere else instead.
    EXPECT_EQ(QDir::root().entryList(QDir::Files), rootBefore);
    EXPECT_EQ(QDir::current().entryList(QDir::Files), hereBefore);
    EXPECT_FALSE(view.isOpen());
    EXPECT_TRUE(view.fileName().isEmpty());
    EXPECT_FALSE(view.append(1));
    EXPECT_FALSE(view.append(2));
    EXPECT_EQ(view.count(), 0u);
    EXPECT_EQ(view.messageAt(0), kInvalid);
}

TEST(FilteredTrace, ARefusedWriteKeepsEveryCountedEntry)
{
    FilteredTrace view;
    ASSERT_TRUE(view.isOpen());
    std::vector<quint64> kept;
    bool refused = false;
    {
        // 100 entries fit under the cap.
        const FileSizeLimit cap(800);
        for (quint64 i = 0; i < 5 * FilteredTrace::kWriteBatch; ++i) {
            if (!view.append(entryValue(i))) {
                refused = true;
                break;
            }
            kept.push_back(entryValue(i));
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(view.count(), kept.size());
        EXPECT_LE(QFileInfo(view.fileName()).size(), 800);
        // Once refused, refused again while the disk stays full.
        EXPECT_FALSE(view.append(7));
    }
    EXPECT_GE(kept.size(), FilteredTrace::kWriteBatch);
    EXPECT_LE(kept.size(), FilteredTrace::kWriteBatch + 100);
    ASSERT_EQ(view.count(), kept.size());
    for (quint64 i = 0; i < kept.size(); ++i)
        ASSERT_EQ(view.messageAt(i), kept[i]) << i;

    // With room again the view goes on where it stopped.
    ASSERT_TRUE(view.append(99));
    EXPECT_EQ(view.count(), kept.size() + 1);
    EXPECT_EQ(view.messageAt(kept.size()), 99u);
    EXPECT_EQ(view.messageAt(kept.size() - 1), kept.back());
}

// Opening trace files: what is refused (broken files, and nodes that are no
// files), how a recording's side index is
// counted, and reads at and past the edges.
#include "fifo_watchdog.h"
#include "golden_trace.h"
#include "trace_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace tracetest;
using namespace tracetest::golden;

namespace {

constexpr quint64 ALL_ONES = std::numeric_limits<quint64>::max();

struct BadFile
{
    const char *name;
    QByteArray data;
};

QByteArray mergedWith(const char *indexOffset, const char *count)
{
    return header(indexOffset, count) + fromHex(INFO) + fromHex(WORDS) + fromHex(INDEX);
}

QByteArray replaced(QByteArray bytes, int at, const char *hex)
{
    const QByteArray part = fromHex(hex);
    return bytes.replace(at, part.size(), part);
}

class TraceOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("trace.zort");
    }
    // Writes a recording (index in the side file) with the given parts.
    void writeRecording(const QByteArray &data, const QByteArray &side)
    {
        ASSERT_TRUE(writeFile(path, data));
        ASSERT_TRUE(writeFile(path + ".index", side));
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(TraceOpen, RefusesBrokenFiles)
{
    const BadFile cases[] = {
        {"empty file", QByteArray()},
        {"header of 39 bytes", MERGED.left(39)},
        {"other magic", replaced(MERGED, 0, "5A4F5258")},
        {"version 0x0100", replaced(MERGED, 4, "0001")},
        {"version 0x0102", replaced(MERGED, 4, "0201")},
        {"side index missing", RECORDED},
        {"index offset 55", mergedWith("3700000000000000", "0000000000000000")},
        {"index offset 1", mergedWith("0100000000000000", "0000000000000000")},
        {"index offset past the end", mergedWith("7500000000000000", "0000000000000000")},
        {"index offset 2^64-1", mergedWith("FFFFFFFFFFFFFFFF", "0000000000000000")},
        {"count one more than the index holds", mergedWith("5000000000000000", "0300000000000000")},
        {"count 2^63", mergedWith("5000000000000000", "0000000000000080")},
        {"count 2^64-1", mergedWith("5000000000000000", "FFFFFFFFFFFFFFFF")},
        {"count whose size wraps to 0", mergedWith("5000000000000000", "0000000000000010")},
        {"index at the end, count 1", mergedWith("7400000000000000", "0100000000000000")},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + ".index");
        ASSERT_TRUE(writeFile(path, c.data));
        TraceFile file;
        EXPECT_FALSE(file.open(path));
        EXPECT_EQ(file.state(), TraceFile::State::Closed);
        // Nothing of the refused header stands.
        EXPECT_EQ(file.messageCount(), 0u);
        TraceIndexRecord r;
        EXPECT_FALSE(file.readIndex(&r, 1, 0));
        TraceInfo info;
        EXPECT_FALSE(file.readInfo(info));
    }
}

TEST_F(TraceOpen, RefusesAMissingFile)
{
    TraceFile file;
    EXPECT_FALSE(file.open(dir.filePath("absent.zort")));
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
}

// A pipe, a socket, a device or a folder in place of the trace or of its
// side index would hold the thread in open() or read(): refused at once,
// whether opened for reading or made for a recording; nothing is created,
// and every node stays as it was.
TEST_F(TraceOpen, RefusesNodesThatAreNoFiles)
{
    const QString pipe = dir.filePath("pipe");
    ASSERT_TRUE(zor::test::makeFifo(pipe));
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socketPath = dir.filePath("socket");
    zor::test::SocketNode socket(socketPath);
    ASSERT_TRUE(socket.ok());
    struct Case
    {
        const char *name;
        QString data;  // what the trace's own name points to
        QString index; // what its side index's name points to, or none
    };
    const Case cases[] = {
        {"trace a pipe", pipe, QString()},          {"trace a socket", socketPath, QString()},
        {"trace a folder", folder, QString()},      {"trace a device", QStringLiteral("/dev/zero"), QString()},
        {"side index a pipe", QString(), pipe},     {"side index a socket", QString(), socketPath},
        {"side index a folder", QString(), folder}, {"side index a device", QString(), QStringLiteral("/dev/zero")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString trace = dir.filePath(QStringLiteral("t%1.zort").arg(++n));
        if (c.data.isEmpty()) {
            ASSERT_TRUE(writeFile(trace, RECORDED));
        } else {
            ASSERT_TRUE(QFile::link(c.data, trace));
        }
        if (!c.index.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.index, trace + ".index"));
        }
        const QByteArray before = c.data.isEmpty() ? RECORDED : QByteArray();
        zor::test::FifoWatchdog watchdog({pipe});
        TraceFile file;
        EXPECT_FALSE(file.open(trace));
        EXPECT_EQ(file.state(), TraceFile::State::Closed);
        EXPECT_EQ(file.messageCount(), 0u);
        EXPECT_FALSE(file.create(trace));
        EXPECT_EQ(file.state(), TraceFile::State::Closed);
        watchdog.stop();
        EXPECT_FALSE(watchdog.fired());
        if (c.data.isEmpty()) {
            EXPECT_EQ(readFile(trace), before);
        } else {
            EXPECT_EQ(QFileInfo(trace).symLinkTarget(), c.data);
        }
        if (c.index.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(trace + ".index"));
        }
    }
    EXPECT_TRUE(zor::test::isFifo(pipe));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(TraceOpen, AcceptsAnEmptyIndexAtTheEnd)
{
    ASSERT_TRUE(writeFile(path, mergedWith("7400000000000000", "0000000000000000")));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.messageCount(), 0u);
}

TEST_F(TraceOpen, RefusedOpenClosesTheFileOpenBefore)
{
    ASSERT_TRUE(writeFile(path, MERGED));
    const QString bad = dir.filePath("bad.zort");
    ASSERT_TRUE(writeFile(bad, MERGED.left(20)));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.open(bad));
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
    EXPECT_EQ(file.messageCount(), 0u);
}

// A recording's header count is written only now and then; the side index
// says how many messages there are.
TEST_F(TraceOpen, RecordingIsCountedFromItsSideIndex)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        QByteArray side;
        quint64 count;
    };
    const QByteArray index = fromHex(INDEX);
    const QByteArray data0 = header("0000000000000000", "0000000000000000") + fromHex(INFO) + fromHex(WORDS);
    const QByteArray data5 = header("0000000000000000", "0500000000000000") + fromHex(INFO) + fromHex(WORDS);
    const Case cases[] = {
        {"header says 0, side holds 2", data0, index, 2},
        {"header says 5, side holds 2", data5, index, 2},
        {"torn last record", data0, index + fromHex("48000000000000000020"), 2},
        {"half a first record", data0, index.left(10), 0},
        {"empty side index", data0, QByteArray(), 0},
        // Message 1's only word is cut off: the record goes.
        {"last message's words cut", data0.left(DATA_SIZE - 1), index, 1},
        // Both messages' words gone, the data ends after the info block.
        {"no words at all", data0.left(56), index, 0},
        // A record pointing far past the end, then a good one: only the
        // tail is dropped, so both count.
        {"bad record before a good one", data0, fromHex("FFFFFFFFFFFFFFFF 00000000 0000 0000 01 00") + index.mid(18),
         2},
        {"bad records at the tail", data0,
         index + fromHex("FFFFFFFFFFFFFFFF 00000000 0000 0000 01 00 4C00000000000000 00000000 0000 0000 02 00"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeRecording(c.data, c.side);
        TraceFile file;
        ASSERT_TRUE(file.open(path));
        EXPECT_EQ(file.messageCount(), c.count);
        TraceIndexRecord r;
        EXPECT_FALSE(file.readIndex(&r, 1, c.count));
    }
}

TEST_F(TraceOpen, LongSideIndexWithADamagedTailIsCounted)
{
    // More records than one backward read piece holds, all but the first
    // 10 pointing past the data.
    QByteArray side = fromHex(INDEX).left(18).repeated(10);
    side += fromHex("7000000000000000 00000000 0000 0000 02 00").repeated(5000);
    writeRecording(RECORDED, side);
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.messageCount(), 10u);
}

TEST_F(TraceOpen, ReadIndexFailsPastTheCount)
{
    ASSERT_TRUE(writeFile(path, MERGED));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    TraceIndexRecord r[3];
    EXPECT_TRUE(file.readIndex(r, 2, 0));
    EXPECT_TRUE(file.readIndex(r, 1, 1));
    EXPECT_FALSE(file.readIndex(r, 3, 0));
    EXPECT_FALSE(file.readIndex(r, 1, 2));
    EXPECT_FALSE(file.readIndex(r, 2, 1));
    // The invalid number of a filtered view, and sums that would wrap.
    EXPECT_FALSE(file.readIndex(r, 1, ALL_ONES));
    EXPECT_FALSE(file.readIndex(r, 2, ALL_ONES));
    EXPECT_FALSE(file.readIndex(r, 1, ALL_ONES / 18 + 1));
    EXPECT_FALSE(file.readIndex(r, std::numeric_limits<quint32>::max(), 1));
}

TEST_F(TraceOpen, ReadWordsFailsPastTheEnd)
{
    ASSERT_TRUE(writeFile(path, MERGED));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    WordRecord w[3];
    EXPECT_TRUE(file.readWords(w, 3, 56));
    EXPECT_FALSE(file.readWords(w, 1, MERGED.size() - 4));
    EXPECT_FALSE(file.readWords(w, 1, MERGED.size()));
    EXPECT_FALSE(file.readWords(w, 1, ALL_ONES));
    EXPECT_FALSE(file.readWords(w, 1, ALL_ONES - 7));
    EXPECT_FALSE(file.readWords(w, 1, quint64(std::numeric_limits<qint64>::max())));
}

TEST_F(TraceOpen, ShortInfoBlockReadsWithDefaults)
{
    // size 16, pauses 0x00030020 and 0x00040018, timeout 0x10E, both flags 1.
    const QByteArray info = fromHex("1000 20000300 18000400 0E010000 01 01");
    struct Case
    {
        int bytes;
        bool ok;
        quint32 cw, sw, timeout;
        quint8 brcst, mc;
    };
    // Defaults: 16, 16, 14, 0, 0; a field cut in the middle keeps the
    // default's bytes above the cut (all zero here).
    const Case cases[] = {
        {0, false, 0, 0, 0, 0, 0},
        {3, false, 0, 0, 0, 0, 0},
        {4, true, 0x20, 16, 14, 0, 0},
        {5, true, 0x030020, 16, 14, 0, 0},
        {6, true, 0x00030020, 16, 14, 0, 0},
        {10, true, 0x00030020, 0x00040018, 14, 0, 0},
        {14, true, 0x00030020, 0x00040018, 0x10E, 0, 0},
        {15, true, 0x00030020, 0x00040018, 0x10E, 1, 0},
        {16, true, 0x00030020, 0x00040018, 0x10E, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        writeRecording(header("0000000000000000", "0000000000000000") + info.left(c.bytes), QByteArray());
        TraceFile file;
        ASSERT_TRUE(file.open(path));
        TraceInfo out;
        out.min_pause_cw = 12345;
        EXPECT_EQ(file.readInfo(out), c.ok);
        if (!c.ok) {
            EXPECT_EQ(+out.min_pause_cw, 12345u);
            continue;
        }
        EXPECT_EQ(+out.size, 16);
        EXPECT_EQ(+out.min_pause_cw, c.cw);
        EXPECT_EQ(+out.min_pause_sw, c.sw);
        EXPECT_EQ(+out.response_timeout, c.timeout);
        EXPECT_EQ(+out.bm_brcst_dis, c.brcst);
        EXPECT_EQ(+out.mc_dis, c.mc);
    }
}

TEST_F(TraceOpen, InfoIsReadWhereTheHeaderPutsIt)
{
    // Info offset 0x74, past the index, where a second block was put.
    QByteArray data = replaced(MERGED, 6, "7400") + fromHex("1000 07000000 08000000 09000000 00 01");
    ASSERT_TRUE(writeFile(path, data));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    TraceInfo out;
    ASSERT_TRUE(file.readInfo(out));
    EXPECT_EQ(+out.min_pause_cw, 7u);
    EXPECT_EQ(+out.response_timeout, 9u);
    EXPECT_EQ(+out.mc_dis, 1);

    // An info offset past the end of the file: no block.
    ASSERT_TRUE(writeFile(path, replaced(MERGED, 6, "FFFF")));
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.readInfo(out));
}

TEST_F(TraceOpen, RecordingWithoutRoomForWordsDoesNotMerge)
{
    // A header and part of an info block: it opens (no messages), but its
    // index would land before the first word, where no file may have it.
    const QByteArray data = header("0000000000000000", "0000000000000000") + fromHex(INFO).left(6);
    writeRecording(data, QByteArray());
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.messageCount(), 0u);
    EXPECT_FALSE(file.close(true));
    EXPECT_EQ(readFile(path), data);
    EXPECT_TRUE(QFile::exists(path + ".index"));
    ASSERT_TRUE(file.open(path));
}

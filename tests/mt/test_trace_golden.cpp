// A two-message trace written out by hand from the file layout, compared
// byte for byte with what TraceFile writes and read back through it.
#include "golden_trace.h"
#include "trace_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tracetest;

namespace {

using namespace golden;

// Leaves the file open, so the caller can choose to close it with or without a merge. A failed
// ASSERT returns only from this helper, and the calling test goes on.
void recordGolden(TraceFile &file, const QString &path)
{
    ASSERT_TRUE(file.create(path));
    TraceInfo info;
    info.size = 99; // always written as 16
    info.min_pause_cw = 0x20;
    info.min_pause_sw = 0x18;
    info.response_timeout = 14;
    info.bm_brcst_dis = 1;
    info.mc_dis = 0;
    ASSERT_TRUE(file.writeInfo(info));
    ASSERT_TRUE(file.setStartTime(1700000000123));
    const WordRecord m0[] = {{0x00010822, 0x05000010}, {0x00001234, 0x05000024}};
    const WordRecord m1[] = {{0x00010C21, 0x80002000}};
    // The start time needs 33 bits, so it also fills the upper part of the 48-bit field.
    ASSERT_TRUE(file.append(m0, 2, 0x000100000010ull, 100, 0));
    // The duration does not fit in 15 bits and is read back as 0x7FFF.
    ASSERT_TRUE(file.append(m1, 1, 0x2000, 0x9000, 1));
}

// Takes a file in either form, with the index merged or beside it, since both must read back
// alike.
void expectGoldenContents(const TraceFile &file)
{
    ASSERT_EQ(file.messageCount(), 2u);
    EXPECT_EQ(file.header().start_time, 1700000000123);
    TraceInfo info;
    ASSERT_TRUE(file.readInfo(info));
    EXPECT_EQ(+info.size, 16);
    EXPECT_EQ(+info.min_pause_cw, 0x20u);
    EXPECT_EQ(+info.min_pause_sw, 0x18u);
    EXPECT_EQ(+info.response_timeout, 14u);
    EXPECT_EQ(+info.bm_brcst_dis, 1);
    EXPECT_EQ(+info.mc_dis, 0);

    TraceIndexRecord r[2];
    ASSERT_TRUE(file.readIndex(r, 2, 0));
    EXPECT_EQ(+r[0].offset, 56u);
    EXPECT_EQ(r[0].startTime(), 0x000100000010ull);
    EXPECT_EQ(r[0].duration(), 100);
    EXPECT_FALSE(r[0].isBusB());
    EXPECT_EQ(+r[0].word_count, 2);
    // Message 0 has two words of 8 bytes from byte 56 on, so message 1 starts at 56 + 16 = 72.
    EXPECT_EQ(+r[1].offset, 72u);
    EXPECT_EQ(r[1].startTime(), 0x2000u);
    EXPECT_EQ(r[1].duration(), 0x7FFF);
    EXPECT_TRUE(r[1].isBusB());
    EXPECT_EQ(+r[1].word_count, 1);

    WordRecord w[2];
    ASSERT_TRUE(file.readWords(w, 2, 56));
    // The bus word is the low 16 bits of the recorded 0x00010822.
    EXPECT_EQ(w[0].busWord(), 0x0822);
    EXPECT_TRUE(w[0].word & WordRecord::CS_DS);
    EXPECT_EQ(w[1].stamp, 0x05000024u);
    ASSERT_TRUE(file.readWords(w, 1, 72));
    EXPECT_TRUE(w[0].isBusB());
    // The recorded stamp is 0x80002000. The mask removes its top bit and leaves the ticks.
    EXPECT_EQ(w[0].stamp & WordRecord::STAMP_TICK_MASK, 0x2000u);
}

// Holds only the folder and the path. Each test makes its own TraceFile, which is destroyed, and
// so closed, before the folder goes.
class TraceGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("golden.zort");
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(TraceGolden, RecordingMatchesTheHandWrittenBytes)
{
    TraceFile file;
    recordGolden(file, path);
    ASSERT_TRUE(file.close(false));
    // Comparing as spaced hex lets a failure show which bytes differ.
    EXPECT_EQ(readFile(path).toHex(' '), RECORDED.toHex(' '));
    EXPECT_EQ(readFile(path + ".index").toHex(' '), fromHex(INDEX).toHex(' '));
}

TEST_F(TraceGolden, CloseWithMergeMatchesTheHandWrittenBytes)
{
    TraceFile file;
    recordGolden(file, path);
    ASSERT_TRUE(file.close(true));
    EXPECT_EQ(readFile(path).toHex(' '), MERGED.toHex(' '));
    EXPECT_FALSE(QFile::exists(path + ".index"));
}

TEST_F(TraceGolden, MergeOfAnOpenedRecordingMatchesTheHandWrittenBytes)
{
    // Starts from the hand-written bytes rather than a recording made here, so the merge is tested
    // on a file that was opened for reading.
    ASSERT_TRUE(writeFile(path, RECORDED));
    ASSERT_TRUE(writeFile(path + ".index", fromHex(INDEX)));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    expectGoldenContents(file);
    ASSERT_TRUE(file.close(true));
    EXPECT_EQ(readFile(path).toHex(' '), MERGED.toHex(' '));
    EXPECT_FALSE(QFile::exists(path + ".index"));

    // Merging a merged file changes nothing and still succeeds.
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.close(true));
    EXPECT_EQ(readFile(path).toHex(' '), MERGED.toHex(' '));
}

TEST_F(TraceGolden, HandWrittenFilesReadBack)
{
    // There is no side index here, so the records must come from the index inside the file. The
    // second half reads the same messages through a side index.
    ASSERT_TRUE(writeFile(path, MERGED));
    TraceFile merged;
    ASSERT_TRUE(merged.open(path));
    EXPECT_EQ(merged.state(), TraceFile::State::Reading);
    expectGoldenContents(merged);

    const QString recordedPath = dir.filePath("recorded.zortrc");
    ASSERT_TRUE(writeFile(recordedPath, RECORDED));
    ASSERT_TRUE(writeFile(recordedPath + ".index", fromHex(INDEX)));
    TraceFile recorded;
    ASSERT_TRUE(recorded.open(recordedPath));
    expectGoldenContents(recorded);
}

TEST_F(TraceGolden, EmptyRecordingMergesToIndexAtTheDataEnd)
{
    TraceFile file;
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.close(true));
    // With no messages the index offset is 0x38 = 56, just after the 40-byte header and the
    // 16-byte info block, and the file ends there. The info block holds the defaults, as writeInfo
    // was never called: size 16, pauses 16 and 16, timeout 14.
    const QByteArray expected = fromHex("5A4F5254 0101 2800 1200 3800 00000000 0000000000000000"
                                        "3800000000000000 0000000000000000"
                                        "1000 10000000 10000000 0E000000 00 00");
    EXPECT_EQ(readFile(path).toHex(' '), expected.toHex(' '));
    ASSERT_TRUE(file.open(path));
    // An index offset equal to the file size is valid as long as the count is 0.
    EXPECT_EQ(file.messageCount(), 0u);
    EXPECT_EQ(file.header().index_offset, 56u);
}

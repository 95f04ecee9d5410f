// Writes that fail (file size capped with RLIMIT_FSIZE, SIGXFSZ ignored) and
// index reads that fail: counts stay true, merges undo themselves, and the
// file still opens with everything that was counted.
#include "bytecopy.h"
#include "systemerror.h"
#include "trace_test_util.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace tracetest;

namespace {

// A one-word message tagged with its number: 8 bytes of data against 18 of
// index, so the index outgrows the data.
bool appendTagged(TraceFile &file, quint32 tag)
{
    // The tag goes into the word, inverted into the stamp, and into the start time, so a record or
    // word read from the wrong place fails at least one comparison in checkTagged.
    const WordRecord word{tag, ~tag};
    return file.append(&word, 1, tag, 0, 0);
}

// Returns an empty string on success, otherwise the text to print. Position and tag are separate
// arguments, so a leftover record from a lost burst is told apart from the message expected there.
QString checkTagged(const TraceFile &file, quint64 number, quint32 tag)
{
    TraceIndexRecord r;
    WordRecord w;
    // The order matters: r.offset has a meaning only once readIndex has succeeded.
    if (!file.readIndex(&r, 1, number) || r.word_count != 1 || !file.readWords(&w, 1, r.offset))
        return QStringLiteral("message %1 not readable").arg(number);
    if (r.startTime() != tag || w.word != tag || w.stamp != ~tag)
        return QStringLiteral("message %1 is not message %2").arg(number).arg(tag);
    return QString();
}

class TraceWriteFailures : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a valid
    // directory and path.
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("rec.zortrc");
    }
    void expectNumbered(quint64 count)
    {
        // ASSERT leaves only this helper: it keeps the loop from running on a wrong count, but the
        // calling test goes on.
        ASSERT_EQ(file.messageCount(), count);
        for (quint64 m = 0; m < count; ++m)
            EXPECT_EQ(checkNumbered(file, m), QString());
    }
    // Header bytes 24 to 31 as 16 hex digits, read from the disk and not from the TraceFile
    // object. They stay zero while the index is in its own file.
    QByteArray headerIndexOffset() { return readFile(path).mid(24, 8).toHex(); }

    // Members are destroyed in reverse order, so the TraceFile goes before the directory it writes
    // in is removed. Keep dir declared first.
    QTemporaryDir dir;
    QString path;
    TraceFile file;
};

// Reads `good` bytes of a pattern, then fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 good) : good_(good) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // -1 tells QIODevice of an error, where 0 would only mean no data. With good_ 10 and a
        // request for 64, the first call gives 10 bytes and the next one fails.
        if (good_ <= 0)
            return -1;
        const qint64 n = qMin(maxSize, good_);
        std::memset(data, 'a', size_t(n));
        good_ -= n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 good_;
};

} // namespace

TEST_F(TraceWriteFailures, FailedUnbufferedAppendKeepsTheCount)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 5; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    {
        // Message 5 has 6 words; 4 bytes of them fit.
        FileSizeLimit cap(fileSize(path) + 4);
        // The limit holds only inside this block; the appends after it must succeed again.
        EXPECT_FALSE(appendNumbered(file, 5));
    }
    EXPECT_EQ(file.messageCount(), 5u);
    EXPECT_EQ(fileSize(path + ".index"), 5 * 18);
    // Message 5 is appended a second time under the same number. Its words must be found in full
    // despite the 4 bytes of the failed try.
    for (quint64 m = 5; m < 10; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    // Checked twice: first through the object that saw the failure, then after reopening, from
    // what the files hold.
    expectNumbered(10);
    ASSERT_TRUE(file.reopenForReading());
    expectNumbered(10);
}

TEST_F(TraceWriteFailures, FailedIndexWriteLeavesNoTornRecord)
{
    ASSERT_TRUE(file.create(path));
    for (quint32 m = 0; m < 10; ++m)
        ASSERT_TRUE(appendTagged(file, m));
    // Data 136 bytes, index 180: the word fits under 190, the record does not.
    ASSERT_EQ(fileSize(path), 136);
    {
        // The limit applies to each file by itself. Data grows from 136 to 144 and fits; the index
        // would grow from 180 to 198, so only 10 bytes of the record could be written.
        FileSizeLimit cap(190);
        EXPECT_FALSE(appendTagged(file, 10));
    }
    EXPECT_EQ(file.messageCount(), 10u);
    // Those 10 bytes must be gone. Records are found by an 18-byte stride, so a torn one would
    // shift each record appended after it.
    EXPECT_EQ(fileSize(path + ".index"), 180);
    for (quint32 m = 10; m < 13; ++m)
        ASSERT_TRUE(appendTagged(file, m));
    ASSERT_TRUE(file.reopenForReading());
    ASSERT_EQ(file.messageCount(), 13u);
    for (quint32 m = 0; m < 13; ++m)
        EXPECT_EQ(checkTagged(file, m, m), QString());
}

TEST_F(TraceWriteFailures, FailedFlushKeepsTheCount)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 3; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    ASSERT_TRUE(file.setBuffered(true));
    for (quint64 m = 3; m < 53; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    {
        FileSizeLimit cap(fileSize(path) + 10);
        // Leaving buffered mode writes the burst out, so this is where the 50 held messages meet
        // the limit.
        EXPECT_FALSE(file.setBuffered(false));
    }
    // The count falls back to the 3 messages written before the burst; none of the 50 is kept, not
    // even one whose words fit.
    EXPECT_EQ(file.messageCount(), 3u);
    EXPECT_EQ(fileSize(path + ".index"), 3 * 18);

    // The recording goes on after the lost burst.
    ASSERT_TRUE(file.setBuffered(true));
    for (quint64 m = 3; m < 8; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    ASSERT_TRUE(file.setBuffered(false));
    expectNumbered(8);
    ASSERT_TRUE(file.reopenForReading());
    expectNumbered(8);
}

TEST_F(TraceWriteFailures, FailedFlushOfTheIndexLeavesNoStaleRecords)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.setBuffered(true));
    // 800 bytes of words reach the file (856 in all), the 1,800 bytes of
    // index only up to 1,000: 55 whole records of a burst that failed.
    for (quint32 m = 0; m < 100; ++m)
        ASSERT_TRUE(appendTagged(file, 1000 + m));
    {
        FileSizeLimit cap(1000);
        EXPECT_FALSE(file.setBuffered(false));
    }
    // The 55 whole records look valid by themselves, so the index has to be cut back to its length
    // before the burst, here 0.
    EXPECT_EQ(file.messageCount(), 0u);
    EXPECT_EQ(fileSize(path + ".index"), 0);

    ASSERT_TRUE(file.setBuffered(true));
    // Tags 0 to 4 cannot be mistaken for the lost 1000 to 1099, so a stale record shows up in
    // checkTagged or in the count.
    for (quint32 m = 0; m < 5; ++m)
        ASSERT_TRUE(appendTagged(file, m));
    ASSERT_TRUE(file.setBuffered(false));
    ASSERT_TRUE(file.reopenForReading());
    ASSERT_EQ(file.messageCount(), 5u);
    for (quint32 m = 0; m < 5; ++m)
        EXPECT_EQ(checkTagged(file, m, m), QString());
}

TEST_F(TraceWriteFailures, FailedFlushInsideABurstLeavesNoHole)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.setBuffered(true));
    // 196 messages of 255 words nearly fill the data buffer; the next one
    // makes the burst flush, and that flush fails.
    std::vector<WordRecord> words(255, WordRecord{0xAAAA, 0x5555});
    for (quint32 m = 0; m < 196; ++m)
        ASSERT_TRUE(file.append(words.data(), 255, m, 0, 0));
    {
        FileSizeLimit cap(1000);
        // The 196 messages hold 49,980 words, 399,840 bytes, far over the cap. The append that
        // sets off the flush fails with it, and its own message is lost too.
        EXPECT_FALSE(file.append(words.data(), 255, 196, 0, 0));
    }
    EXPECT_EQ(file.messageCount(), 0u);
    // The same burst goes on and is written.
    for (quint32 m = 0; m < 5; ++m)
        ASSERT_TRUE(appendTagged(file, m));
    ASSERT_TRUE(file.setBuffered(false));
    // Offsets must restart from what the file really holds. Had they gone on counting the lost
    // words, these five messages would point past their data.
    ASSERT_EQ(file.messageCount(), 5u);
    for (quint32 m = 0; m < 5; ++m)
        EXPECT_EQ(checkTagged(file, m, m), QString());
    ASSERT_TRUE(file.reopenForReading());
    ASSERT_EQ(file.messageCount(), 5u);
    for (quint32 m = 0; m < 5; ++m)
        EXPECT_EQ(checkTagged(file, m, m), QString());
}

TEST_F(TraceWriteFailures, FailedMergeOfARecordingChangesNothing)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 20; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    const qint64 size = fileSize(path);
    {
        // 100 of the index's 360 bytes fit.
        FileSizeLimit cap(size + 100);
        // close(true) appends the index to the data file. On failure the object still ends up
        // closed, and the file must be cut back to its old size.
        EXPECT_FALSE(file.close(true));
    }
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
    EXPECT_EQ(fileSize(path), size);
    // A nonzero offset here would point at an index that was never completed.
    EXPECT_EQ(headerIndexOffset(), QByteArray("0000000000000000"));
    EXPECT_EQ(fileSize(path + ".index"), 20 * 18);
    ASSERT_TRUE(file.open(path));
    expectNumbered(20);

    // With room, the same file merges.
    ASSERT_TRUE(file.close(true));
    EXPECT_FALSE(QFile::exists(path + ".index"));
    // A successful merge adds just the 20 records of 18 bytes, 360 in all, and removes the side
    // file.
    EXPECT_EQ(fileSize(path), size + 20 * 18);
    ASSERT_TRUE(file.open(path));
    expectNumbered(20);
}

TEST_F(TraceWriteFailures, FailedMergeOfAReadFileChangesNothing)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 20; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    ASSERT_TRUE(file.reopenForReading());
    const QByteArray before = readFile(path);
    {
        // 17 bytes is one short of a single record. Unlike the test above, the file is open for
        // reading when the merge starts, and the whole content is compared, header included.
        FileSizeLimit cap(before.size() + 17);
        EXPECT_FALSE(file.close(true));
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(fileSize(path + ".index"), 20 * 18);
    ASSERT_TRUE(file.open(path));
    expectNumbered(20);
}

TEST_F(TraceWriteFailures, FailedCreateLeavesTheObjectClosed)
{
    {
        // The header takes 56 bytes (136 less ten 8-byte words in the test above), so 20 cannot
        // hold it.
        FileSizeLimit cap(20);
        EXPECT_FALSE(file.create(path));
    }
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
    EXPECT_FALSE(appendTagged(file, 1));
}

TEST_F(TraceWriteFailures, FailedHeaderWriteIsReported)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.setStartTime(1));
    {
        // A cap at 0 refuses every write, the header's too.
        FileSizeLimit cap(0);
        EXPECT_FALSE(file.setStartTime(2));
        EXPECT_FALSE(appendTagged(file, 1));
    }
    // Little-endian, so this is still 1: the refused 2 left no trace in the header.
    EXPECT_EQ(readFile(path).mid(16, 8).toHex(), QByteArray("0100000000000000"));
    EXPECT_EQ(file.messageCount(), 0u);
}

TEST_F(TraceWriteFailures, TestSwitchFailsTheNamedOperationOnce)
{
    FailingTraceFile failing;
    ASSERT_TRUE(failing.create(path));
    TraceInfo info;
    info.min_pause_cw = 99;
    failing.failNext(FailingTraceFile::Step::WriteInfo);
    // An operation other than the armed one succeeds and does not use up the armed failure.
    EXPECT_TRUE(failing.setStartTime(5));
    EXPECT_FALSE(failing.writeInfo(info));
    // Four little-endian bytes: hex 10 is 16, the value from before the refused write; hex 63
    // below is the 99 asked for.
    EXPECT_EQ(readFile(path).mid(42, 4).toHex(), QByteArray("10000000"));
    EXPECT_TRUE(failing.writeInfo(info));
    EXPECT_EQ(readFile(path).mid(42, 4).toHex(), QByteArray("63000000"));

    failing.failNext(FailingTraceFile::Step::SetStartTime);
    EXPECT_TRUE(failing.writeInfo(info));
    EXPECT_FALSE(failing.setStartTime(6));
    EXPECT_EQ(readFile(path).mid(16, 8).toHex(), QByteArray("0500000000000000"));
    EXPECT_TRUE(failing.setStartTime(7));
    EXPECT_EQ(readFile(path).mid(16, 8).toHex(), QByteArray("0700000000000000"));
}

TEST(CopyBytes, CopiesExactlyTheCount)
{
    QTemporaryDir dir;
    QFile target(dir.filePath("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    QByteArray source(3000, 'x');
    // Neighbouring bytes differ, so a copy shifted by one byte would not compare equal.
    for (int i = 0; i < source.size(); ++i)
        source[i] = char(i * 7);
    QBuffer buffer(&source);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // 2999 is no multiple of the chunk: 1024, 1024, then 951. The source's last byte must stay
    // uncopied.
    EXPECT_TRUE(copyBytes(buffer, target, 2999, 1024));
    target.seek(0);
    EXPECT_EQ(target.readAll(), source.left(2999));
    EXPECT_TRUE(copyBytes(buffer, target, 0, 1024));
}

TEST(CopyBytes, FailsAndReturnsWhenTheSourceEndsEarly)
{
    QTemporaryDir dir;
    QFile target(dir.filePath("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    QByteArray source(100, 'x');
    QBuffer buffer(&source);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // The source ends after 64 and 36 bytes. The copy has to give up there instead of waiting for
    // the other 900.
    EXPECT_FALSE(copyBytes(buffer, target, 1000, 64));
    EXPECT_LE(target.size(), 100);
}

TEST(CopyBytes, FailsAndReturnsWhenTheSourceFails)
{
    QTemporaryDir dir;
    QFile target(dir.filePath("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    // Failure at the first read, inside the first chunk, right on the chunk boundary, and inside
    // the second chunk.
    for (qint64 good : {0, 10, 64, 100}) {
        SCOPED_TRACE(good);
        FailingDevice failing(good);
        EXPECT_FALSE(copyBytes(failing, target, 1000, 64));
    }
}

TEST(CopyBytes, FailsWhenTheTargetIsFull)
{
    QTemporaryDir dir;
    QFile target(dir.filePath("target"));
    // Unbuffered, so each write meets the limit inside copyBytes and not in a later flush.
    ASSERT_TRUE(target.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    QByteArray source(5000, 'x');
    QBuffer buffer(&source);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    FileSizeLimit cap(3000);
    // Two chunks make 2048 bytes, 952 of the third fit, and the write of its remaining 72 is
    // refused with EFBIG.
    EXPECT_FALSE(copyBytes(buffer, target, 5000, 1024));
    // The write cut short at the limit is taken up, and the one refused
    // leaves the system's reason with the file.
    EXPECT_EQ(target.size(), 3000);
    EXPECT_EQ(zor::files::fileErrorNumber(&target), EFBIG) << target.errorString().toStdString();
}

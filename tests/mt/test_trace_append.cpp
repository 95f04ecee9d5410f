// Recording: single appends, bursts, their appendedSignals and the index records.
#include "trace_test_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace tracetest;

namespace {

// Each test gets its own instance, so a fresh folder, TraceFile and signal count. The dir member
// is declared before file, so it is destroyed after it: the recording is closed before its folder
// is removed.
class TraceAppend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("rec.zortrc");
        QObject::connect(&file, &TraceFile::appended, [this] { ++appendedSignals; });
    }
    // Appended signals are counted only once the event loop has run, so tests call this before
    // comparing. The result is the total since the start of the test, not the number since the
    // last call.
    int signalsAfterEvents()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return appendedSignals;
    }
    QTemporaryDir dir;
    QString path;
    TraceFile file;
    int appendedSignals = 0;
};

// Word i of a message carries the message's tag as its word and i as its stamp, so a word read
// back shows both which message it came from and its place there.
std::vector<WordRecord> wordsOf(unsigned n, quint32 tag)
{
    std::vector<WordRecord> words(n);
    for (unsigned i = 0; i < n; ++i)
        words[i] = {tag, i};
    return words;
}

} // namespace

TEST_F(TraceAppend, UnbufferedAppendsAreReadableAndSignalledOnce)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 3; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    EXPECT_EQ(file.messageCount(), 3u);
    for (quint64 m = 0; m < 3; ++m)
        EXPECT_EQ(checkNumbered(file, m), QString());
    // The three appends ran without the event loop between them and collapse into one signal. The
    // append after it gives the second, and the last call shows that no signal comes without an
    // append.
    EXPECT_EQ(signalsAfterEvents(), 1);
    ASSERT_TRUE(appendNumbered(file, 3));
    EXPECT_EQ(signalsAfterEvents(), 2);
    EXPECT_EQ(signalsAfterEvents(), 2);
}

TEST_F(TraceAppend, BurstCountsOnlyWhenBufferingEnds)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(appendNumbered(file, 0));
    EXPECT_EQ(signalsAfterEvents(), 1);

    ASSERT_TRUE(file.setBuffered(true));
    // Asking for the mode already in force succeeds and must not disturb the burst. The same holds
    // for switching off twice below.
    EXPECT_TRUE(file.setBuffered(true));
    for (quint64 m = 1; m <= 50; ++m) {
        ASSERT_TRUE(appendNumbered(file, m));
        EXPECT_EQ(file.messageCount(), 1u);
    }
    TraceIndexRecord r;
    // Message 1 has been appended but still waits in the buffer, so its index record must not be
    // readable yet.
    EXPECT_FALSE(file.readIndex(&r, 1, 1));
    EXPECT_EQ(signalsAfterEvents(), 1);

    ASSERT_TRUE(file.setBuffered(false));
    EXPECT_TRUE(file.setBuffered(false));
    EXPECT_EQ(file.messageCount(), 51u);
    for (quint64 m = 0; m <= 50; ++m)
        EXPECT_EQ(checkNumbered(file, m), QString());
    // The whole burst of 50 messages adds a single signal to the one from message 0.
    EXPECT_EQ(signalsAfterEvents(), 2);

    // The header on disk carries the count once the burst is written.
    const QByteArray bytes = readFile(path);
    ASSERT_GE(bytes.size(), 40);
    // The count is an 8-byte little-endian number at byte 32: 51 messages are 0x33, stored lowest
    // byte first.
    EXPECT_EQ(bytes.mid(32, 8).toHex(), QByteArray("3300000000000000"));
}

TEST_F(TraceAppend, MessageThatDoesNotFitLandsAfterAFlush)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.setBuffered(true));
    // 196 messages of 255 words fill 399,840 of the data buffer's 400,000
    // bytes; the 197th does not fit.
    for (quint32 m = 0; m < 196; ++m)
        ASSERT_TRUE(file.append(wordsOf(255, m).data(), 255, m, 1, 0));
    EXPECT_EQ(file.messageCount(), 0u);
    // 56 bytes are the 40-byte header and the 16-byte info block, so no word of the burst has
    // reached the disk.
    EXPECT_EQ(QFileInfo(path).size(), 56);

    ASSERT_TRUE(file.append(wordsOf(255, 196).data(), 255, 196, 1, 1));
    // The first 196 were flushed; the 197th waits in the emptied buffers.
    EXPECT_EQ(file.messageCount(), 196u);
    EXPECT_EQ(QFileInfo(path).size(), 56 + 196 * 2040);
    // A flush forced by a full buffer raises the count but sends no signal. That comes only when
    // buffering ends.
    EXPECT_EQ(signalsAfterEvents(), 0);

    ASSERT_TRUE(file.setBuffered(false));
    EXPECT_EQ(file.messageCount(), 197u);
    TraceIndexRecord r;
    ASSERT_TRUE(file.readIndex(&r, 1, 196));
    EXPECT_EQ(+r.offset, 399896u); // 56 + 196 * 2040, where it was noted before the flush
    EXPECT_EQ(+r.word_count, 255);
    EXPECT_TRUE(r.isBusB());
    std::vector<WordRecord> words(255);
    // The offset in an index record is an absolute byte position in the file and goes to readWords
    // unchanged.
    ASSERT_TRUE(file.readWords(words.data(), 255, r.offset));
    EXPECT_EQ(words[0].word, 196u);
    EXPECT_EQ(words[254].stamp, 254u);
    EXPECT_EQ(signalsAfterEvents(), 1);
}

// One-word messages reach the record limit before the data limit: 49,999 of them take 399,992
// bytes, which still leaves 8 of the data buffer's 400,000.
TEST_F(TraceAppend, IndexBufferHoldsAtMost49999Records)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.setBuffered(true));
    const WordRecord word{1, 2};
    for (int m = 0; m < 49999; ++m)
        ASSERT_TRUE(file.append(&word, 1, m, 0, 0));
    EXPECT_EQ(file.messageCount(), 0u);
    // This append finds the index buffer full: the 49,999 waiting records are written and counted,
    // and the new one waits alone until buffering ends.
    ASSERT_TRUE(file.append(&word, 1, 49999, 0, 0));
    EXPECT_EQ(file.messageCount(), 49999u);
    ASSERT_TRUE(file.setBuffered(false));
    EXPECT_EQ(file.messageCount(), 50000u);
    TraceIndexRecord r;
    ASSERT_TRUE(file.readIndex(&r, 1, 49999));
    EXPECT_EQ(+r.offset, 56u + 49999u * 8u);
    EXPECT_EQ(r.startTime(), 49999u);
}

// The bus sits in the top bit of the 16-bit duration field, so a duration above 0x7FFF has to be
// clamped or it would spill into the bus. For example 0x8000 on bus 0 is stored as 0x7FFF (FF7F),
// while 0x0010 on bus 3 becomes 0x8010 (1080).
TEST_F(TraceAppend, IndexRecordClampsDurationAndKeepsTheBus)
{
    struct Case
    {
        quint64 start;
        quint16 duration;
        quint8 bus;
        // The record's last 10 bytes as written: start, bus/duration, count, 0.
        const char *bytes;
    };
    const Case cases[] = {
        {0x000000000001ull, 0x7FFE, 0, "01000000 0000 FE7F 01 00"},
        {0x000000000002ull, 0x7FFF, 1, "02000000 0000 FFFF 01 00"},
        {0x000000000003ull, 0x8000, 0, "03000000 0000 FF7F 01 00"},
        {0x000000000004ull, 0xFFFF, 1, "04000000 0000 FFFF 01 00"},
        {0x000000000005ull, 0x0000, 1, "05000000 0000 0080 01 00"},
        // Only bit 0 of the bus counts.
        {0x000000000006ull, 0x0010, 2, "06000000 0000 1000 01 00"},
        {0x000000000007ull, 0x0010, 3, "07000000 0000 1080 01 00"},
        // Bits 48-63 of the start are not kept.
        {0xABCD123456789ABCull, 0x0001, 0, "BC9A7856 3412 0100 01 00"},
    };
    ASSERT_TRUE(file.create(path));
    const WordRecord word{0, 0};
    for (const Case &c : cases)
        ASSERT_TRUE(file.append(&word, 1, c.start, c.duration, c.bus));
    // Closing without a merge keeps the index in its side file, where the records can be compared
    // byte by byte.
    ASSERT_TRUE(file.close(false));
    const QByteArray side = readFile(path + ".index");
    ASSERT_EQ(side.size(), int(std::size(cases)) * 18);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // A record is 18 bytes long. The first 8 hold the offset and are skipped, the other 10 are
        // compared with the table.
        EXPECT_EQ(side.mid(int(i) * 18 + 8, 10).toHex(' '), fromHex(cases[i].bytes).toHex(' '));
    }
}

TEST_F(TraceAppend, MessageOfMoreThan255WordsIsRefused)
{
    ASSERT_TRUE(file.create(path));
    const auto words = wordsOf(256, 7);
    EXPECT_FALSE(file.append(words.data(), 256, 0, 0, 0));
    // The low byte of this count is 0xFF, so a check made after narrowing it to 8 bits would take
    // it for 255. The array has just 256 words, so the refusal must come before the words are
    // read.
    EXPECT_FALSE(file.append(words.data(), 0x100000FF, 0, 0, 0));
    EXPECT_EQ(file.messageCount(), 0u);
    EXPECT_EQ(QFileInfo(path).size(), 56);
    EXPECT_EQ(QFileInfo(path + ".index").size(), 0);

    ASSERT_TRUE(file.setBuffered(true));
    EXPECT_FALSE(file.append(words.data(), 256, 0, 0, 0));
    ASSERT_TRUE(file.setBuffered(false));
    // Ending the burst writes whatever was waiting, so a count of 0 shows that the refused message
    // left nothing in the buffers.
    EXPECT_EQ(file.messageCount(), 0u);

    // 255 words is the largest size accepted, and the earlier refusals have not spoiled the
    // recording.
    ASSERT_TRUE(file.append(words.data(), 255, 0, 0, 0));
    TraceIndexRecord r;
    ASSERT_TRUE(file.readIndex(&r, 1, 0));
    EXPECT_EQ(+r.word_count, 255);
}

TEST_F(TraceAppend, OperationsNeedTheirState)
{
    const WordRecord word{1, 2};
    TraceInfo info;
    TraceIndexRecord r;
    // Closed.
    EXPECT_FALSE(file.append(&word, 1, 0, 0, 0));
    EXPECT_FALSE(file.setBuffered(true));
    EXPECT_FALSE(file.writeInfo(info));
    EXPECT_FALSE(file.readInfo(info));
    EXPECT_FALSE(file.setStartTime(5));
    // Even a read of zero records or zero words fails on a closed file.
    EXPECT_FALSE(file.readIndex(&r, 0, 0));
    EXPECT_FALSE(file.readWords(nullptr, 0, 0));
    EXPECT_FALSE(file.reopenForReading());
    // Closing a closed file succeeds, with or without a merge, as there is nothing left to do.
    EXPECT_TRUE(file.close(true));
    EXPECT_TRUE(file.close(false));

    // Reading.
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(file.append(&word, 1, 0, 0, 0));
    ASSERT_TRUE(file.reopenForReading());
    EXPECT_EQ(file.state(), TraceFile::State::Reading);
    EXPECT_EQ(file.messageCount(), 1u);
    EXPECT_FALSE(file.append(&word, 1, 0, 0, 0));
    EXPECT_FALSE(file.setBuffered(true));
    EXPECT_FALSE(file.writeInfo(info));
    EXPECT_FALSE(file.setStartTime(5));
    EXPECT_TRUE(file.readInfo(info));
    EXPECT_TRUE(file.readIndex(&r, 1, 0));
    // The refused setStartTime must not have changed the header in memory either.
    EXPECT_EQ(file.header().start_time, 0);
    // The side index stays beside the recording.
    EXPECT_TRUE(QFile::exists(path + ".index"));
}

TEST_F(TraceAppend, CreateTruncatesAndDestructorClosesWithoutMerge)
{
    // Both files start longer than anything this test records, so leftover bytes would show up in
    // the sizes checked after create.
    ASSERT_TRUE(writeFile(path, QByteArray(5000, 'x')));
    ASSERT_TRUE(writeFile(path + ".index", QByteArray(5000, 'y')));
    {
        // The inner scope destroys the recording while message 1 is still buffered, with neither
        // setBuffered(false) nor close called.
        TraceFile recording;
        ASSERT_TRUE(recording.create(path));
        EXPECT_EQ(recording.fileName(), path);
        EXPECT_EQ(QFileInfo(path).size(), 56);
        EXPECT_EQ(QFileInfo(path + ".index").size(), 0);
        ASSERT_TRUE(appendNumbered(recording, 0));
        ASSERT_TRUE(recording.setBuffered(true));
        ASSERT_TRUE(appendNumbered(recording, 1));
    }
    // The destructor wrote the burst and the header and kept the side index.
    EXPECT_TRUE(QFile::exists(path + ".index"));
    EXPECT_EQ(readFile(path).mid(32, 8).toHex(), QByteArray("0200000000000000"));
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.messageCount(), 2u);
    EXPECT_EQ(checkNumbered(file, 1), QString());
}

TEST_F(TraceAppend, CreateFailsWhereNoFileCanBe)
{
    // The first path is an existing folder, the second lies in a folder that does not exist and
    // that create does not make.
    EXPECT_FALSE(file.create(dir.path()));
    EXPECT_FALSE(file.create(dir.filePath("no/such/folder/rec.zortrc")));
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
}

TEST_F(TraceAppend, CloseWithMergeOfAReadFileThatWentAwayFails)
{
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(appendNumbered(file, 0));
    ASSERT_TRUE(file.reopenForReading());
    ASSERT_TRUE(QFile::remove(path));
    // Reopening for writing fails: no merge, so no success, and no empty
    // file in its place.
    EXPECT_FALSE(file.close(true));
    // The object ends up closed even though close reported a failure.
    EXPECT_EQ(file.state(), TraceFile::State::Closed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + ".index"));
}

TEST_F(TraceAppend, CloseWithMergeFailsWhenTheSideIndexEndsEarly)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 4; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    ASSERT_TRUE(file.reopenForReading());
    ASSERT_EQ(file.messageCount(), 4u);
    const QByteArray before = readFile(path);
    // The side index loses its last record behind the reader's back.
    ASSERT_TRUE(QFile::resize(path + ".index", 3 * 18));

    // The reader counted 4 records on reopening, but only 54 bytes, or 3 records, are left to
    // copy. The merge has to fail and leave the recording and its side index as they are.
    EXPECT_FALSE(file.close(true));
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(fileSize(path + ".index"), 3 * 18);
    ASSERT_TRUE(file.open(path));
    // On opening, the count is taken from the side index, so the message whose record was lost is
    // no longer counted.
    EXPECT_EQ(file.messageCount(), 3u);
    for (quint64 m = 0; m < 3; ++m)
        EXPECT_EQ(checkNumbered(file, m), QString());
}

TEST_F(TraceAppend, CloseWithMergeOfARecordingWithATornTail)
{
    ASSERT_TRUE(file.create(path));
    for (quint64 m = 0; m < 3; ++m)
        ASSERT_TRUE(appendNumbered(file, m));
    ASSERT_TRUE(file.close(false));
    // As if killed while writing a fourth index record.
    QFile side(path + ".index");
    ASSERT_TRUE(side.open(QIODevice::Append));
    // The side index is now 3 * 18 + 10 = 64 bytes long, which is three whole records and a torn
    // one.
    ASSERT_EQ(side.write("0123456789", 10), 10);
    side.close();

    ASSERT_TRUE(file.open(path));
    ASSERT_EQ(file.messageCount(), 3u);
    const qint64 dataSize = fileSize(path);
    ASSERT_TRUE(file.close(true));
    EXPECT_FALSE(QFile::exists(path + ".index"));
    // Only the counted records were merged.
    EXPECT_EQ(fileSize(path), dataSize + 3 * 18);
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.messageCount(), 3u);
    // The merged index starts where the data ended before the merge.
    EXPECT_EQ(file.header().index_offset, quint64(dataSize));
    for (quint64 m = 0; m < 3; ++m)
        EXPECT_EQ(checkNumbered(file, m), QString());
}

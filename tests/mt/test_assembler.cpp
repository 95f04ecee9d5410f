// The frame assembler: FIFO entries paired into word records, messages cut,
// held and appended to a real trace file in start order.  Response timeout
// 14 us: a message that may still grow is held until the newest time has
// passed its end by more than 56 ticks.
#include "frameassembler.h"
#include "trace_test_util.h"
#include "tracefile.h"
#include "word_runs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tracetest;

namespace {

constexpr bool T = true, R = false;
constexpr quint32 kNoData = 0x40000000;

// The two data entries of each record, in order.
std::vector<FifoEntry> entriesOf(const std::vector<WordRecord> &records)
{
    std::vector<FifoEntry> out;
    for (const WordRecord &r : records) {
        out.push_back({0, r.word});
        out.push_back({1, r.stamp});
    }
    return out;
}

std::vector<WordRecord> concat(std::initializer_list<const WordRun *> runs)
{
    std::vector<WordRecord> out;
    for (const WordRun *r : runs)
        out.insert(out.end(), r->words.begin(), r->words.end());
    return out;
}

// Records in the order the monitor delivers them: by the end of each word
// (bus A first on a tie).
std::vector<WordRecord> byEnd(std::vector<WordRecord> records)
{
    auto end = [](const WordRecord &w) { return w.stamp & 0x3FFFFF; };
    std::stable_sort(records.begin(), records.end(), [&](const WordRecord &a, const WordRecord &b) {
        return end(a) != end(b) ? end(a) < end(b) : !a.isBusB() && b.isBusB();
    });
    return records;
}

struct Message
{
    TraceIndexRecord index;
    std::vector<WordRecord> words;
};

class Assembler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(trace.create(dir.filePath("rec.zortrc")));
        assembler = std::make_unique<FrameAssembler>(settings, trace, 14);
        ASSERT_EQ(assembler->error(), 0u);
    }

    void feed(const std::vector<FifoEntry> &entries) { assembler->feed(entries.data(), quint32(entries.size())); }

    std::vector<Message> messages()
    {
        std::vector<Message> out;
        const quint64 n = trace.messageCount();
        for (quint64 i = 0; i < n; ++i) {
            Message m;
            EXPECT_TRUE(trace.readIndex(&m.index, 1, i));
            m.words.resize(m.index.word_count);
            EXPECT_TRUE(trace.readWords(m.words.data(), m.index.word_count, m.index.offset));
            out.push_back(m);
        }
        return out;
    }

    static std::vector<quint16> values(const std::vector<WordRecord> &words)
    {
        std::vector<quint16> out;
        for (const WordRecord &w : words)
            out.push_back(w.busWord());
        return out;
    }

    // Every message's first word value and bus, in file order.
    std::vector<std::pair<quint16, bool>> heads()
    {
        std::vector<std::pair<quint16, bool>> out;
        for (const Message &m : messages())
            out.emplace_back(m.words.at(0).busWord(), m.index.isBusB());
        return out;
    }

    void feedInBatchesCut(unsigned cut);

    QTemporaryDir dir;
    TraceFile trace;
    TraceDecoderSettings settings;
    std::unique_ptr<FrameAssembler> assembler;
};

} // namespace

TEST_F(Assembler, PairsSplitAcrossBatchesAndPaddingAnywhere)
{
    WordRun first(1000);
    first.cs(commandWord(5, T, 1, 2)).cs(statusWord(5), 40).dw(0x1111).dw(0x2222);
    WordRun second(first.end() + 100);
    second.cs(commandWord(6, R, 1, 1)).dw(0x3333).cs(statusWord(6), 40);
    WordRun third(second.end() + 100);
    third.cs(commandWord(7, R, 0, 17)).dw(0x0001).cs(statusWord(7), 40);
    std::vector<FifoEntry> entries = entriesOf(concat({&first, &second, &third}));
    // Padding before, between the halves of a pair and after.
    entries.insert(entries.begin() + 5, FifoEntry{kNoData, 0xDEADBEEF});
    entries.insert(entries.begin(), FifoEntry{kNoData | 1, 0xDEADBEEF});
    entries.push_back(FifoEntry{kNoData, 0});

    // Batches of 1, 2, 3, ... entries: pairs split at every place.
    size_t at = 0;
    for (size_t size = 1; at < entries.size(); ++size) {
        const size_t n = std::min(size, entries.size() - at);
        assembler->feed(entries.data() + at, quint32(n));
        at += n;
    }
    EXPECT_EQ(assembler->error(), 0u);
    const std::vector<Message> got = messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(values(got[0].words), (std::vector<quint16>{0x2C22, 0x2800, 0x1111, 0x2222}));
    EXPECT_EQ(values(got[1].words), (std::vector<quint16>{0x3021, 0x3333, 0x3000}));
    EXPECT_EQ(values(got[2].words), (std::vector<quint16>{0x3811, 0x0001, 0x3800}));
    // The index record of the first: start 1000, last word's end 1000 +
    // 80 + 40 + 3 x 80, bus A.
    EXPECT_EQ(got[0].index.startTime(), 1000u);
    EXPECT_EQ(got[0].index.duration(), 360);
    EXPECT_FALSE(got[0].index.isBusB());
    EXPECT_EQ(assembler->lastRecord().busWord(), 0x3800);
}

TEST_F(Assembler, OddPayloadWaitsForTheNextBatch)
{
    WordRun run(1000);
    run.cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    const std::vector<FifoEntry> entries = entriesOf(run.words);
    feed({entries[0], entries[1], entries[2]});
    EXPECT_EQ(assembler->pendingWords(0), 1u);
    feed({{kNoData, 7}, entries[3], {kNoData, 8}});
    EXPECT_EQ(assembler->pendingWords(0), 0u);
    const std::vector<Message> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].words[1].word, run.words[1].word);
    EXPECT_EQ(got[0].words[1].stamp, run.words[1].stamp);
}

TEST_F(Assembler, UnansweredCommandIsHeldUntilTheTimeoutHasPassed)
{
    WordRun run(1000);
    run.cs(commandWord(5, T, 1, 1)); // ends at 1080: held up to 1080 + 56
    feed(entriesOf(run.words));
    EXPECT_EQ(trace.messageCount(), 0u);
    assembler->setBaseTime(1136);
    assembler->merge();
    EXPECT_EQ(trace.messageCount(), 0u);
    assembler->setBaseTime(1137);
    assembler->merge();
    const std::vector<Message> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].words.size(), 1u);
    EXPECT_EQ(got[0].index.duration(), 80);

    // Decoded again, its response segment says nothing answered.
    DecodedMessage m;
    quint32 used = 0;
    decodeMessage(settings, m, used, got[0].words.data(), 1, got[0].index.startTime(), nullptr);
    EXPECT_EQ(m.segments[1].flags, 0x0011);
}

TEST_F(Assembler, LateAnswerInTheHoldTimeStaysWithItsCommand)
{
    WordRun run(1000);
    run.cs(commandWord(5, T, 0, 2));
    feed(entriesOf(run.words));
    assembler->setBaseTime(1100);
    assembler->merge();
    EXPECT_EQ(trace.messageCount(), 0u);
    run.cs(statusWord(5), 40);
    feed(entriesOf({run.words[1]}));
    const std::vector<Message> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].words.size(), 2u);
}

TEST_F(Assembler, BusAGoesFirstOnEqualStarts)
{
    WordRun a(1000, false), b(1000, true);
    a.cs(commandWord(1, T, 0, 2)).cs(statusWord(1), 40);
    b.cs(commandWord(2, T, 0, 2)).cs(statusWord(2), 40);
    WordRun a2(5000, false), b2(4990, true);
    a2.cs(commandWord(3, T, 0, 2)).cs(statusWord(3), 40);
    b2.cs(commandWord(4, T, 0, 2)).cs(statusWord(4), 40);
    feed(entriesOf(byEnd(concat({&a, &b, &a2, &b2}))));
    EXPECT_EQ(heads(), (std::vector<std::pair<quint16, bool>>{
                           {0x0C02, false}, {0x1402, true}, {0x2402, true}, {0x1C02, false}}));
}

TEST_F(Assembler, HeldMessageHoldsBackLaterMessagesOfTheOtherBus)
{
    WordRun early(900, true), held(1000, false), b1(1010, true), b2(1300, true);
    early.dw(0x0E01);
    held.cs(commandWord(5, T, 1, 1)); // ends 1080, held up to 1136
    b1.dw(0x0B01);
    b2.dw(0x0B02);
    feed(entriesOf(byEnd(concat({&early, &held, &b1}))));
    // The message before the held one goes; the later one waits.
    EXPECT_EQ(heads(), (std::vector<std::pair<quint16, bool>>{{0x0E01, true}}));
    // A word starting at 1300 moves the newest time past the hold.
    feed(entriesOf(b2.words));
    EXPECT_EQ(heads(),
              (std::vector<std::pair<quint16, bool>>{{0x0E01, true}, {0x2C21, false}, {0x0B01, true}, {0x0B02, true}}));
}

TEST_F(Assembler, RunOf600WordsIsCutInto255WordMessages)
{
    // A babbling terminal: 600 gap-free data words, then a normal message.
    WordRun babble(1000);
    for (unsigned i = 0; i < 600; ++i)
        babble.dw(quint16(i));
    WordRun after(babble.end() + 200);
    after.cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    const std::vector<FifoEntry> entries = entriesOf(concat({&babble, &after}));
    // Seven words at a time: the open run waits until the window is full.
    for (size_t at = 0; at < entries.size(); at += 14)
        assembler->feed(entries.data() + at, quint32(std::min<size_t>(14, entries.size() - at)));
    EXPECT_EQ(assembler->error(), 0u);

    const std::vector<Message> got = messages();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].words.size(), 255u);
    EXPECT_EQ(got[1].words.size(), 255u);
    EXPECT_EQ(got[2].words.size(), 90u);
    EXPECT_EQ(got[3].words.size(), 2u);
    quint16 next = 0;
    for (int m = 0; m < 3; ++m)
        for (const WordRecord &w : got[m].words)
            EXPECT_EQ(w.busWord(), next++);
    EXPECT_EQ(next, 600);
    // Each piece starts where its first word starts and lasts its words.
    EXPECT_EQ(got[0].index.startTime(), 1000u);
    EXPECT_EQ(got[0].index.duration(), 255 * 80);
    EXPECT_EQ(got[1].index.startTime(), 1000u + 255 * 80);
    EXPECT_EQ(got[2].index.duration(), 90 * 80);
}

TEST_F(Assembler, ReleaseAllAppendsHeldMessagesInStartOrder)
{
    WordRun a(1000, false), b(1010, true);
    a.cs(commandWord(5, T, 1, 1));
    b.cs(commandWord(31, R, 1, 1)).dw(0x0001).more(); // its last word starts at 1090
    feed(entriesOf(byEnd(concat({&a, &b}))));
    EXPECT_EQ(trace.messageCount(), 0u);
    assembler->releaseAll();
    EXPECT_EQ(heads(), (std::vector<std::pair<quint16, bool>>{{0x2C21, false}, {0xF821, true}}));
    EXPECT_EQ(assembler->pendingWords(0) + assembler->pendingWords(1), 0u);
}

TEST_F(Assembler, FullBufferIsCompactedAndEveryWordArrivesOnce)
{
    // 36,000 messages of 34 words (1,224,000 words) in batches that end
    // inside messages, so the pending words of a batch are moved to the
    // front when the buffer fills.
    ASSERT_TRUE(trace.setBuffered(true));
    std::mt19937 rng(7);
    std::vector<WordRecord> batch;
    quint64 t = 1000;
    quint64 total = 0;
    std::vector<quint16> data(32);
    auto flush = [&] {
        assembler->feed(entriesOf(batch).data(), quint32(batch.size() * 2));
        ASSERT_EQ(assembler->error(), 0u);
        batch.clear();
    };
    for (unsigned m = 0; m < 36000; ++m) {
        WordRun run(t);
        run.cs(commandWord(m % 30, R, 1, 0));
        for (unsigned i = 0; i < 32; ++i)
            run.dw(quint16(m + i));
        run.cs(statusWord(m % 30), 40);
        for (const WordRecord &w : run.words) {
            if (batch.empty())
                assembler->setBaseTime(t);
            batch.push_back(w);
            if (batch.size() >= 4000 + rng() % 3000)
                flush();
        }
        t = run.end() + 100;
        total += run.size();
    }
    flush();
    ASSERT_TRUE(trace.setBuffered(false));
    EXPECT_EQ(trace.messageCount(), 36000u);
    std::vector<TraceIndexRecord> index(36000);
    ASSERT_TRUE(trace.readIndex(index.data(), 36000, 0));
    quint64 words = 0;
    std::vector<WordRecord> got(34);
    for (unsigned m = 0; m < 36000; ++m) {
        ASSERT_EQ(index[m].word_count, 34) << m;
        words += index[m].word_count;
        ASSERT_TRUE(trace.readWords(got.data(), 34, index[m].offset));
        ASSERT_EQ(got[0].busWord(), commandWord(m % 30, R, 1, 0)) << m;
        ASSERT_EQ(got[32].busWord(), quint16(m + 31)) << m;
    }
    EXPECT_EQ(words, total);
}

// More words than a bus buffer holds (40,000 messages of 34 words on bus A)
// in batches of about 5,000 words that end `cut` words after a message's
// start: 0 leaves the buffer empty after every batch, so it starts again from
// its front; 1 leaves the next message's command word pending, so the buffer
// fills and is compacted.  Every word must arrive once, in order.
void Assembler::feedInBatchesCut(unsigned cut)
{
    ASSERT_TRUE(trace.setBuffered(true));
    constexpr unsigned kMessages = 40000, kWords = 34;
    std::vector<WordRecord> words;
    std::vector<quint64> starts;
    quint64 t = 1000;
    for (unsigned m = 0; m < kMessages; ++m) {
        WordRun run(t);
        run.cs(commandWord(m % 30, R, 1, 0));
        for (unsigned i = 0; i < 32; ++i)
            run.dw(quint16(m + i));
        run.cs(statusWord(m % 30), 40);
        ASSERT_EQ(run.size(), kWords);
        words.insert(words.end(), run.words.begin(), run.words.end());
        starts.push_back(t);
        t = run.end() + 100;
    }
    std::size_t from = 0;
    while (from < words.size()) {
        const std::size_t to = std::min(words.size(), (from / kWords + 150) * kWords + cut);
        assembler->setBaseTime(starts[from / kWords]);
        feed(entriesOf(std::vector<WordRecord>(words.begin() + long(from), words.begin() + long(to))));
        ASSERT_EQ(assembler->error(), 0u) << from;
        ASSERT_EQ(assembler->pendingWords(0), to == words.size() ? 0u : cut) << from;
        from = to;
    }
    ASSERT_TRUE(trace.setBuffered(false));
    ASSERT_EQ(trace.messageCount(), quint64(kMessages));
    std::vector<TraceIndexRecord> index(kMessages);
    ASSERT_TRUE(trace.readIndex(index.data(), kMessages, 0));
    std::vector<WordRecord> got(kWords);
    for (unsigned m = 0; m < kMessages; ++m) {
        ASSERT_EQ(index[m].word_count, kWords) << m;
        ASSERT_TRUE(trace.readWords(got.data(), kWords, index[m].offset));
        ASSERT_EQ(got[0].busWord(), commandWord(m % 30, R, 1, 0)) << m;
        ASSERT_EQ(got[1].busWord(), quint16(m)) << m;
        ASSERT_EQ(got[32].busWord(), quint16(m + 31)) << m;
    }
}

TEST_F(Assembler, BufferThatEmptiesAfterEveryBatchStartsAgainAndLosesNothing)
{
    feedInBatchesCut(0);
}

TEST_F(Assembler, BufferThatNeverEmptiesIsCompactedAndLosesNothing)
{
    feedInBatchesCut(1);
}

TEST_F(Assembler, BatchThatDoesNotFitEvenAfterCompactionSetsError2)
{
    // A held message on bus A at 1000 and a million one-word messages on
    // bus B that all start after it, inside its hold time: nothing can go.
    WordRun held(1000, false);
    held.cs(commandWord(5, T, 1, 1));
    feed(entriesOf(held.words));
    const WordRecord b = wordAt(0x0BBB, false, 1010, true);
    const std::vector<FifoEntry> batch = entriesOf(std::vector<WordRecord>(100000, b));
    for (int k = 0; k < 10; ++k) {
        feed(batch);
        ASSERT_EQ(assembler->error(), 0u) << k;
    }
    EXPECT_EQ(assembler->pendingWords(1), 1000000u);
    feed(batch);
    EXPECT_EQ(assembler->error(), 2u);
    // The batch was dropped; the error stays.
    EXPECT_EQ(assembler->pendingWords(1), 1000000u);
    EXPECT_EQ(trace.messageCount(), 0u);
    feed(entriesOf({b}));
    EXPECT_EQ(assembler->error(), 2u);
}

TEST_F(Assembler, FailedAppendSetsError1)
{
    WordRun run(1000);
    run.cs(commandWord(5, T, 0, 2)).cs(statusWord(5), 40);
    trace.close(false); // appends now fail
    feed(entriesOf(run.words));
    EXPECT_EQ(assembler->error(), 1u);
}

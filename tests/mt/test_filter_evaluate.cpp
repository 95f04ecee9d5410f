// Filter evaluation over traces of hand-made messages written with
// TraceFile: one table row per switch, on a merged file and on a recording
// with its side index, forwards and in other orders.
#include "filtercontext.h"
#include "filteredtrace.h"
#include "message_trace.h"
#include "mtfilter.h"
#include "trace_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace tracetest;

namespace {

constexpr bool R = false;
constexpr bool T = true;

// The nine messages of the table (bus A unless said):
//   0  controller to terminal 5, sa 1, 2 words; first of the trace, 4 ticks
//      after time 0, so a made-up previous message would flag its pause
//   1  controller to terminal 7, sa 1, 1 word, 2 ticks after message 0:
//      its only flag is the minimum pause
//   2  bus B, terminal to terminal: receive 5 sa 1, transmit 7 sa 2, 2 words;
//      first status (7) clean, second status (5) with bit 10
//   3  bus B, no words
//   4  terminal 7 to controller, sa 1, 2 words, status with bit 10
//   5  two data words, no command word
//   6  bus B, mode command 2 to terminal 5 without a response
//   7  broadcast to sa 1, 2 words
//   8  terminal to terminal: receive 6 sa 3, transmit 9 sa 4, 1 word; first
//      status (9) with bit 0, second status (6) clean
// Formats: 1 1 3 0 2 0 4 7 3.  Error flags only on 1, 5 and 6.
std::vector<TraceMessage> tableMessages(quint64 base)
{
    std::vector<TraceMessage> m;
    const WordRun m0 = WordRun(base + 4).cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40);
    m.push_back(messageOf(m0));
    m.push_back(messageOf(WordRun(m0.end() + 2).cs(commandWord(7, R, 1, 1)).dw(0x3333).cs(statusWord(7), 40)));
    m.push_back(messageOf(WordRun(base + 30000, true)
                              .cs(commandWord(5, R, 1, 2))
                              .cs(commandWord(7, T, 2, 2))
                              .cs(statusWord(7), 40)
                              .dw(0x4444)
                              .dw(0x5555)
                              .cs(statusWord(5, 0x400), 40),
                          true));
    m.push_back(emptyMessage(base + 40000, true));
    m.push_back(messageOf(
        WordRun(base + 50000).cs(commandWord(7, T, 1, 2)).cs(statusWord(7, 0x400), 40).dw(0x6666).dw(0x7777)));
    m.push_back(messageOf(WordRun(base + 60000).dw(0x0001).dw(0x0002)));
    m.push_back(messageOf(WordRun(base + 70000, true).cs(commandWord(5, T, 0, 2)), true));
    m.push_back(messageOf(WordRun(base + 80000).cs(commandWord(31, R, 1, 2)).dw(0x8888).dw(0x9999)));
    m.push_back(messageOf(WordRun(base + 90000)
                              .cs(commandWord(6, R, 3, 1))
                              .cs(commandWord(9, T, 4, 1))
                              .cs(statusWord(9, 0x001), 40)
                              .dw(0xAAAA)
                              .cs(statusWord(6), 40)));
    return m;
}

constexpr quint64 kTableSize = 9;
// Far enough apart that no group's pause flags depend on the one before.
constexpr quint64 kGroupTicks = 200000;

void onlyAddress(CommandWordFilter &t, unsigned address)
{
    std::fill(std::begin(t.rt), std::end(t.rt), false);
    t.rt[address] = true;
}

struct Row
{
    const char *name;
    std::function<void(MtFilter &)> set;
    std::set<quint64> passing;
};

std::vector<Row> rows()
{
    return {
        {"all switches off", [](MtFilter &) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"all switches off, the viewer's own fields set",
         [](MtFilter &f) {
             f.enable_filter = true;
             f.additional = 3;
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"errors only", [](MtFilter &f) { f.errors_only = true; }, {1, 5, 6}},
        {"bus test with both buses", [](MtFilter &f) { f.check_channel = true; }, {0, 1, 2, 4, 5, 6, 7, 8}},
        {"bus A only",
         [](MtFilter &f) {
             f.check_channel = true;
             f.chB = false;
         },
         {0, 1, 4, 5, 7, 8}},
        {"bus B only",
         [](MtFilter &f) {
             f.check_channel = true;
             f.chA = false;
         },
         {2, 6}},
        {"neither bus",
         [](MtFilter &f) {
             f.check_channel = true;
             f.chA = f.chB = false;
         },
         {}},
        {"bus lists off while the bus test is off",
         [](MtFilter &f) { f.chA = f.chB = false; },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"formats 1 and 3",
         [](MtFilter &f) {
             f.check_format = true;
             std::fill(std::begin(f.accept_formats), std::end(f.accept_formats), false);
             f.accept_formats[1] = f.accept_formats[3] = true;
         },
         {0, 1, 2, 8}},
        {"formats 0 and 4",
         [](MtFilter &f) {
             f.check_format = true;
             std::fill(std::begin(f.accept_formats), std::end(f.accept_formats), false);
             f.accept_formats[0] = f.accept_formats[4] = true;
         },
         {3, 5, 6}},
        {"formats 2, 7 and 10",
         [](MtFilter &f) {
             f.check_format = true;
             std::fill(std::begin(f.accept_formats), std::end(f.accept_formats), false);
             f.accept_formats[2] = f.accept_formats[7] = f.accept_formats[10] = true;
         },
         {4, 7}},
        {"command word: address 5 only",
         [](MtFilter &f) {
             f.check_command_word = true;
             onlyAddress(f.command_word_filter[0], 5);
         },
         {0, 2, 6}},
        {"command word: address 7 only, the second word of a transfer between terminals",
         [](MtFilter &f) {
             f.check_command_word = true;
             onlyAddress(f.command_word_filter[0], 7);
         },
         {1, 2, 4}},
        {"command word: transmit only",
         [](MtFilter &f) {
             f.check_command_word = true;
             f.command_word_filter[0].tx[0] = false;
         },
         {2, 4, 6, 8}},
        {"command word: not subaddress 1",
         [](MtFilter &f) {
             f.check_command_word = true;
             f.command_word_filter[0].sa[1] = false;
         },
         {2, 6, 8}},
        {"command word: not word count or mode code 2",
         [](MtFilter &f) {
             f.check_command_word = true;
             f.command_word_filter[0].wc[2] = false;
         },
         {1, 8}},
        {"command word: fresh table", [](MtFilter &f) { f.check_command_word = true; }, {0, 1, 2, 4, 6, 7, 8}},
        {"command word: empty vector",
         [](MtFilter &f) {
             f.check_command_word = true;
             f.command_word_filter.clear();
         },
         {0, 1, 2, 4, 6, 7, 8}},
        {"command word: a second element that would refuse everything",
         [](MtFilter &f) {
             f.check_command_word = true;
             f.command_word_filter.resize(2);
             std::fill(std::begin(f.command_word_filter[1].rt), std::end(f.command_word_filter[1].rt), false);
             std::fill(std::begin(f.command_word_filter[1].tx), std::end(f.command_word_filter[1].tx), false);
         },
         {0, 1, 2, 4, 6, 7, 8}},
        {"command word: a second element that would accept address 7",
         [](MtFilter &f) {
             f.check_command_word = true;
             onlyAddress(f.command_word_filter[0], 5);
             f.command_word_filter.resize(2);
         },
         {0, 2, 6}},
        {"status bit 10: in the first response, or in the second",
         [](MtFilter &f) {
             f.check_status_bits = true;
             f.status_bits = 0x0400;
         },
         {2, 4}},
        {"status bit 0: the second response is not tested when the first has it",
         [](MtFilter &f) {
             f.check_status_bits = true;
             f.status_bits = 0x0001;
         },
         {8}},
        {"status bits, default mask", [](MtFilter &f) { f.check_status_bits = true; }, {2, 4, 8}},
        {"status bits, an address bit in the mask",
         [](MtFilter &f) {
             f.check_status_bits = true;
             f.status_bits = 0x1000; // set in addresses 6 and 7, clear in 5 and 9
         },
         {1, 2, 4, 8}},
        {"errors only on bus B",
         [](MtFilter &f) {
             f.errors_only = true;
             f.check_channel = true;
             f.chA = false;
         },
         {6}},
        {"every switch on",
         [](MtFilter &f) {
             f.errors_only = f.check_channel = f.check_format = f.check_command_word = f.check_status_bits = true;
         },
         {}},
    };
}

class FilterEvaluate : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    // A trace of `groups` copies of the table, merged or with its side index.
    QString write(quint64 groups, const TraceInfo *info = nullptr)
    {
        std::vector<TraceMessage> all;
        for (quint64 g = 0; g < groups; ++g) {
            const std::vector<TraceMessage> group = tableMessages(g * kGroupTicks);
            all.insert(all.end(), group.begin(), group.end());
        }
        const QString path = dir_.filePath(QStringLiteral("table.zort"));
        EXPECT_TRUE(writeTrace(path, all, GetParam(), info));
        return path;
    }

    QTemporaryDir dir_;
};

std::string passingText(const std::set<quint64> &s)
{
    std::string text;
    for (quint64 n : s)
        text += std::to_string(n) + " ";
    return text;
}

} // namespace

TEST_P(FilterEvaluate, OneRowPerSwitch)
{
    TraceFile file;
    ASSERT_TRUE(file.open(write(1)));
    ASSERT_EQ(file.messageCount(), kTableSize);
    for (const Row &row : rows()) {
        MtFilter filter;
        row.set(filter);
        FilterContext context(&file, &filter);
        std::set<quint64> passing;
        for (quint64 n = 0; n < kTableSize; ++n) {
            if (context.evaluate(n))
                passing.insert(n);
        }
        EXPECT_EQ(passingText(passing), passingText(row.passing)) << row.name;

        // Each message on its own, with nothing read ahead.
        std::set<quint64> alone;
        for (quint64 n = 0; n < kTableSize; ++n) {
            if (FilterContext(&file, &filter).evaluate(n))
                alone.insert(n);
        }
        EXPECT_EQ(passingText(alone), passingText(row.passing)) << row.name << ", one context per message";
    }
}

TEST_P(FilterEvaluate, LongTracesGiveTheSameAnswersInAnyOrder)
{
    // More messages than one read ahead holds, so walks cross its edges.
    const quint64 groups = 2 * FilterContext::kIndexWindow / kTableSize + 7;
    TraceFile file;
    ASSERT_TRUE(file.open(write(groups)));
    const quint64 total = file.messageCount();
    ASSERT_EQ(total, groups * kTableSize);
    for (const Row &row : rows()) {
        MtFilter filter;
        row.set(filter);
        auto expected = [&](quint64 n) { return row.passing.count(n % kTableSize) != 0; };

        FilterContext forward(&file, &filter);
        quint64 wrong = 0;
        for (quint64 n = 0; n < total; ++n)
            wrong += forward.evaluate(n) != expected(n) ? 1 : 0;
        FilterContext backward(&file, &filter);
        for (quint64 n = total; n-- > 0;)
            wrong += backward.evaluate(n) != expected(n) ? 1 : 0;
        // Strides that jump over the read ahead and back into it.
        FilterContext jumping(&file, &filter);
        for (quint64 k = 0; k < total; ++k) {
            const quint64 n = (k * 1031) % total;
            wrong += jumping.evaluate(n) != expected(n) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << row.name;
    }
}

TEST_P(FilterEvaluate, MessagesThatCannotBeReadDoNotPass)
{
    TraceFile file;
    ASSERT_TRUE(file.open(write(1)));
    const MtFilter all;
    FilterContext context(&file, &all);
    EXPECT_TRUE(context.evaluate(kTableSize - 1));
    EXPECT_FALSE(context.evaluate(kTableSize));
    EXPECT_FALSE(context.evaluate(kTableSize + 1000));
    // What a filtered view hands out for an entry it cannot read.
    EXPECT_FALSE(context.evaluate(AbstractFilteredTrace::kInvalidMessage));
    EXPECT_FALSE(context.evaluate(AbstractFilteredTrace::kInvalidMessage - 1));
    EXPECT_TRUE(context.evaluate(0));

    // A closed trace: nothing can be read.
    file.close(false);
    FilterContext closed(&file, &all);
    EXPECT_FALSE(closed.evaluate(0));
    FilterContext none(nullptr, &all);
    EXPECT_FALSE(none.evaluate(0));
}

TEST_P(FilterEvaluate, TheTraceInfoSetsTheDecoder)
{
    // With no minimum pause before a command word, message 1 has no flag.
    TraceInfo info;
    info.min_pause_cw = 0;
    info.mc_dis = 1;
    TraceFile file;
    ASSERT_TRUE(file.open(write(1, &info)));
    MtFilter errors;
    errors.errors_only = true;
    FilterContext context(&file, &errors);
    EXPECT_EQ(context.settings().min_pause_cw, 0u);
    EXPECT_EQ(context.settings().mc_dis, 1);
    EXPECT_FALSE(context.evaluate(1));
    EXPECT_TRUE(context.evaluate(5));
}

INSTANTIATE_TEST_SUITE_P(Files, FilterEvaluate, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Merged") : std::string("SideIndex");
                         });

TEST(FilterEvaluateInfo, AnInfoBlockThatCannotBeReadLeavesTheDefaults)
{
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noinfo.zort"));
    TraceInfo info;
    info.min_pause_cw = 0;
    info.min_pause_sw = 0;
    info.response_timeout = 1000;
    info.bm_brcst_dis = 1;
    info.mc_dis = 1;
    ASSERT_TRUE(writeTrace(path, tableMessages(0), true, &info));
    // The header's info offset (bytes 6-7) now points past the end of the file.
    QByteArray bytes = readFile(path);
    ASSERT_GT(bytes.size(), 56);
    ASSERT_LT(bytes.size(), 0xFFFF);
    bytes[6] = char(0xFF);
    bytes[7] = char(0xFF);
    ASSERT_TRUE(writeFile(path, bytes));

    TraceFile file;
    ASSERT_TRUE(file.open(path));
    TraceInfo probe;
    ASSERT_FALSE(file.readInfo(probe));
    MtFilter errors;
    errors.errors_only = true;
    FilterContext context(&file, &errors);
    EXPECT_EQ(context.settings().min_pause_cw, 16u);
    EXPECT_EQ(context.settings().min_pause_sw, 16u);
    EXPECT_EQ(context.settings().response_timeout, 14u);
    EXPECT_EQ(context.settings().bm_brcst_dis, 0);
    EXPECT_EQ(context.settings().mc_dis, 0);
    // The default minimum pause of 16 ticks flags message 1 again.
    EXPECT_TRUE(context.evaluate(1));
    EXPECT_FALSE(context.evaluate(0));
}

TEST(FilterEvaluateCommandWord, MatchesUsesElementZeroOnly)
{
    MtFilter filter;
    FilterContext context(nullptr, &filter);
    struct Case
    {
        quint16 word;
        bool onlyRt5Tx;
    };
    // onlyRt5Tx: element 0 accepts address 5 transmitting, any subaddress
    // but 31, any count but 0 (32 words).
    const Case cases[] = {
        {0x2C22, true},  // 5 T sa 1 wc 2
        {0x2822, false}, // 5 R
        {0x3C22, false}, // 7 T
        {0x2FE2, false}, // 5 T sa 31
        {0x2C20, false}, // 5 T wc 0 (32 words)
        {0x2C3F, true},  // 5 T sa 1 wc 31
        {0xFFFF, false}, // 31 T sa 31 wc 31
        {0x0000, false}, // 0 R sa 0 wc 0
    };
    CommandWordFilter &t = filter.command_word_filter[0];
    for (const Case &c : cases)
        EXPECT_TRUE(context.matchesCommandWord(c.word)) << "fresh table " << std::hex << c.word;
    onlyAddress(t, 5);
    t.tx[0] = false;
    t.sa[31] = false;
    t.wc[0] = false;
    for (const Case &c : cases)
        EXPECT_EQ(context.matchesCommandWord(c.word), c.onlyRt5Tx) << std::hex << c.word;
    filter.command_word_filter.push_back(CommandWordFilter());
    for (const Case &c : cases)
        EXPECT_EQ(context.matchesCommandWord(c.word), c.onlyRt5Tx) << "second element " << std::hex << c.word;
    filter.command_word_filter.clear();
    for (const Case &c : cases)
        EXPECT_TRUE(context.matchesCommandWord(c.word)) << "empty vector " << std::hex << c.word;
}

TEST(FilterEvaluateEmpty, AMessageWithoutWordsIsReadLikeAnyOther)
{
    // Last in the trace, so nothing after it is read along with it.
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.zort"));
    ASSERT_TRUE(writeTrace(
        path,
        {messageOf(WordRun(1000).cs(commandWord(5, R, 1, 1)).dw(1).cs(statusWord(5), 40)), emptyMessage(20000, false)},
        true));
    TraceFile file;
    ASSERT_TRUE(file.open(path));
    const MtFilter all;
    EXPECT_TRUE(FilterContext(&file, &all).evaluate(1));
    MtFilter bus;
    bus.check_channel = true;
    EXPECT_FALSE(FilterContext(&file, &bus).evaluate(1));
    EXPECT_TRUE(FilterContext(&file, &bus).evaluate(0));
}

// The trace viewer's prepared messages over traces of hand-made messages
// written with TraceFile: a message handed out again from those kept is the
// message prepared afresh (words, decoded form, text and height), whatever
// the order of the moves, the layout and the number kept; a message is
// typeset once while it stays kept, also while its recording grows; a
// changed layout is never answered from what was kept.
#include "message_trace.h"
#include "trace_test_util.h"
#include "tracemessagepreparer.h"
#include "tracetextformatter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tracetest;

namespace {

constexpr bool R = false;

void ensureGuiApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "mt_tracemessagepreparer";
        static char *argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

// Message i: a command word, i % 7 data words (the first of one in every 11
// messages after a long pause) and a status word after a pause that grows with i, on bus
// B for every third; every fifth has no words at all.  `shift` moves every
// start, as another recording would.
std::vector<TraceMessage> messages(unsigned count, quint64 shift = 0)
{
    std::vector<TraceMessage> all;
    for (unsigned i = 0; i < count; ++i) {
        const quint64 start = 1000 + shift + quint64(i) * (2000 + i % 3);
        const bool busB = i % 3 == 0;
        if (i % 5 == 4) {
            all.push_back(emptyMessage(start, busB));
            continue;
        }
        WordRun run(start, busB);
        run.cs(commandWord(5, R, 1, i % 7));
        for (unsigned k = 0; k < i % 7; ++k)
            run.dw(quint16(i * 16 + k + shift), i % 11 == 3 && k == 0 ? 900 : 0);
        run.cs(statusWord(5), 40 + i % 9);
        all.push_back(messageOf(run, busB));
    }
    return all;
}

// Empty when alike, else what differs.
std::string difference(const trace::PreparedMessage *a, const trace::PreparedMessage *b, unsigned words)
{
    if (!a || !b)
        return a == b ? std::string() : std::string("one is missing");
    if (a->height != b->height)
        return "height " + std::to_string(a->height) + " / " + std::to_string(b->height);
    if (a->document->toHtml() != b->document->toHtml())
        return "text";
    const DecodedMessage &x = a->decoded;
    const DecodedMessage &y = b->decoded;
    if (x.start != y.start || x.word_count != y.word_count || x.flags != y.flags || x.status != y.status
        || x.format != y.format || x.word_flags != y.word_flags)
        return "decoded form";
    for (int s = 0; s < 3; ++s) {
        if (x.segments[s].first != y.segments[s].first || x.segments[s].count != y.segments[s].count
            || x.segments[s].flags != y.segments[s].flags)
            return "segment " + std::to_string(s);
    }
    for (unsigned w = 0; w < (words ? words : 1); ++w) {
        if (a->words[w].word != b->words[w].word || a->words[w].stamp != b->words[w].stamp)
            return "word " + std::to_string(w);
    }
    return std::string();
}

struct Moves
{
    const char *name;
    // The message numbers asked for, in order, of a trace of 120.
    std::vector<quint64> (*numbers)();
    // How many the kept preparer typesets, with 96 kept and with 4.
    quint64 typeset96;
    quint64 typeset4;
};

std::vector<quint64> forward()
{
    std::vector<quint64> n;
    for (quint64 i = 0; i < 120; ++i)
        n.push_back(i);
    return n;
}

// A page of 30 down and back up three times.
std::vector<quint64> backAndForth()
{
    std::vector<quint64> n;
    for (int round = 0; round < 3; ++round) {
        for (quint64 i = 40; i < 70; ++i)
            n.push_back(i);
        for (quint64 i = 70; i-- > 40;)
            n.push_back(i);
    }
    return n;
}

// Every message twice in a row (a box measured, then prepared for the page).
std::vector<quint64> twice()
{
    std::vector<quint64> n;
    for (quint64 i = 0; i < 120; ++i) {
        n.push_back(i);
        n.push_back(i);
    }
    return n;
}

// Jumps of 37 round the first 60 messages, four times over.
std::vector<quint64> strides()
{
    std::vector<quint64> n;
    for (quint64 k = 0; k < 240; ++k)
        n.push_back((k * 37) % 60);
    return n;
}

const Moves kMoves[] = {
    {"forward", forward, 120, 120},
    {"back_and_forth", backAndForth, 30, 160},
    {"twice", twice, 120, 120},
    {"strides", strides, 60, 240},
};

class PreparerMoves : public ::testing::TestWithParam<std::tuple<Moves, int>>
{};

TEST_P(PreparerMoves, KeptMessagesAreThoseMadeAfresh)
{
    ensureGuiApp();
    const Moves moves = std::get<0>(GetParam());
    const int layout = std::get<1>(GetParam());
    const std::vector<TraceMessage> written = messages(120);
    ReadBackTrace trace;
    ASSERT_TRUE(trace.write(written, true));
    TraceFile &file = trace.file;
    const TraceDecoderSettings settings;
    TraceTextFormatter formatter;
    formatter.setLayout(layout);
    formatter.setBaseTime(1600000000000);
    const TraceTypesetter typesetter;
    TraceMessagePreparer fresh(&file, &settings, &formatter, &typesetter, 0);
    TraceMessagePreparer kept(&file, &settings, &formatter, &typesetter);
    TraceMessagePreparer few(&file, &settings, &formatter, &typesetter, 4);
    const std::vector<quint64> numbers = moves.numbers();
    for (quint64 n : numbers) {
        const auto made = fresh.prepare(n);
        ASSERT_NE(made, nullptr) << n;
        const unsigned words = unsigned(written[n].words.size());
        EXPECT_EQ(difference(kept.prepare(n).get(), made.get(), words), "") << moves.name << " message " << n;
        EXPECT_EQ(difference(few.prepare(n).get(), made.get(), words), "") << moves.name << " message " << n;
        EXPECT_LE(few.kept(), 4u);
    }
    EXPECT_EQ(fresh.typesetCount(), numbers.size());
    EXPECT_EQ(kept.typesetCount(), moves.typeset96) << moves.name;
    EXPECT_EQ(few.typesetCount(), moves.typeset4) << moves.name;
}

INSTANTIATE_TEST_SUITE_P(Moves, PreparerMoves, ::testing::Combine(::testing::ValuesIn(kMoves), ::testing::Values(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<Moves, int>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_layout"
                                    + std::to_string(std::get<1>(info.param));
                         });

TEST(Preparer, AnotherLayoutIsMadeAfresh)
{
    ensureGuiApp();
    ReadBackTrace trace;
    ASSERT_TRUE(trace.write(messages(30), true));
    TraceFile &file = trace.file;
    const TraceDecoderSettings settings;
    TraceTextFormatter formatter;
    const TraceTypesetter typesetter;
    TraceMessagePreparer kept(&file, &settings, &formatter, &typesetter);
    TraceMessagePreparer fresh(&file, &settings, &formatter, &typesetter, 0);
    const auto check = [&](const char *step) {
        for (quint64 n = 0; n < 30; ++n) {
            const auto made = fresh.prepare(n);
            ASSERT_NE(made, nullptr) << step << " " << n;
            EXPECT_EQ(difference(kept.prepare(n).get(), made.get(), made->decoded.word_count), "")
                << step << " message " << n;
        }
    };
    check("first");
    EXPECT_EQ(kept.typesetCount(), 30u);
    check("again");
    EXPECT_EQ(kept.typesetCount(), 30u);

    // The text of every message changes with the layout.
    formatter.setLayout(2);
    check("layout 2");
    EXPECT_EQ(kept.typesetCount(), 60u);
    formatter.setLayout(0);
    check("layout 0 again");
    EXPECT_EQ(kept.typesetCount(), 60u);

    kept.forget();
    EXPECT_EQ(kept.kept(), 0u);
    check("forgotten");
    EXPECT_EQ(kept.typesetCount(), 90u);
}

// A recording read while it grows, as the viewer follows it: the messages
// kept before an append are those made afresh after it.
TEST(Preparer, AGrowingRecordingKeepsItsMessages)
{
    ensureGuiApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.zort"));
    const std::vector<TraceMessage> written = messages(40);
    TraceFile file;
    ASSERT_TRUE(file.create(path));
    const TraceDecoderSettings settings;
    TraceTextFormatter formatter;
    const TraceTypesetter typesetter;
    TraceMessagePreparer kept(&file, &settings, &formatter, &typesetter);
    quint64 appended = 0;
    for (quint64 upTo : {1u, 2u, 10u, 11u, 40u}) {
        for (; appended < upTo; ++appended) {
            const TraceMessage &m = written[appended];
            ASSERT_TRUE(file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus));
        }
        ASSERT_EQ(file.messageCount(), upTo);
        TraceMessagePreparer fresh(&file, &settings, &formatter, &typesetter, 0);
        for (quint64 n = 0; n < upTo; ++n) {
            const auto made = fresh.prepare(n);
            ASSERT_NE(made, nullptr) << upTo << " " << n;
            EXPECT_EQ(difference(kept.prepare(n).get(), made.get(), unsigned(written[n].words.size())), "")
                << upTo << " written, message " << n;
        }
        EXPECT_EQ(kept.typesetCount(), upTo);
    }
}

TEST(Preparer, WhatCannotBeReadIsNotPrepared)
{
    ensureGuiApp();
    ReadBackTrace trace;
    ASSERT_TRUE(trace.write(messages(10), true));
    TraceFile &file = trace.file;
    const TraceDecoderSettings settings;
    TraceTextFormatter formatter;
    const TraceTypesetter typesetter;
    for (std::size_t capacity : {std::size_t(0), TraceMessagePreparer::kCapacity}) {
        TraceMessagePreparer preparer(&file, &settings, &formatter, &typesetter, capacity);
        EXPECT_EQ(preparer.prepare(10), nullptr);
        EXPECT_EQ(preparer.prepare(~quint64(0)), nullptr);
        ASSERT_NE(preparer.prepare(4), nullptr);
        EXPECT_EQ(preparer.prepare(4)->decoded.word_count, 0u);
    }
    TraceMessagePreparer none(nullptr, &settings, &formatter, &typesetter);
    EXPECT_EQ(none.prepare(0), nullptr);
}

} // namespace

// The one reader of a trace's messages over traces of hand-made messages
// written with TraceFile: every message's words and the summary of the one
// before it, whatever the order of the reads and the size of the windows,
// on a merged file and on a recording with its side index; messages that
// cannot be read and messages without words.
#include "message_trace.h"
#include "trace_test_util.h"
#include "tracemessagereader.h"


#include <gtest/gtest.h>

#include <vector>

using namespace tracetest;

namespace {

constexpr bool R = false;

// Message i: a command word, i % 7 data words and a status word, on bus B
// for every third; every fifth has no words at all.
std::vector<TraceMessage> messages(unsigned count)
{
    std::vector<TraceMessage> all;
    for (unsigned i = 0; i < count; ++i) {
        const quint64 start = 1000 + quint64(i) * 2000;
        const bool busB = i % 3 == 0;
        if (i % 5 == 4) {
            all.push_back(emptyMessage(start, busB));
            continue;
        }
        WordRun run(start, busB);
        run.cs(commandWord(5, R, 1, i % 7));
        for (unsigned k = 0; k < i % 7; ++k)
            run.dw(quint16(i * 16 + k));
        run.cs(statusWord(5), 40);
        all.push_back(messageOf(run, busB));
    }
    return all;
}

struct Order
{
    const char *name;
    quint32 indexWindow;
    quint32 wordWindow;
    // The n-th read, of `count` messages.
    quint64 (*at)(quint64 k, quint64 count);
};

class TraceReaderOrders : public ::testing::TestWithParam<std::tuple<Order, bool>>
{};

TEST_P(TraceReaderOrders, EveryMessageAsWritten)
{
    ensureApp();
    const Order order = std::get<0>(GetParam());
    const bool merged = std::get<1>(GetParam());
    const std::vector<TraceMessage> written = messages(700);
    ReadBackTrace trace;
    ASSERT_TRUE(trace.write(written, merged));
    TraceFile &file = trace.file;
    const TraceDecoderSettings settings;
    TraceMessageReader reader(&file, &settings, order.indexWindow, order.wordWindow);
    ReadMessage message;
    quint64 wrong = 0;
    for (quint64 k = 0; k < written.size(); ++k) {
        const quint64 n = order.at(k, written.size());
        ASSERT_EQ(reader.read(n, message), TraceMessageReader::Status::Read) << order.name << " message " << n;
        const TraceMessage &m = written[n];
        bool same = message.number == n && message.record.word_count == m.words.size() && message.words != nullptr;
        for (std::size_t w = 0; same && w < m.words.size(); ++w)
            same = message.words[w].word == m.words[w].word && message.words[w].stamp == m.words[w].stamp;
        same = same && message.hasPrevious == (n > 0) && (n > 0) == (message.previousOrNull() != nullptr);
        if (same && n > 0) {
            const TraceMessage &before = written[n - 1];
            same = message.previous.start == before.start && message.previous.duration == before.duration
                   && message.previous.bus == before.bus && message.previous.word_count == before.words.size();
        }
        // What a message decodes to: its own words, never more.
        same = same && message.decoded.word_count <= m.words.size();
        wrong += same ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u) << order.name;
}

const Order kOrders[] = {
    {"forward", TraceMessageReader::kIndexWindow, TraceMessageReader::kWordWindow,
     [](quint64 k, quint64) { return k; }},
    {"backward", TraceMessageReader::kIndexWindow, TraceMessageReader::kWordWindow,
     [](quint64 k, quint64 count) { return count - 1 - k; }},
    {"strides", 64, 4096, [](quint64 k, quint64 count) { return (k * 131) % count; }},
    {"smallest windows forward", 2, 255, [](quint64 k, quint64) { return k; }},
    {"smallest windows backward", 2, 255, [](quint64 k, quint64 count) { return count - 1 - k; }},
};

INSTANTIATE_TEST_SUITE_P(Orders, TraceReaderOrders, ::testing::Combine(::testing::ValuesIn(kOrders), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Order, bool>> &info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char &c : name)
                                 c = c == ' ' ? '_' : c;
                             return name + (std::get<1>(info.param) ? "_merged" : "_recording");
                         });

TEST(TraceReader, WhatCannotBeReadSaysSo)
{
    ensureApp();
    ReadBackTrace trace;
    ASSERT_TRUE(trace.write(messages(10), true));
    TraceFile &file = trace.file;
    const TraceDecoderSettings settings;
    TraceMessageReader reader(&file, &settings);
    ReadMessage message;
    EXPECT_EQ(reader.read(10, message), TraceMessageReader::Status::Unreadable);
    EXPECT_EQ(reader.read(~quint64(0), message), TraceMessageReader::Status::Unreadable);
    EXPECT_EQ(reader.read(9, message), TraceMessageReader::Status::Read);
    // A message without words points at one empty record.
    ASSERT_EQ(reader.read(4, message), TraceMessageReader::Status::Read);
    EXPECT_EQ(message.record.word_count, 0u);
    ASSERT_NE(message.words, nullptr);
    file.close(false);
    TraceMessageReader closed(&file, &settings);
    EXPECT_EQ(closed.read(0, message), TraceMessageReader::Status::Unreadable);
    TraceMessageReader none(nullptr, &settings);
    EXPECT_EQ(none.read(0, message), TraceMessageReader::Status::Unreadable);
}

} // namespace

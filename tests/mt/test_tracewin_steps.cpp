// The trace viewer's stepping rules over tables of cases, without a window:
// when a burst of a followed recording is shown, where the search steps and
// when it asks to wrap, the moves of the keys and the slider's actions, and
// what the words table shows of a message.
#include "tracefollow.h"
#include "tracesearchwalk.h"
#include "tracewinrules.h"
#include "tracewords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct FollowCase
{
    bool following;
    bool waiting;
    qint64 sinceMs;
    bool now;
    int waitMs;
};

TEST(TraceFollow, WhenABurstIsShown)
{
    const FollowCase cases[] = {
        // Not following: every burst moves the slider at once.
        {false, false, -1, true, -1},
        {false, true, 10, true, -1},
        {false, false, 10, true, -1},
        // Following: the first burst at once, later ones within the period
        // wait for what is left of it, and none while the timer runs.
        {true, false, -1, true, -1},
        {true, false, 0, false, 250},
        {true, false, 10, false, 240},
        {true, false, 249, false, 1},
        {true, false, 250, false, 0},
        {true, false, 251, true, -1},
        {true, false, 5000, true, -1},
        {true, true, -1, false, -1},
        {true, true, 10, false, -1},
        {true, true, 5000, false, -1},
    };
    for (const FollowCase &c : cases) {
        const TraceFollow::Decision d = TraceFollow::decide(c.following, c.waiting, c.sinceMs);
        EXPECT_EQ(d.now, c.now) << c.following << c.waiting << " " << c.sinceMs;
        EXPECT_EQ(d.waitMs, c.waitMs) << c.following << c.waiting << " " << c.sinceMs;
    }
}

struct SearchCase
{
    const char *name;
    quint64 count;
    quint64 start;
    std::set<quint64> matching;
    // The answer to each question whether to go on from the start.
    std::vector<bool> wraps;
    // Expected: the steps as letters (F found, N none matches, E at the
    // end, M moved) with the progress after each move, and where it ends.
    std::string steps;
    quint64 position;
    quint64 resumeAt;
};

TEST(TraceSearchWalk, StepsRoundTheView)
{
    const SearchCase cases[] = {
        {"the start matches", 10, 4, {4, 6}, {}, "F", 4, 5},
        {"the next match", 10, 4, {6}, {}, "M1M2F", 6, 7},
        {"none from 0", 4, 0, {}, {}, "M1M2M3N", 3, 0},
        {"wrap to a match", 8, 6, {5}, {true}, "M1E2M3M4M5M6M7F", 5, 6},
        {"wrap refused", 8, 6, {5}, {false}, "M1E", 8, 1},
        {"none after a wrap", 5, 3, {}, {true}, "M1E2M3M4N", 2, 3},
        {"a start past the view starts over", 5, 9, {2}, {}, "M1M2F", 2, 3},
        {"one message matching", 1, 0, {0}, {}, "F", 0, 0},
        {"one message, none", 1, 0, {}, {}, "N", 0, 0},
        {"the last matches", 6, 2, {5}, {}, "M1M2M3F", 5, 0},
    };
    for (const SearchCase &c : cases) {
        TraceSearchWalk walk(c.count, c.start);
        std::string steps;
        std::size_t question = 0;
        bool done = false;
        for (int guard = 0; !done && guard < 100; ++guard) {
            switch (walk.step([&](quint64 i) { return c.matching.count(i) > 0; })) {
            case TraceSearchWalk::Step::Found:
                steps += 'F';
                done = true;
                break;
            case TraceSearchWalk::Step::NoneMatches:
                steps += 'N';
                done = true;
                break;
            case TraceSearchWalk::Step::AtEnd:
                steps += 'E';
                if (question >= c.wraps.size() || !c.wraps[question++]) {
                    done = true;
                    break;
                }
                walk.wrap();
                steps += std::to_string(walk.examined());
                break;
            case TraceSearchWalk::Step::Moved:
                steps += 'M' + std::to_string(walk.examined());
                break;
            }
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(walk.position(), c.position) << c.name;
        EXPECT_EQ(walk.resumeAt(), c.resumeAt % c.count) << c.name;
    }
}

TEST(TraceMoves, KeysAndSliderActions)
{
    using Move = TracePager::Move;
    const std::pair<int, Move> keys[] = {
        {Qt::Key_Home, Move::Home},     {Qt::Key_End, Move::End},       {Qt::Key_Up, Move::StepUp},
        {Qt::Key_Down, Move::StepDown}, {Qt::Key_PageUp, Move::PageUp}, {Qt::Key_PageDown, Move::PageDown},
        {Qt::Key_Left, Move::None},     {Qt::Key_Right, Move::None},    {Qt::Key_S, Move::None},
        {Qt::Key_Space, Move::None},    {Qt::Key_Return, Move::None},
    };
    for (const auto &k : keys)
        EXPECT_EQ(tracewinrules::moveForKey(k.first), k.second) << k.first;

    struct Action
    {
        int action;
        int value;
        int position;
        Move move;
    };
    const Action actions[] = {
        {tracewinrules::SLIDER_NO_ACTION, 5, 5, Move::None},
        {tracewinrules::SLIDER_STEP_ADD, 5, 6, Move::StepDown},
        {tracewinrules::SLIDER_STEP_SUB, 5, 4, Move::StepUp},
        {tracewinrules::SLIDER_PAGE_ADD, 5, 15, Move::PageDown},
        {tracewinrules::SLIDER_PAGE_SUB, 5, 0, Move::PageUp},
        {tracewinrules::SLIDER_TO_MINIMUM, 5, 0, Move::None},
        {tracewinrules::SLIDER_TO_MAXIMUM, 5, 999, Move::None},
        // The handle moved (a wheel turn, a drag): two lines its way.
        {tracewinrules::SLIDER_MOVE, 5, 8, Move::LinesDown},
        {tracewinrules::SLIDER_MOVE, 5, 2, Move::LinesUp},
        {tracewinrules::SLIDER_MOVE, 5, 5, Move::None},
    };
    for (const Action &a : actions)
        EXPECT_EQ(tracewinrules::moveForSliderAction(a.action, a.value, a.position), a.move) << a.action;
}

// A hand-made prepared message: its words (C: command/status sync, D: data)
// and the decoder's segments as first/count pairs; `flagged` words have
// flags, and `flagsFor` words have a flag entry at all.
trace::PreparedMessage preparedOf(const std::string &kinds, std::vector<std::pair<int, int>> segments,
                                  std::set<int> flagged, int flagsFor = -1)
{
    trace::PreparedMessage m;
    const int n = int(kinds.size());
    m.words.reset(new WordRecord[n ? n : 1]);
    for (int i = 0; i < n; ++i) {
        m.words[i].word = quint32(0x1000 + i) | (kinds[size_t(i)] == 'C' ? WordRecord::CS_DS : 0u);
        m.decoded.word_flags.push_back(flagged.count(i) ? 4 : 0);
    }
    if (flagsFor >= 0)
        m.decoded.word_flags.resize(size_t(flagsFor));
    m.decoded.word_count = quint16(n);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        m.decoded.segments[s].first = quint16(segments[s].first);
        m.decoded.segments[s].count = quint16(segments[s].second);
    }
    return m;
}

struct WordsCase
{
    const char *name;
    trace::PreparedMessage message;
    std::vector<QString> labels;
    std::set<int> flagged;
};

TEST(TraceWords, RowsOfAMessage)
{
    const QString cs = QStringLiteral("КС   ");
    const QString os = QStringLiteral("ОС   ");
    const auto dw = [](int n) { return QStringLiteral("СД %1 ").arg(n); };
    WordsCase cases[] = {
        {"receive: command, two data, status", preparedOf("CDDC", {{0, 3}, {3, 1}}, {}), {cs, dw(1), dw(2), os}, {}},
        {"transmit: command, status, data", preparedOf("CCDD", {{0, 1}, {1, 3}}, {3}), {cs, os, dw(1), dw(2)}, {3}},
        {"terminal to terminal",
         preparedOf("CCCDDC", {{0, 2}, {2, 3}, {5, 1}}, {0}),
         {QStringLiteral("КС 1 "), QStringLiteral("КС 2 "), os, dw(1), dw(2), os},
         {0}},
        {"a response without its status word", preparedOf("CDD", {{0, 1}, {1, 2}}, {1}), {cs, dw(1), dw(2)}, {1}},
        {"words outside the parts", preparedOf("CDD", {{0, 1}}, {}), {cs, QString(), QString()}, {}},
        {"fewer flags than words", preparedOf("CDDC", {{0, 3}, {3, 1}}, {}, 2), {cs, dw(1)}, {}},
        {"no words", preparedOf("", {}, {}), {}, {}},
    };
    for (WordsCase &c : cases) {
        const std::vector<trace::WordsRow> rows = trace::wordsRowsOf(&c.message);
        ASSERT_EQ(rows.size(), c.labels.size()) << c.name;
        EXPECT_EQ(trace::wordRows(c.message), int(c.labels.size())) << c.name;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].label, c.labels[r]) << c.name << " row " << r;
            EXPECT_EQ(trace::wordLabel(c.message, int(r)), c.labels[r]) << c.name << " row " << r;
            EXPECT_EQ(rows[r].value, quint16(0x1000 + r)) << c.name << " row " << r;
            EXPECT_EQ(rows[r].command, (c.message.words[r].word & WordRecord::CS_DS) != 0) << c.name << " row " << r;
            EXPECT_EQ(rows[r].flagged, c.flagged.count(int(r)) > 0) << c.name << " row " << r;
        }
    }
    EXPECT_TRUE(trace::wordsRowsOf(nullptr).empty());
}

} // namespace

namespace {

TEST(TraceSearchDialog, HowFarItMoves)
{
    const struct
    {
        int tableLeft, dialogLeft, dialogRight, screenWidth;
        int shift;
    } cases[] = {
        // Up to the words table's left edge.
        {900, 400, 700, 1920, 500},
        // Up to the screen's right edge.
        {900, 400, 700, 1000, 300},
        // Already right of the table, or at the screen's edge: no move.
        {300, 400, 700, 1920, -100},
        {400, 400, 700, 1920, 0},
        {900, 400, 1000, 1000, 0},
        {900, 400, 1100, 1000, -100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tracewinrules::searchDialogShift(c.tableLeft, c.dialogLeft, c.dialogRight, c.screenWidth), c.shift)
            << c.tableLeft << " " << c.dialogLeft << " " << c.dialogRight << " " << c.screenWidth;
}

TEST(TraceWords, TheTableShowsTheSameRows)
{
    const std::vector<trace::WordsRow> a{{QStringLiteral("КС   "), 0x0821, true, false}};
    std::vector<trace::WordsRow> b = a;
    b[0].flagged = true;
    trace::ShownWords shown;
    EXPECT_FALSE(shown.same({}));
    EXPECT_FALSE(shown.same(a));
    shown.take(a);
    EXPECT_TRUE(shown.same(a));
    EXPECT_FALSE(shown.same(b));
    EXPECT_FALSE(shown.same({}));
    shown.forget();
    EXPECT_FALSE(shown.same(a));
    shown.take({});
    EXPECT_TRUE(shown.same({}));
}

} // namespace

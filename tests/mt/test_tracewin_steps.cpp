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

TEST(TraceSearchDialog, BesideThePage)
{
    const QRect screen(0, 0, 1366, 768);
    const QRect page(300, 100, 200, 500);
    const struct
    {
        QRect dialog;
        QRect placed;
    } cases[] = {
        // Right of the page where it fits there.
        {QRect(350, 80, 600, 500), QRect(500, 80, 600, 500)},
        {QRect(350, 80, 290, 500), QRect(500, 80, 290, 500)},
        {QRect(350, 80, 866, 500), QRect(500, 80, 866, 500)},
        {QRect(350, 80, 867, 500), QRect(350, 80, 867, 500)},
        // Too wide for either side: where it was.
        {QRect(100, 10, 900, 700), QRect(100, 10, 900, 700)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tracewinrules::searchDialogBesidePage(c.dialog, page, screen), c.placed)
            << c.dialog.x() << "," << c.dialog.y() << " " << c.dialog.width() << "x" << c.dialog.height();

    // Only the left side has room for a narrow dialog of a page at the right.
    EXPECT_EQ(tracewinrules::searchDialogBesidePage(QRect(900, 80, 250, 300), QRect(1000, 0, 300, 700), screen),
              QRect(750, 80, 250, 300));
}

TEST(TraceSearchDialog, OffTheFoundMessage)
{
    // A 1024 x 600 screen with the page 190 px wide at x 210.
    const QRect screen(0, 0, 1024, 600);
    const QRect page(210, 60, 190, 500);
    const struct
    {
        QRect dialog, found;
        QRect placed;
    } cases[] = {
        // Not over the found box: stays.
        {QRect(450, 50, 500, 300), QRect(210, 100, 190, 90), QRect(450, 50, 500, 300)},
        {QRect(100, 200, 500, 300), QRect(210, 100, 190, 90), QRect(100, 200, 500, 300)},
        // Below the box, the nearer room that holds it.
        {QRect(100, 150, 500, 300), QRect(210, 100, 190, 90), QRect(100, 190, 500, 300)},
        // Above it.
        {QRect(100, 200, 500, 300), QRect(210, 450, 190, 90), QRect(100, 150, 500, 300)},
        // Both fit: above is nearer.
        {QRect(100, 200, 500, 200), QRect(210, 390, 190, 10), QRect(100, 190, 500, 200)},
        // Both fit: below is nearer.
        {QRect(100, 200, 500, 200), QRect(210, 200, 190, 10), QRect(100, 210, 500, 200)},
        // Taller than either room: narrowed to the room right of the page.
        {QRect(114, 20, 910, 560), QRect(210, 250, 190, 90), QRect(400, 20, 624, 560)},
        // Wider room left of the page: narrowed to it.
        {QRect(0, 20, 910, 560), QRect(700, 250, 190, 90), QRect(0, 20, 700, 560)},
    };
    for (const auto &c : cases) {
        const QRect pageOfCase = c.found.left() == page.left() ? page : QRect(700, 60, 190, 500);
        EXPECT_EQ(tracewinrules::searchDialogClearOf(c.dialog, c.found, pageOfCase, screen), c.placed)
            << c.dialog.x() << "," << c.dialog.y() << " " << c.dialog.width() << "x" << c.dialog.height() << " over "
            << c.found.y();
    }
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

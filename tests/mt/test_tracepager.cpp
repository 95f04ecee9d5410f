// The trace viewer's page without a window: where moves by message, by line
// and by page leave the current box, what is prepared around it, messages
// that cannot be read, and following a growing view.  Boxes are 30 pixels
// high unless a case says otherwise, with 3-pixel gaps, in a 100-pixel area.
#include "tracepager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A view of `count` positions whose boxes are `heights` high (box height,
// padding included; 30 for positions not listed); positions in `unreadable`
// cannot be prepared.
struct Rig
{
    quint64 count = 10;
    int area = 100;
    std::vector<int> heights;
    std::set<quint64> unreadable;
    std::vector<quint64> prepared;
    std::vector<std::pair<quint64, quint64>> shown;
    int scrolls = 0;
    int repaints = 0;
    TracePager pager;

    Rig()
        : pager({[this] { return count; }, [this] { return area; },
                 [this](quint64 position) -> std::unique_ptr<trace::PreparedMessage> {
                     prepared.push_back(position);
                     // Past the view nothing can be read, as in a trace.
                     if (position >= count || unreadable.count(position))
                         return nullptr;
                     auto message = std::make_unique<trace::PreparedMessage>();
                     // The text height; the box adds the padding.
                     message->height = (position < heights.size() ? heights[position] : 30) - trace::kBoxPadding;
                     return message;
                 },
                 [](const trace::PreparedMessage &message) { return message.height + trace::kBoxPadding; },
                 [this] { ++repaints; },
                 [this](quint64 position, quint64 n) {
                     shown.push_back({position, n});
                 },
                 [this] { ++scrolls; }})
    {}

    quint64 position() const { return pager.page().currentPosition; }
    int top() const { return pager.page().currentTop; }
    quint64 firstPrepared() const { return pager.page().currentPosition - pager.page().currentIndex; }
    unsigned size() const { return pager.page().size(); }
};

struct ShowCase
{
    const char *name;
    quint64 target;
    int top;
    // Expected.
    quint64 first;
    unsigned size;
    int currentTop;
};

class PagerShow : public ::testing::TestWithParam<ShowCase>
{};

TEST_P(PagerShow, FromAFreshPage)
{
    const ShowCase &c = GetParam();
    Rig rig;
    rig.pager.showPage(c.target, c.top);
    EXPECT_EQ(rig.position(), c.target);
    EXPECT_EQ(rig.firstPrepared(), c.first);
    EXPECT_EQ(rig.size(), c.size);
    EXPECT_EQ(rig.top(), c.currentTop);
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0], std::make_pair(c.target, quint64(10)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PagerShow,
                         ::testing::Values(
                             // The first box at the top edge, the area filled below.
                             ShowCase{"first", 0, -1, 0, 4, 0},
                             // Position 0 asked lower down still starts at the top edge.
                             ShowCase{"firstAskedLower", 0, 40, 0, 4, 0},
                             // The last box ends at the bottom edge, the boxes above fill the area.
                             ShowCase{"last", 9, -1, 6, 4, 70},
                             // In the middle at the top: the area filled below it.
                             ShowCase{"middleAtTop", 5, 0, 5, 4, 0},
                             // In the middle at 50: one box and a part above, one below.
                             ShowCase{"middleAt50", 5, 50, 3, 4, 50},
                             // A top below the area is clamped so the box ends at the bottom edge.
                             ShowCase{"middleBelowArea", 5, 90, 2, 4, 70}),
                         [](const ::testing::TestParamInfo<ShowCase> &info) { return std::string(info.param.name); });

TEST(Pager, PastTheViewShowsNothing)
{
    Rig rig;
    rig.pager.showPage(10, -1);
    EXPECT_EQ(rig.size(), 0u);
    EXPECT_TRUE(rig.shown.empty());
    EXPECT_TRUE(rig.prepared.empty());
}

TEST(Pager, EmptyViewPreparesNothing)
{
    Rig rig;
    rig.count = 0;
    rig.pager.showPage(0, -1);
    rig.pager.fillPage();
    rig.pager.lineDown();
    rig.pager.pageDown();
    rig.pager.stepUp();
    EXPECT_TRUE(rig.prepared.empty());
    EXPECT_FALSE(rig.pager.currentReady());
}

TEST(Pager, StepWithinTheRunKeepsTheBoxesInPlace)
{
    Rig rig;
    rig.pager.showPage(0, -1);
    rig.prepared.clear();
    rig.pager.stepDown();
    // Position 1's box stays where it was drawn, nothing new is prepared.
    EXPECT_EQ(rig.position(), 1u);
    EXPECT_EQ(rig.top(), 33);
    EXPECT_TRUE(rig.prepared.empty());
    rig.pager.stepUp();
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_EQ(rig.top(), 0);
}

TEST(Pager, LinesScrollATallBoxBeforeLeavingIt)
{
    Rig rig;
    rig.heights = {250};
    rig.pager.showPage(0, -1);
    EXPECT_EQ(rig.top(), 0);
    rig.pager.stepDown();
    // Taller than half the area: a line, not a message.
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_EQ(rig.top(), -20);
    EXPECT_EQ(rig.scrolls, 1);
    rig.pager.lineUp();
    EXPECT_EQ(rig.top(), 0);
    // At the top of position 0 a line up goes nowhere.
    rig.pager.lineUp();
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_EQ(rig.top(), 0);
    EXPECT_EQ(rig.scrolls, 3);
}

TEST(Pager, LineDownAtTheEndOfTheViewStays)
{
    Rig rig;
    rig.pager.showPage(9, -1);
    rig.pager.lineDown();
    EXPECT_EQ(rig.position(), 9u);
    EXPECT_EQ(rig.top(), 70);
}

// A line down that brings the next box into sight prepares it at once: a
// paint only reads the page, and finds every box in sight.
TEST(Pager, ALineBringingABoxIntoSightPreparesIt)
{
    Rig rig;
    rig.heights.assign(10, 60);
    rig.pager.showPage(0, -1);
    EXPECT_EQ(rig.size(), 2u);
    rig.pager.lineDown();
    EXPECT_EQ(rig.size(), 2u);
    // Box 2 comes in at 86, below boxes 0 at -40 and 1 at 23.
    rig.pager.lineDown();
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_EQ(rig.top(), -40);
    EXPECT_EQ(rig.size(), 3u);
    EXPECT_EQ(rig.pager.preparedCount(), 10u);
    std::vector<int> boxes;
    std::vector<int> gaps;
    int end = 0;
    const TracePager &drawn = rig.pager;
    EXPECT_TRUE(drawn.walkDown(
        rig.area, [&](const trace::PreparedMessage &, int y, bool) { boxes.push_back(y); },
        [&](int y) { gaps.push_back(y); }, end));
    EXPECT_EQ(boxes, (std::vector<int>{-40, 23, 86}));
    EXPECT_EQ(gaps, (std::vector<int>{20, 83, 146}));
    EXPECT_EQ(end, 149);
}

// A paint draws the page as it was last prepared: positions the view gained
// since are not drawn until the page is prepared again.
TEST(Pager, APaintDrawsThePositionsPrepared)
{
    Rig rig;
    rig.count = 2;
    rig.pager.showPage(0, -1);
    rig.count = 3;
    const auto drawnBoxes = [&rig] {
        int boxes = 0;
        int end = 0;
        const TracePager &drawn = rig.pager;
        const auto box = [&](const trace::PreparedMessage &, int, bool) { ++boxes; };
        const auto gap = [](int) {};
        drawn.walkDown(rig.area, box, gap, end);
        return boxes;
    };
    EXPECT_EQ(drawnBoxes(), 2);
    rig.pager.prepareInSight();
    EXPECT_EQ(rig.size(), 3u);
    EXPECT_EQ(drawnBoxes(), 3);
    rig.pager.reset();
    EXPECT_EQ(rig.pager.preparedCount(), 0u);
    EXPECT_EQ(drawnBoxes(), 0);
}

TEST(Pager, PageDownBringsTheLastWholeBoxToTheBottom)
{
    Rig rig;
    rig.pager.showPage(0, -1);
    rig.pager.pageDown();
    EXPECT_EQ(rig.position(), 4u);
    EXPECT_EQ(rig.top(), 70);
    rig.pager.pageUp();
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_EQ(rig.top(), 0);
}

TEST(Pager, AnUnreadableMessageEndsTheFillingBelowOnly)
{
    Rig rig;
    rig.unreadable = {5};
    rig.pager.showPage(3, -1);
    EXPECT_EQ(rig.position(), 3u);
    EXPECT_EQ(rig.firstPrepared(), 1u);
    EXPECT_EQ(rig.size(), 4u);
    // Not pulled down to the bottom edge: the area below stays empty.
    EXPECT_EQ(rig.top(), 0);
    // Jumping to it leaves an empty page.
    rig.pager.showPage(5, -1);
    EXPECT_FALSE(rig.pager.page().hasCurrent());
    EXPECT_FALSE(rig.pager.currentReady());
}

TEST(Pager, PositionAtFindsBoxesNotGaps)
{
    Rig rig;
    rig.pager.showPage(5, 50);
    struct
    {
        int y;
        bool found;
        quint64 position;
    } cases[] = {{50, true, 5},  {80, true, 5}, {82, false, 0}, {83, true, 6}, {47, true, 4},
                 {48, false, 0}, {17, true, 4}, {16, false, 0}, {0, true, 3}};
    for (const auto &c : cases) {
        quint64 position = 99;
        EXPECT_EQ(rig.pager.positionAt(c.y, position), c.found) << "y " << c.y;
        if (c.found) {
            EXPECT_EQ(position, c.position) << "y " << c.y;
        }
    }
}

TEST(Pager, BoxHeightAtMeasuresOutsideTheRunWithoutKeeping)
{
    Rig rig;
    rig.heights = {30, 30, 30, 30, 30, 30, 30, 30, 64};
    rig.pager.showPage(0, -1);
    EXPECT_EQ(rig.pager.boxHeightAt(1), 30);
    EXPECT_EQ(rig.pager.boxHeightAt(8), 64);
    EXPECT_EQ(rig.pager.boxHeightAt(10), 0);
    EXPECT_EQ(rig.size(), 4u);
}

TEST(Pager, MovingFarKeepsFewPrepared)
{
    Rig rig;
    rig.count = 400;
    rig.pager.showPage(0, -1);
    for (int i = 0; i < 300; ++i)
        rig.pager.stepDown();
    EXPECT_EQ(rig.position(), 300u);
    // Four boxes in sight, at most ten kept below and eleven above.
    EXPECT_LE(rig.size(), 4u + 10u + 11u);
    for (int i = 0; i < 300; ++i)
        rig.pager.stepUp();
    EXPECT_EQ(rig.position(), 0u);
    EXPECT_LE(rig.size(), 4u + 10u + 11u);
}

TEST(Pager, FollowsTheNewestMessageStepByStep)
{
    Rig rig;
    rig.count = 3;
    rig.pager.showPage(2, -1);
    rig.prepared.clear();
    rig.count = 6;
    EXPECT_TRUE(rig.pager.followLast(6));
    EXPECT_EQ(rig.position(), 5u);
    // Each new message prepared once, in order.
    EXPECT_EQ(rig.prepared, (std::vector<quint64>{3, 4, 5}));
    EXPECT_FALSE(rig.pager.followLast(6));
    EXPECT_EQ(rig.shown.back(), std::make_pair(quint64(5), quint64(6)));
}

TEST(Pager, FollowingAFarJumpBuildsThePageAfresh)
{
    Rig rig;
    rig.count = 3;
    rig.pager.showPage(2, -1);
    rig.prepared.clear();
    rig.count = 1000;
    EXPECT_TRUE(rig.pager.followLast(1000));
    EXPECT_EQ(rig.position(), 999u);
    EXPECT_EQ(rig.firstPrepared(), 996u);
    // Only what is in sight.
    EXPECT_EQ(rig.prepared.size(), 4u);
}

} // namespace

namespace {

struct MoveCase
{
    const char *name;
    quint64 from;
    TracePager::Move move;
    // Expected position afterwards.
    quint64 position;
};

TEST(PagerMoves, TheOperatorsMoves)
{
    using Move = TracePager::Move;
    const MoveCase cases[] = {
        {"home", 6, Move::Home, 0},
        {"end", 2, Move::End, 9},
        {"a step up", 6, Move::StepUp, 5},
        {"a step down", 6, Move::StepDown, 7},
        {"a step up at the first", 0, Move::StepUp, 0},
        {"a step down at the last", 9, Move::StepDown, 9},
        // 30-pixel boxes in 100 pixels: the last box wholly in sight (2)
        // comes to the top, and the last wholly in sight then (4) becomes
        // current; up, the first wholly in sight above the last (7) goes to
        // the bottom, and the topmost wholly in sight then (5) is current.
        {"a page down", 0, Move::PageDown, 4},
        {"a page up", 9, Move::PageUp, 5},
        {"none", 4, Move::None, 4},
    };
    for (const MoveCase &c : cases) {
        Rig rig;
        rig.pager.showPage(c.from, -1);
        rig.pager.move(c.move);
        EXPECT_EQ(rig.position(), c.position) << c.name;
    }
    // Two lines, as the wheel and the slider's handle move.
    for (const auto &lines : {std::make_pair(Move::LinesDown, false), std::make_pair(Move::LinesUp, true)}) {
        Rig moved;
        Rig stepped;
        for (Rig *r : {&moved, &stepped})
            r->pager.showPage(5, 20);
        moved.pager.move(lines.first);
        for (int i = 0; i < 2; ++i)
            lines.second ? stepped.pager.lineUp() : stepped.pager.lineDown();
        EXPECT_EQ(moved.position(), stepped.position());
        EXPECT_EQ(moved.top(), stepped.top());
        EXPECT_EQ(moved.scrolls, 2);
    }
    Rig empty;
    empty.count = 0;
    empty.pager.move(Move::End);
    empty.pager.move(Move::Home);
    EXPECT_TRUE(empty.shown.empty());
}

struct ButtonsCase
{
    const char *name;
    quint64 count;
    quint64 at;
    int top;
    // A last box this high (0: 30).
    int lastHeight;
    bool bound;
    bool up;
    bool down;
};

TEST(PagerMoves, WhetherThePageCanMove)
{
    const ButtonsCase cases[] = {
        {"empty", 0, 0, 0, 0, true, false, false},
        {"at the top of the first", 10, 0, 0, 0, true, false, true},
        {"in the middle", 10, 5, -1, 0, true, true, true},
        {"the last at the bottom", 10, 9, -1, 0, true, true, false},
        {"a tall last box running past the bottom", 10, 9, 0, 150, true, true, true},
        {"the same unbound", 10, 9, 0, 150, false, true, false},
        {"one message", 1, 0, 0, 0, true, false, false},
    };
    for (const ButtonsCase &c : cases) {
        Rig rig;
        rig.count = c.count;
        if (c.lastHeight > 0) {
            rig.heights.assign(c.count, 30);
            rig.heights.back() = c.lastHeight;
        }
        rig.pager.showPage(c.at, c.top);
        EXPECT_EQ(rig.pager.canMoveUp(), c.up) << c.name;
        EXPECT_EQ(rig.pager.canMoveDown(c.bound), c.down) << c.name;
    }
}

} // namespace

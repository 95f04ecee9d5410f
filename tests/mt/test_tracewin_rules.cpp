// The trace viewer's rules without a window: the slider's scale, the width
// layout, where a filter's view opens, the export target's kind, the rows
// of the flags table and the clamping of the page.
#include "filteredtrace.h"
#include "tracedecoder.h"
#include "tracewinrules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tracewinrules;

namespace {

// A view over the listed message numbers.
class ListedView : public AbstractFilteredTrace
{
public:
    // The numbers must be given in ascending order, since positionNotAfter is expected to find the
    // last entry that does not exceed a given number.
    explicit ListedView(std::vector<quint64> numbers) : numbers_(std::move(numbers)) {}
    quint64 count() const override { return numbers_.size(); }
    // A position at or beyond count() makes at() throw std::out_of_range, so a search that leaves
    // the view fails the test instead of reading stray memory.
    quint64 messageAt(quint64 position) const override { return numbers_.at(std::size_t(position)); }

private:
    std::vector<quint64> numbers_;
};

// Every position of a huge view holds its own number (as the whole trace).
class HugeView : public AbstractFilteredTrace
{
public:
    // Nothing is stored per message, so a view of 2^40 positions costs no memory.
    explicit HugeView(quint64 count) : count_(count) {}
    quint64 count() const override { return count_; }
    quint64 messageAt(quint64 position) const override { return position; }

private:
    quint64 count_;
};

} // namespace

// The scale is range x position / (count - 1), rounded up, so the last position lands exactly on
// range. With fewer than two messages the divisor would be zero or wrap around, and the expected
// value is 0.
TEST(TracewinRules, SliderValueOfAPosition)
{
    struct Case
    {
        quint64 position, count;
        int range, value;
    };
    // A count far beyond 32 bits, so that cutting a position or count down to int shows up as a
    // wrong result.
    const quint64 huge = quint64(1) << 40;
    // Rounding up means that only position 0 gives 0, and that several late positions may share
    // the top value: 999 x 1998 / 1999 is about 998.5 and becomes 999, like position 1999. In the
    // last row the plain product 999 x position does not fit in 64 bits, so the scaling has to
    // avoid that overflow.
    const Case cases[] = {
        {0, 0, 999, 0},
        {0, 1, 999, 0},
        {0, 2, 999, 0},
        {1, 2, 999, 999},
        {0, 1000, 999, 0},
        {999, 1000, 999, 999},
        {1, 1000, 999, 1},
        // 999 x 500 / 999 rounds up to 500; 999 x 1 / 1999 up to 1.
        {500, 1000, 999, 500},
        {1, 2000, 999, 1},
        {1998, 2000, 999, 999},
        {1999, 2000, 999, 999},
        // 999 x (2^32 + 5) / (2^40 - 1), rounded up.
        {(quint64(1) << 32) + 5, huge, 999, 4},
        {huge - 1, huge, 999, 999},
        {~quint64(0) - 1, ~quint64(0), 999, 999},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sliderValue(c.position, c.count, c.range), c.value) << c.position << " of " << c.count;
}

// The opposite direction is (count - 1) x value / range, also rounded up. As both directions round
// up, they are not exact inverses: value 1 of 2000 messages gives position 3, and position 3 gives
// 999 x 3 / 1999, about 1.5, hence value 2.
TEST(TracewinRules, PositionOfASliderValue)
{
    struct Case
    {
        int value;
        quint64 count;
        int range;
        quint64 position;
    };
    const quint64 huge = quint64(1) << 40;
    // An empty view and a zero range both give position 0, without a division. Values outside 0 to
    // range are clamped first: -3 acts as 0 and 5000 as 999, so the result stays inside the view.
    const Case cases[] = {
        {500, 0, 999, 0},
        {500, 1000, 0, 0},
        {0, 1000, 999, 0},
        {-3, 1000, 999, 0},
        {999, 1000, 999, 999},
        {5000, 1000, 999, 999},
        {1, 1000, 999, 1},
        // 1999 x 1 / 999 and 1999 x 500 / 999, rounded up.
        {1, 2000, 999, 3},
        {500, 2000, 999, 1001},
        {999, huge, 999, huge - 1},
        // (2^40 - 1) x 4 / 999, rounded up.
        {4, huge, 999, 4402448961},
    };
    for (const Case &c : cases)
        EXPECT_EQ(positionFromSlider(c.value, c.count, c.range), c.position) << c.value << " of " << c.count;
}

// The result is the index of the last width that is not above the available one. A width below the
// first entry, even a negative one, still gives layout 0, so there is always a layout to use.
TEST(TracewinRules, WidestLayoutThatFits)
{
    const std::array<int, 3> widths{{200, 350, 650}};
    // Each pair is the available width and the expected index. The values sit on both sides of
    // each threshold: 349 still gives 0, while 350 already gives 1.
    const int cases[][2] = {{0, 0}, {199, 0}, {200, 0}, {349, 0}, {350, 1}, {649, 1}, {650, 2}, {5000, 2}, {-12, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(layoutForWidth(c[0], widths), c[1]) << c[0];
}

// When every message in the view comes after the current one, the answer is position 0, as for
// current 0 in a view that starts at 3.
TEST(TracewinRules, FilteredViewOpensAtTheLastMessageNotAfterTheCurrent)
{
    const ListedView few({3, 7, 8, 20});
    const std::vector<quint64> many = [] {
        std::vector<quint64> v;
        for (quint64 n = 0; n < 100; ++n)
            v.push_back(10 * n + 5); // 5, 15, ..., 995
        return v;
    }();
    const ListedView hundred(many);
    struct Case
    {
        // Points at views local to this test, which therefore have to be declared before the table
        // and outlive it.
        const AbstractFilteredTrace *view;
        quint64 current, position;
    };
    // With 2^40 positions a step-by-step scan would not finish in reasonable time, so this view
    // also demands a search that skips ahead, such as bisection.
    const HugeView whole(quint64(1) << 40);
    // Numbers in the gaps fall back to the entry before: 504 lies between 495 at position 49 and
    // 505 at position 50, so it gives 49. A current number past the end gives the last position,
    // never count itself.
    const Case cases[] = {
        {&few, 0, 0},
        {&few, 3, 0},
        {&few, 6, 0},
        {&few, 7, 1},
        {&few, 8, 2},
        {&few, 19, 2},
        {&few, 20, 3},
        {&few, 1000, 3},
        {&hundred, 4, 0},
        {&hundred, 5, 0},
        {&hundred, 14, 0},
        {&hundred, 15, 1},
        {&hundred, 504, 49},
        {&hundred, 505, 50},
        {&hundred, 994, 98},
        {&hundred, 995, 99},
        {&hundred, 5000, 99},
        {&whole, 123456789, 123456789},
        {&whole, quint64(1) << 41, (quint64(1) << 40) - 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(positionNotAfter(*c.view, c.current), c.position) << c.current;
}

// Text and HTML endings keep the path as chosen. Anything else is a trace file, and .zort is
// appended unless the path already ends in exactly that.
TEST(TracewinRules, ExportTargetByItsEnding)
{
    using Kind = ExportTarget::Kind;
    struct Case
    {
        const char *chosen;
        Kind kind;
        const char *path;
    };
    // Only the last ending counts, so a.txt.bak is a trace. The dot is part of the ending, which
    // is why a file named just html is not taken for HTML.
    const Case cases[] = {
        {"/t/a.txt", Kind::Text, "/t/a.txt"},
        {"/t/a.html", Kind::Html, "/t/a.html"},
        {"/t/a.htm", Kind::Html, "/t/a.htm"},
        {"/t/a.zort", Kind::TraceFile, "/t/a.zort"},
        {"/t/a", Kind::TraceFile, "/t/a.zort"},
        // The case it was typed in decides: these are traces.
        {"/t/a.TXT", Kind::TraceFile, "/t/a.TXT.zort"},
        {"/t/a.Html", Kind::TraceFile, "/t/a.Html.zort"},
        {"/t/a.ZORT", Kind::TraceFile, "/t/a.ZORT.zort"},
        {"/t/a.txt.bak", Kind::TraceFile, "/t/a.txt.bak.zort"},
        {"/t/html", Kind::TraceFile, "/t/html.zort"},
    };
    for (const Case &c : cases) {
        const ExportTarget target = exportTargetOf(QString::fromLatin1(c.chosen));
        // The enum values are cast to int so that a failure prints them as plain numbers.
        EXPECT_EQ(int(target.kind), int(c.kind)) << c.chosen;
        EXPECT_EQ(target.path, QString::fromLatin1(c.path)) << c.chosen;
    }
}

// Value and colour are checked separately because they can differ in cause: WRONG_SYNC turns row 1
// red while its value stays 0.
TEST(TracewinRules, FlagRowsOfAWord)
{
    using Colour = FlagRowText::Colour;
    const auto K = Colour::Keep, B = Colour::Black, R = Colour::Red;
    struct Case
    {
        quint32 word;
        quint32 stamp;
        quint16 flags;
        // Values and colours are both indexed by row, so a change to the order of the rows must be
        // made in both arrays of every case.
        const char *values[FLAG_ROWS];
        Colour colours[FLAG_ROWS];
    };
    // Rows 0, 2, 3 and 9 keep their colour whatever they show, even FERB 31. The other rows are
    // black, and turn red when their error is present.
    const Case cases[] = {
        // A clean data word on bus A.
        {0x1234,
         0,
         0,
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
         {K, B, K, K, B, B, B, B, B, K, B, B}},
        // A command-sync word with both neighbours, on bus B.
        {0x1234 | WordRecord::CS_DS | WordRecord::CONTIG_PREV | WordRecord::CONTIG_NEXT,
         WordRecord::CH_B_A,
         0,
         {"1", "1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"},
         {K, B, K, K, B, B, B, B, B, K, B, B}},
        // Every error bit, FERB 31 and a wrong sync.
        {WordRecord::GAP_ERR | WordRecord::PAR_ERR | WordRecord::LB_ERR | WordRecord::HB_ERR | WordRecord::ENC_ERR
             | WordRecord::FERB_MASK | WordRecord::DT_ERR,
         0,
         msgflag::WRONG_SYNC,
         {"0", "0", "0", "0", "1", "1", "1", "1", "1", "31", "1", "0"},
         {K, R, K, K, R, R, R, R, R, K, R, B}},
        // One word too many, seen by either decoder flag; FERB 5.
        {5u << WordRecord::FERB_SHIFT,
         0,
         msgflag::EXTRA_WORD,
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "5", "0", "1"},
         {K, B, K, K, B, B, B, B, B, K, B, R}},
        {0,
         0,
         msgflag::TOO_MANY_WORDS,
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"},
         {K, B, K, K, B, B, B, B, B, K, B, R}},
    };
    for (const Case &c : cases) {
        // The braces zero the remaining fields, so only the word, stamp and flags of the case can
        // influence the rows.
        WordRecord w{};
        w.word = c.word;
        w.stamp = c.stamp;
        const FlagRows rows = flagRowsOf(&w, c.flags);
        for (int row = 0; row < FLAG_ROWS; ++row) {
            // std::hex stays in force for the rest of the message, so rows 10 and 11 are reported
            // as a and b.
            EXPECT_EQ(rows[std::size_t(row)].value, QString::fromLatin1(c.values[row]))
                << std::hex << c.word << " row " << row;
            EXPECT_EQ(int(rows[std::size_t(row)].colour), int(c.colours[row])) << std::hex << c.word << " row " << row;
        }
    }
}

// With no word, the message flags must not colour anything either; all of them are set here to
// prove it.
TEST(TracewinRules, FlagRowsWithoutAWordAreZeroAndBlack)
{
    using Colour = FlagRowText::Colour;
    const FlagRows rows = flagRowsOf(nullptr, 0xFFFF);
    for (int row = 0; row < FLAG_ROWS; ++row) {
        EXPECT_EQ(rows[std::size_t(row)].value, QStringLiteral("0")) << row;
        // Fewer rows keep their colour than with a word present: only the bus and FERB rows do,
        // and the others are set to black.
        const Colour expected = row == ROW_BUS || row == ROW_FERB ? Colour::Keep : Colour::Black;
        EXPECT_EQ(int(rows[std::size_t(row)].colour), int(expected)) << row;
    }
}

// clampedTop takes the wished top of the current box and returns one that keeps the page filled
// where it can. The neighbours' heights matter only when the run of boxes touches the start or end
// of the view.
TEST(TracewinRules, ClampedTopOfTheCurrentBox)
{
    struct Case
    {
        const char *what;
        std::vector<int> boxes;
        // Index of the current box within boxes, whereas currentPosition is its place in the whole
        // view. When the two are equal, the first box is the view's first message.
        unsigned currentIndex;
        quint64 currentPosition;
        bool endsAtLast;
        int top, clamped;
    };
    // Area 300 px, gaps of 3.
    const Case cases[] = {
        {"inside, run goes on", {50, 50, 50, 50}, 1, 10, false, 100, 100},
        {"sticks out at the bottom", {50, 80, 50}, 1, 10, false, 250, 220},
        {"above the top edge", {50, 80, 50}, 1, 10, false, -40, 0},
        // 100 + 53 + 53 - 3 = 203 < 300: the run's end goes to the bottom
        // edge, 300 - 203 + 100 = 197.
        {"short run at the view's end", {50, 50, 50}, 1, 10, true, 100, 197},
        {"long run at the view's end", {50, 200, 200}, 1, 10, true, 50, 50},
        // From position 0: 100 - (53 + 53) < 0, nothing free above.
        {"start, boxes above fill it", {50, 50, 50}, 2, 2, false, 100, 100},
        // 150 - 53 = 97 free above the first box: it moves to the top.
        {"start, room above the first", {50, 50}, 1, 1, false, 150, 53},
        {"start and end of a short view", {40, 40}, 0, 0, true, 0, 0},
    };
    for (const Case &c : cases) {
        const PageGeometry page{300, 3, c.currentIndex, c.currentPosition, c.endsAtLast};
        // Heights are fetched through a callback by box index; at() throws if an index beyond the
        // run is asked for.
        const int top = clampedTop(c.top, page, unsigned(c.boxes.size()), [&](unsigned i) { return c.boxes.at(i); });
        EXPECT_EQ(top, c.clamped) << c.what;
    }
}

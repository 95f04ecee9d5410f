// The filtering walk: matches with their neighbours, the identity view, the
// empty view, cancel, a trace that grows, and views that cannot be kept.
#include "filterwalk.h"
#include "message_trace.h"
#include "mtfilter.h"
#include "trace_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tracetest;

namespace {

// A clean message (controller to terminal 5) or, for a match, one of two
// data words only, which has error flags; 10,000 ticks apart.
TraceMessage walkMessage(quint64 n, bool match)
{
    // Message 0 starts at 1000 and message 5 at 51000, so a later number also means a later time.
    const quint64 start = 1000 + n * 10000;
    if (match)
        return messageOf(WordRun(start).dw(0x0001).dw(0x0002));
    return messageOf(WordRun(start).cs(commandWord(5, false, 1, 1)).dw(0x1234).cs(statusWord(5), 40));
}

// Builds messages 0 to count - 1; a number in matches at or past count has no effect.
std::vector<TraceMessage> walkTrace(quint64 count, const std::set<quint64> &matches)
{
    std::vector<TraceMessage> m;
    for (quint64 n = 0; n < count; ++n)
        m.push_back(walkMessage(n, matches.count(n) != 0));
    return m;
}

// Reads a view through count() and messageAt() alone, so it serves the identity view and the kept
// one alike. The result holds trace message numbers in view order.
std::vector<quint64> entries(const AbstractFilteredTrace &view)
{
    std::vector<quint64> out;
    for (quint64 i = 0; i < view.count(); ++i)
        out.push_back(view.messageAt(i));
    return out;
}

// Both ends are included: range(3, 9) gives seven numbers. A caller passing count - 1 needs a
// count of at least 1, since the unsigned subtraction wraps at zero.
std::vector<quint64> range(quint64 first, quint64 last)
{
    std::vector<quint64> out;
    for (quint64 n = first; n <= last; ++n)
        out.push_back(n);
    return out;
}

// Only messages with error flags match; additional is how many neighbours are kept on each side of
// a match.
MtFilter errorsOnly(quint32 additional)
{
    MtFilter f;
    f.enable_filter = true;
    f.errors_only = true;
    f.additional = additional;
    return f;
}

class FilterWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    // Every call writes the same path, so a test that loops over cases declares its TraceFile
    // inside the loop body and lets go of one trace before the next is written.
    bool open(TraceFile &file, quint64 count, const std::set<quint64> &matches)
    {
        const QString path = dir_.filePath(QStringLiteral("walk.zort"));
        return writeTrace(path, walkTrace(count, matches), true) && file.open(path);
    }

    // Outlives the locals of a test body, so a TraceFile there is destroyed before its folder is
    // removed.
    QTemporaryDir dir_;
};

// A null view also gives false here, so the tests check the view for null first.
bool isIdentity(const FilterWalkResult &r)
{
    return dynamic_cast<const IdenticalFilteredTrace *>(r.view.get()) != nullptr;
}

} // namespace

TEST_F(FilterWalk, MatchesWithTheirNeighboursEachOnceAndInOrder)
{
    struct Case
    {
        const char *name;
        quint64 count;
        std::set<quint64> matches;
        quint32 additional;
        std::vector<quint64> view;
    };
    // With 3 around each, 5 covers 2 to 8 and 12 covers 9 to 15: they touch without a gap or a
    // repeat. With 2 and 12 the first is clipped to 0 to 5 and the second starts at 9, so 6 to 8
    // stay out.
    const Case cases[] = {
        {"matches at 5 and 7, 2 around each", 20, {5, 7}, 2, range(3, 9)},
        {"a match at 0", 20, {0}, 2, range(0, 2)},
        {"a match at the last message", 20, {19}, 2, range(17, 19)},
        {"matches alone", 20, {5, 7}, 0, {5, 7}},
        {"neighbourhoods that meet", 20, {5, 12}, 3, range(2, 15)},
        {"neighbourhoods with a gap", 20, {2, 12}, 3, {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15}},
        {"neighbours running into the next match", 20, {4, 5, 6}, 1, range(3, 7)},
    };
    for (const Case &c : cases) {
        TraceFile file;
        ASSERT_TRUE(open(file, c.count, c.matches)) << c.name;
        // The callback is expected for each message in turn, whether or not it gets into the view.
        std::vector<quint64> seen;
        const FilterWalkResult r = filterTrace(&file, errorsOnly(c.additional), [&](quint64 n) {
            seen.push_back(n);
            return true;
        });
        EXPECT_EQ(r.status, FilterWalkResult::Status::Finished) << c.name;
        ASSERT_NE(r.view, nullptr) << c.name;
        EXPECT_FALSE(isIdentity(r)) << c.name;
        EXPECT_EQ(entries(*r.view), c.view) << c.name;
        EXPECT_EQ(seen, range(0, c.count - 1)) << c.name;
    }
}

TEST_F(FilterWalk, EveryMessageInTheViewGivesTheWholeTrace)
{
    struct Case
    {
        const char *name;
        std::set<quint64> matches;
        MtFilter filter;
    };
    MtFilter everything;
    everything.enable_filter = true;
    // With matches 1, 4, 7, 9 and one neighbour, 8 belongs to both 7 and 9 and must count once. In
    // the last case 5 + 0xFFFFFFFF would wrap to 4 in 32 bits, and 5 less that amount lies below
    // zero; both ends must stop at the trace's own.
    const Case cases[] = {
        {"every message passes", {}, everything},
        {"every message matches", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, errorsOnly(0)},
        {"neighbours fill the gaps", {1, 4, 7, 9}, errorsOnly(1)},
        {"the largest neighbourhood", {5}, errorsOnly(0xFFFFFFFFu)},
    };
    for (const Case &c : cases) {
        TraceFile file;
        ASSERT_TRUE(open(file, 10, c.matches)) << c.name;
        // The callback is optional: with none the walk runs to its end.
        const FilterWalkResult r = filterTrace(&file, c.filter, nullptr);
        EXPECT_EQ(r.status, FilterWalkResult::Status::Finished) << c.name;
        ASSERT_NE(r.view, nullptr) << c.name;
        EXPECT_TRUE(isIdentity(r)) << c.name;
        EXPECT_EQ(r.view->count(), 10u) << c.name;
    }
}

TEST_F(FilterWalk, NoMatchGivesAnEmptyView)
{
    TraceFile file;
    ASSERT_TRUE(open(file, 20, {}));
    // Neighbours are asked for, but without a match there is nothing for them to surround.
    const FilterWalkResult r = filterTrace(&file, errorsOnly(2), nullptr);
    EXPECT_EQ(r.status, FilterWalkResult::Status::Finished);
    ASSERT_NE(r.view, nullptr);
    EXPECT_FALSE(isIdentity(r));
    EXPECT_EQ(r.view->count(), 0u);
}

TEST_F(FilterWalk, CancelGivesTheWholeTrace)
{
    TraceFile file;
    ASSERT_TRUE(open(file, 20, {5, 7}));
    std::vector<quint64> seen;
    const FilterWalkResult r = filterTrace(&file, errorsOnly(2), [&](quint64 n) {
        seen.push_back(n);
        // False at message 6 ends the walk, so 6 is the last number seen. Message 5 has matched by
        // then, yet the partial result is dropped for the whole trace.
        return n < 6;
    });
    EXPECT_EQ(r.status, FilterWalkResult::Status::Cancelled);
    ASSERT_NE(r.view, nullptr);
    EXPECT_TRUE(isIdentity(r));
    EXPECT_EQ(r.view->count(), 20u);
    EXPECT_EQ(seen, range(0, 6));
}

TEST_F(FilterWalk, TheCountIsReadAfreshAtEveryStep)
{
    // A recording still being written: a message added during the walk is
    // examined as well.
    TraceFile file;
    ASSERT_TRUE(file.create(dir_.filePath(QStringLiteral("live.zort"))));
    for (quint64 n = 0; n < 5; ++n) {
        const TraceMessage m = walkMessage(n, n == 1);
        ASSERT_TRUE(file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus));
    }
    const FilterWalkResult r = filterTrace(&file, errorsOnly(0), [&](quint64 n) {
        // The file holds messages 0 to 4 here, so the appended match becomes number 5. A walk that
        // took the count once at its start would end at 4 and give only message 1.
        if (n == 2) {
            const TraceMessage m = walkMessage(5, true);
            EXPECT_TRUE(file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus));
        }
        return true;
    });
    EXPECT_EQ(r.status, FilterWalkResult::Status::Finished);
    ASSERT_NE(r.view, nullptr);
    EXPECT_EQ(entries(*r.view), (std::vector<quint64>{1, 5}));
}

TEST_F(FilterWalk, AViewWithoutItsFileFails)
{
    TraceFile file;
    ASSERT_TRUE(open(file, 20, {5, 7}));
    // Set after the trace is open, so only the view's temporary file is affected; it has to stay
    // in scope during the walk.
    const TempDirOverride override(dir_.filePath(QStringLiteral("missing")));
    bool walked = false;
    const FilterWalkResult r = filterTrace(&file, errorsOnly(2), [&](quint64) {
        walked = true;
        return true;
    });
    EXPECT_EQ(r.status, FilterWalkResult::Status::Failed);
    EXPECT_EQ(r.view, nullptr);
    // The failure shows before the first message is reported.
    EXPECT_FALSE(walked);
}

TEST_F(FilterWalk, AnAppendRefusedMidWalkFails)
{
    // Every message passes: the view needs 8 bytes a message, far more than
    // the cap allows once the first batch is written.
    TraceFile file;
    ASSERT_TRUE(open(file, 4 * FilteredTrace::kWriteBatch, {}));
    MtFilter everything;
    everything.enable_filter = true;
    quint64 last = 0;
    // Declared outside the block so that the result can be checked once the cap is lifted.
    FilterWalkResult r;
    {
        // Room for 100 entries of 8 bytes. The trace itself is written before the cap applies.
        const FileSizeLimit cap(800);
        r = filterTrace(&file, everything, [&](quint64 n) {
            last = n;
            return true;
        });
    }
    EXPECT_EQ(r.status, FilterWalkResult::Status::Failed);
    EXPECT_EQ(r.view, nullptr);
    // It stopped at the refusal, not at the end of the trace.
    EXPECT_LT(last, 2 * FilteredTrace::kWriteBatch);
    // Entries wait in memory until a batch is full, so no write can be refused before message
    // kWriteBatch - 1 fills the first one.
    EXPECT_GE(last, FilteredTrace::kWriteBatch - 1);
}

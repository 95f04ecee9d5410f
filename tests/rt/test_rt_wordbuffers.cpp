// The data-word buffers of the terminal window's hexadecimal editor, without
// a window: one per response item, the one shown, and the typed words reaching
// their response.
#include "rt_config.h"
#include "rtterminaleditor.h"
#include "rtwordbuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

using zor::device::RtConfig;
using zor::device::RtResponse;

namespace {

// Stand-ins for tree items: only their addresses name the buffers.
int itemA = 0;
int itemB = 0;

// A terminal with one transmit response on subaddress 3 holding two words.
struct Terminal
{
    Terminal()
    {
        response = RtTerminalEditor(rt).add({RtSection::Transmit, 1, 3, 0}, 12);
        response->datawords.resize(2);
        response->datawords[0].co_da = 0x0111;
        response->datawords[1].co_da = 0x12222;
    }
    RtConfig rt;
    RtResponse *response = nullptr;
};

TEST(WordBuffers, MadeFromTheResponsesWords)
{
    Terminal t;
    RtWordBuffers buffers;
    WordBuffer *b = buffers.insert(&itemA, *t.response);
    EXPECT_EQ(buffers.value(&itemA), b);
    EXPECT_EQ(b->words, (std::vector<unsigned short>{0x0111, 0x2222}));
    // Each item its own buffer, as the response holds its words then.
    t.response->datawords.resize(3);
    EXPECT_EQ(buffers.insert(&itemB, *t.response)->words, (std::vector<unsigned short>{0x0111, 0x2222, 0}));
    EXPECT_EQ(buffers.value(&itemB)->size(), 3);
    EXPECT_EQ(buffers.value(&itemA), b);
    EXPECT_EQ(b->size(), 2);
    EXPECT_EQ(buffers.value(nullptr), nullptr);
}

struct StoreCase
{
    const char *name;
    bool show;        // the editor shows item A's buffer
    bool removeShown; // item A's buffer is freed afterwards
    bool reinsert;    // and a new one made for item A
    bool stored;
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoreShown : public ::testing::TestWithParam<StoreCase>
{};

TEST_P(StoreShown, OnlyTheBufferShownReachesItsResponse)
{
    const StoreCase &c = GetParam();
    Terminal t;
    RtWordBuffers buffers;
    buffers.insert(&itemA, *t.response);
    if (c.show)
        buffers.show(&itemA);
    if (c.removeShown) {
        EXPECT_TRUE(buffers.remove(&itemA));
    }
    if (c.reinsert)
        buffers.insert(&itemA, *t.response);
    if (WordBuffer *b = buffers.value(&itemA))
        b->words[0] = 0xABCD;
    EXPECT_EQ(buffers.storeShown(t.response), c.stored);
    EXPECT_EQ(t.response->datawords[0].co_da, c.stored ? 0xABCDu : 0x0111u);
    // The word's bits above 0-15 stay as they were.
    EXPECT_EQ(t.response->datawords[1].co_da, 0x12222u);
}

INSTANTIATE_TEST_SUITE_P(Buffers, StoreShown,
                         ::testing::Values(StoreCase{"Shown", true, false, false, true},
                                           StoreCase{"NotShown", false, false, false, false},
                                           StoreCase{"ShownThenFreed", true, true, false, false},
                                           // A buffer made anew for the same item is not the one shown.
                                           StoreCase{"ShownFreedAndMadeAgain", true, true, true, false}));

TEST(WordBuffers, NothingStoredWithoutAResponse)
{
    Terminal t;
    RtWordBuffers buffers;
    buffers.insert(&itemA, *t.response)->words[0] = 0xABCD;
    buffers.show(&itemA);
    EXPECT_FALSE(buffers.storeShown(nullptr));
    EXPECT_EQ(t.response->datawords[0].co_da, 0x0111u);
}

TEST(WordBuffers, SameWordsStoreNothing)
{
    Terminal t;
    RtWordBuffers buffers;
    buffers.insert(&itemA, *t.response);
    buffers.show(&itemA);
    EXPECT_FALSE(buffers.storeShown(t.response));
    buffers.hide();
    buffers.value(&itemA)->words[1] = 0x3333;
    EXPECT_FALSE(buffers.storeShown(t.response));
    EXPECT_EQ(buffers.shownItem(), nullptr);
}

TEST(WordBuffers, RemoveOfAnItemWithoutBuffer)
{
    Terminal t;
    RtWordBuffers buffers;
    EXPECT_FALSE(buffers.remove(&itemA));
    buffers.insert(&itemA, *t.response);
    EXPECT_TRUE(buffers.remove(&itemA));
    EXPECT_EQ(buffers.value(&itemA), nullptr);
}

struct ResizeCase
{
    const char *name;
    int n;
    bool changed;
    std::vector<unsigned short> words;
};

void PrintTo(const ResizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Resize : public ::testing::TestWithParam<ResizeCase>
{};

TEST_P(Resize, ResponseAndBufferTogether)
{
    Terminal t;
    WordBuffer buffer(2);
    EXPECT_EQ(RtWordBuffers::resize(buffer, *t.response, GetParam().n), GetParam().changed);
    EXPECT_EQ(buffer.words, GetParam().words);
    ASSERT_EQ(t.response->datawords.size(), GetParam().words.size());
    // Added words get the data-word defaults.
    for (std::size_t i = 2; i < t.response->datawords.size(); ++i)
        EXPECT_EQ(t.response->datawords[i].wg_pw, 0x21u) << i;
}

INSTANTIATE_TEST_SUITE_P(Buffers, Resize,
                         ::testing::Values(ResizeCase{"Same", 2, false, {0x0111, 0x2222}},
                                           ResizeCase{"Fewer", 1, true, {0x0111}}, ResizeCase{"None", 0, true, {}},
                                           ResizeCase{"More", 4, true, {0x0111, 0x2222, 0, 0}}));

} // namespace

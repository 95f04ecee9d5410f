// The remote terminal role's word packers and table arithmetic: status
// words, empty descriptors, gaps, word-count masks and broadcast masks.
#include "config.h"
#include "legal_table.h"
#include "rt_broadcast.h"
#include "rt_tables.h"
#include "rt_timing.h"
#include "rtcontrol.h"
#include "status_word.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using zor::device::legal_table;

TEST(RtWords, StatusWordPacksAddressAndFlags)
{
    // The address goes to bits 11-15 and the flags to bits 0-10: 5 << 11 is 0x2800, and with 0x400
    // that is 0x2C00. In the last case 37 is cut to 5 and 0xFC01 to 0x401, which gives 0x2C01, so
    // an oversized value cannot spill into the other field.
    EXPECT_EQ(make_status_word(5, 0x400), 0x2C00);
    EXPECT_EQ(make_status_word(31, 0), 0xF800);
    EXPECT_EQ(make_status_word(0, 0x7FF), 0x07FF);
    // Only the low five address bits and the eleven flag bits count.
    EXPECT_EQ(make_status_word(37, 0xFC01), 0x2C01);
}

TEST(RtWords, EmptyDescriptorOfTerminal5)
{
    // Word 0 is the gap shifted up with the pause bit, 8 << 16 | 1. Word 1 is bit 16 with the
    // address and flag 0x400: 0x10000 + 0x2800 + 0x400 = 0x12C00, and 0x1FC00 for terminal 31.
    const rt_tables::RtResponseDescriptor d = rt_tables::emptyDescriptor(5, 8);
    EXPECT_EQ(d.w[0], 0x00080001u);
    EXPECT_EQ(d.w[1], 0x00012C00u);
    EXPECT_EQ(d.w[2], 0x00021000u);
    EXPECT_EQ(d.w[3], 0u);
    EXPECT_EQ(rt_tables::emptyDescriptor(31, 0).w[1], 0x0001FC00u);
}

TEST(RtWords, GapOfPause)
{
    // The gap is the pause less 8, held between 0 and 0xFFFF. Pauses under 8 give 0 instead of
    // wrapping round, and 65543 is the longest pause that still fits exactly, as 65543 - 8 =
    // 65535.
    EXPECT_EQ(rtGapOfPause(16), 8u);
    EXPECT_EQ(rtGapOfPause(9), 1u);
    EXPECT_EQ(rtGapOfPause(8), 0u);
    EXPECT_EQ(rtGapOfPause(0), 0u);
    EXPECT_EQ(rtGapOfPause(65543), 0xFFFFu);
    // A pause from a file beyond the field keeps the longest gap, not its low bits.
    EXPECT_EQ(rtGapOfPause(0x10008 + 5), 0xFFFFu);
}

// In the mask a set bit refuses a word count. Bit n stands for count n from 1 to 31, and bit 0
// stands for 32.
struct MaskCase
{
    const char *name;
    std::function<void(legal_table &)> set;
    std::uint32_t mask;
};

class CountMask : public ::testing::TestWithParam<MaskCase>
{};

TEST_P(CountMask, Bits)
{
    legal_table table;
    // Each row starts from a fresh table, so the steps of its setter are the only ones that shape
    // the rule.
    GetParam().set(table);
    EXPECT_EQ(rt_tables::countMask(table), GetParam().mask) << std::hex << table.th << " " << table.bh;
}

// Exactly 5 clears only bit 5, giving 0xFFFFFFDF. Rule 4 packs its bounds as from << 16 | to; 4 to
// 8 clears bits 4-8. Rule 5 works the other way: its value has bit n-1 for count n, and the counts
// listed are the ones refused, so 0x6 names 2 and 3 and gives 0xC. A rule of exactly 0 refuses
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, CountMask,
    ::testing::Values(MaskCase{"Exactly32", [](legal_table &t) { t.set_value(1, 32); }, 0xFFFFFFFE},
                      MaskCase{"Exactly5", [](legal_table &t) { t.set_value(1, 5); }, 0xFFFFFFDF},
                      MaskCase{"FromTo4To8", [](legal_table &t) { t.set_value(4, (4 << 16) | 8); }, 0xFFFFFE0F},
                      MaskCase{"FromTo1To32IsNoMask", [](legal_table &t) { t.set_value(4, (1 << 16) | 32); }, 0},
                      MaskCase{"SetOfCounts1And32", [](legal_table &t) { t.set_value(5, 0x80000001); }, 0x00000003},
                      MaskCase{"SetOfCounts2And3", [](legal_table &t) { t.set_value(5, 0x6); }, 0x0000000C},
                      // "from 5" alone: counts 5..32 accepted, 1..4 refused.
                      MaskCase{"From5", [](legal_table &t) { t.set_value(2, 5); }, 0x0000001E},
                      // "5 to 9" in the two steps the window makes: only 5..9 accepted.
                      MaskCase{"From5Then9",
                               [](legal_table &t) {
                                   // The order matters: the second call adds the upper bound to
                                   // the lower one already set, which leaves only bits 5-9 clear.
                                   t.set_value(2, 5);
                                   t.set_value(3, 9);
                               },
                               0xFFFFFC1F},
                      // "to 9" after "from 0": 1..9 accepted.
                      MaskCase{"From0Then9",
                               [](legal_table &t) {
                                   t.set_value(2, 0);
                                   t.set_value(3, 9);
                               },
                               0xFFFFFC01},
                      MaskCase{"AnyCount", [](legal_table &t) { t.set_value(0, 0); }, 0},
                      MaskCase{"ExactlyNothing", [](legal_table &t) { t.set_value(1, 0); }, 0}),
    [](const ::testing::TestParamInfo<MaskCase> &info) { return std::string(info.param.name); });

namespace {

// Adds a response to the terminal's table and returns the same pointer, so tests can compare by
// identity. The tests do not delete it.
zor::device::RtResponse *response(zor::device::RtConfig &rt, bool tx, unsigned sa, std::uint32_t des, bool brwarx,
                                  std::uint16_t status = 0)
{
    auto *r = new zor::device::RtResponse;
    // Packs the tag like a command word: address, transmit bit, subaddress, with the low five bits
    // left 0. Terminal 4, transmit, subaddress 3 gives 0x2000 + 0x400 + 0x60 = 0x2460.
    r->entry_tag = std::uint16_t((rt.RT_Number << 11) | (tx ? 0x400 : 0) | (sa << 5));
    r->rt_des = des;
    r->brwarx = brwarx;
    r->statusword.co_da = status;
    rt.responsies.data.push_back(r);
    return r;
}

} // namespace

TEST(RtWords, BroadcastMasksCoverEveryConfiguredTerminal)
{
    zor::device::Config config;
    for (unsigned n : {3u, 7u, 9u}) {
        auto *rt = new zor::device::RtConfig;
        rt->RT_Number = std::uint16_t(n);
        config.rt.push_back(rt);
    }
    response(*config.rt[0], false, 2, rt_tables::kDesWrapAround, true);
    // The extra low bits 0x3F must not keep this response out of the mask.
    response(*config.rt[1], false, 2, rt_tables::kDesWrapAround | 0x3F, true);
    response(*config.rt[1], false, 30, rt_tables::kDesWrapAround, true);
    // Not taken: a transmit response, no wa, not broadcast-accepting.
    response(*config.rt[2], true, 2, rt_tables::kDesWrapAround, true);
    response(*config.rt[2], false, 4, 0, true);
    response(*config.rt[2], false, 5, rt_tables::kDesWrapAround, false);

    const std::array<std::uint32_t, 32> masks = rt_broadcast_masks(config);
    for (unsigned sa = 0; sa < 32; ++sa) {
        // The masks are indexed by subaddress and have one bit per terminal address. Terminals 3
        // and 7 give 0x08 + 0x80 = 0x88 at subaddress 2, and terminal 7 alone gives 0x80 at 30.
        // Terminal 9 would show as 0x200 if one of its three were taken.
        const std::uint32_t expected = sa == 2 ? 0x88u : sa == 30 ? 0x80u : 0u;
        EXPECT_EQ(masks[sa], expected) << "sa " << sa;
    }
}

TEST(RtWords, FirstResponseOfTheSameKeyWins)
{
    zor::device::RtConfig rt;
    rt.RT_Number = 4;
    const auto *first = response(rt, true, 3, 0, false, 0x2000);
    response(rt, true, 3, 0, false, 0x2001);
    const auto *receive = response(rt, false, 3, 0, false, 0x2002);
    // The search matches subaddress and direction and stops at the first hit, so the later
    // duplicate is never returned. Without a match the result is null.
    EXPECT_EQ(RtControl::findResponse(rt.responsies, 3, true), first);
    EXPECT_EQ(RtControl::findResponse(rt.responsies, 3, false), receive);
    EXPECT_EQ(RtControl::findResponse(rt.responsies, 4, true), nullptr);

    zor::device::RtResponseTable modes;
    auto *mode2 = new zor::device::RtResponse;
    mode2->entry_tag = std::uint16_t((4 << 11) | 0x400 | (31 << 5) | 2); // the subaddress is not looked at
    modes.data.push_back(mode2);
    // The mode code is looked up in the tag's low five bits, together with the direction. Here the
    // direction comes before the number, the reverse of findResponse, and a swapped pair would
    // still compile.
    EXPECT_EQ(RtControl::findModeCodeResponse(modes, true, 2), mode2);
    EXPECT_EQ(RtControl::findModeCodeResponse(modes, false, 2), nullptr);
    EXPECT_EQ(RtControl::findModeCodeResponse(modes, true, 3), nullptr);
}

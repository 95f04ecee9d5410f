// Module time stamps: packing, unpacking and placing a word's tick on the
// absolute time line.
#include <gtest/gtest.h>

#include <random>

#include "time48.h"

namespace {

constexpr std::uint64_t SEC = 4000000ull;
constexpr std::uint64_t DAY = 345600000000ull;      // 86,400 s
constexpr std::uint64_t CYCLE = 126489600000000ull; // 366 days

struct Fields
{
    std::uint64_t day, second, tick;
};

Fields fields(time48 t)
{
    // Read the bit layout directly rather than through the accessors.
    return {(t >> 39) & 0x1FF, (t >> 22) & 0x1FFFF, t & 0x3FFFFF};
}

} // namespace

TEST(Time48, Constants)
{
    EXPECT_EQ(kTicksPerSecond, SEC);
    EXPECT_EQ(kTicksPerDay, DAY);
    EXPECT_EQ(kTicksPerCycle, CYCLE);
}

TEST(Time48, TicksToStampBoundaries)
{
    struct Row
    {
        std::uint64_t ticks;
        Fields expected;
    };
    const Row rows[] = {
        {0, {0, 0, 0}},
        {SEC - 1, {0, 0, 3999999}}, // end of a second
        {SEC, {0, 1, 0}},
        {DAY - 1, {0, 86399, 3999999}}, // end of a day
        {DAY, {1, 0, 0}},
        {365 * DAY, {365, 0, 0}},
        {CYCLE - 1, {365, 86399, 3999999}}, // last tick before the clock starts again
        {CYCLE, {0, 0, 0}},                 // 366 days: day 0 again
        {CYCLE + DAY + 2 * SEC + 3, {1, 2, 3}},
        // 2^64 - 1 ticks = 4,611,686,018,427 s + 1,551,615 ticks
        //                = 53,375,995 days + 50,427 s; 53,375,995 mod 366 = 19.
        {~0ull, {19, 50427, 1551615}},
    };
    for (const Row &r : rows) {
        const time48 t = ticks_to_time48(r.ticks);
        const Fields f = fields(t);
        EXPECT_EQ(f.day, r.expected.day) << r.ticks;
        EXPECT_EQ(f.second, r.expected.second) << r.ticks;
        EXPECT_EQ(f.tick, r.expected.tick) << r.ticks;
        EXPECT_EQ(t >> 48, 0u) << r.ticks;
        EXPECT_EQ(time48_day(t), r.expected.day);
        EXPECT_EQ(time48_second(t), r.expected.second);
        EXPECT_EQ(time48_tick(t), r.expected.tick);
    }
}

TEST(Time48, StampToTicks)
{
    EXPECT_EQ(time48_to_ticks(0), 0u);
    EXPECT_EQ(time48_to_ticks((3ull << 39) | (7ull << 22) | 11), 3 * DAY + 7 * SEC + 11);
    EXPECT_EQ(time48_to_ticks((365ull << 39) | (86399ull << 22) | 3999999), CYCLE - 1);
    // Bits 48..63 are not part of the stamp.
    EXPECT_EQ(time48_to_ticks(0xFFFF000000000000ull | (2ull << 22) | 5), 2 * SEC + 5);
    // Fields beyond their range are taken as they stand, cut to their widths.
    EXPECT_EQ(time48_to_ticks(0x3FFFFF), 0x3FFFFFull);
    EXPECT_EQ(time48_to_ticks(0x0000FFFFFFFFFFFFull), 511 * DAY + 131071 * SEC + 0x3FFFFF);
    // The module's two time-tag registers, msb above lsb.
    const std::uint32_t lsb = 0x00C00010, msb = 0x00000204;
    const time48 reg = (std::uint64_t(msb) << 32) | lsb;
    EXPECT_EQ(time48_to_ticks(reg), 4 * DAY + 0x1003 * SEC + 0x10);
    EXPECT_EQ(make_time48(4, 0x1003, 0x10), reg);
}

TEST(Time48, RoundTripBelowTheCycle)
{
    std::vector<std::uint64_t> samples = {
        0, 1, SEC - 1, SEC, SEC + 1, DAY - 1, DAY, DAY + 1, 100 * DAY + 12345 * SEC + 678, CYCLE - SEC, CYCLE - 1};
    std::mt19937_64 rng(20261214);
    for (int i = 0; i < 100000; ++i)
        samples.push_back(rng() % CYCLE);
    for (std::uint64_t t : samples)
        ASSERT_EQ(time48_to_ticks(ticks_to_time48(t)), t);
    // Beyond the cycle the day wraps.
    EXPECT_EQ(time48_to_ticks(ticks_to_time48(CYCLE + 17)), 17u);
}

TEST(Time48, WordTicks)
{
    struct Row
    {
        std::uint64_t base;
        std::uint32_t stamp;
        bool late;
        std::uint64_t expected;
    };
    const std::uint64_t b10 = 10 * SEC;
    const Row rows[] = {
        // the word's tick after the base's tick: same second
        {b10 + 100, 500, false, b10 + 500 - 4},
        // equal ticks: the base's own second
        {b10 + 500, 500, false, b10 + 500 - 4},
        // the word's tick before the base's tick: the next second
        {b10 + 3999000, 500, false, 11 * SEC + 500 - 4},
        {b10 + 1, 0, false, 11 * SEC - 4},
        // crossing into the next day
        {DAY - 10, 5, false, DAY + 5 - 4},
        // bits 22..23 and 31 are not part of the tick
        {b10, 0x80C00000u | 500, false, b10 + 500 - 4},
        // late: 16 ticks and the 7-bit difference of bits 0..7 and 24..30
        {b10, 0x10000005u, true, b10 + 5 - 16 - 117},
        {b10, 0x10001234u, true, b10 + 0x1234 - 16 - 0x24},
        {b10, 0x7F0000FFu, true, b10 + 0xFF - 16 - 0x00},
        {b10, 0x00000080u, true, b10 + 0x80 - 16 - 0x00},
        {b10 + 3999000, 0x10000005u, true, 11 * SEC + 5 - 16 - 117},
    };
    for (const Row &r : rows)
        EXPECT_EQ(time48_word_ticks(r.base, r.stamp, r.late), r.expected)
            << r.base << " " << std::hex << r.stamp << " " << r.late;
}

TEST(Time48, WordTicksNearTheClocksZeroStayAtZero)
{
    EXPECT_EQ(time48_word_ticks(0, 0, false), 0u);
    EXPECT_EQ(time48_word_ticks(0, 3, false), 0u);
    EXPECT_EQ(time48_word_ticks(0, 4, false), 0u);
    EXPECT_EQ(time48_word_ticks(0, 5, false), 1u);
    EXPECT_EQ(time48_word_ticks(0, 0x10000005u, true), 0u);
    EXPECT_EQ(time48_word_ticks(0, 200, true), 200u - 16 - 72);
    EXPECT_EQ(time48_record_ticks(0, 0x10000005u, true), 0u);
}

// The late reading (start of the word) never comes after the plain one (end
// of the word) for the same stamp, and neither is more than 16 + 127 ticks
// before the stamp's tick.
TEST(Time48, LateIsNeverAfterPlain)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t base = 1000 * SEC + rng() % (5 * SEC);
        // a canonical tick with any upper bits
        const std::uint32_t stamp = (rng() & 0xFFC00000u) | std::uint32_t(rng() % SEC);
        const std::uint64_t plain = time48_word_ticks(base, stamp, false);
        const std::uint64_t late = time48_word_ticks(base, stamp, true);
        ASSERT_LE(late, plain);
        ASSERT_LE(plain - late, 16u + 127u - 4u);
        // The stamp's tick lies within one second at or after the base.
        ASSERT_GE(plain + 4, base);
        ASSERT_LT(plain + 4, base + SEC);
        ASSERT_EQ((plain + 4) % SEC, stamp & 0x3FFFFF);
    }
}

TEST(Time48, RecordTicks)
{
    const auto first = [](std::uint32_t day, std::uint32_t second) { return (day << 23) | (second << 6); };
    struct Row
    {
        std::uint32_t first;
        std::uint32_t stamp;
        bool late;
        std::uint64_t expected;
    };
    const Row rows[] = {
        {first(3, 7), 1000, false, 3 * DAY + 7 * SEC + 1000 - 4},
        {first(365, 86399), 3999999, false, CYCLE - 1 - 4},
        {first(0, 1), 0x10000005u, true, SEC + 5 - 16 - 117},
        // the low six bits of the first word and the stamp's upper bits are not part of the time
        {first(2, 0) | 0x3F, 0x80C00000u | 9, false, 2 * DAY + 9 - 4},
    };
    for (const Row &r : rows)
        EXPECT_EQ(time48_record_ticks(r.first, r.stamp, r.late), r.expected) << std::hex << r.first;
}

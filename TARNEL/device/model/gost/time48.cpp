#include "time48.h"

namespace {

// Moves a word's tick back from the tick of its stamp: 4 us plus the 7-bit
// correction when the start of the word is wanted, 1 us for its end.  Near
// the clock's zero the result stops at 0 instead of wrapping round to a time
// millions of years ahead.
std::uint64_t correct(std::uint64_t t, std::uint32_t stamp, bool late)
{
    std::uint64_t back = 4;
    if (late) {
        const std::uint32_t k = stamp & 0x3FFFFF;
        const std::uint32_t d = ((k & 0xFF) - ((stamp >> 24) & 0x7F)) & 0x7F;
        back = 16 + d;
    }
    return t >= back ? t - back : 0;
}

} // namespace

std::uint64_t time48_to_ticks(time48 t)
{
    const std::uint64_t seconds = std::uint64_t(time48_day(t)) * kSecondsPerDay + time48_second(t);
    return seconds * kTicksPerSecond + time48_tick(t);
}

time48 ticks_to_time48(std::uint64_t ticks)
{
    const std::uint64_t s = ticks / kTicksPerSecond;
    const std::uint64_t tick = ticks % kTicksPerSecond;
    const std::uint64_t second = s % kSecondsPerDay;
    const std::uint64_t day = (s / kSecondsPerDay) % kDaysPerCycle;
    return (day << 39) | (second << 22) | tick;
}

std::uint64_t time48_word_ticks(std::uint64_t base, std::uint32_t stamp, bool late)
{
    const std::uint64_t r = base % kTicksPerSecond;
    const std::uint64_t k = stamp & 0x3FFFFF;
    std::uint64_t t = base - r + k;
    if (r > k)
        t += kTicksPerSecond; // the word lies in the next second
    return correct(t, stamp, late);
}

std::uint64_t time48_record_ticks(std::uint32_t first, std::uint32_t stamp, bool late)
{
    const time48 stamp48 = make_time48((first >> 23) & 0x1FF, (first >> 6) & 0x1FFFF, stamp & 0x3FFFFF);
    return correct(time48_to_ticks(stamp48), stamp, late);
}

#pragma once
// Module time stamps.
//
// The module's clock counts ticks of 0.25 us (4,000,000 a second) and keeps
// its time as a packed stamp, `time48`, in an unsigned 64-bit value:
//
//   bits  0..21  tick within the second   0 .. 3,999,999
//   bits 22..38  second of the day        0 .. 86,399
//   bits 39..47  day                      0 .. 365 (counted modulo 366)
//   bits 48..63  not part of the stamp    0 when made here, ignored when read
//
// The two time-tag registers read together (lsb: bits 0..31, msb: bits
// 32..63) are such a stamp.  A word stamp is the 32-bit second word of a
// monitored word's record: the tick within the second in bits 0..21 and a
// 7-bit value in bits 24..30 that places the word's start.
// Plain C++, no Qt: the simulated module keeps its clock with these too.

#include <cstdint>

using time48 = std::uint64_t;

constexpr std::uint64_t kTicksPerSecond = 4000000;
constexpr std::uint64_t kSecondsPerDay = 86400;
constexpr std::uint64_t kDaysPerCycle = 366;
constexpr std::uint64_t kTicksPerDay = kTicksPerSecond * kSecondsPerDay;
// The clock starts again at day 0 after this many ticks.
constexpr std::uint64_t kTicksPerCycle = kTicksPerDay * kDaysPerCycle;

// Fields of a stamp, each cut to its width.
constexpr std::uint32_t time48_tick(time48 t)
{
    return std::uint32_t(t & 0x3FFFFF);
}
constexpr std::uint32_t time48_second(time48 t)
{
    return std::uint32_t((t >> 22) & 0x1FFFF);
}
constexpr std::uint32_t time48_day(time48 t)
{
    return std::uint32_t((t >> 39) & 0x1FF);
}

// A stamp from its fields, each cut to its width.
constexpr time48 make_time48(std::uint32_t day, std::uint32_t second, std::uint32_t tick)
{
    return (time48(day & 0x1FF) << 39) | (time48(second & 0x1FFFF) << 22) | time48(tick & 0x3FFFFF);
}

// (day * 86,400 + second) * 4,000,000 + tick.
std::uint64_t time48_to_ticks(time48 t);

// The stamp of a tick count; days run modulo 366, bits 48..63 are 0.
time48 ticks_to_time48(std::uint64_t ticks);

// Absolute ticks of a stamped word.  The word's tick within the second is
// placed in the base's second, or in the next one when it lies before the
// base's own tick.  Without `late` the result is the word's end (1 us before
// the tick); with `late`, the word's start (4 us and the 7-bit correction
// before it).  A result that would fall before tick 0 is 0.
std::uint64_t time48_word_ticks(std::uint64_t base, std::uint32_t stamp, bool late);

// Ticks of a stamp spread over two words: `first` carries the day in bits
// 23..31 and the second in bits 6..22, `stamp` the tick as in a word stamp.
// The same correction as time48_word_ticks applies.
std::uint64_t time48_record_ticks(std::uint32_t first, std::uint32_t stamp, bool late);

// Per-word costs the bus monitor pays while decoding: placing a word stamp on
// the time line, looking a mode code up and counting a message's data words.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gost.h"

static void BM_WordTicks(benchmark::State &state)
{
    std::vector<std::uint32_t> stamps(4096);
    std::uint32_t x = 12345;
    for (auto &s : stamps) {
        x = x * 1664525u + 1013904223u;
        s = (x & 0x7F000000u) | (x % 4000000u);
    }
    const std::uint64_t base = 1000ull * kTicksPerSecond + 1234567;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint32_t s = stamps[i++ & 4095];
        benchmark::DoNotOptimize(time48_word_ticks(base, s, (s & 1) != 0));
    }
}
BENCHMARK(BM_WordTicks);

static void BM_TicksToTime48(benchmark::State &state)
{
    std::uint64_t t = 123456789012ull;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ticks_to_time48(t));
        t += 977;
    }
}
BENCHMARK(BM_TicksToTime48);

static void BM_FindModeCode(benchmark::State &state)
{
    unsigned code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gost::find_mode_code(code++ & 31));
    }
}
BENCHMARK(BM_FindModeCode);

static void BM_DataWordCount(benchmark::State &state)
{
    unsigned w = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gost::data_word_count(int(w % 11), gost::CommandWord(std::uint16_t(w))));
        w += 7;
    }
}
BENCHMARK(BM_DataWordCount);

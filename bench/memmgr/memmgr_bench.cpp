// Memory manager figures against the simulated module:
//  - zor_write of the whole remote-terminal pool, timed until the ring has
//    drained into the module;
//  - 10 000 allocations and frees in a fragmented pool.
#include "driver_rig.h"

#include <libzor/zor.h>

#include <benchmark/benchmark.h>

#include <random>
#include <thread>
#include <vector>

namespace {

struct Session
{
    driver_test::Rig rig;
    zor_session *mm = nullptr;
    bool ok = false;
    Session()
    {
        ok = rig.open() >= VI_SUCCESS && zor_create(&mm, rig.session) == 0;
        zorsim::setJournalEnabled(false);
    }
    ~Session()
    {
        if (mm != nullptr)
            zor_destroy(mm);
        zorsim::setJournalEnabled(true);
    }
};

void BM_WriteWholeRtPoolAndDrain(benchmark::State &state)
{
    Session s;
    if (!s.ok) {
        state.SkipWithError("module did not open");
        return;
    }
    std::vector<ViUInt32> values(ZOR_POOL_RT_SIZE);
    ViUInt32 salt = 0;
    for (auto _ : state) {
        for (ViUInt32 i = 0; i < ZOR_POOL_RT_SIZE; ++i)
            values[i] = i ^ salt;
        ++salt;
        if (zor_write(s.mm, values.data(), ZOR_POOL_RT_BASE, ZOR_POOL_RT_SIZE) != VI_SUCCESS
            || !s.rig.drain(std::chrono::seconds(60))) {
            state.SkipWithError("write or drain failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * ZOR_POOL_RT_SIZE);
    state.SetBytesProcessed(state.iterations() * ZOR_POOL_RT_SIZE * sizeof(ViUInt32));
}
BENCHMARK(BM_WriteWholeRtPoolAndDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shadow and ring part alone: zor_write without waiting for the carrier
// (the ring is drained outside the timed region).
void BM_WriteWholeRtPoolPushOnly(benchmark::State &state)
{
    Session s;
    if (!s.ok) {
        state.SkipWithError("module did not open");
        return;
    }
    std::vector<ViUInt32> values(ZOR_POOL_RT_SIZE, 0x5A5A5A5A);
    for (auto _ : state) {
        if (zor_write(s.mm, values.data(), ZOR_POOL_RT_BASE, ZOR_POOL_RT_SIZE) != VI_SUCCESS) {
            state.SkipWithError("write failed");
            return;
        }
        state.PauseTiming();
        s.rig.drain(std::chrono::seconds(60));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ZOR_POOL_RT_SIZE);
}
BENCHMARK(BM_WriteWholeRtPoolPushOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fragmented pool: `holes` small used blocks are kept with a free hole of
// 1..8 words between each pair, so first fit walks many free blocks and every
// free inserts into a long sorted free list.  The timed loop makes 10 000
// allocations of 1..16 words and frees them again in random order.
void BM_AllocFree10000Fragmented(benchmark::State &state)
{
    Session s;
    if (!s.ok) {
        state.SkipWithError("module did not open");
        return;
    }
    const int holes = static_cast<int>(state.range(0));
    std::mt19937 random(11);
    std::vector<zor_chunk *> spacers, gaps;
    for (int i = 0; i < holes; ++i) {
        zor_chunk *gap = nullptr, *keep = nullptr;
        zor_block_alloc(s.mm, KARZOR_MMID_RT_DATA, 1 + random() % 8, &gap);
        zor_block_alloc(s.mm, KARZOR_MMID_RT_DATA, 4, &keep);
        gaps.push_back(gap);
        spacers.push_back(keep);
    }
    for (zor_chunk *gap : gaps)
        zor_block_free(gap);

    std::vector<zor_chunk *> live;
    live.reserve(10000);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            zor_chunk *b = nullptr;
            if (zor_block_alloc(s.mm, KARZOR_MMID_RT_DATA, 1 + random() % 16, &b) != 0) {
                state.SkipWithError("pool exhausted");
                return;
            }
            live.push_back(b);
        }
        std::shuffle(live.begin(), live.end(), random);
        for (zor_chunk *b : live)
            zor_block_free(b);
        live.clear();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
    state.counters["holes"] = holes;
}
BENCHMARK(BM_AllocFree10000Fragmented)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

// Throughput of the driver's two streams against the simulated module:
//  - ring: write and push 1M entries, poll karzor_fifo_state until 0;
//  - the simulated channel alone (carrier calls straight to the module), the
//    ceiling the ring can reach;
//  - FIFO: karzor_fifo_read in 10000-entry reads.
// The platform's journal is off so that the figures are the driver's.
#include <libzor/karzor.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr const char *kResource = "VXI0::5::INSTR";
constexpr ViUInt32 kRingRun = 1000000;

struct Session
{
    Session()
    {
        zorsim::resetWorld();
        zorsim::setJournalEnabled(false);
        karbase_init(kResource, 1, 0, &carrier);
        if (karzor_init(kResource, 1, 1, &vi) != VI_SUCCESS || karzor_attach(vi, carrier, 1, 1, 1) != VI_SUCCESS)
            std::fprintf(stderr, "cannot open the simulated module\n");
        module = zorsim::module(kResource, 1);
    }
    // The simulated carrier's buffer is mapped lazily; one lap through the
    // whole ring first, so page faults of the stand-in are not measured.
    void warmRing()
    {
        const ViUInt32 lap = KARZOR_RING_ENTRIES - 1;
        std::vector<RingEntry> entries(lap, RingEntry{KARZOR_RAM_START, 0});
        ViUInt32 accepted = 0;
        karzor_fifo_write(vi, entries.data(), lap, &accepted);
        karzor_fifo_push(vi);
        drain();
    }
    void drain()
    {
        ViUInt16 busy = 1;
        while (busy) {
            karzor_fifo_state(vi, 1, &busy);
            if (busy)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    ~Session()
    {
        karzor_close(vi);
        karbase_close(carrier);
        zorsim::setJournalEnabled(true);
    }
    ViSession carrier = VI_NULL;
    ViSession vi = VI_NULL;
    std::shared_ptr<zorsim::Module> module;
};

std::vector<RingEntry> ringEntries(ViUInt32 count)
{
    std::vector<RingEntry> out(count);
    for (ViUInt32 i = 0; i < count; ++i)
        out[i] = RingEntry{(KARZOR_RAM_START + i % 0x200000) | (i + 1 < count ? KARZOR_RING_MORE : 0u), i};
    return out;
}

// Writes in chunks of state.range(0) entries, pushes, waits for state 0.
void BM_RingPushAndDrain(benchmark::State &state)
{
    Session s;
    const ViUInt32 chunk = static_cast<ViUInt32>(state.range(0));
    const auto entries = ringEntries(kRingRun);
    s.warmRing();
    for (auto _ : state) {
        for (ViUInt32 done = 0; done < kRingRun;) {
            ViUInt32 accepted = 0;
            const ViUInt32 n = std::min(chunk, kRingRun - done);
            if (karzor_fifo_write(s.vi, entries.data() + done, n, &accepted) != VI_SUCCESS) {
                state.SkipWithError("fifo_write failed");
                return;
            }
            done += accepted;
        }
        karzor_fifo_push(s.vi);
        s.drain();
    }
    state.SetItemsProcessed(state.iterations() * kRingRun);
}
BENCHMARK(BM_RingPushAndDrain)->Arg(1000)->Arg(100000)->Arg(kRingRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The simulated channel by itself: one block write, one sub-block, wait idle.
void BM_SimulatedChannelRaw(benchmark::State &state)
{
    Session s;
    const auto entries = ringEntries(kRingRun);
    // Keep the driver's own positions out of the way: nothing is pushed.
    for (auto _ : state) {
        s.module->carrierWriteBlock(0, kRingRun, entries.data());
        s.module->carrierSubblockStart(1, 0, kRingRun);
        s.module->waitOutputIdle(std::chrono::seconds(30));
    }
    state.SetItemsProcessed(state.iterations() * kRingRun);
}
BENCHMARK(BM_SimulatedChannelRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

// karzor_fifo_read of 10000 entries at a time from a filled input channel.
void BM_FifoRead10000(benchmark::State &state)
{
    Session s;
    constexpr ViUInt32 kBatch = 10000;
    constexpr ViUInt32 kFill = 200000;
    std::vector<zorsim::FifoEntry> fill(kFill);
    for (ViUInt32 i = 0; i < kFill; ++i)
        fill[i] = {i, ~i};
    std::vector<ViUInt32> buffer(2 * kBatch);
    uint64_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.module->pushInputs(fill.data(), fill.size());
        state.ResumeTiming();
        for (;;) {
            ViUInt32 got = 0;
            karzor_fifo_read(s.vi, buffer.data(), kBatch, &got);
            entries += got;
            if (got < kBatch)
                break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(entries));
}
BENCHMARK(BM_FifoRead10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

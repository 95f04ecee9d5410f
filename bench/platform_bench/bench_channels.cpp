// Raw speed of the simulated carrier channels, without the driver library:
// channel 1 (ring entries applied to module memory) and channel 0 (packets
// handed to the host), plus a 16-bit register access.
#include <benchmark/benchmark.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <vector>

namespace {

struct Session
{
    ViSession carrier = 0, mezzanine = 0;
    std::shared_ptr<zorsim::Module> module;
    Session()
    {
        zorsim::resetWorld();
        zorsim::setJournalEnabled(false);
        karbase_init("VXI0::5::INSTR", 1, 1, &carrier);
        karbase_m_init(carrier, 1, &mezzanine);
        karbase_m_alloc(mezzanine, 1, 0x3C00000);
        karbase_m_alloc(mezzanine, 0, 0x3C00000);
        karbase_m_start(mezzanine, 0);
        module = zorsim::moduleOf(mezzanine);
    }
    ~Session()
    {
        zorsim::setJournalEnabled(true);
        zorsim::resetWorld();
    }
};

// One sub-block of `entries` ring entries, started and polled until idle.
void BM_RingSubblock(benchmark::State &state)
{
    Session s;
    const auto n = static_cast<uint32_t>(state.range(0));
    std::vector<zorsim::RingEntry> e(n);
    for (uint32_t i = 0; i < n; ++i)
        e[i] = {0x400000 + (i % 0x200000), i};
    karbase_m_write_block(s.mezzanine, 0, n, e.data());
    for (auto _ : state) {
        karbase_m_subblock_start(s.mezzanine, 1, 0, n);
        ViInt16 busy = 1;
        while (busy)
            karbase_m_state(s.mezzanine, 1, &busy);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RingSubblock)->Arg(332)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Module entries pushed and read back in 10000-entry (1250-packet) reads.
void BM_PacketRead(benchmark::State &state)
{
    Session s;
    std::vector<zorsim::FifoEntry> in(10000);
    for (uint32_t i = 0; i < in.size(); ++i)
        in[i] = {i, ~i};
    std::vector<uint32_t> out(2 * in.size());
    for (auto _ : state) {
        s.module->pushInputs(in.data(), in.size());
        uint32_t got = 0;
        karbase_m_read_packet(s.mezzanine, 1250, out.data(), &got);
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_PacketRead);

void BM_In16(benchmark::State &state)
{
    Session s;
    ViUInt16 v = 0;
    for (auto _ : state) {
        karbase_m_in16(s.mezzanine, 34, &v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_In16);

} // namespace

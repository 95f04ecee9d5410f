// Simulated bus words per second of host time at full load on both buses:
// an endless frame of merged pairs (32 data words to a terminal on bus A
// while another terminal sends 32 words on bus B), every word recorded by the
// monitor and drained from channel 0 as the host would.  Real time needs
// 100,000 words a second (50,000 per bus).  Rates are per second of wall
// time, not of the benchmark thread's CPU time: x_real_time is bus time over
// wall time, what "times real time" means on a loaded machine too.
#include <benchmark/benchmark.h>

#include <platform/bus/module_bus.h>
#include <platform/karbase.h>
#include <platform/sim.h>

#include <vector>

namespace {

constexpr const char *kResource = "VXI0::5::INSTR";

struct Rig
{
    ViSession carrier = 0, mezzanine = 0, rm = 0, session = 0;
    std::shared_ptr<zorsim::Module> module;
    zorsim::bus::BusEngine *bus = nullptr;
    std::vector<uint32_t> packets = std::vector<uint32_t>(16 * 4096);

    Rig()
    {
        zorsim::resetWorld();
        karbase_init(kResource, 1, 1, &carrier);
        karbase_m_init(carrier, 1, &mezzanine);
        viOpenDefaultRM(&rm);
        viOpen(rm, kResource, 0, 0, &session);
        karbase_m_set_attribute(mezzanine, KARBASE_ATTR_LINK_SESSION, session);
        karbase_m_alloc(session, 0, 0x3C00000);
        karbase_m_start(session, 0);
        module = zorsim::moduleOf(session);
        module->setClockManual(true);
        bus = zorsim::bus::busOf(*module);
    }
    ~Rig() { zorsim::resetWorld(); }

    void reg(unsigned r, uint32_t v)
    {
        karbase_m_out16(session, 2 * r + 32, uint16_t(v >> 16));
        karbase_m_out16(session, 2 * r, uint16_t(v));
    }
    void mem(uint32_t a, const std::vector<uint32_t> &w)
    {
        for (size_t i = 0; i < w.size(); ++i)
            module->writeMemory(a + uint32_t(i), w[i]);
    }

    void loadFullLoad()
    {
        // Terminal 5 receives on subaddress 1, terminal 6 transmits 32 words on subaddress 2.
        mem(0x480000 + 5 * 0x100 + 1 * 8, {1 | 8u << 16, 0x10000u | 5u << 11, 63, 0});
        mem(0x480000 + 6 * 0x100 + 2 * 8 + 4, {1 | 8u << 16, 0x10000u | 6u << 11, 63, 0x486000});
        std::vector<uint32_t> block;
        for (uint32_t i = 0; i < 32; ++i) {
            block.push_back(0x21);
            block.push_back(0x6000 + i);
        }
        mem(0x486000, block);
        std::vector<uint32_t> items{0x21, 0x10000u | 5u << 11 | 1u << 5, 0x21 | 2 | 8 | 8u << 16,
                                    0x10000u | 6u << 11 | 0x400 | 2u << 5};
        for (uint32_t i = 0; i < 32; ++i) {
            items.push_back(0x21);
            items.push_back(i);
        }
        // Table at offset 0: header (last entry 1, endless), one entry, end word; block at 3.
        mem(0x400000, {1, 3 | uint32_t(items.size()) << 19, 0x100000});
        mem(0x400003, items);
        reg(2, 1u << 5 | 1u << 6);
        reg(10, 0);
        reg(5, 8);
        reg(0, 3);
        reg(5, 0x100);
    }

    void drain()
    {
        ViUInt32 got = 0;
        do {
            karbase_m_read_packet(session, 4096, packets.data(), &got);
        } while (got == 4096);
    }
};

void BM_FullLoadBothBuses(benchmark::State &state)
{
    Rig rig;
    rig.loadFullLoad();
    const uint64_t step = uint64_t(state.range(0)); // ticks simulated per host drain
    const uint64_t words0 = rig.bus->wordsCarried();
    uint64_t ticks = 0;
    for (auto _ : state) {
        rig.bus->advance(step);
        rig.drain();
        ticks += step;
    }
    const double words = double(rig.bus->wordsCarried() - words0);
    state.counters["words_per_s"] = benchmark::Counter(words, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(double(ticks) / 4e6, benchmark::Counter::kIsRate);
    state.counters["words_per_bus_s"] = benchmark::Counter(words / (double(ticks) / 4e6) / 2);
}
BENCHMARK(BM_FullLoadBothBuses)->Arg(4000)->Arg(200000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

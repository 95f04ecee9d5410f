// A simulated module with its bus, driven as the host drives it: registers
// through the carrier's 16-bit window, tables written into module memory,
// monitored words read back from channel 0.  The module clock is stepped by
// hand, so every test runs in simulated time as fast as the host allows.
#pragma once

#include "bus_frames.h"
#include "sim_fixture.h"

#include <platform/bus/bus_engine.h>
#include <platform/bus/module_bus.h>

#include <cstdint>
#include <vector>

namespace bustest {

using zorsim::bus::BusLogEntry;
using zorsim::bus::RawWord;
using zorsim::bus::Sender;
using zorsim::bus::SyncLine;
using zorsim::bus::SyncPulse;

// The monitored word record, bit by bit as the host decodes it.  Written out
// here rather than taken from the simulator, so that a bit the simulator puts
// in the wrong place shows in these tests.
// First word: bits 15..0 the word, then
constexpr uint32_t kRecCs = 1u << 16;         // command/status sync
constexpr uint32_t kRecContigPrev = 1u << 17; // follows the previous word without a gap
constexpr uint32_t kRecContigNext = 1u << 18; // the next word follows without a gap
constexpr uint32_t kRecResponse = 1u << 19;   // response mark, with bit 23 of the second word
constexpr uint32_t kRecGapErr = 1u << 20;     // noise in the pause before the word
constexpr uint32_t kRecParErr = 1u << 21;     // parity
constexpr uint32_t kRecLbErr = 1u << 22;      // too few bits
constexpr uint32_t kRecHbErr = 1u << 23;      // too many bits
constexpr uint32_t kRecEncErr = 1u << 24;     // Manchester encoding
constexpr uint32_t kRecDtErr = 1u << 30;      // no pause before the word
constexpr uint32_t kRecError = 1u << 31;      // the word is in error
// Bits 29..25: number of the bit at which the first error was seen.
inline uint32_t ferbField(unsigned bit)
{
    return bit << 25;
}
// Second word: bits 21..0 the tick within the second at the word's end (plus
// 4), bit 23 the response mark, bits 30..24 the low 7 bits of the tick counter
// latched at the word's start (plus 16), bit 31 the bus (1: B).
//
// The word's end (late false) or start (late true) on the time line, from a
// base at or before it and less than a second before it.
inline uint64_t wordTicks(uint64_t base, uint32_t stamp, bool late)
{
    const uint64_t r = base % 4000000;
    const uint64_t k = stamp & 0x3FFFFF;
    uint64_t t = base - r + k;
    if (r > k)
        t += 4000000;
    if (late)
        t -= ((k & 0xFF) - ((stamp >> 24) & 0x7F)) & 0x7F;
    return t - (late ? 16 : 4);
}

// One monitored word record as the host pairs it from two FIFO data entries.
struct Record
{
    uint32_t first;
    uint32_t second;
    uint16_t value() const { return uint16_t(first); }
    bool cs() const { return first & kRecCs; }
    bool busB() const { return second >> 31; }
    bool responseMark() const { return (first & kRecResponse) && (second & (1u << 23)); }
    uint32_t errors() const { return first & 0xFFF00000u; } // bits 31..20
    unsigned ferb() const { return (first >> 25) & 0x1F; }
    uint64_t end(uint64_t base) const { return wordTicks(base, second, false); }
    uint64_t start(uint64_t base) const { return wordTicks(base, second, true); }
};

class BusTest : public SimModuleTest
{
protected:
    void SetUp() override
    {
        SimModuleTest::SetUp();
        setUpStreams();
        module->setClockManual(true);
        bus = zorsim::bus::busOf(*module);
        ASSERT_NE(bus, nullptr);
        bus->setLogEnabled(true);
    }

    void mem(uint32_t address, const std::vector<uint32_t> &words)
    {
        for (size_t i = 0; i < words.size(); ++i)
            module->writeMemory(address + uint32_t(i), words[i]);
    }

    // Writes a frame table at BC_DATA offset `table` (see frameImage) and points bc_pt at it.
    uint32_t loadFrame(const std::vector<std::vector<Item>> &blocks, const std::vector<uint32_t> &repeats,
                       uint32_t table = 0x100)
    {
        for (const auto &part : frameImage(blocks, repeats, table))
            mem(part.first, part.second);
        writeRegister(kBcPt, table);
        return table;
    }

    // A pause-only item.
    static Item pause(int bus, uint32_t ticks, uint32_t counting = 0)
    {
        return {(bus ? kBusB : 0) | counting | gapField(ticks), 0};
    }

    void descriptor(unsigned rt, unsigned sa, bool tx, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                    uint32_t base = 0x480000)
    {
        mem(base + rt * 0x100 + sa * 8 + (tx ? 4 : 0), {w0, w1, w2, w3});
    }
    // A plain answer: status word with the terminal address, `gap` ticks after the command.
    void answer(unsigned rt, unsigned sa, bool tx, uint32_t flags = 63, uint32_t block = 0, uint32_t gap = 8,
                uint32_t base = 0x480000)
    {
        descriptor(rt, sa, tx, 1 | gap << 16, 0x10000u | rt << 11, flags, block, base);
    }
    // A data block of plain words.
    uint32_t block(uint32_t at, const std::vector<uint16_t> &values, uint32_t mask = 0)
    {
        std::vector<uint32_t> words;
        if (mask)
            words.push_back(mask);
        for (uint16_t v : values) {
            words.push_back(0x21);
            words.push_back(v);
        }
        mem(kRtData + at, words);
        return kRtData + at;
    }

    void startMonitor()
    {
        writeRegister(kBmPt, 0);
        writeRegister(kCreg, 8);
        writeRegister(kComCfg, readRegister(kComCfg) | 1);
    }
    void startFrame()
    {
        writeRegister(kComCfg, readRegister(kComCfg) | 2);
        writeRegister(kCreg, 0x100);
    }
    void run(uint64_t ticks) { bus->advance(ticks); }

    // Everything the monitor delivered so far, paired into records.
    std::vector<Record> records()
    {
        out16(kMezCmdOffset, in16(kMezCmdOffset) | 0x40);
        std::vector<uint32_t> payloads = pending_;
        pending_.clear();
        for (;;) {
            uint32_t buf[16 * 64];
            ViUInt32 got = 0;
            EXPECT_EQ(karbase_m_read_packet(session, 64, buf, &got), VI_SUCCESS);
            for (uint32_t i = 0; i < got * 8; ++i)
                if (!(buf[2 * i] & 0x40000000u))
                    payloads.push_back(buf[2 * i + 1]);
            if (got < 64)
                break;
        }
        std::vector<Record> out;
        for (size_t i = 0; i + 1 < payloads.size(); i += 2)
            out.push_back(Record{payloads[i], payloads[i + 1]});
        if (payloads.size() % 2)
            pending_.push_back(payloads.back());
        return out;
    }

    zorsim::bus::BusEngine *bus = nullptr;

private:
    std::vector<uint32_t> pending_;
};

} // namespace bustest

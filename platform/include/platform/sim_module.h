// The simulated mezzanine module: register window, memory, clock and the two
// carrier channels.
//
// One Module exists per fitted carrier position of the simulated world.  The
// carrier driver layer reaches it through the host* and carrier* members; tests
// and module behaviours (such as a bus engine) use the rest.
//
// Locking: every member takes the module's recursive lock, so each access is
// atomic against the others whatever thread makes it.  An Engine's hooks run
// with that lock held; an engine may take the same lock (lock()) from its own
// threads and so needs no lock of its own for module state.
#pragma once

#include <platform/karbase.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zorsim {

// 32-bit register numbers; register r is word r (low half) and word r + 16
// (high half) of the 16-bit register window.
namespace reg {
enum : unsigned {
    com_cfg = 0x00,
    mez_id = 0x01,
    rtena = 0x02,
    time_tag_lsb = 0x03,
    time_tag_msb = 0x04,
    creg = 0x05,
    tx_cntrl_a = 0x06,
    tx_cntrl_b = 0x07,
    wg_bc_pt = 0x08,
    wm_pt = 0x09,
    bc_pt = 0x0A,
    bm_pt = 0x0B,
    rt_bm_rules = 0x0C,
    acntrl_1 = 0x0D,
    acntrl_2 = 0x0E,
    bm_mask = 0x0F,
};
} // namespace reg

constexpr unsigned kRegisterWords = 32;
constexpr unsigned kMezCmdWord = 0x11; // high half of register 1, byte offset 34

// Bits of the mez_cmd word.
namespace mezcmd {
enum : uint16_t {
    semaphore = 0x0001,
    hand_over = 0x0040,
    read_strobe = 0x0080,
    kept = 0x0100,
    stream_enable = 0x0400,
    write_strobe = 0x0800,
    revision_mask = 0xF000,
};
} // namespace mezcmd

// Module memory, in 32-bit words.
constexpr uint32_t kMemoryFirst = 0x400000; // RAM: BC_DATA, RT_SW, RT_SW_MC, RT_DATA, MT_DATA
constexpr uint32_t kRamLast = 0x5FFFFF;
constexpr uint32_t kIramFirst = 0x600000;
constexpr uint32_t kMemoryLast = 0x60FFFF; // end of IRAM
constexpr uint32_t kMemoryPageWords = 0x1000;

// Channel-0 entry tag bit: the entry carries no data word (padding).
constexpr uint32_t kNoDataTag = 0x40000000;
// Channel-1 entry tag: word address bits and the "more follow" bit.
constexpr uint32_t kRingAddressMask = 0x7FFFFF;
constexpr uint32_t kRingMoreFollow = 0x80000000;

constexpr uint64_t kTicksPerSecond = 4000000; // module clock: 0.25 us ticks
constexpr unsigned kEntriesPerPacket = 8;
constexpr unsigned kPacketBytes = 64;

// Packed module time stamp: tick of the second in bits 0..21, second of the
// day in bits 22..38, day (modulo 366) in bits 39..47.
uint64_t packTime48(uint64_t ticks);

struct FifoEntry
{
    uint32_t tag;
    uint32_t payload;
};

struct RingEntry
{
    uint32_t tag;
    uint32_t value;
};

// Stream parameters the carrier records per channel.
struct ChannelSettings
{
    uint32_t allocBytes = 0;
    uint32_t sampleWidth = 0;
    uint32_t firstDelay = 0;
    uint32_t clock = 0;
    uint32_t mode = 0;
    uint32_t trigger = 0;
    uint32_t blockSize = 0; // channel 1: longest sub-block in entries (0: the whole buffer)
    uint32_t packetSize = 0;
    bool started = false;
};

enum class StreamParameter { SampleWidth, FirstDelay, Clock, Mode, Trigger, BlockSize, PacketSize };

class Module;

// What the module does beyond plain storage (the bus behaviour).  Every hook
// is called with the module's lock held; an engine that has a lock of its own
// takes the module's lock (Module::lock()) before it, from its own threads too,
// so the two are always taken in one order.
class Engine
{
public:
    virtual ~Engine();
    // A 32-bit register took effect: its low half (word reg) was written by the
    // host, which writes the high half first.  value is the whole register.
    // Not called for mez_id/mez_cmd (register 1) and the time tags (3, 4).
    virtual void registerWritten(unsigned reg, uint32_t value);
    // The host reads a register word; the engine may show live status bits.
    // stored is what the module holds (for the time tags: its clock).
    virtual uint16_t registerWordRead(unsigned word, uint16_t stored);
    // The clock was set, stepped, or switched between following the host and
    // being stepped by hand.  An engine that sleeps until its next event on the
    // clock plans that sleep afresh.
    virtual void clockChanged();
    // The module is being discarded: stop every thread that touches it.
    // Called without the module lock.
    virtual void shutdown();
};

// Made by the bus behaviour, when it is built into the platform, for every
// bus-interface mezzanine (type '3') of the world.
std::shared_ptr<Engine> createBusEngine(Module &module);

class Module
{
public:
    Module(char type, uint16_t revision);
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    char type() const { return type_; }
    std::unique_lock<std::recursive_mutex> lock() const;

    // --- Register window as the carrier reaches it (side effects included) ---
    uint16_t hostRead16(unsigned word);
    void hostWrite16(unsigned word, uint16_t value);

    // --- Direct access for tests and behaviours (no strobes, no hooks) ---
    // peekWord gives what the host would read, the clock words live.
    uint16_t peekWord(unsigned word) const;
    void pokeWord(unsigned word, uint16_t value);
    uint32_t peekRegister(unsigned reg) const;
    void pokeRegister(unsigned reg, uint32_t value);
    void setHardwareRevision(uint16_t revision);

    // --- Memory (word addresses).  Outside 0x400000..0x60FFFF reads give 0 and
    // writes are ignored and counted.  Pages are allocated at the first
    // non-zero write. ---
    static bool isMemoryAddress(uint32_t address);
    uint32_t readMemory(uint32_t address) const;
    void writeMemory(uint32_t address, uint32_t value);
    // A damaged cell: the bits of `ones` read as one whatever is written to it
    // from then on (by the ring or the host).
    void setStuckBits(uint32_t address, uint32_t ones);
    size_t allocatedPages() const;
    uint64_t ignoredWrites() const;

    // --- Clock: free-running 4 MHz, following the host's steady clock unless
    // switched to manual (then it only moves by advanceClock/setClockTicks). ---
    uint64_t clockTicks() const;
    uint64_t time48() const { return packTime48(clockTicks()); }
    void restartClock(uint64_t from = 0);
    void setClockManual(bool manual);
    bool clockManual() const;
    void advanceClock(uint64_t ticks);
    // A faulty clock for tests: while set, every host reading of time_tag_msb
    // (its low half, which latches the high half) shows a value other than
    // the reading before, as if the upper half were always caught mid-carry.
    // The clock itself and peeks are unaffected.
    void setClockUnsettled(bool unsettled);

    // --- Channel 0 (module to host) producer side ---
    // Puts one entry into the module's input packet; a full packet (8 entries)
    // is sent to the carrier buffer.  False when the buffer is full (counted).
    bool pushInput(uint32_t tag, uint32_t payload);
    size_t pushInputs(const FifoEntry *entries, size_t count);
    // Pads the partly filled packet with no-data entries and sends it.
    void handOver();
    size_t sentPackets() const;    // waiting in the carrier buffer
    size_t partialEntries() const; // in the module's unfinished packet
    // Every entry not yet read by the host: the packets waiting (8 entries
    // each) and the unfinished packet's, counted at one moment.  The two
    // calls above, made one after the other while a hand-over moves the
    // unfinished packet into the buffer, can both read empty.
    size_t inputEntries() const;
    uint64_t droppedInputs() const;

    // --- Channel 1 (host to module) ---
    // Entries per second; 0 means as fast as the host allows (default).
    void setOutputSpeed(double entriesPerSecond);
    // While set, a started sub-block never finishes (the channel stays busy).
    void setOutputStalled(bool stalled);
    bool outputBusy() const;
    bool waitOutputIdle(std::chrono::milliseconds timeout) const;
    uint64_t appliedOutputEntries() const;
    // The ring slot as the host wrote it ({0, 0} outside the ring), and the
    // ring's size in entries (0 before alloc).
    RingEntry peekRing(uint32_t position) const;
    uint32_t ringEntries() const;

    ChannelSettings channelSettings(unsigned channel) const;

    void setEngine(std::shared_ptr<Engine> engine);
    std::shared_ptr<Engine> engine() const;

    // --- Carrier operations (statuses of karbase.h) ---
    ViStatus carrierAlloc(unsigned channel, uint32_t bytes);
    ViStatus carrierSetParameter(unsigned channel, StreamParameter parameter, uint32_t value);
    ViStatus carrierStart(unsigned channel);
    ViStatus carrierStop(unsigned channel);
    ViStatus carrierReset(unsigned channel);
    ViStatus carrierState(unsigned channel, int16_t *state) const;
    ViStatus carrierWriteBlock(uint32_t position, uint32_t count, const void *entries);
    ViStatus carrierSubblockStart(unsigned channel, uint32_t first, uint32_t count);
    ViStatus carrierReadPacket(uint32_t n, void *buffer, uint32_t *delivered);

    // Stops the channel-1 worker and the engine; the module stays readable.
    void shutdown();

private:
    using Packet = std::array<uint32_t, 16>;
    struct FreeDeleter
    {
        void operator()(void *p) const;
    };

    void mezCmdWriteLocked(uint16_t value);
    uint16_t readWordLocked(unsigned word, bool latch) const;
    uint32_t *pageFor(uint32_t address, bool create);
    const uint32_t *pageFor(uint32_t address) const;
    void dropInputLocked();
    void abortOutputLocked();
    size_t inputCapacityLocked() const;
    void workerLoop();

    const char type_;
    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any changed_;

    // registers
    std::array<uint16_t, kRegisterWords> words_{};
    uint16_t mezId_;
    uint16_t revision_;
    mutable uint64_t latchLsb_ = 0;
    mutable uint64_t latchMsb_ = 0;

    // memory
    std::array<std::unique_ptr<uint32_t[]>, (kMemoryLast + 1 - kMemoryFirst) / kMemoryPageWords> pages_;
    size_t allocatedPages_ = 0;
    uint64_t ignoredWrites_ = 0;
    std::map<uint32_t, uint32_t> stuckOnes_;

    // clock
    bool clockManual_ = false;
    bool clockUnsettled_ = false;
    mutable uint64_t unsettledReads_ = 0;
    uint64_t clockBase_ = 0;
    std::chrono::steady_clock::time_point clockStart_;

    // channels
    std::array<ChannelSettings, 2> channels_;
    std::deque<Packet> sent_;
    Packet partial_{};
    unsigned partialCount_ = 0;
    uint64_t droppedInputs_ = 0;

    std::unique_ptr<RingEntry, FreeDeleter> ring_;
    uint32_t ringEntries_ = 0;
    bool outBusy_ = false;
    uint32_t outNext_ = 0;
    uint32_t outEnd_ = 0;
    uint64_t outApplied_ = 0; // in the current sub-block
    uint64_t outAppliedTotal_ = 0;
    std::chrono::steady_clock::time_point outStarted_;
    double outSpeed_ = 0;
    bool outStalled_ = false;
    bool quit_ = false;
    std::thread worker_;

    std::shared_ptr<Engine> engine_;
};

} // namespace zorsim

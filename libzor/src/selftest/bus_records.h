// What the host-driven bus operations share: the bus-controller program
// items they write, and the monitored word records they read back.
#pragma once

#include <libzor/karzor.h>

#include <cstddef>
#include <memory>

namespace karzor {
namespace bus {

// The terminal address every terminal takes as its own (a broadcast).
constexpr unsigned kBroadcastAddress = 31;

// Program item: a control word, then the bus word with bit 16 set for a
// command (or status) word.  The control word sends a word (bit 0) on its bus
// (bit 1) counting its pause from the start of its segment (bit 5).
constexpr ViUInt32 kItemWord = 0x1u;
constexpr ViUInt32 kItemBusB = 0x2u;
constexpr ViUInt32 kItemOtherBus = 0x8u; // pause counted on the other bus
constexpr ViUInt32 kItemFromStart = 0x20u;
constexpr ViUInt32 kCommandSync = 0x10000u;
constexpr unsigned kItemGapShift = 16;

inline ViUInt32 itemControl(unsigned bus)
{
    return kItemWord | kItemFromStart | ((bus & 1u) ? kItemBusB : 0u);
}

// Program layout at the start of the bus-controller data: the chunk header
// (repeat count 1, last entry = number of messages), one header per message
// (item offset | item words << 19), the end word, then the items.
constexpr ViUInt32 kProgramStart = KARZOR_BC_DATA_START;
constexpr ViUInt32 kProgramHeaderRun1 = 1u << 22;
constexpr ViUInt32 kProgramEndWord = 0x100000u;
constexpr ViUInt32 kHeaderOffsetMask = 0x7FFFFu;
constexpr unsigned kHeaderWordsShift = 19;
constexpr ViUInt32 kHeaderWordsMask = 0x1FFu;

// Where the monitor's records go while the operations run.
constexpr ViUInt32 kMonitorPointer = KARZOR_MT_DATA_START;
// com_cfg while they run: monitor (bit 0) and bus controller (bit 1) on.
constexpr ViUInt32 kComCfgRun = 3u;
constexpr ViUInt32 kCregRunFrame = 0x100u;

// Points the controller at the program and the monitor at kMonitorPointer,
// turns both on, switches on the terminals of `rtena` when given, and starts
// the frame; the first failing register write ends it with its status.
ViStatus start_program(ViSession session, const ViUInt32 *rtena);

// Monitored word record: two consecutive data payloads of the FIFO.
constexpr ViUInt32 kRecCommandSync = 1u << 16; // command or status word
constexpr ViUInt32 kRecMoreFollow = 1u << 18;  // further words of the message follow
constexpr ViUInt32 kRecError = 1u << 31;       // received with an error
constexpr ViUInt32 kStampBusB = 1u << 31;

struct Record
{
    ViUInt32 word;  // bits 15..0 the bus word, flags above
    ViUInt32 stamp; // tick of the second, bit 31 the bus

    ViUInt16 value() const { return ViUInt16(word & 0xFFFFu); }
    bool sync() const { return (word & kRecCommandSync) != 0; }
    bool error() const { return (word & kRecError) != 0; }
    unsigned bus() const { return (stamp & kStampBusB) ? 1u : 0u; }
};

// Pairs the payloads of the data entries among `entries` FIFO entries
// (tag, payload) into records; a payload left without its pair is dropped.
// Returns the number of records written to `records` (room for entries / 2).
std::size_t pairRecords(const ViUInt32 *entries, ViUInt32 count, Record *records);

// Number of records of the message that starts at `first`: the run up to and
// including the first record without "more follow", or to the end.
std::size_t messageLength(const Record *records, std::size_t count, std::size_t first);

// Does a record carry the word of an item's bus word (same synchronisation,
// same 16 bits)?
inline bool sameWord(const Record &r, ViUInt32 itemWord)
{
    return ((r.word ^ itemWord) & (kRecCommandSync | 0xFFFFu)) == 0;
}

// Buffers of a run: the FIFO entries and the payloads paired into records.
struct ReadBuffers
{
    std::unique_ptr<ViUInt32[]> entries;
    std::unique_ptr<Record[]> records;
    bool allocate(ViUInt32 maxEntries);
};

// Waits until the ring has delivered every pushed entry: up to `tries` times
// sleep `pauseMs` and ask the ring's state.  KARZOR_ERROR_WRITE when it never
// drains; the status of a failing state query.
ViStatus waitRingDrained(ViSession session, int tries, int pauseMs);

// Writes `count` words from `start` through the ring; KARZOR_ERROR_WRITE when
// the ring takes only part of them.
ViStatus writeWords(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count);

// Hands over the module's partly filled packet, waits `pauseMs` and reads up
// to `maxEntries` entries; `records` receives how many records they made.
ViStatus collectRecords(ViSession session, ReadBuffers &buffers, ViUInt32 maxEntries, int pauseMs,
                        std::size_t &records);

void sleepMs(int ms);

} // namespace bus
} // namespace karzor

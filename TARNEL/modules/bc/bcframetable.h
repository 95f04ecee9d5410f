#pragma once

// The bus controller's program in module memory and how it is built from the
// configuration, in host memory first: BcControl::load then allocates the
// blocks, writes them and the chunked table.
//
// Table (one block of (E + 1) x K + 1 words, E entries, K chunks): K chunks
// of a header and the E entries, then the end word 0x100000.
//   header  bits 0-18 offset of the chunk's last entry, bit 20 end flag,
//           bits 22-31 repeat count (1..1023; 0 without end)
//   entry   bits 0-18 offset of a message block, bits 19-27 its length in
//           32-bit words (at most 511); 0 for a message without words
// Offsets are word addresses in BC_DATA masked with 0x7FFFF.  A message block
// is a list of items in the wg_pw layout (bcwords.h): a word item is followed
// by its co_da, a pause item stands alone.

#include "bc_message.h"

#include <cstdint>
#include <vector>

class BcControl;

namespace bcframe {

constexpr std::uint32_t END_FLAG = 1u << 20;
constexpr std::uint32_t END_WORD = END_FLAG;
constexpr unsigned REPEAT_SHIFT = 22;
constexpr std::uint32_t MAX_REPEAT_PER_CHUNK = 1023;
constexpr unsigned ENTRY_LENGTH_SHIFT = 19;
// An entry's length field has 9 bits.
constexpr std::uint32_t MAX_BLOCK_WORDS = 511;
constexpr std::uint32_t OFFSET_MASK = 0x7FFFF;
// 0xFFC4: counted from the response (cou_aact) with the longest time-out,
// no gap, a pause only; bit 1 adds the bus.
constexpr std::uint32_t WAIT_ITEM = 0xFFC4;
// The longest idle time one block of pause items holds.
constexpr std::uint64_t kMaxIdleTicks = std::uint64_t(MAX_BLOCK_WORDS) * 0xFFFF;

// One block of items and the messages whose words it holds.
struct Block
{
    int message = -1;
    int merged = -1; // the overlay message merged into it, or -1
    std::vector<std::uint32_t> items;
};

struct Plan
{
    enum Failure {
        NONE,
        BLOCK_TOO_LONG, // a message block needs more than 511 words
        IDLE_TOO_LONG,  // the idle time needs more than 511 pause items
    };

    Failure failure = NONE;
    // BLOCK_TOO_LONG: the message (and the one merged into it) and the words
    // its block would need.
    int failedMessage = -1;
    int failedMerged = -1;
    std::uint64_t failedWords = 0;

    std::vector<Block> blocks;            // in list order
    std::vector<std::uint32_t> idleItems; // empty without an idle block
    std::uint32_t entries = 0;            // E
    std::uint64_t chunks = 0;             // K
    std::uint64_t idle = 0;               // ticks
    std::uint64_t frameTime = 0;          // ticks

    // (E + 1) x K + 1, computed so that it cannot wrap.
    std::uint64_t tableWords() const { return (std::uint64_t(entries) + 1) * chunks + 1; }
};

// Whether message i (i >= 1) is sent in the block of message i - 1: an
// overlay on the other bus whose first word counts from the start of the
// predecessor's segment on that bus and begins while the predecessor's own
// words last.  The predecessor must not be an overlay and must have words.
bool isMerged(const std::vector<zor::device::BcMessage *> &messages, std::size_t i);

// The items of message i's block, and of the message merged into it.
std::vector<std::uint32_t> messageItems(const std::vector<zor::device::BcMessage *> &messages, std::size_t i,
                                        const zor::device::BcMessage *merged);

// Order of the words of a merged pair: the start of a word after the first
// of its list, from the end of the list's previous word and the current
// segment starts of both lists.  Never earlier than previousEnd.
std::uint64_t wordStartTime(std::uint64_t previousEnd, std::uint32_t wg_pw, std::uint64_t ownSegmentStart,
                            std::uint64_t otherSegmentStart);

// The pause items of an idle time, on the bus of the frame's last message.
std::vector<std::uint32_t> idleItems(std::uint64_t idle, bool busB);

// Everything of the table but the addresses.  Refuses a block or an idle
// time that an entry cannot hold.  Throws std::bad_alloc when host memory
// runs out.
Plan buildPlan(const BcControl &control, const std::vector<zor::device::BcMessage *> &messages, std::uint32_t repeat);

// The chunk header for a chunk at word address `chunk` with E entries.
inline std::uint32_t chunkHeader(std::uint32_t chunk, std::uint32_t entries, std::uint32_t repeat)
{
    return ((chunk + entries) & OFFSET_MASK) | (repeat << REPEAT_SHIFT);
}

} // namespace bcframe

#pragma once

// The two words of a transmitted item as the module's bus controller reads
// them, and the factories of the frame editor's command and data items.
//
// wg_pw (transmission control):
//   bit 0       word_pause      1: a word item (co_da follows), 0: a pause only
//   bit 1       ch_b_a          bus: 0 A, 1 B
//   bit 2       cou_aact        counted from: 0 the own segment, 1 the other subscriber's (response)
//   bit 3       cou_alt_same_   the reference segment is on: 0 this bus, 1 the other bus
//   bit 4       cou_esync       counted from the external sync_in_1 pulse
//   bit 5       cou_start_end_  from: 0 the end of the reference segment, 1 its start
//   bits 6-15   gap_lim         time-out, 0..1023 us
//   bits 16-31  gap             pause in ticks of 0.25 us
// co_da: bits 0-15 the word, bit 16 c_d (1: command/status sync), bits 17-19
// et (error type, 0 none), bits 20-25 bn, bits 26-31 el.

#include "wgword.h"

namespace zor::device {
class BcMessage;
}

#include <cstdint>

namespace bcword {

constexpr std::uint32_t WORD_PAUSE = 1u << 0;
constexpr std::uint32_t CH_B_A = 1u << 1;
constexpr std::uint32_t COU_AACT = 1u << 2;
constexpr std::uint32_t COU_ALT_SAME = 1u << 3;
constexpr std::uint32_t COU_ESYNC = 1u << 4;
constexpr std::uint32_t COU_START_END = 1u << 5;
constexpr std::uint32_t GAP_LIM_MASK = 0x3FFu << 6;
constexpr unsigned GAP_SHIFT = 16;
constexpr std::uint32_t GAP_MASK = 0xFFFFu << GAP_SHIFT;
// The fields that say what a pause is counted from.
constexpr std::uint32_t COUNTING_MASK = COU_AACT | COU_ALT_SAME | COU_ESYNC | COU_START_END;

constexpr std::uint32_t WORD_MASK = 0xFFFFu;
constexpr std::uint32_t C_D = 1u << 16;
constexpr std::uint32_t ET_MASK = 7u << 17;

// One word on the bus, in ticks of 0.25 us.
constexpr std::uint32_t kWordTicks = 80;
// The longest pause one item holds.
constexpr std::uint32_t MAX_ITEM_GAP = 0xFFFF;

inline std::uint32_t gapOf(std::uint32_t wg_pw)
{
    return wg_pw >> GAP_SHIFT;
}

// Counts from the start of its own segment on the same bus: the rule every
// word after a message's first must follow to be sent without a pause.
inline bool countsFromOwnSegmentStart(std::uint32_t wg_pw)
{
    return (wg_pw & COUNTING_MASK) == COU_START_END;
}

} // namespace bcword

// A command word item: co_da the command word with c_d set; wg_pw a word on
// bus B when busB, counted from the start of its own segment unless fromEnd.
zor::device::wgword make_command_item(std::uint8_t address, bool transmit, std::uint8_t subaddress, std::uint8_t count,
                                      bool busB, bool fromEnd);
// A data word item: co_da the value (c_d clear); wg_pw as for a command item.
zor::device::wgword make_data_item(std::uint16_t value, bool busB, bool fromEnd);

// A message's first item: its first command word, else its first data word;
// null for a message without words.
const zor::device::wgword *firstWord(const zor::device::BcMessage *m);
// How many items a message holds, command and data words together.
std::uint64_t wordCount(const zor::device::BcMessage *m);

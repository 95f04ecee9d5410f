#pragma once

#include <cstdint>

namespace zor::device {
class legal_table;
}

// Where a terminal's tables lie in module memory (word addresses) and what a
// response descriptor holds.
namespace rt_tables {

constexpr std::uint32_t kSwBase = 0x480000;         // subaddress tables, 0x100 words a terminal
constexpr std::uint32_t kMc00Base = 0x482000;       // mode-code tables of subaddress 0
constexpr std::uint32_t kMc31Base = 0x484000;       // mode-code tables of subaddress 31
constexpr std::uint32_t kTableWords = 0x100;        // one terminal's table
constexpr std::uint32_t kBroadcastMasks = 0x481F02; // + sa * 8: w2 of terminal 31's receive descriptors

// rt_des bits the loader itself looks at.
constexpr std::uint32_t kDesCountBits = 0x3F;
constexpr std::uint32_t kDesWrapAround = 1u << 8; // wa
constexpr std::uint32_t kDesMaskWord = 1u << 16;  // a word-count mask heads the data block

// Status-word flag of the empty descriptor: message error.
constexpr unsigned kStatusMessageError = 0x400;
// rt_des of the empty descriptor: bit 12 and com_illegal, no data words.
constexpr std::uint32_t kEmptyDes = 0x21000;

// First word of terminal rt's descriptor for subaddress (or mode code) n and
// direction tx in the table at base.
constexpr std::uint32_t descriptorAddress(std::uint32_t base, unsigned rt, unsigned n, bool tx)
{
    return base + rt * kTableWords + n * 8 + (tx ? 4 : 0);
}

// Four words, written as one unit: the status word's wg_pw and co_da, the
// response flags, the data block's word address.
struct RtResponseDescriptor
{
    std::uint32_t w[4] = {0, 0, 0, 0};
};

// The descriptor where no response is configured: the status word of terminal
// rt with the message-error flag after the terminal's gap, illegal command,
// no data block.
RtResponseDescriptor emptyDescriptor(unsigned rt, std::uint32_t gap);

// The word-count mask of a response's accepted counts: bit n refuses a
// command with n data words (n = 1..31), bit 0 one with 32; 0 means no mask.
// Rule types 2, 3 and 4 take from-count (bits 16..23) and to-count (bits
// 0..7) of the stored value; in 2 and 3 a bound of 0 leaves that end open.
std::uint32_t countMask(const zor::device::legal_table &table);

} // namespace rt_tables

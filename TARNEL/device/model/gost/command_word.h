#pragma once
// The 16-bit command word of the bus.
//
//   bits 15..11  remote-terminal address (31 = broadcast)
//   bit  10      transmit/receive (1: the terminal transmits)
//   bits  9..5   subaddress; 0 and 31 mark a mode command
//   bits  4..0   data-word count (0 means 32) or, in a mode command, the mode
//                code (bit 4 set: the mode command carries a data word)
//
// Plain C++, no Qt.  The simulated module decodes the same words with helpers
// of its own (platform/bus), kept apart on purpose: a mistake made in both
// places at once would otherwise pass every test that pits one against the
// other.

#include <cstdint>

// Packs the four fields into a command word.  The address is shifted into
// bits 15..11 and whatever lands above bit 15 is dropped; the transmit bit is
// set when the low byte of `transmit` is not 0; subaddress and count keep
// their low five bits.  Never fails.
std::uint16_t make_command_word(unsigned address, unsigned transmit, unsigned subaddress, unsigned count);

namespace gost {

using ::make_command_word;

// Terminal address that addresses every terminal at once.
constexpr unsigned kBroadcastAddress = 31;

class CommandWord
{
public:
    constexpr CommandWord() = default;
    // Holds the raw word unchanged (implicit: a raw word is a command word).
    constexpr CommandWord(std::uint16_t word) : word_(word) {}
    CommandWord(unsigned address, bool transmit, unsigned subaddress, unsigned count)
        : word_(make_command_word(address, transmit ? 1u : 0u, subaddress, count))
    {}

    constexpr std::uint16_t word() const { return word_; }

    constexpr unsigned address() const { return word_ >> 11; }
    constexpr bool transmit() const { return (word_ & 0x400) != 0; }
    constexpr unsigned subaddress() const { return (word_ >> 5) & 31; }
    // Bits 4..0 as they stand: the count field, or the mode code.
    constexpr unsigned count_field() const { return word_ & 31; }
    constexpr unsigned mode_code() const { return word_ & 31; }
    // Data words the command announces: the count field, 0 meaning 32.
    constexpr unsigned word_count() const { return count_field() == 0 ? 32 : count_field(); }

    // Subaddress 0 or 31 (unless the module is told to treat them as plain
    // subaddresses, which is the caller's business).
    constexpr bool is_mode_command() const { return subaddress() == 0 || subaddress() == 31; }
    // Mode code with bit 4 set: the mode command carries a data word.
    constexpr bool mode_has_data_word() const { return (word_ & 0x10) != 0; }
    constexpr bool is_broadcast() const { return address() == kBroadcastAddress; }

    friend constexpr bool operator==(CommandWord a, CommandWord b) { return a.word_ == b.word_; }
    friend constexpr bool operator!=(CommandWord a, CommandWord b) { return a.word_ != b.word_; }

private:
    std::uint16_t word_ = 0;
};

} // namespace gost

#pragma once
// The 16-bit status word a remote terminal answers with.
//
//   bits 15..11  the terminal's address
//   bits 10..0   one flag per bit (bit 10: message error)
//
// Plain C++, no Qt, like the command word.

#include <cstdint>

// Packs the terminal address into bits 15..11 (its low five bits) and keeps
// the low eleven bits of the flags.  Never fails.
std::uint16_t make_status_word(unsigned address, unsigned flags);

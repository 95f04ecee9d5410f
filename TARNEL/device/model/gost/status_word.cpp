/*
 * Builds a status word: address 5 with flags 0x400 gives 0x2C00.
 */
#include "status_word.h"

std::uint16_t make_status_word(unsigned address, unsigned flags)
{
    return static_cast<std::uint16_t>(((address & 31u) << 11) | (flags & 0x7FFu));
}

/*
 * Packs the fields of a bus command into one word.
 */
#include "command_word.h"

std::uint16_t make_command_word(unsigned address, unsigned transmit, unsigned subaddress, unsigned count)
{
    // Address 5, transmit 1, subaddress 2 and count 32 give 0x2C40; 32 is stored as 0.
    const unsigned word = ((address << 11) & 0xFFFFu) | ((transmit & 0xFFu) != 0 ? 0x400u : 0u)
                          | ((subaddress & 31u) << 5) | (count & 31u);
    return static_cast<std::uint16_t>(word);
}

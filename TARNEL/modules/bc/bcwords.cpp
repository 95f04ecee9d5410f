/*
 * Pairs a bus word in co_da with its control bits in wg_pw, leaving the pause field at zero for
 * the caller to fill.
 */
#include "bcwords.h"

#include "command_word.h"

namespace {

std::uint32_t itemControl(bool busB, bool fromEnd)
{
    // A word on bus B counted from the start gives 1 + 2 + 32 = 0x23.
    return bcword::WORD_PAUSE | (busB ? bcword::CH_B_A : 0u) | (fromEnd ? 0u : bcword::COU_START_END);
}

} // namespace

zor::device::wgword make_command_item(std::uint8_t address, bool transmit, std::uint8_t subaddress, std::uint8_t count,
                                      bool busB, bool fromEnd)
{
    zor::device::wgword w;
    w.co_da = make_command_word(address, transmit ? 1u : 0u, subaddress, count) | bcword::C_D;
    w.wg_pw = itemControl(busB, fromEnd);
    return w;
}

zor::device::wgword make_data_item(std::uint16_t value, bool busB, bool fromEnd)
{
    zor::device::wgword w;
    w.co_da = value;
    w.wg_pw = itemControl(busB, fromEnd);
    return w;
}

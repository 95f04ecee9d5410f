#include "bcwords.h"

#include "bc_message.h"
#include "command_word.h"

namespace {

std::uint32_t itemControl(bool busB, bool fromEnd)
{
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

const zor::device::wgword *firstWord(const zor::device::BcMessage *m)
{
    if (!m->commandwords.empty())
        return &m->commandwords.front();
    if (!m->datawords.empty())
        return &m->datawords.front();
    return nullptr;
}

std::uint64_t wordCount(const zor::device::BcMessage *m)
{
    return std::uint64_t(m->commandwords.size()) + m->datawords.size();
}

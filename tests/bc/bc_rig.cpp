/*
 * Builds bus controller frames for the tests and runs the simulated module they are sent to. Msg
 * values become heap-allocated messages in the current configuration, which setFrame replaces as a
 * whole. ModuleRig opens the device session on a freshly reset world and then fetches the module
 * and its bus engine, so open() must succeed before the other methods are used. Terminal answers
 * are written straight into module memory, whereas terminals are enabled through the driver
 * session.
 */
#include "bc_rig.h"

#include "devicesession.h"

#include <libzor/karzor.h>
#include <platform/bus/module_bus.h>

namespace bctest {

BcMessage *makeMessage(const Msg &m)
{
    auto *message = new BcMessage;
    message->format = gost::MessageFormat(m.format);
    message->chn = m.busB;
    message->commandwords = m.commands;
    message->datawords = m.data;
    message->gap = m.gap;
    message->overlay = m.overlay;
    message->wait_1rt = m.wait1rt;
    return message;
}

void setFrame(const std::vector<Msg> &messages)
{
    zor::device::BcConfig &bc = currentConfig()->bc;
    // The configuration holds raw pointers to messages made with new, so the old ones are deleted
    // before the list is cleared.
    for (BcMessage *m : bc.messages)
        delete m;
    bc.messages.clear();
    for (const Msg &m : messages)
        bc.messages.push_back(makeMessage(m));
}

Msg dataMessage(std::size_t n, std::uint32_t gap)
{
    Msg m;
    for (std::size_t i = 0; i < n; ++i)
        m.data.push_back(dw(false, std::uint16_t(i)));
    m.gap = gap;
    return m;
}

void resetConfig()
{
    currentConfig()->common.reset();
    currentConfig()->bc.reset();
}

bool ModuleRig::open()
{
    // The session is closed before the reset invalidates its handles, and the module is fetched
    // afterwards because the reset creates new ones.
    DeviceSession::instance().close();
    zorsim::clearFaults();
    zorsim::resetWorld();
    if (DeviceSession::instance().open(kResource) != 0)
        return false;
    module = zorsim::module(kResource);
    if (!module)
        return false;
    bus = zorsim::bus::busOf(*module);
    return bus != nullptr;
}

void ModuleRig::close()
{
    if (module) {
        module->setOutputStalled(false);
        module->setOutputSpeed(0);
    }
    zorsim::clearFaults();
    DeviceSession::instance().close();
    bus = nullptr;
    module.reset();
}

void ModuleRig::answer(unsigned rt, bool mode, unsigned number, bool tx, std::uint32_t delay,
                       const std::vector<std::uint16_t> &data)
{
    std::uint32_t block = 0;
    if (!data.empty()) {
        // Each data word takes two memory words, so three words from 0x486000 leave nextBlock_ at
        // 0x486006 and blocks do not overlap.
        block = nextBlock_;
        for (std::uint16_t w : data) {
            module->writeMemory(nextBlock_++, kWord | kStart);
            module->writeMemory(nextBlock_++, w);
        }
    }
    // Subaddress descriptors from 0x480000, mode codes from 0x482000 (and
    // the same again for subaddress 31): 0x100 words a terminal, 8 a number,
    // the transmit half 4 words in.
    const std::uint32_t at = (mode ? 0x482000u : 0x480000u) + rt * 0x100 + number * 8 + (tx ? 4 : 0);
    std::vector<std::uint32_t> sets{at};
    if (mode)
        sets.push_back(at + 0x2000);
    for (std::uint32_t set : sets) {
        // The delay sits in the upper half: 10 ticks give 0xA0001. The next word is the status
        // word with its command flag, 0x12800 for terminal 5.
        module->writeMemory(set, kWord | delay << 16);
        module->writeMemory(set + 1, 0x10000u | rt << 11);
        module->writeMemory(set + 2, 0x3F); // the count from the command word
        module->writeMemory(set + 3, block);
    }
}

void ModuleRig::enableTerminals(std::uint32_t mask)
{
    karzor_reg_write(currentDriverSession(), KARZOR_REG_RTENA, mask);
}

std::vector<std::uint32_t> ModuleRig::memory(std::uint32_t address, std::size_t count) const
{
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = module->readMemory(address + std::uint32_t(i));
    return words;
}

} // namespace bctest

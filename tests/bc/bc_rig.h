// What the bus controller's tests share: words and messages built field by
// field, the frame put into the session's configuration, and the simulated
// module opened through the device session and the real driver library.
#pragma once

#include "bc_config.h"
#include "bc_message.h"
#include "wgword.h"

#include <platform/bus/bus_engine.h>
#include <platform/sim.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace bctest {

using zor::device::BcMessage;
using zor::device::wgword;

constexpr const char *kResource = "VXI0::5::INSTR";

// wg_pw fields, written out rather than taken from the code under test.
constexpr std::uint32_t kWord = 0x01, kBusB = 0x02, kAact = 0x04, kAlt = 0x08, kSync = 0x10, kStart = 0x20;
inline std::uint32_t gapField(std::uint32_t ticks)
{
    return ticks << 16;
}
inline std::uint32_t gapLimit(std::uint32_t us)
{
    return us << 6;
}

// A command word as the bus carries it.
inline std::uint16_t command(unsigned rt, bool tx, unsigned sa, unsigned count)
{
    return std::uint16_t(rt << 11 | (tx ? 0x400u : 0u) | sa << 5 | (count & 31));
}

// A word item: wg_pw as given (the word bit added), co_da the value with c_d
// for command words.
inline wgword cw(std::uint32_t wg, std::uint16_t word)
{
    wgword w;
    w.wg_pw = wg | kWord;
    w.co_da = 0x10000u | word;
    return w;
}
inline wgword dw(std::uint32_t wg, std::uint16_t value)
{
    wgword w;
    w.wg_pw = wg | kWord;
    w.co_da = value;
    return w;
}
// The plain forms: counted from the start of the own segment, no gap.
inline wgword cw(bool busB, std::uint16_t word)
{
    return cw(kStart | (busB ? kBusB : 0u), word);
}
inline wgword dw(bool busB, std::uint16_t value)
{
    return dw(kStart | (busB ? kBusB : 0u), value);
}

struct Msg
{
    int format = 0;
    bool busB = false;
    std::vector<wgword> commands;
    std::vector<wgword> data;
    std::uint32_t gap = 0;
    bool overlay = false;
    bool wait1rt = false;
};

BcMessage *makeMessage(const Msg &m);
// Replaces the frame of the session's bus controller configuration.
void setFrame(const std::vector<Msg> &messages);
// A data-only message on bus A of n plain words.
Msg dataMessage(std::size_t n, std::uint32_t gap = 0);

// The session's configuration back to its defaults.
void resetConfig();

// The device session opened on a fresh simulated module.
struct ModuleRig
{
    // False when the module did not open.
    bool open();
    void close();

    std::shared_ptr<zorsim::Module> module;
    zorsim::bus::BusEngine *bus = nullptr;

    // A terminal's answer: its status word `delay` ticks after the command,
    // then the data words (transmit commands), each following contiguously.
    void answer(unsigned rt, bool mode, unsigned number, bool tx, std::uint32_t delay,
                const std::vector<std::uint16_t> &data = {});
    void enableTerminals(std::uint32_t mask);

    // Module memory words from a word address.
    std::vector<std::uint32_t> memory(std::uint32_t address, std::size_t count) const;

private:
    std::uint32_t nextBlock_ = 0x486000;
};

} // namespace bctest

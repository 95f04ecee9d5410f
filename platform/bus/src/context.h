/*
 * State every part of the bus shares: the module's port, the register values
 * the bus honours, and the engine's time.
 */
#pragma once

#include "platform/bus/bus_words.h"
#include "platform/bus/module_port.h"

#include <cstdint>
#include <limits>

namespace zorsim {
namespace bus {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

struct Context
{
    explicit Context(ModulePort &p) : port(p) {}

    ModulePort &port;
    uint64_t now = 0;       /* engine ticks since the last reset */
    uint64_t clockZero = 0; /* engine time at which the module clock read 0 */

    uint32_t comCfg = 0;
    uint32_t rtEna = 0;
    uint32_t bcPt = 0;
    uint32_t wgBcPt = 0;
    uint32_t rules = 0;
    uint32_t bmPt = 0;
    uint32_t bmMask = 0;

    uint64_t moduleClock(uint64_t t) const { return t >= clockZero ? t - clockZero : 0; }
    bool txDisabled(int bus) const { return comCfg & (bus ? CfgTxBDisable : CfgTxADisable); }
    bool rxDisabled(int bus) const { return comCfg & (bus ? CfgRxBDisable : CfgRxADisable); }
    bool rtBroadcastDisabled() const { return comCfg & CfgRtBroadcastDisable; }
    bool modeCodesDisabled() const { return rules & RulesModeCodesDisable; }
    /* Subaddress 0 or 31, unless rt_bm_rules makes them ordinary subaddresses. */
    bool isModeCommand(uint16_t command) const
    {
        const unsigned sa = subaddress(command);
        return !modeCodesDisabled() && (sa == 0 || sa == 31);
    }
    /* Address 31, unless com_cfg makes it an ordinary terminal. */
    bool isBroadcast(uint16_t command) const
    {
        return terminalAddress(command) == kBroadcastAddress && !rtBroadcastDisabled();
    }
    bool errorInjectionDisabled() const { return comCfg & CfgErrorInjectionDisable; }
};

} // namespace bus
} // namespace zorsim

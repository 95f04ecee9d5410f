/*
 * What the bus needs of the simulated module that carries it.
 *
 * The module owns the memory, the clock and the module-to-host FIFO; the bus
 * engine reads the controller's frame table and the terminals' tables from
 * that memory and hands every monitored word to the FIFO as two 8-byte
 * entries.  Its time is the module clock.
 *
 * Locking: the engine keeps all its state under the module's state lock
 * (recursive), taken by its own thread and by every call into it; the module
 * calls the engine's hooks with that lock held.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zorsim {
namespace bus {

class ModulePort
{
public:
    virtual ~ModulePort() = default;
    virtual std::unique_lock<std::recursive_mutex> lockState() = 0;
    /* One 32-bit word of module memory; addresses outside the memory read 0. */
    virtual uint32_t memRead(uint32_t wordAddress) = 0;
    virtual void memWrite(uint32_t wordAddress, uint32_t value) = 0;
    /* Stores a register value as the host will read it (no side effects). */
    virtual void setRegister(unsigned reg, uint32_t value) = 0;
    /* Appends entries to channel 0: `entries` pairs of {tag, payload}. */
    virtual void fifoPush(const uint32_t *tagPayloadPairs, size_t entries) = 0;
    /* The module clock in ticks; restartClock sets it to 0. */
    virtual uint64_t clockTicks() = 0;
    virtual void restartClock() = 0;
    /* Moves a clock that is stepped by hand; false when it follows the host. */
    virtual bool advanceClock(uint64_t ticks) = 0;
    /* True while the clock follows the host's steady clock (one tick every 250 ns). */
    virtual bool clockFollowsHost() = 0;
};

} // namespace bus
} // namespace zorsim

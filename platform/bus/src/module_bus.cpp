/*
 * Joins a module and a bus engine through one object that faces both ways. Register, clock and
 * shutdown events from the module are passed to the engine, which reaches the module's memory,
 * registers, FIFO and clock back through the same object. The factory creates that object and
 * busOf finds the engine inside it again.
 */
#include "platform/bus/module_bus.h"

#include <platform/sim_module.h>

namespace zorsim {
namespace bus {

namespace {

/* The module as the bus engine's port, and the engine as the module's behaviour. */
class ModuleBus final : public zorsim::Engine, public ModulePort
{
public:
    // module_ is declared before bus_, so it is already bound when the engine receives this object
    // as its port.
    explicit ModuleBus(zorsim::Module &module) : module_(module), bus_(*this) {}

    BusEngine &bus() { return bus_; }

    /* zorsim::Engine */
    void registerWritten(unsigned reg, uint32_t value) override { bus_.onWordWritten(reg, value); }
    uint16_t registerWordRead(unsigned word, uint16_t stored) override
    {
        uint16_t v = stored;
        // A false return keeps the stored word, even if v was changed.
        return bus_.readWord(word, v) ? v : stored;
    }
    void clockChanged() override { bus_.onClockChanged(); }
    void shutdown() override { bus_.shutdown(); }

    /* ModulePort */
    std::unique_lock<std::recursive_mutex> lockState() override { return module_.lock(); }
    uint32_t memRead(uint32_t address) override { return module_.readMemory(address); }
    void memWrite(uint32_t address, uint32_t value) override { module_.writeMemory(address, value); }
    void setRegister(unsigned reg, uint32_t value) override { module_.pokeRegister(reg, value); }
    void fifoPush(const uint32_t *pairs, size_t entries) override
    {
        static_assert(sizeof(zorsim::FifoEntry) == 8, "FIFO entries are two 32-bit words");
        // entries counts tag and payload pairs, not words: 3 entries take 6 words from pairs.
        module_.pushInputs(reinterpret_cast<const zorsim::FifoEntry *>(pairs), entries);
    }
    uint64_t clockTicks() override { return module_.clockTicks(); }
    void restartClock() override { module_.restartClock(0); }
    bool advanceClock(uint64_t ticks) override
    {
        module_.advanceClock(ticks);
        return true;
    }
    bool clockFollowsHost() override { return !module_.clockManual(); }

private:
    zorsim::Module &module_;
    BusEngine bus_;
};

} // namespace

std::shared_ptr<zorsim::Engine> makeBusEngine(zorsim::Module &module)
{
    return std::make_shared<ModuleBus>(module);
}

BusEngine *busOf(const zorsim::Module &module)
{
    // A module with no engine, or one of another type, gives null. The pointer handed out does not
    // keep the engine alive.
    auto *fitted = dynamic_cast<ModuleBus *>(module.engine().get());
    return fitted ? &fitted->bus() : nullptr;
}

} // namespace bus

std::shared_ptr<Engine> createBusEngine(Module &module)
{
    return bus::makeBusEngine(module);
}

} // namespace zorsim

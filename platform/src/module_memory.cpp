// The simulated module's memory: RAM and IRAM in lazily allocated pages.
#include <platform/sim_module.h>

namespace zorsim {

bool Module::isMemoryAddress(uint32_t address)
{
    return address >= kMemoryFirst && address <= kMemoryLast;
}

// The address must have passed isMemoryAddress; a smaller one would wrap in the subtraction and
// index outside pages_. Returns null for a page not yet allocated.
const uint32_t *Module::pageFor(uint32_t address) const
{
    return pages_[(address - kMemoryFirst) / kMemoryPageWords].get();
}

uint32_t *Module::pageFor(uint32_t address, bool create)
{
    auto &page = pages_[(address - kMemoryFirst) / kMemoryPageWords];
    if (!page && create) {
        // The trailing parentheses zero the page, so its other words keep reading as 0 once it
        // exists.
        page.reset(new uint32_t[kMemoryPageWords]());
        ++allocatedPages_;
    }
    return page.get();
}

uint32_t Module::readMemory(uint32_t address) const
{
    auto guard = lock();
    if (!isMemoryAddress(address))
        return 0;
    const uint32_t *page = pageFor(address);
    return page ? page[address % kMemoryPageWords] : 0;
}

void Module::writeMemory(uint32_t address, uint32_t value)
{
    auto guard = lock();
    if (!isMemoryAddress(address)) {
        ++ignoredWrites_;
        return;
    }
    // Stuck bits are merged before the page is chosen, so writing 0 to an address with stuck ones
    // still allocates a page and stores them.
    const auto stuck = stuckOnes_.find(address);
    if (stuck != stuckOnes_.end())
        value |= stuck->second;
    // A page that was never written reads as zeros; writing a zero to it needs
    // no storage.
    uint32_t *page = pageFor(address, value != 0);
    if (page)
        page[address % kMemoryPageWords] = value;
}

// Affects later writes only; a value already in memory does not change. A second call for the same
// address replaces the earlier mask.
void Module::setStuckBits(uint32_t address, uint32_t ones)
{
    auto guard = lock();
    stuckOnes_[address] = ones;
}

size_t Module::allocatedPages() const
{
    auto guard = lock();
    return allocatedPages_;
}

uint64_t Module::ignoredWrites() const
{
    auto guard = lock();
    return ignoredWrites_;
}

} // namespace zorsim

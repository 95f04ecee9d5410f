// Module memory: regions, lazy pages, writes outside the map.
#include <gtest/gtest.h>
#include <platform/sim.h>

namespace {

TEST(ModuleMemory, RegionsHoldWordsAndOutsideReadsZero)
{
    zorsim::Module m('3', 1);
    struct Case
    {
        uint32_t address;
        bool stored;
    };
    const Case cases[] = {{0x3FFFFF, false}, {0x400000, true},  {0x47FFFF, true},    {0x485FFF, true},
                          {0x486000, true},  {0x5FFFFF, true},  {0x600000, true},    {0x60FFFF, true},
                          {0x610000, false}, {0x000000, false}, {0xFFFFFFFF, false}, {0x800000, false}};
    uint64_t expectedIgnored = 0;
    for (const Case &c : cases) {
        m.writeMemory(c.address, c.address ^ 0x5A5A5A5A);
        if (!c.stored)
            ++expectedIgnored;
        EXPECT_EQ(m.readMemory(c.address), c.stored ? (c.address ^ 0x5A5A5A5Au) : 0u) << std::hex << c.address;
    }
    EXPECT_EQ(m.ignoredWrites(), expectedIgnored);
}

TEST(ModuleMemory, PagesAreAllocatedOnlyForNonZeroWrites)
{
    zorsim::Module m('3', 1);
    EXPECT_EQ(m.allocatedPages(), 0u);
    EXPECT_EQ(m.readMemory(0x500000), 0u);
    // A fill with zeros of the whole module memory costs nothing.
    for (uint32_t a = zorsim::kMemoryFirst; a <= zorsim::kMemoryLast; ++a)
        m.writeMemory(a, 0);
    EXPECT_EQ(m.allocatedPages(), 0u);
    // A fill outside the map (every page-sized step of the 32-bit space) neither.
    for (uint64_t a = 0; a <= 0xFFFFFFFFull; a += 0x10000)
        if (!zorsim::Module::isMemoryAddress(static_cast<uint32_t>(a)))
            m.writeMemory(static_cast<uint32_t>(a), 1);
    EXPECT_EQ(m.allocatedPages(), 0u);

    m.writeMemory(0x400001, 7);
    m.writeMemory(0x400FFF, 8); // same page
    EXPECT_EQ(m.allocatedPages(), 1u);
    m.writeMemory(0x401000, 9);
    EXPECT_EQ(m.allocatedPages(), 2u);
    m.writeMemory(0x400001, 0);
    EXPECT_EQ(m.readMemory(0x400001), 0u);
    EXPECT_EQ(m.readMemory(0x400FFF), 8u);
}

} // namespace

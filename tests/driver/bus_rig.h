// The simulated module with its bus, opened through the real driver library,
// and what the bus-level driver tests set up in it: simulated terminals.
#pragma once

#include "driver_rig.h"

#include <libzor/karzor_selftest.h>
#include <platform/bus/module_bus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace driver_test {

constexpr uint32_t kRtSw = 0x480000;
constexpr uint32_t kRtSwMc = 0x482000;
constexpr uint32_t kRtData = 0x486000;

// Response flags of a terminal's descriptor.
constexpr uint32_t kCountFromCommand = 0x3F;
constexpr uint32_t kWrongBus = 1u << 14;
constexpr uint32_t kNoAnswer = 1u << 15;

inline uint32_t descriptorAddress(unsigned rt, bool mode, unsigned number, bool tx)
{
    return (mode ? kRtSwMc : kRtSw) + rt * 0x100 + number * 8 + (tx ? 4 : 0);
}

class BusRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.open(), VI_SUCCESS);
        module = rig.module();
        ASSERT_TRUE(module);
        bus = zorsim::bus::busOf(*module);
        ASSERT_NE(bus, nullptr);
    }

    // The terminal's answer to one subaddress (or mode code) and direction:
    // its status word 2 us after the command, then `data` from a block.
    void terminal(unsigned rt, bool mode, unsigned number, bool tx, uint16_t status, uint32_t flags = kCountFromCommand,
                  const std::vector<uint16_t> &data = {})
    {
        uint32_t block = 0;
        if (!data.empty()) {
            block = nextBlock;
            for (uint16_t w : data) {
                module->writeMemory(nextBlock++, 0x21);
                module->writeMemory(nextBlock++, w);
            }
        }
        // Mode codes answer the same under subaddress 0 and 31.
        const uint32_t at = descriptorAddress(rt, mode, number, tx);
        for (uint32_t set : mode ? std::vector<uint32_t>{at, at + 0x2000} : std::vector<uint32_t>{at}) {
            module->writeMemory(set, 0x00080001);
            module->writeMemory(set + 1, 0x10000u | status);
            module->writeMemory(set + 2, flags);
            module->writeMemory(set + 3, block);
        }
    }

    void enableTerminals(uint32_t mask)
    {
        ASSERT_EQ(karzor_reg_write(rig.session, KARZOR_REG_RTENA, mask), VI_SUCCESS);
    }

    uint32_t reg(unsigned r) const { return module->peekRegister(r); }

    Rig rig;
    std::shared_ptr<zorsim::Module> module;
    zorsim::bus::BusEngine *bus = nullptr;
    uint32_t nextBlock = kRtData;
};

} // namespace driver_test

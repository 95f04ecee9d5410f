// The one wait for the host-to-module ring that every role uses.
#include "bc_rig.h"
#include "devicesession.h"
#include "ringdelivery.h"

#include <libzor/karzor.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace bctest;

namespace {

// Each test opens a ModuleRig, and writeAndPush queues one word through the driver session and
// pushes it. waitForRingDelivery is then checked two ways: by the status it returns and by what
// the rig's module holds in memory at that address. The module's output speed and stall switch
// decide whether the word arrives.
class RingDelivery : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.open()); }
    void TearDown() override { rig.close(); }

    ViStatus writeAndPush(ViUInt32 address, ViUInt32 value)
    {
        ViUInt32 written = 0;
        const ViStatus status = karzor_mem_write(currentDriverSession(), address, &value, 1, &written);
        // A failed write skips the push, so the caller sees the write's own status.
        return status != VI_SUCCESS ? status : karzor_fifo_push(currentDriverSession());
    }

    ModuleRig rig;
};

TEST_F(RingDelivery, ReturnsOnceTheModuleHoldsTheWords)
{
    EXPECT_EQ(waitForRingDelivery(currentDriverSession()), VI_SUCCESS) << "nothing pushed";
    rig.module->setOutputSpeed(200);
    ASSERT_EQ(writeAndPush(0x400010, 0xCAFE), VI_SUCCESS);
    EXPECT_EQ(waitForRingDelivery(currentDriverSession()), VI_SUCCESS);
    EXPECT_EQ(rig.module->readMemory(0x400010), 0xCAFEu);
}

TEST_F(RingDelivery, GivesUpOnARingThatDoesNotDrain)
{
    rig.module->setOutputStalled(true);
    ASSERT_EQ(writeAndPush(0x400010, 0xBEEF), VI_SUCCESS);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForRingDelivery(currentDriverSession(), std::chrono::milliseconds(200)), KARZOR_ERROR_WRITE);
    // Only the lower bound is checked: giving up before the 200 ms have passed fails.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    EXPECT_EQ(rig.module->readMemory(0x400010), 0u);
    // The timeout must not drop the word: once the stall ends, the same push arrives without a
    // second write.
    rig.module->setOutputStalled(false);
    EXPECT_EQ(waitForRingDelivery(currentDriverSession()), VI_SUCCESS);
    EXPECT_EQ(rig.module->readMemory(0x400010), 0xBEEFu);
}

TEST_F(RingDelivery, PassesOnTheDriversFailure)
{
    EXPECT_EQ(waitForRingDelivery(0x12345), VI_ERROR_INV_OBJECT);
}

} // namespace

// The module's self test against the simulated module: a healthy module
// passes; a damaged terminal table, an extra word on the bus or a ring that
// never delivers are found.
#include "bus_rig.h"

#include <cstring>
#include <string>

using namespace driver_test;

namespace {

// The three texts, Windows-1251.
const std::string kFailureText =
    "\xCE\xF2\xEA\xE0\xE7 \xEF\xF0\xE8 \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xE8\xE8 "
    "\xF2\xE5\xF1\xF2\xE0 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF"; // Отказ при выполнении теста самоконтроля
const std::string kPassedText =
    "\xD2\xE5\xF1\xF2 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF "
    "\xF3\xF1\xEF\xE5\xF8\xED\xEE \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED"; // Тест самоконтроля успешно выполнен
const std::string kErrorsText = "\xD2\xE5\xF1\xF2 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF "
                                "\xE2\xFB\xFF\xE2\xE8\xEB \xEE\xF8\xE8\xE1\xEA\xE8"; // Тест самоконтроля выявил ошибки

// Status word of terminal 1's answer to "transmit 16 words from subaddress 4"
// (a transfer between terminals in the program).
constexpr uint32_t kRt1Sa4TxStatus = 0x480000 + 1 * 0x100 + 4 * 8 + 4 + 1;

class SelfTest : public BusRig
{
protected:
    ViStatus run()
    {
        std::memset(text, 'x', sizeof text - 1);
        text[sizeof text - 1] = '\0';
        return karzor_self_test(rig.session, &result, text);
    }

    void expectSwitchedOff()
    {
        EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
        EXPECT_EQ(reg(KARZOR_REG_RTENA), 0u);
        EXPECT_EQ(reg(KARZOR_REG_CREG) & 0xFFFF, 1u); // stopped
    }

    ViInt16 result = 99;
    char text[KARZOR_TEXT_BUFLEN];
};

TEST_F(SelfTest, PassesOnAHealthyModule)
{
    // Entries waiting in the FIFO from before are not taken for the test's.
    for (uint32_t i = 0; i < 12; ++i)
        module->pushInput(0, 0x10000u | i);

    EXPECT_EQ(run(), VI_SUCCESS);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(text), kPassedText);
    expectSwitchedOff();
    EXPECT_EQ(bus->framesCompleted(), 1u);
    // The program and the terminal tables are in the module.
    EXPECT_EQ(module->readMemory(0x400000), 0x400014u);
    EXPECT_EQ(module->readMemory(0x400015), 0x100000u);
    EXPECT_EQ(module->readMemory(kRt1Sa4TxStatus), 0x10800u);
}

TEST_F(SelfTest, PassesAgainOnASecondRun)
{
    ASSERT_EQ(run(), VI_SUCCESS);
    result = 99;
    EXPECT_EQ(run(), VI_SUCCESS);
    EXPECT_EQ(result, 0);
    expectSwitchedOff();
}

TEST_F(SelfTest, CorruptedDescriptorFails)
{
    // A memory cell of the terminal tables that does not keep what the ring
    // wrote: terminal 1 answers with a flag it was not given.  The cell itself
    // is damaged, so the fault is in place before the bus runs however late
    // the machine lets a watching thread in.
    ASSERT_EQ(module->readMemory(kRt1Sa4TxStatus), 0u);
    module->setStuckBits(kRt1Sa4TxStatus, 0x4u);

    EXPECT_EQ(run(), KARZOR_WARN_SELF_TEST);
    EXPECT_EQ(module->readMemory(kRt1Sa4TxStatus), 0x10804u);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(std::string(text), kErrorsText);
    expectSwitchedOff();
}

TEST_F(SelfTest, OneExtraRecordAfterAllMessagesFails)
{
    // One more word on bus A, 30 ms of bus time after the program starts:
    // after its last message (some 8 ms), before the self test hands over
    // the FIFO (40 ms after the start at the earliest).  The bus places it
    // when the frame begins, however late the host gets there.
    zorsim::bus::RawWord w;
    w.bus = zorsim::bus::BusA;
    w.value = 0x1234;
    bus->putWordAfterNextFrameStart(w, 120000);

    EXPECT_EQ(run(), KARZOR_WARN_SELF_TEST);
    EXPECT_EQ(bus->framesCompleted(), 1u);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(std::string(text), kErrorsText);
    expectSwitchedOff();
}

TEST_F(SelfTest, RingThatNeverDeliversIsAWriteError)
{
    module->setOutputStalled(true);
    EXPECT_EQ(run(), KARZOR_ERROR_WRITE);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::string(text), kFailureText);
    EXPECT_EQ(bus->framesCompleted(), 0u);
    EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
    EXPECT_EQ(reg(KARZOR_REG_RTENA), 0u);
    module->setOutputStalled(false);
}

TEST_F(SelfTest, InvalidSessionGivesTheFailureText)
{
    EXPECT_EQ(karzor_self_test(12345, &result, text), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::string(text), kFailureText);
    EXPECT_EQ(karzor_self_test(rig.session, nullptr, text), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(karzor_self_test(rig.session, &result, nullptr), VI_ERROR_INV_PARAMETER);
}

} // namespace

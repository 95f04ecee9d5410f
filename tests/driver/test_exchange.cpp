// One message through the module's own bus controller, answered by a
// simulated terminal and read back through the bus monitor.
#include "bus_rig.h"

#include <string>

using namespace driver_test;

namespace {

// No test uses this value as message data, so a word that still holds it was not written by the
// exchange.
constexpr uint16_t kSentinel = 0xEEEE;

class Exchange : public BusRig
{
protected:
    // Eight words longer than the longest message of 32, so a write past the end of a message
    // lands on a sentinel instead of outside the vector.
    std::vector<uint16_t> buffer = std::vector<uint16_t>(40, kSentinel);
    // Stands for "no status word stored"; tests compare against it after errors and broadcasts.
    ViUInt16 status = 0xDEAD;

    ViStatus exchange(unsigned rt, bool tx, unsigned sa, unsigned count, unsigned busB = 0)
    {
        return karzor_exchange(rig.session, ViUInt16(rt), tx ? 1 : 0, ViUInt16(sa), count, buffer.data(), busB,
                               &status);
    }
    // Words the bus carried from the controller and from terminals.
    std::vector<zorsim::bus::BusLogEntry> words(zorsim::bus::Sender who)
    {
        // Works on the copy in `log`, in bus order, so takeLog() has to run first.
        std::vector<zorsim::bus::BusLogEntry> out;
        for (const auto &w : log)
            if (w.sender == who)
                out.push_back(w);
        return out;
    }
    // Taking the log also empties the engine's own, so the next take holds only later words.
    void takeLog() { log = bus->takeLog(); }
    std::vector<zorsim::bus::BusLogEntry> log;
};

// ---- what the terminal's answer makes of the result -----------------------

struct AnswerCase
{
    const char *name;
    uint16_t status; // the terminal's status word
    uint32_t flags;  // its response flags
    bool enabled;    // rtena bit of terminal 5
    unsigned busB;
    ViStatus expected;
};

class ExchangeAnswer : public Exchange, public ::testing::WithParamInterface<AnswerCase>
{};

// Sends two words to subaddress 1 of terminal 5, whose descriptor is set up to answer as the case
// says, and checks the status, the register and the caller's buffer after it.
TEST_P(ExchangeAnswer, GivesItsStatus)
{
    const AnswerCase &c = GetParam();
    terminal(5, false, 1, false, c.status, c.flags);
    // One enable bit per terminal address: bit 5 is terminal 5, and 0 switches them all off.
    enableTerminals(c.enabled ? 1u << 5 : 0u);
    buffer[0] = 0x1111;
    buffer[1] = 0x2222;

    EXPECT_EQ(exchange(5, false, 1, 2, c.busB), c.expected);
    // Warnings are positive and errors negative, so a reply with flag bits set still delivers its
    // status word.
    if (c.expected >= VI_SUCCESS) {
        EXPECT_EQ(status, c.status);
    } else {
        EXPECT_EQ(status, 0xDEAD);
    }
    // Expected after errors as well as successes: the controller's configuration is back at zero
    // whatever the outcome.
    EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
    // A receive command leaves the caller's words as they were.
    EXPECT_EQ(buffer[0], 0x1111);
    EXPECT_EQ(buffer[1], 0x2222);
    EXPECT_EQ(buffer[2], kSentinel);
}

// The top five bits of a status word are the terminal's address: 0x2800 is 5 << 11 and passes,
// while 0x3000 is 6 << 11 and makes a bad reply. The other bits are flags: 0x2C02 sets bit 10 and
// bit 1 together, and the message error wins over the plain status-bits warning.
INSTANTIATE_TEST_SUITE_P(
    Terminal5, ExchangeAnswer,
    ::testing::Values(
        AnswerCase{"OwnAddressNoFlags", 0x2800, kCountFromCommand, true, 0, VI_SUCCESS},
        AnswerCase{"OnBusB", 0x2800, kCountFromCommand, true, 1, VI_SUCCESS},
        AnswerCase{"TerminalFlagBit1", 0x2802, kCountFromCommand, true, 0, KARZOR_WARN_STATUS_BITS},
        AnswerCase{"ServiceRequest", 0x2900, kCountFromCommand, true, 1, KARZOR_WARN_STATUS_BITS},
        AnswerCase{"MessageErrorBit10", 0x2C00, kCountFromCommand, true, 0, KARZOR_WARN_MSG_ERROR},
        AnswerCase{"MessageErrorBeatsBit1", 0x2C02, kCountFromCommand, true, 0, KARZOR_WARN_MSG_ERROR},
        AnswerCase{"TerminalSwitchedOff", 0x2800, kCountFromCommand, false, 0, KARZOR_ERROR_NO_REPLY},
        AnswerCase{"TerminalSilent", 0x2800, kCountFromCommand | kNoAnswer, true, 0, KARZOR_ERROR_NO_REPLY},
        AnswerCase{"WrongAddress", 0x3000, kCountFromCommand, true, 0, KARZOR_ERROR_BAD_REPLY},
        AnswerCase{"AnswerOnOtherBus", 0x2800, kCountFromCommand | kWrongBus, true, 0, KARZOR_ERROR_BAD_REPLY}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// ---- what goes on the bus and what comes back -------------------------------

TEST_F(Exchange, ReceiveCountZeroSendsThirtyTwoWords)
{
    terminal(5, false, 3, false, 0x2800);
    enableTerminals(1u << 5);
    // Every word differs from the others, so a lost, repeated or swapped word shows in the
    // comparison below.
    for (unsigned i = 0; i < 32; ++i)
        buffer[i] = uint16_t(0x4000 + i * 7);
    bus->setLogEnabled(true);

    ASSERT_EQ(exchange(5, false, 3, 0), VI_SUCCESS);
    // One message of 33 items: the command word, then 32 data words.
    EXPECT_EQ(module->readMemory(0x400000), 0x400001u);
    // Each item takes two memory words, like the pair at 0x400003 and 0x400004 for the command, so
    // 33 items make 66.
    EXPECT_EQ(module->readMemory(0x400001), (66u << 19) | 3u);
    EXPECT_EQ(module->readMemory(0x400002), 0x100000u);
    EXPECT_EQ(module->readMemory(0x400003), 0x21u);
    // The command word is address 5 << 11, transmit bit 10 clear, subaddress 3 << 5 and count 0:
    // 0x2800 + 0x60 = 0x2860. The count field has five bits, so 32 is sent as 0.
    EXPECT_EQ(module->readMemory(0x400004), 0x10000u | 0x2860u);
    takeLog();
    const auto sent = words(zorsim::bus::Sender::Controller);
    ASSERT_EQ(sent.size(), 33u);
    EXPECT_EQ(sent[0].value, 0x2860);
    EXPECT_TRUE(sent[0].commandSync);
    for (unsigned i = 0; i < 32; ++i) {
        EXPECT_EQ(sent[1 + i].value, buffer[i]) << i;
        EXPECT_FALSE(sent[1 + i].commandSync);
    }
    EXPECT_EQ(status, 0x2800);
}

TEST_F(Exchange, TransmitFillsTheBufferWithTheAnsweredWords)
{
    // Four words are on offer but the command asks for three, and the terminal takes its count
    // from the command; 0xDDDD must not reach the buffer.
    terminal(5, false, 2, true, 0x2800, kCountFromCommand, {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD});
    enableTerminals(1u << 5);
    bus->setLogEnabled(true);

    ASSERT_EQ(exchange(5, true, 2, 3, 1), VI_SUCCESS);
    EXPECT_EQ(status, 0x2800);
    EXPECT_EQ(buffer[0], 0xAAAA);
    EXPECT_EQ(buffer[1], 0xBBBB);
    EXPECT_EQ(buffer[2], 0xCCCC);
    EXPECT_EQ(buffer[3], kSentinel);
    takeLog();
    const auto sent = words(zorsim::bus::Sender::Controller);
    ASSERT_EQ(sent.size(), 1u);
    // 5 << 11, transmit bit 0x400, subaddress 2 << 5 and count 3 add up to 0x2C43. The controller
    // sends only this word; the data comes from the terminal.
    EXPECT_EQ(sent[0].value, 0x2C43);
    EXPECT_EQ(sent[0].bus, 1);
}

TEST_F(Exchange, TransmitCountZeroAnswersThirtyTwoWords)
{
    std::vector<uint16_t> block;
    for (unsigned i = 0; i < 32; ++i)
        block.push_back(uint16_t(0x9000 + i));
    terminal(5, false, 4, true, 0x2800, kCountFromCommand, block);
    enableTerminals(1u << 5);

    ASSERT_EQ(exchange(5, true, 4, 0), VI_SUCCESS);
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ(buffer[i], block[i]) << i;
    // The first word after a full 32-word answer stays untouched.
    EXPECT_EQ(buffer[32], kSentinel);
}

TEST_F(Exchange, ShortAnswerIsBad)
{
    // The terminal sends 2 data words where the command asks for 3.
    terminal(5, false, 2, true, 0x2800, 2, {0xAAAA, 0xBBBB, 0xCCCC});
    enableTerminals(1u << 5);
    EXPECT_EQ(exchange(5, true, 2, 3), KARZOR_ERROR_BAD_REPLY);
    // The two words that did arrive are not handed out: a bad reply leaves the buffer as it was.
    EXPECT_EQ(buffer[0], kSentinel);
    EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
}

// Subaddresses 0 and 31 both turn the count field into a mode code, and codes from 16 up carry one
// data word. The first exchange fetches that word through subaddress 0, the second sends one
// through subaddress 31.
TEST_F(Exchange, ModeCommandWithDataWordEachWay)
{
    terminal(5, true, 16, true, 0x2800, kCountFromCommand, {0x5A5A});
    terminal(5, true, 17, false, 0x2800);
    enableTerminals(1u << 5);
    bus->setLogEnabled(true);

    ASSERT_EQ(exchange(5, true, 0, 16), VI_SUCCESS);
    EXPECT_EQ(buffer[0], 0x5A5A);
    EXPECT_EQ(buffer[1], kSentinel);

    buffer[0] = 0x0123;
    // Drops the first exchange's words, so the count of two below covers the second alone.
    bus->takeLog();
    ASSERT_EQ(exchange(5, false, 31, 17), VI_SUCCESS);
    takeLog();
    const auto sent = words(zorsim::bus::Sender::Controller);
    ASSERT_EQ(sent.size(), 2u);
    // 5 << 11, subaddress 31 << 5 and mode code 17 give 0x2800 + 0x3E0 + 0x11 = 0x2BF1.
    EXPECT_EQ(sent[0].value, 0x2BF1);
    EXPECT_EQ(sent[1].value, 0x0123);
    EXPECT_FALSE(sent[1].commandSync);
}

// Codes below 16 carry no data word, so the bus sees one command and one status word. The code
// must not be taken for a count of 2, which would overwrite the buffer.
TEST_F(Exchange, ModeCommandWithoutDataWordSendsOnlyTheCommand)
{
    terminal(5, true, 2, true, 0x2800);
    enableTerminals(1u << 5);
    buffer[0] = 0x7777;
    bus->setLogEnabled(true);
    ASSERT_EQ(exchange(5, true, 0, 2), VI_SUCCESS);
    takeLog();
    EXPECT_EQ(words(zorsim::bus::Sender::Controller).size(), 1u);
    EXPECT_EQ(words(zorsim::bus::Sender::Terminal).size(), 1u);
    EXPECT_EQ(buffer[0], 0x7777);
}

// ---- broadcasts ------------------------------------------------------------------

struct BroadcastCase
{
    const char *name;
    bool tx;
    unsigned sa;
    // The mode code when sa is 0 or 31.
    unsigned count;
    bool allowed;
};

class ExchangeBroadcast : public Exchange, public ::testing::WithParamInterface<BroadcastCase>
{};

// Address 31 speaks to all terminals at once and none replies, so a command that needs data from a
// terminal is refused before any module access. Transmit alone is no ground for refusal: a mode
// code without a data word passes.
TEST_P(ExchangeBroadcast, IsRefusedOnlyWhenItAsksForData)
{
    const BroadcastCase &c = GetParam();
    // Removes the entries made while opening the rig; without this the checks for an untouched
    // module would fail.
    zorsim::clearJournal();
    const ViStatus st = exchange(31, c.tx, c.sa, c.count);
    if (!c.allowed) {
        EXPECT_EQ(st, KARZOR_ERROR_MSG_FORMAT);
        // The module was not touched: no register access, no ring entry.
        EXPECT_TRUE(accesses().empty());
        EXPECT_TRUE(calls("karbase_m_write_block").empty());
        EXPECT_TRUE(calls("karbase_m_read_packet").empty());
    } else {
        EXPECT_EQ(st, VI_SUCCESS);
        EXPECT_FALSE(calls("karbase_m_write_block").empty());
    }
    // Holds for allowed broadcasts too, since no status word comes back.
    EXPECT_EQ(status, 0xDEAD);
    EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
}

// Subaddress 30 is still an ordinary transfer, with count 0 meaning 32 words, whereas 0 and 31
// select mode codes.
INSTANTIATE_TEST_SUITE_P(Address31, ExchangeBroadcast,
                         ::testing::Values(BroadcastCase{"TransmitTransfer", true, 1, 2, false},
                                           BroadcastCase{"TransmitTransferCount0", true, 30, 0, false},
                                           BroadcastCase{"TransmitModeWithDataWord", true, 0, 16, false},
                                           BroadcastCase{"TransmitModeWithDataWordSa31", true, 31, 19, false},
                                           BroadcastCase{"ReceiveTransfer", false, 1, 2, true},
                                           BroadcastCase{"TransmitModeWithoutDataWord", true, 0, 1, true},
                                           BroadcastCase{"ReceiveModeWithDataWord", false, 31, 17, true}),
                         [](const ::testing::TestParamInfo<BroadcastCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Exchange, BroadcastWaitsForNoAnswerAndLeavesNothingForTheNextMessage)
{
    terminal(5, false, 1, false, 0x2800);
    enableTerminals(1u << 5);
    buffer[0] = 0x1111;
    buffer[1] = 0x2222;
    bus->setLogEnabled(true);
    ASSERT_EQ(exchange(31, false, 1, 2), VI_SUCCESS);
    takeLog();
    // The command and its two data words.
    EXPECT_EQ(words(zorsim::bus::Sender::Controller).size(), 3u);
    EXPECT_TRUE(words(zorsim::bus::Sender::Terminal).empty());
    EXPECT_EQ(status, 0xDEAD);

    // The broadcast's records are not read back; the next exchange must not
    // take them for its own message.
    EXPECT_EQ(exchange(5, false, 1, 2), VI_SUCCESS);
    // The status still held 0xDEAD after the broadcast, so this value can only come from terminal
    // 5's reply to the second message.
    EXPECT_EQ(status, 0x2800);
}

TEST_F(Exchange, ProgramThatNeverReachesTheModuleIsAWriteError)
{
    terminal(5, false, 1, false, 0x2800);
    enableTerminals(1u << 5);
    // Stalled only after the terminal is enabled, so the exchange is what meets the stall.
    module->setOutputStalled(true);
    buffer[0] = 0x1111;
    buffer[1] = 0x2222;
    EXPECT_EQ(exchange(5, false, 1, 2), KARZOR_ERROR_WRITE);
    EXPECT_EQ(status, 0xDEAD);
    // The controller was never started.
    EXPECT_EQ(bus->framesCompleted(), 0u);
    EXPECT_EQ(reg(KARZOR_REG_COM_CFG), 0u);
    // Lifted before the fixture closes the session.
    module->setOutputStalled(false);
}

// The null buffer is tried with a transmit command, where the answer would have to be stored. One
// status check at the end covers the calls that were given a status pointer.
TEST_F(Exchange, InvalidSessionAndMissingPointers)
{
    EXPECT_EQ(karzor_exchange(12345, 5, 0, 1, 2, buffer.data(), 0, &status), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(karzor_exchange(rig.session, 5, 0, 1, 2, buffer.data(), 0, nullptr), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(karzor_exchange(rig.session, 5, 1, 1, 2, nullptr, 0, &status), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(status, 0xDEAD);
}

} // namespace

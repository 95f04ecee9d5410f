// How the simulated terminals answer: enable bits, descriptor flags,
// word-count masks, broadcasts through the masks, wrap-around, and a terminal
// that switches itself off.
#include "bus_fixture.h"

namespace bustest {
namespace {

constexpr uint32_t kNoAnswer = 1u << 15, kWrongBus = 1u << 14, kIllegal = 1u << 17, kMaskWord = 1u << 16;
constexpr uint32_t kLastCommand = 1u << 13, kModuleStatus = 1u << 12, kWrap = 1u << 8;
constexpr uint32_t kDisconnect = 1u << 6, kDisconnectStartBc = 1u << 7;

class TerminalTest : public BusTest
{
protected:
    // Runs one message on bus A and returns the records of its answer (after the controller's words).
    std::vector<Record> exchange(const std::vector<Item> &items)
    {
        loadFrame({items}, {1});
        startMonitor();
        startFrame();
        run(4000);
        auto recs = records();
        EXPECT_GE(recs.size(), items.size());
        recs.erase(recs.begin(), recs.begin() + long(std::min(recs.size(), items.size())));
        return recs;
    }
    static std::vector<uint16_t> values(const std::vector<Record> &recs)
    {
        std::vector<uint16_t> v;
        for (const Record &r : recs)
            v.push_back(r.value());
        return v;
    }
};

TEST_F(TerminalTest, DescriptorFlagsShapeTheAnswer)
{
    struct Case
    {
        const char *name;
        uint32_t flags;
        uint32_t rtena;
        std::vector<uint16_t> answer;
        bool onB;
    };
    const Case cases[] = {
        {"plain", 63, 1u << 5, {0x2800, 0x1111, 0x2222}, false},
        {"terminal off", 63, 1u << 4, {}, false},
        {"no answer (sw_dis)", 63 | kNoAnswer, 1u << 5, {}, false},
        {"other bus (wrong_ch)", 63 | kWrongBus, 1u << 5, {0x2800, 0x1111, 0x2222}, true},
        {"illegal command: message error, no data", 63 | kIllegal, 1u << 5, {0x2C00}, false},
        {"count from the descriptor", 3, 1u << 5, {0x2800, 0x1111, 0x2222, 0x3333}, false},
        {"previous command word as data (lcmd_dw)", 63 | kLastCommand, 1u << 5, {0x2800, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        answer(5, 1, true, c.flags, block(0, {0x1111, 0x2222, 0x3333}));
        writeRegister(kRtEna, c.rtena);
        const auto recs = exchange({cmd(0, commandWord(5, true, 1, 2))});
        EXPECT_EQ(values(recs), c.answer);
        for (const Record &r : recs)
            EXPECT_EQ(r.busB(), c.onB);
        TearDown();
    }
}

TEST_F(TerminalTest, WordCountMaskRefusesItsCounts)
{
    // Mask bit n refuses n data words (bit 0: 32).
    const uint32_t block = this->block(0, {0xAAAA, 0xBBBB, 0xCCCC}, 1u << 3);
    answer(5, 1, true, 63 | kMaskWord, block);
    answer(5, 1, false, 63 | kMaskWord, block);
    writeRegister(kRtEna, 1u << 5);
    struct Case
    {
        bool tx;
        unsigned count;
        std::vector<uint16_t> answer;
    };
    for (const Case &c : {Case{true, 2, {0x2800, 0xAAAA, 0xBBBB}}, Case{true, 3, {0x2C00}}, Case{false, 3, {0x2C00}},
                          Case{false, 2, {0x2800}}}) {
        SCOPED_TRACE(c.count);
        std::vector<Item> items{cmd(0, commandWord(5, c.tx, 1, c.count))};
        for (unsigned i = 0; !c.tx && i < c.count; ++i)
            items.push_back(data(0, uint16_t(i)));
        EXPECT_EQ(values(exchange(items)), c.answer);
    }
}

// Bit 16 says that a mask word heads the block, whatever it holds: a mask of
// 0 refuses nothing and the data words still start after it.  Without the
// bit the block starts with the data words; with the bit and no mask word
// the first word is taken for the mask.
TEST_F(TerminalTest, MaskWordHeadsTheBlockExactlyWhenBit16IsSet)
{
    const std::vector<uint32_t> pairs = {0x21, 0xAAAA, 0x21, 0xBBBB, 0x21, 0xCCCC};
    std::vector<uint32_t> zeroMask = pairs;
    zeroMask.insert(zeroMask.begin(), 0);
    struct Case
    {
        const char *name;
        uint32_t flags;
        std::vector<uint32_t> block;
        unsigned transmitCount;
        std::vector<uint16_t> transmitted;
        std::vector<uint16_t> received5; // answer to five received words
    };
    const Case cases[] = {
        {"mask word 0", 63 | kMaskWord, zeroMask, 3, {0x2800, 0xAAAA, 0xBBBB, 0xCCCC}, {0x2800}},
        {"no bit, no mask word", 63, pairs, 3, {0x2800, 0xAAAA, 0xBBBB, 0xCCCC}, {0x2800}},
        {"bit without a mask word", 63 | kMaskWord, pairs, 1, {0x2800, 0x0021}, {0x2C00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        mem(kRtData, c.block);
        answer(5, 1, true, c.flags, kRtData);
        answer(5, 1, false, c.flags, kRtData);
        writeRegister(kRtEna, 1u << 5);
        EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 1, c.transmitCount))})), c.transmitted);
        std::vector<Item> items{cmd(0, commandWord(5, false, 1, 5))};
        for (unsigned i = 0; i < 5; ++i)
            items.push_back(data(0, uint16_t(i)));
        EXPECT_EQ(values(exchange(items)), c.received5);
        TearDown();
    }
}

TEST_F(TerminalTest, IncompleteReceiveGetsNoAnswer)
{
    answer(5, 1, false);
    writeRegister(kRtEna, 1u << 5);
    EXPECT_TRUE(exchange({cmd(0, commandWord(5, false, 1, 3)), data(0, 1), data(0, 2)}).empty());
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, false, 1, 3)), data(0, 1), data(0, 2), data(0, 3)})),
              std::vector<uint16_t>{0x2800});
}

// The data words of a receive command follow it without a pause: after a
// pause of one bit time (4 ticks) the command stands alone, incomplete, and
// gets no answer.
TEST_F(TerminalTest, DataAfterAOneBitPauseIsNotTheCommandsData)
{
    answer(5, 1, false);
    writeRegister(kRtEna, 1u << 5);
    startMonitor();
    const uint16_t command = commandWord(5, false, 1, 1);
    struct Case
    {
        uint64_t pause;
        std::vector<uint16_t> heard;
    } cases[] = {{3, {command, 9, 0x2800}}, {4, {command, 9}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pause);
        const uint64_t t = bus->now() + 10;
        bus->putWord(RawWord{0, t, command, true});
        bus->putWord(RawWord{0, t + 80 + c.pause, 9, false});
        run(2000);
        EXPECT_EQ(values(records()), c.heard);
    }
}

TEST_F(TerminalTest, BroadcastsReachTheTerminalsOfTheMaskAndWrapAround)
{
    // Terminals 3 and 5 keep what they receive on subaddress 1; only 3 takes broadcasts there.
    for (unsigned rt : {3u, 5u}) {
        answer(rt, 1, false, 63 | kWrap | kModuleStatus);
        answer(rt, 1, true, 63 | kModuleStatus, block(rt * 0x10, {0x0101, 0x0202}));
    }
    mem(0x481F02 + 1 * 8, {1u << 3});
    writeRegister(kRtEna, 1u << 3 | 1u << 5);
    EXPECT_TRUE(exchange({cmd(0, commandWord(31, false, 1, 2)), data(0, 0xB1), data(0, 0xB2)}).empty());
    // Terminal 3 sends back the broadcast data with the broadcast-received bit; 5 its own block.
    EXPECT_EQ(values(exchange({cmd(0, commandWord(3, true, 1, 2))})), (std::vector<uint16_t>{0x1810, 0xB1, 0xB2}));
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 1, 2))})), (std::vector<uint16_t>{0x2800, 0x0101, 0x0202}));
    // A direct receive wraps around as well.
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, false, 1, 2)), data(0, 0xC1), data(0, 0xC2)})),
              std::vector<uint16_t>{0x2800});
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 1, 2))})), (std::vector<uint16_t>{0x2800, 0xC1, 0xC2}));
}

TEST_F(TerminalTest, BroadcastRefusalMakesAddress31AnOrdinaryTerminal)
{
    answer(3, 1, false, 63 | kWrap);
    answer(3, 1, true, 63, block(0, {0x0101, 0x0202}));
    mem(0x481F02 + 1 * 8, {1u << 3});
    writeRegister(kRtEna, 1u << 3);
    writeRegister(kComCfg, 1u << 12);
    EXPECT_TRUE(exchange({cmd(0, commandWord(31, false, 1, 2)), data(0, 0xB1), data(0, 0xB2)}).empty());
    EXPECT_EQ(values(exchange({cmd(0, commandWord(3, true, 1, 2))})), (std::vector<uint16_t>{0x1800, 0x0101, 0x0202}));
}

TEST_F(TerminalTest, ModeCommandsUseTheModeCodeTablesUnlessSwitchedOff)
{
    answer(5, 16, true, 63, block(0, {0xBEEF}), 8, 0x482000); // vector word, subaddress 0
    answer(5, 16, true, 63, block(8, {0xFACE}), 8, 0x484000); // subaddress 31
    answer(5, 0, true, 63, block(16, {0xD0D0, 0xD1D1}));      // subaddress 0 as a plain subaddress
    writeRegister(kRtEna, 1u << 5);
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, 16))})), (std::vector<uint16_t>{0x2800, 0xBEEF}));
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 31, 16))})), (std::vector<uint16_t>{0x2800, 0xFACE}));
    writeRegister(kRules, 1); // mode commands off
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, 2))})), (std::vector<uint16_t>{0x2800, 0xD0D0, 0xD1D1}));
}

// A mode command carries the data word of its code, whatever the count field
// of its descriptor holds: transmitted from code 16 on it sends one, below it
// none; received from 16 on it takes one.
TEST_F(TerminalTest, ModeCommandsCarryTheDataWordOfTheirCode)
{
    writeRegister(kRtEna, 1u << 5);
    for (uint32_t count : {0u, 1u, 5u, 63u}) {
        SCOPED_TRACE(count);
        answer(5, 16, true, 0x1000 | count, block(0, {0xBEEF, 0xBAD0}), 8, 0x482000);
        answer(5, 2, true, 0x1000 | count, block(8, {0xAAAA}), 8, 0x482000);
        answer(5, 17, false, 0x1000 | count, 0, 8, 0x482000);
        EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, 16))})), (std::vector<uint16_t>{0x2800, 0xBEEF}));
        EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, 2))})), (std::vector<uint16_t>{0x2800}));
        EXPECT_EQ(values(exchange({cmd(0, commandWord(5, false, 0, 17)), data(0, 0x1234)})),
                  (std::vector<uint16_t>{0x2800}));
        EXPECT_TRUE(exchange({cmd(0, commandWord(5, false, 0, 17))}).empty());
    }
}

// Word 3 of 0 names no data block: nothing is read at module word 0, neither
// data words nor a mask.
TEST_F(TerminalTest, NoDataBlockSendsNoDataWords)
{
    mem(0, {0x21, 0x0BAD, 0x21, 0x0BAD});
    writeRegister(kRtEna, 1u << 5);
    answer(5, 1, true, 63, 0);
    answer(5, 1, false, 63 | kMaskWord, 0);
    answer(5, 16, true, 63, 0, 8, 0x482000);
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 1, 2))})), (std::vector<uint16_t>{0x2800}));
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, false, 1, 1)), data(0, 7)})), (std::vector<uint16_t>{0x2800}));
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, 16))})), (std::vector<uint16_t>{0x2800}));
}

TEST_F(TerminalTest, DisconnectingTerminalClearsItsEnableBit)
{
    answer(5, 1, false, 63 | kDisconnect);
    writeRegister(kRtEna, 1u << 5 | 1u << 2);
    EXPECT_EQ(values(exchange({cmd(0, commandWord(5, false, 1, 1)), data(0, 9)})), std::vector<uint16_t>{0x2800});
    EXPECT_EQ(readRegister(kRtEna), 1u << 2);
    EXPECT_TRUE(exchange({cmd(0, commandWord(5, false, 1, 1)), data(0, 9)}).empty());
}

TEST_F(TerminalTest, DisconnectCanStartTheControllersFrame)
{
    answer(5, 1, false, 63 | kDisconnect | kDisconnectStartBc);
    writeRegister(kRtEna, 1u << 5);
    loadFrame({{cmd(0, commandWord(31, false, 2, 1)), data(0, 4)}}, {1});
    writeRegister(kComCfg, 3);
    startMonitor();
    bus->putWord(RawWord{0, bus->now() + 10, commandWord(5, false, 1, 1), true});
    bus->putWord(RawWord{0, bus->now() + 90, 9, false});
    run(4000);
    const auto v = values(records());
    EXPECT_EQ(v, (std::vector<uint16_t>{commandWord(5, false, 1, 1), 9, 0x2800, commandWord(31, false, 2, 1), 4}));
}

} // namespace
} // namespace bustest

namespace bustest {
namespace {

TEST_F(TerminalTest, ModeCodesShutDownTheOtherTransmitterAndInhibitTheFlag)
{
    // Terminal 5 with the terminal flag set in its status words.
    descriptor(5, 1, true, 1 | 8u << 16, 0x10000u | 0x2801, 63, block(0, {0x1111}));
    for (unsigned code : {4u, 5u, 6u, 7u, 8u})
        descriptor(5, code, true, 1 | 8u << 16, 0x10000u | 0x2801, 63, 0, 0x482000);
    writeRegister(kRtEna, 1u << 5);
    const std::vector<uint16_t> plain{0x2801, 0x1111}, inhibited{0x2800, 0x1111};
    auto onB = [this] {
        loadFrame({{cmd(1, commandWord(5, true, 1, 1))}}, {1});
        startMonitor();
        startFrame();
        run(4000);
        auto recs = records();
        recs.erase(recs.begin());
        return values(recs);
    };
    struct Case
    {
        uint32_t rules;
        unsigned code;
        std::vector<uint16_t> afterwards;
    };
    const Case cases[] = {
        {0, 4, {}},        // transmitter B shut down by a command on A
        {2, 4, plain},     // btmt_dis: no effect
        {0, 6, inhibited}, // terminal flag inhibited
        {4, 6, plain},     // brtf_dis: no effect
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + 10 * c.rules);
        writeRegister(kRules, c.rules);
        EXPECT_EQ(values(exchange({cmd(0, commandWord(5, true, 0, c.code))})).size(), 1u);
        EXPECT_EQ(onB(), c.afterwards);
        exchange({cmd(0, commandWord(5, true, 0, 8))}); // reset the terminal
        EXPECT_EQ(onB(), plain);
    }
    // Override commands undo the shutdown and the inhibit.
    writeRegister(kRules, 0);
    exchange({cmd(0, commandWord(5, true, 0, 4))});
    exchange({cmd(0, commandWord(5, true, 0, 5))});
    exchange({cmd(0, commandWord(5, true, 0, 6))});
    exchange({cmd(0, commandWord(5, true, 0, 7))});
    EXPECT_EQ(onB(), plain);
}

TEST_F(TerminalTest, SelectedTransmitterShutdownAndOverride)
{
    // Terminal 5 answers transmit commands on subaddress 1 on either bus; codes
    // 20 and 21 are receive mode commands with a data word naming the transmitter.
    answer(5, 1, true, 63, block(0, {0x1111}));
    for (unsigned code : {8u, 20u, 21u})
        answer(5, code, code == 8, 63, 0, 8, 0x482000);
    writeRegister(kRtEna, 1u << 5);
    const std::vector<uint16_t> plain{0x2800, 0x1111};
    auto answerOn = [this](int b) {
        loadFrame({{cmd(b, commandWord(5, true, 1, 1))}}, {1});
        startMonitor();
        startFrame();
        run(4000);
        auto recs = records();
        if (!recs.empty())
            recs.erase(recs.begin());
        return values(recs);
    };
    auto modeCommand = [this](unsigned address, unsigned code, uint16_t word) {
        return values(exchange({cmd(0, commandWord(address, false, 0, code)), data(0, word)}));
    };
    struct Case
    {
        const char *name;
        uint32_t rules;
        unsigned address;
        uint16_t selected;
        bool aSends, bSends;
    };
    const Case cases[] = {
        {"transmitter A", 0, 5, 0, false, true},
        {"transmitter B", 0, 5, 1, true, false},
        {"no such transmitter", 0, 5, 2, true, true},
        {"btmt_dis", 2, 5, 1, true, true},
        {"broadcast, transmitter B", 0, 31, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeRegister(kRules, c.rules);
        // The answer to the shutdown itself still goes out (none to a broadcast).
        EXPECT_EQ(modeCommand(c.address, 20, c.selected).size(), c.address == 31 ? 0u : 1u);
        EXPECT_EQ(answerOn(0), c.aSends ? plain : std::vector<uint16_t>{});
        EXPECT_EQ(answerOn(1), c.bSends ? plain : std::vector<uint16_t>{});
        // The override brings the named transmitter back (on bus B when A is off).
        const bool aOff = !c.aSends;
        loadFrame({{cmd(aOff ? 1 : 0, commandWord(c.address, false, 0, 21)), data(aOff ? 1 : 0, c.selected)}}, {1});
        startMonitor();
        startFrame();
        run(4000);
        records();
        EXPECT_EQ(answerOn(0), plain);
        EXPECT_EQ(answerOn(1), plain);
    }
    // Reset (code 8) brings both back.
    writeRegister(kRules, 0);
    modeCommand(5, 20, 1);
    EXPECT_TRUE(answerOn(1).empty());
    exchange({cmd(0, commandWord(5, true, 0, 8))});
    EXPECT_EQ(answerOn(1), plain);
}

} // namespace
} // namespace bustest

// Error injection: the et/bn/el fields of a sent word's co_da shape the word
// on the bus and the receive status the monitor records for it.
#include "bus_fixture.h"

namespace bustest {
namespace {

// Sends words with deliberate faults and checks what the monitor records. The parameterized test
// puts one fault into a broadcast data word; the later tests cover the bit that suppresses
// injection, faults in a terminal's own answer, and a faulty command. injection() packs its fields
// above the word and sync bits without masking, so et must stay within 7 and bn within 63 or they
// spill into the next field.
uint32_t injection(unsigned et, unsigned bn, unsigned el = 0)
{
    return et << 17 | bn << 20 | el << 26;
}

// One fault and the record it should give. Lengths are in ticks, 4 to a bit: a normal word has 20
// bits and takes 80, three more bits make 92, three fewer 68.
struct ErrorCase
{
    const char *name;
    uint32_t inject;
    uint32_t flags; // expected error bits (without the bit number)
    unsigned ferb;
    uint64_t length;
    uint16_t value; // as received, sent as 0xFFFF
};

class ErrorTest : public BusTest, public ::testing::WithParamInterface<ErrorCase>
{};

TEST_P(ErrorTest, InjectedErrorReachesTheRecord)
{
    const ErrorCase &c = GetParam();
    // Address 31 is broadcast, so no status follows and exactly two records are due. With all data
    // bits sent as ones, a lost bit shows as a zero.
    loadFrame({{cmd(0, commandWord(31, false, 1, 1)), {kWord | kFromStart, 0xFFFFu | c.inject}}}, {1});
    startMonitor();
    startFrame();
    run(4000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].errors(), 0u);
    const Record &r = recs[1];
    // The bit number shares the error bits, so it is masked out here and compared on its own
    // below.
    EXPECT_EQ(r.errors() & ~ferbField(0x1F), c.flags);
    EXPECT_EQ(r.ferb(), c.ferb);
    EXPECT_EQ(r.value(), c.value);
    EXPECT_FALSE(r.cs());
    // For a normal word from tick 1000 to 1080 the stamp holds 1084 and the latch 1016 mod 128 =
    // 120. The start is 1084 - ((60 - 120) mod 128) - 16 = 1084 - 68 - 16 = 1000, which gives 80.
    EXPECT_EQ(r.end(0) - r.start(0), c.length);
}

// With one bit fewer only parity is lost and the value survives; with three fewer the two lowest
// data bits go too, leaving 0xFFFC. The two smaller shift cases expect a record without errors.
INSTANTIATE_TEST_SUITE_P(
    AllErrorTypes, ErrorTest,
    ::testing::Values(ErrorCase{"None", 0, 0, 0, 80, 0xFFFF},
                      ErrorCase{"Parity", injection(1, 0), kRecError | kRecParErr, 20, 80, 0xFFFF},
                      ErrorCase{"ThreeBitsMore", injection(2, 7, 5), kRecError | kRecHbErr, 21, 92, 0xFFFF},
                      ErrorCase{"OneBitMore", injection(2, 5, 1), kRecError | kRecHbErr, 21, 84, 0xFFFF},
                      ErrorCase{"OneBitFewer", injection(2, 1), kRecError | kRecLbErr, 20, 76, 0xFFFF},
                      ErrorCase{"ThreeBitsFewer", injection(2, 3), kRecError | kRecLbErr, 18, 68, 0xFFFC},
                      ErrorCase{"SyncFirstHalfBit", injection(3, 1), kRecError | kRecEncErr, 1, 80, 0xFFFF},
                      ErrorCase{"SyncLastHalfBit", injection(3, 7), kRecError | kRecEncErr, 3, 80, 0xFFFF},
                      ErrorCase{"ZeroLevel", injection(4, 10), kRecError | kRecEncErr, 10, 80, 0xFFFF},
                      ErrorCase{"PositiveLevel", injection(5, 20), kRecError | kRecEncErr, 20, 80, 0xFFFF},
                      ErrorCase{"NegativeLevel", injection(6, 4), kRecError | kRecEncErr, 4, 80, 0xFFFF},
                      ErrorCase{"LargeShift", injection(7, 11, 32 | 20), kRecError | kRecEncErr, 6, 80, 0xFFFF},
                      ErrorCase{"SmallShift", injection(7, 11, 32 | 10), 0, 0, 80, 0xFFFF},
                      ErrorCase{"ShiftOfTheEdge", injection(7, 0, 32 | 25), 0, 0, 80, 0xFFFF}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

class InjectionTest : public BusTest
{};

TEST_F(InjectionTest, RefusalBitSendsEveryWordClean)
{
    // Set before the start helpers, which OR their own bits into this register and so keep it.
    writeRegister(kComCfg, 1u << 14);
    loadFrame({{cmd(0, commandWord(31, false, 1, 1)), {kWord | kFromStart, 0x1234u | injection(1, 0)}}}, {1});
    startMonitor();
    startFrame();
    run(4000);
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].errors(), 0u);
}

TEST_F(InjectionTest, TerminalsInjectIntoTheirAnswersAndIgnoreFaultyCommands)
{
    // Status word with a parity error, second data word with a sync error.
    descriptor(5, 1, true, 1 | 8u << 16, 0x10000u | 5u << 11 | injection(1, 0), 63, kRtData);
    mem(kRtData, {0x21, 0x1111, 0x21, 0x2222u | injection(3, 2)});
    writeRegister(kRtEna, 1u << 5);
    loadFrame({{cmd(0, commandWord(5, true, 1, 2))}}, {1});
    startMonitor();
    startFrame();
    run(4000);
    auto recs = records();
    ASSERT_EQ(recs.size(), 4u);
    // Record 0 is the command, so the status is record 1 and the faulty second data word is record
    // 3.
    EXPECT_EQ(recs[1].errors(), kRecError | kRecParErr | 20u << 25);
    EXPECT_EQ(recs[2].errors(), 0u);
    EXPECT_EQ(recs[3].errors(), kRecError | kRecEncErr | 1u << 25);

    // A command word that arrives with a parity error is not answered.
    loadFrame({{{kWord | kFromStart, 0x10000u | commandWord(5, true, 1, 2) | injection(1, 0)}}}, {1});
    // The controller and monitor are still enabled from the first run, so only the start is
    // written again.
    writeRegister(kCreg, 0x100);
    run(4000);
    recs = records();
    // Terminal 5 is still enabled with its answer loaded, so the missing status comes from the
    // faulty command. The first run's records were already taken.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(recs[0].errors() & kRecParErr);
}

} // namespace
} // namespace bustest

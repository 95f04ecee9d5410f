// The ten message formats, each loaded as a one-message frame the way the
// host writes it, run by the module's controller, answered by its terminals
// and read back from the monitor's records.
#include "bus_fixture.h"

namespace bustest {
namespace {

// One word the monitor is expected to record. A status word with no flags is the terminal address
// shifted left by 11, so the tables below expect 5 << 11 = 0x2800 and 3 << 11 = 0x1800.
struct Expected
{
    uint16_t value;
    // True for command and status words, false for data words. The test also uses the recorded
    // flag to tell a status word from the data that follows it.
    bool cs;
};

struct FormatCase
{
    // Becomes the test's name suffix through the lambda at the end, so gtest needs it unique and
    // made of letters and digits only.
    const char *name;
    // What the controller sends. Each item must be exactly one word, with no pauses, because the
    // test takes the item count as the number of leading controller records.
    std::vector<Item> items;
    // The full recording in bus order: the words of items first, then the terminals' answers. A
    // broadcast from the controller alone has no answers, so both lists are equally long.
    std::vector<Expected> words;
};

class FormatTest : public BusTest, public ::testing::WithParamInterface<FormatCase>
{
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        // Terminal 5: receive and transmit on subaddress 1, mode codes 1, 16 and 17.
        answer(5, 1, false);
        // The block holds three words but cwTx5 asks for two, so 0x3333 must not show up in the
        // recordings.
        answer(5, 1, true, 63, block(0, {0x1111, 0x2222, 0x3333}));
        answer(5, 1, true, 63, 0, 8, 0x482000);
        answer(5, 16, true, 63, block(0x100, {0xBEEF}), 8, 0x482000);
        answer(5, 17, false, 63, 0, 8, 0x482000);
        // Terminal 3 receives on subaddress 2, and takes broadcasts on subaddress 1.
        answer(3, 2, false);
        answer(3, 1, false);
        // The value is 0x28, bits 3 and 5, the same pair of terminals that is enabled in kRtEna
        // below.
        mem(0x481F02 + 1 * 8, {1u << 3 | 1u << 5});
        writeRegister(kRtEna, 1u << 3 | 1u << 5);
    }
};

TEST_P(FormatTest, RecordsShowTheMessageWithItsAnswers)
{
    const FormatCase &c = GetParam();
    // A repeat count of 1 makes the frame end by itself, which the last check of the test relies
    // on.
    loadFrame({c.items}, {1});
    startMonitor();
    startFrame();
    // Ample time: the longest case is six words of 80 ticks plus two response gaps of 8, or 496
    // ticks.
    run(4000);

    const std::vector<Record> recs = records();
    // Must be an ASSERT, since the loop below indexes c.words with the record number.
    ASSERT_EQ(recs.size(), c.words.size());
    const size_t sent = c.items.size();
    for (size_t i = 0; i < recs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].value(), c.words[i].value);
        EXPECT_EQ(recs[i].cs(), c.words[i].cs);
        EXPECT_FALSE(recs[i].busB());
        EXPECT_EQ(recs[i].errors(), 0u);
        // A word is 20 bit times of 4 ticks.
        EXPECT_EQ(recs[i].end(0) - recs[i].start(0), 80u);
        // The controller's words go out back to back.
        const bool controllerRun = i > 0 && i < sent;
        // Index sent is the first status word, which comes after a gap, so only data words beyond
        // it continue a run. In RtToRt sent is 2: records 3 and 4 are contiguous, while record 5
        // is the receiver's status and stands apart.
        const bool answerRun = i > sent && !recs[i].cs();
        if (controllerRun) {
            EXPECT_EQ(recs[i].start(0), recs[i - 1].end(0));
        }
        EXPECT_EQ(bool(recs[i].first & kRecContigPrev), controllerRun || answerRun);
        // The same two conditions applied to record i + 1. For the last controller word i + 1
        // equals sent, so neither holds and the flag must be clear, as the response gap comes
        // next.
        const bool followed = i + 1 < recs.size() && (i + 1 < sent || (i + 1 > sent && !recs[i + 1].cs()));
        EXPECT_EQ(bool(recs[i].first & kRecContigNext), followed);
    }
    // Every status word is marked as the response and follows its gap (8 ticks).
    for (size_t i = sent; i < recs.size(); ++i) {
        // Data words follow their status without a gap and are covered by the contiguity checks
        // above.
        if (!recs[i].cs())
            continue;
        EXPECT_TRUE(recs[i].responseMark()) << i;
        EXPECT_EQ(recs[i].start(0) - recs[i - 1].end(0), 8u) << i;
    }
    EXPECT_FALSE(bus->controllerRunning());
}

// The last argument is the word count and must agree with the three data items in BcToRt.
const uint16_t cwRx5 = commandWord(5, false, 1, 3);
const uint16_t cwTx5 = commandWord(5, true, 1, 2);

INSTANTIATE_TEST_SUITE_P(
    TenFormats, FormatTest,
    ::testing::Values(
        FormatCase{"BcToRt",
                   {cmd(0, cwRx5), data(0, 0xA1), data(0, 0xA2), data(0, 0xA3)},
                   {{cwRx5, true}, {0xA1, false}, {0xA2, false}, {0xA3, false}, {0x2800, true}}},
        FormatCase{"RtToBc", {cmd(0, cwTx5)}, {{cwTx5, true}, {0x2800, true}, {0x1111, false}, {0x2222, false}}},
        FormatCase{"RtToRt",
                   {cmd(0, commandWord(3, false, 2, 2)), cmd(0, cwTx5)},
                   {{commandWord(3, false, 2, 2), true},
                    {cwTx5, true},
                    {0x2800, true},
                    {0x1111, false},
                    {0x2222, false},
                    {0x1800, true}}},
        FormatCase{"ModeWithoutData",
                   {cmd(0, commandWord(5, true, 0, 1))},
                   {{commandWord(5, true, 0, 1), true}, {0x2800, true}}},
        FormatCase{"ModeDataFromRt",
                   {cmd(0, commandWord(5, true, 0, 16))},
                   {{commandWord(5, true, 0, 16), true}, {0x2800, true}, {0xBEEF, false}}},
        FormatCase{"ModeDataToRt",
                   {cmd(0, commandWord(5, false, 0, 17)), data(0, 0x1234)},
                   {{commandWord(5, false, 0, 17), true}, {0x1234, false}, {0x2800, true}}},
        FormatCase{"BroadcastBcToRts",
                   {cmd(0, commandWord(31, false, 1, 2)), data(0, 7), data(0, 8)},
                   {{commandWord(31, false, 1, 2), true}, {7, false}, {8, false}}},
        FormatCase{
            "BroadcastRtToRts",
            {cmd(0, commandWord(31, false, 1, 2)), cmd(0, cwTx5)},
            {{commandWord(31, false, 1, 2), true}, {cwTx5, true}, {0x2800, true}, {0x1111, false}, {0x2222, false}}},
        FormatCase{
            "BroadcastModeWithoutData", {cmd(0, commandWord(31, true, 0, 1))}, {{commandWord(31, true, 0, 1), true}}},
        FormatCase{"BroadcastModeWithData",
                   {cmd(0, commandWord(31, false, 0, 17)), data(0, 0x55)},
                   {{commandWord(31, false, 0, 17), true}, {0x55, false}}}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace bustest

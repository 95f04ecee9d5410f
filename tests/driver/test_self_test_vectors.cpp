// The self-test data: the structure of its four blocks and the messages they
// call for, and the comparison of monitored records with those messages.
#include "self_test_check.h"
#include "self_test_vectors.h"

#include <gtest/gtest.h>

#include <set>

using namespace karzor::selftest;
using karzor::bus::Record;

namespace {

// The records a perfect bus would deliver for the expected messages.
std::vector<Record> perfectRecords(const std::vector<Expected> &expected)
{
    std::vector<Record> out;
    for (const Expected &e : expected) {
        std::vector<ViUInt32> words;
        // An answer opens with its status word, held in the second word of the pair at first. Data
        // words are likewise the second word of each items pair. A transmission has its command
        // words among the items already, so nothing is added for it here.
        if (e.answer())
            words.push_back(e.first[1]);
        for (ViUInt32 i = 0; i < e.words; ++i)
            words.push_back(e.items[2 * i + 1]);
        for (size_t i = 0; i < words.size(); ++i) {
            // The low 17 bits, 16 of data and the sync flag, go into the record, and the bus
            // becomes the top bit of the stamp. Bit 18 says that another word of the same message
            // follows, so a message of three words gives set, set, clear.
            Record r{words[i] & 0x1FFFFu, e.bus ? 0x80000000u : 0u};
            if (i + 1 < words.size())
                r.word |= 1u << 18;
            out.push_back(r);
        }
    }
    return out;
}

TEST(SelfTestVectors, BlocksHaveTheirSizesAndProgramHead)
{
    const Vectors &v = vectors();
    EXPECT_EQ(v.program.size() + v.descriptors.size() + v.modeDescriptors.size() + v.data.size(), 1874u);
    EXPECT_EQ(v.program[0], 0x400014u);
    EXPECT_EQ(v.program[21], 0x100000u);
    // Headers point one after the other through the items, two words each.
    ViUInt32 next = 22;
    // A header holds the start index of its items in bits 0 to 18 and their length in the nine
    // bits above. If the header pointing at 22 has length 4, the next one must point at 26, so a
    // gap or an overlap fails at the header after it.
    for (ViUInt32 h = 1; h <= 20; ++h) {
        EXPECT_EQ(v.program[h] & 0x7FFFFu, next) << h;
        const ViUInt32 words = (v.program[h] >> 19) & 0x1FF;
        EXPECT_EQ(words % 2, 0u) << h;
        next += words;
    }
    EXPECT_EQ(next, 334u);
    // Every item: word sent (bit 0), counted from a segment start (bit 5).
    for (ViUInt32 i = 22; i < 334; i += 2)
        EXPECT_EQ(v.program[i] & 0x21u, 0x21u) << i;
}

TEST(SelfTestVectors, ExpectTwentyTransmissionsAndSixteenAnswers)
{
    const std::vector<Expected> e = expectedMessages(vectors());
    ASSERT_EQ(e.size(), 36u);
    size_t sent = 0, answers = 0;
    for (const Expected &m : e)
        (m.answer() ? answers : sent)++;
    EXPECT_EQ(sent, 20u);
    EXPECT_EQ(answers, 16u);
}

TEST(SelfTestVectors, CoverEveryMessageFormatOnBothBuses)
{
    const std::vector<Expected> e = expectedMessages(vectors());
    std::set<std::string> kinds;
    std::set<unsigned> buses;
    for (const Expected &m : e) {
        buses.insert(m.bus);
        if (m.answer())
            continue;
        std::vector<ViUInt32> cws;
        for (ViUInt32 i = 0; i < m.words; ++i)
            if (m.items[2 * i + 1] & 0x10000u)
                cws.push_back(m.items[2 * i + 1] & 0xFFFFu);
        ASSERT_FALSE(cws.empty());
        // The first command word decides the kind: terminal in bits 11 to 15, transmit flag in bit
        // 10, subaddress in bits 5 to 9, count in bits 0 to 4. For example 0x0C90 is terminal 1,
        // transmit, subaddress 4, 16 words, and is filed as "rt-bc".
        const ViUInt32 c = cws[0];
        const bool broadcast = (c >> 11) == 31;
        const bool mode = ((c >> 5) & 31) == 0;
        const bool tx = c & 0x400;
        const ViUInt32 dataWords = m.words - ViUInt32(cws.size());
        std::string k = broadcast ? "broadcast " : "";
        if (cws.size() == 2)
            k += "rt-rt";
        else if (mode)
            k += std::string("mode ") + (tx ? "tx" : "rx") + ((c & 0x10) ? " data" : "");
        else
            k += tx ? "rt-bc" : "bc-rt";
        // The count field has five bits, so a full message of 32 data words is coded as 0.
        if (!mode && cws.size() == 1 && !tx) {
            EXPECT_EQ(dataWords, (c & 31) ? (c & 31) : 32u);
        }
        kinds.insert(k);
    }
    const std::set<std::string> formats = {
        "bc-rt",        "rt-bc",           "rt-rt",           "mode tx",           "mode tx data",
        "mode rx data", "broadcast bc-rt", "broadcast rt-rt", "broadcast mode tx", "broadcast mode rx data"};
    // A missing format fails, while a kind outside the list is tolerated. The set of buses, in
    // contrast, must match exactly.
    for (const std::string &f : formats)
        EXPECT_TRUE(kinds.count(f)) << f;
    EXPECT_EQ(buses, (std::set<unsigned>{0, 1}));
}

TEST(SelfTestVectors, AnswersComeFromTheTerminalTables)
{
    const Vectors &v = vectors();
    const std::vector<Expected> e = expectedMessages(v);
    for (const Expected &m : e) {
        if (!m.answer())
            continue;
        // The status word names terminal 0 or 1, with command/status sync.
        EXPECT_TRUE(m.first[1] & 0x10000u);
        EXPECT_LE((m.first[1] & 0xFFFF) >> 11, 1u);
        // The messages point into the blocks instead of holding copies, so a pointer range check
        // is enough to tell where a status word comes from. It also means that v has to outlive e.
        const bool inTables = (m.first >= v.descriptors.data() && m.first < v.descriptors.data() + 512)
                              || (m.first >= v.modeDescriptors.data() && m.first < v.modeDescriptors.data() + 512);
        EXPECT_TRUE(inTables);
        // An answer made of a status word alone has no items to locate. Otherwise the end is two
        // block words per data word further on and may coincide with the end of the block.
        if (m.words) {
            ASSERT_GE(m.items, v.data.data());
            EXPECT_LE(m.items + 2 * m.words, v.data.data() + v.data.size());
        }
    }
}

TEST(SelfTestCheck, PerfectRecordsMatch)
{
    const std::vector<Expected> e = expectedMessages(vectors());
    const std::vector<Record> r = perfectRecords(e);
    EXPECT_EQ(r.size(), 251u);
    EXPECT_TRUE(recordsMatch(e, r.data(), r.size()));
}

struct Damage
{
    const char *name;
    void (*apply)(std::vector<Record> &);
};

class SelfTestCheckDamage : public ::testing::TestWithParam<Damage>
{};

TEST_P(SelfTestCheckDamage, IsAFailure)
{
    const std::vector<Expected> e = expectedMessages(vectors());
    std::vector<Record> r = perfectRecords(e);
    GetParam().apply(r);
    EXPECT_FALSE(recordsMatch(e, r.data(), r.size()));
}

// Each damage has to change something for the test to hold. MessagesJoined needs record 4 to be
// the last of its message, MessageSplit needs record 1 to have a successor in its message, and
// OtherBus needs the first message to be on bus 0. If the program block changes, check these
// indices and the 33 records of the last message again.
INSTANTIATE_TEST_SUITE_P(
    Records, SelfTestCheckDamage,
    ::testing::Values(Damage{"ExtraRecord",
                             [](std::vector<Record> &r) {
                                 r.push_back(Record{0x1234, 0});
                             }},
                      Damage{"LastRecordMissing", [](std::vector<Record> &r) { r.pop_back(); }},
                      Damage{"LastMessageMissing", [](std::vector<Record> &r) { r.resize(r.size() - 33); }},
                      Damage{"WordChanged", [](std::vector<Record> &r) { r[40].word ^= 0x0100; }},
                      Damage{"SyncChanged", [](std::vector<Record> &r) { r[6].word ^= 0x10000; }},
                      Damage{"ErrorBit", [](std::vector<Record> &r) { r[3].word |= 0x80000000u; }},
                      Damage{"OtherBus", [](std::vector<Record> &r) { r[0].stamp |= 0x80000000u; }},
                      Damage{"MessagesJoined", [](std::vector<Record> &r) { r[4].word |= 1u << 18; }},
                      Damage{"MessageSplit", [](std::vector<Record> &r) { r[1].word &= ~(1u << 18); }},
                      Damage{"Nothing", [](std::vector<Record> &r) { r.clear(); }}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

} // namespace

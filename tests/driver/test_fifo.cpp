// Module-to-host FIFO: whole packets straight to the caller, the rest of a
// packet kept for the next read, the hand-over of a partly filled packet.
#include "driver_rig.h"

#include <gtest/gtest.h>

using namespace driver_test;

namespace {

class Fifo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.open(), VI_SUCCESS);
        module = rig.module();
    }
    // Entries numbered from next: tag = number, payload = ~number.
    void produce(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i, ++produced)
            ASSERT_TRUE(module->pushInput(produced, ~produced));
    }
    // Reads up to max entries; checks they continue the numbering.
    ViUInt32 read(ViUInt32 max, ViStatus expected = VI_SUCCESS)
    {
        std::vector<ViUInt32> buffer(2 * max + 2, 0xEEEEEEEE);
        ViUInt32 got = 0xDEAD;
        EXPECT_EQ(karzor_fifo_read(rig.session, buffer.data(), max, &got), expected);
        if (got > max)
            return got;
        for (ViUInt32 i = 0; i < got; ++i, ++consumed) {
            EXPECT_EQ(buffer[2 * i], consumed) << "entry " << i;
            EXPECT_EQ(buffer[2 * i + 1], ~consumed) << "entry " << i;
        }
        // Nothing beyond max entries is touched.
        EXPECT_EQ(buffer[2 * max], 0xEEEEEEEEu);
        return got;
    }
    std::vector<uint64_t> packetRequests()
    {
        std::vector<uint64_t> out;
        for (const auto &e : calls("karbase_m_read_packet"))
            out.push_back(e.arguments.at(0));
        return out;
    }
    Rig rig;
    std::shared_ptr<zorsim::Module> module;
    ViUInt32 produced = 0;
    ViUInt32 consumed = 0;
};

TEST_F(Fifo, EightEntriesTakeExactlyOnePacket)
{
    produce(32);
    zorsim::clearJournal();
    EXPECT_EQ(read(8), 8u);
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{1}));
    EXPECT_EQ(module->sentPackets(), 3u);
    // Nothing kept: the next read goes to the carrier again.
    zorsim::clearJournal();
    EXPECT_EQ(read(16), 16u);
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{2}));
}

TEST_F(Fifo, ThreeThenTenHandsOutTheKeptRestFirst)
{
    produce(32);
    zorsim::clearJournal();
    EXPECT_EQ(read(3), 3u); // one packet through the kept area, 5 kept
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{1}));
    zorsim::clearJournal();
    EXPECT_EQ(read(10), 10u); // 5 kept, no whole packet, one more packet, 3 kept
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{1}));
    zorsim::clearJournal();
    EXPECT_EQ(read(3), 3u); // all from the kept area
    EXPECT_TRUE(packetRequests().empty());
    EXPECT_EQ(read(16), 16u);
    EXPECT_EQ(consumed, 32u);
}

TEST_F(Fifo, WholePacketsThenARest)
{
    produce(40);
    zorsim::clearJournal();
    EXPECT_EQ(read(20), 20u); // two whole packets, then 4 of a third
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{2, 1}));
    zorsim::clearJournal();
    EXPECT_EQ(read(100), 20u); // 4 kept + the two packets left
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{12}));
}

TEST_F(Fifo, ZeroEntriesChangeNothing)
{
    produce(8);
    zorsim::clearJournal();
    ViUInt32 got = 7;
    EXPECT_EQ(karzor_fifo_read(rig.session, nullptr, 0, &got), VI_SUCCESS);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(packetRequests().empty());
    EXPECT_EQ(module->sentPackets(), 1u);
}

TEST_F(Fifo, ShortCarrierAnswerEndsTheRead)
{
    produce(16);
    zorsim::clearJournal();
    EXPECT_EQ(read(43), 16u); // asked 5 packets, got 2: no try for the rest
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{5}));
    zorsim::clearJournal();
    EXPECT_EQ(read(43), 0u); // empty
    EXPECT_EQ(packetRequests(), (std::vector<uint64_t>{5}));
    EXPECT_EQ(read(5), 0u); // empty, through the kept area
}

TEST_F(Fifo, HandOverMakesAPartialPacketReadable)
{
    produce(3);
    EXPECT_EQ(read(8), 0u);
    module->pokeWord(zorsim::kMezCmdWord, 0x0501);
    zorsim::clearJournal();
    ASSERT_EQ(karzor_fifo_flush(rig.session), VI_SUCCESS);
    const auto list = accesses();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].kind, zorsim::JournalEntry::Write16);
    EXPECT_EQ(list[1].offset, 34u);
    EXPECT_EQ(list[1].value, 0x1541); // read value (revision 1) with 0x0040 ORed in

    std::vector<FifoEntry> buffer(8);
    ViUInt32 got = 0;
    ASSERT_EQ(karzor_fifo_read(rig.session, &buffer[0].tag, 8, &got), VI_SUCCESS);
    ASSERT_EQ(got, 8u);
    for (ViUInt32 i = 0; i < 8; ++i) {
        if (i < 3) {
            EXPECT_EQ(buffer[i].tag, i);
            EXPECT_EQ(buffer[i].payload, ~i);
        } else {
            EXPECT_NE(buffer[i].tag & KARZOR_FIFO_NO_DATA, 0u) << i;
        }
    }
}

TEST_F(Fifo, InputRestartEmptiesTheKeptPacket)
{
    produce(16);
    EXPECT_EQ(read(3), 3u); // 5 kept
    ASSERT_EQ(karzor_reset(rig.session, 0), VI_SUCCESS);
    produced = consumed = 100;
    produce(8);
    EXPECT_EQ(read(8), 8u); // 100.. , not the kept 3..7
}

TEST_F(Fifo, CarrierFailureKeepsWhatWasHandedOut)
{
    produce(16);
    EXPECT_EQ(read(3), 3u); // 5 kept
    zorsim::failCall("karbase_m_read_packet", 1, KARBASE_ERROR_NOT_ALLOCATED);
    EXPECT_EQ(read(16, KARBASE_ERROR_NOT_ALLOCATED), 5u);
    EXPECT_EQ(read(16), 8u); // the packet still in the carrier
}

} // namespace

// The monitor's memory: every record the FIFO gets is also written into
// MT_DATA at bm_pt, which moves on past it and wraps at the region's end.
#include "bus_fixture.h"

namespace bustest {
namespace {

// Base of the region in module memory. It is 0x100000 words long, so its last word is 0x5FFFFF.
constexpr uint32_t kMtData = 0x500000;

class MonitorMemoryTest : public BusTest
{
protected:
    // Puts n words on alternating buses and runs until they have passed. Values restart at 0xA000
    // on each call, and only the first word has command sync.
    void putWords(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            RawWord w;
            w.bus = int(i & 1);
            // Time does not run inside the loop, so the starts are 200 ticks apart and the words
            // cannot overlap.
            w.start = bus->now() + 10 + 200 * i;
            w.value = uint16_t(0xA000 + i);
            w.commandSync = i == 0;
            bus->putWord(w);
        }
        run(200 * n + 1000);
    }
};

TEST_F(MonitorMemoryTest, RecordsGoToMemoryAtTheMonitorPointer)
{
    struct Case
    {
        const char *name;
        uint32_t bmPt;
        std::vector<uint32_t> wordsAt; // memory word of each record's first half
        // Three records of two words move the pointer by 6. The written form is kept: 0 becomes 6,
        // but 0x500000 becomes 0x500006.
        uint32_t after;
    };
    const Case cases[] = {
        {"pointer 0: start of the region", 0, {kMtData, kMtData + 2, kMtData + 4}, 6},
        {"pointer as the test program writes it", 0x500000, {kMtData, kMtData + 2, kMtData + 4}, 0x500006},
        {"an offset inside the region", 0x1230, {kMtData + 0x1230, kMtData + 0x1232, kMtData + 0x1234}, 0x1236},
        {"wraps at the end of the region", 0x5FFFFC, {0x5FFFFC, 0x5FFFFE, kMtData}, 0x500002},
        {"a record split by the wrap", 0x5FFFFF, {0x5FFFFF, kMtData + 1, kMtData + 3}, 0x500005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh module for each pointer, so memory written by an earlier case cannot satisfy
        // this one.
        SetUp();
        writeRegister(kCreg, 8);
        // Set before com_cfg enables the monitor, so that the first record already lands at this
        // address.
        writeRegister(kBmPt, c.bmPt);
        writeRegister(kComCfg, 1);
        putWords(3);
        const auto recs = records();
        ASSERT_EQ(recs.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const uint32_t at = c.wordsAt[i];
            EXPECT_EQ(module->readMemory(at), recs[i].first);
            // The second half wraps on its own. For at = 0x5FFFFF the offset is (0xFFFFF + 1) &
            // 0xFFFFF = 0, which gives 0x500000.
            EXPECT_EQ(module->readMemory(kMtData + ((at - kMtData + 1) & 0xFFFFF)), recs[i].second);
        }
        EXPECT_EQ(readRegister(kBmPt), c.after);
        TearDown();
    }
}

TEST_F(MonitorMemoryTest, NothingIsWrittenWhileTheMonitorIsOff)
{
    writeRegister(kBmPt, 0);
    // A marker that shows whether the monitor wrote here while it was off.
    module->writeMemory(kMtData, 0x5A5A5A5A);
    putWords(2); // com_cfg bit 0 clear
    EXPECT_EQ(readRegister(kBmPt), 0u);
    EXPECT_EQ(module->readMemory(kMtData), 0x5A5A5A5Au);
    startMonitor();
    putWords(2);
    // Stops the monitor, so the last two words must not move the pointer.
    writeRegister(kCreg, 0x80);
    putWords(2);
    EXPECT_EQ(readRegister(kBmPt), 4u) << "two records while it recorded";
    EXPECT_EQ(module->readMemory(kMtData) & 0xFFFF, 0xA000u);
}

} // namespace
} // namespace bustest

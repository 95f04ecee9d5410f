// Register access: the 16-bit carrier accesses behind 32-bit register reads
// and writes, mez_cmd, one-word memory access, semaphore, reset and stop.
#include "driver_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace driver_test;
using zorsim::JournalEntry;

namespace {

// One 16-bit carrier access cut down to direction, offset and value, so that a whole sequence can
// be compared with one EXPECT_EQ. Whether the access succeeded is not part of it.
struct Access16
{
    char kind; // 'R' or 'W'
    uint32_t offset;
    uint16_t value;
    bool operator==(const Access16 &o) const { return kind == o.kind && offset == o.offset && value == o.value; }
};

std::ostream &operator<<(std::ostream &out, const Access16 &a)
{
    // std::hex stays set on a stream, so std::dec puts it back; otherwise the next offset in a
    // printed list would come out in hex.
    return out << a.kind << ' ' << a.offset << "=0x" << std::hex << a.value << std::dec;
}

std::vector<Access16> accessList()
{
    std::vector<Access16> out;
    // Journal order is kept, which is what lets the tests check sequences. Whatever is not a
    // Read16 becomes 'W', so accesses() has to deliver 16-bit reads and writes only.
    for (const auto &e : accesses())
        out.push_back({e.kind == JournalEntry::Read16 ? 'R' : 'W', e.offset, e.value});
    return out;
}

class Registers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.open(), VI_SUCCESS);
        module = rig.module();
        // Drops whatever opening the session logged. The stop test indexes its trace from 0
        // without clearing again, so it depends on this.
        zorsim::clearJournal();
    }
    Rig rig;
    std::shared_ptr<zorsim::Module> module;
};

TEST_F(Registers, ReadIsLowWordThenHighWord)
{
    for (ViUInt16 reg : {0, 2, 5, 12, 15}) {
        // The two halves differ and both contain the register number, so swapped halves or a wrong
        // register show up. Register 5 gives 0xA5051239: 0x1239 is read at offset 10, then 0xA505
        // at offset 42.
        const uint32_t value = 0xA5000000u | (reg << 16) | (0x1234u + reg);
        module->pokeRegister(reg, value);
        zorsim::clearJournal();
        ViUInt32 got = 0;
        ASSERT_EQ(karzor_reg_read(rig.session, reg, &got), VI_SUCCESS) << reg;
        EXPECT_EQ(got, value) << reg;
        const std::vector<Access16> expected = {{'R', 2u * reg, static_cast<uint16_t>(value)},
                                                {'R', 2u * reg + 32, static_cast<uint16_t>(value >> 16)}};
        EXPECT_EQ(accessList(), expected) << "register " << reg;
    }
}

TEST_F(Registers, WriteIsHighWordThenLowWord)
{
    for (ViUInt16 reg : {0, 2, 5, 12, 15}) {
        const uint32_t value = 0xC3000000u | (reg << 16) | (0x4321u + reg);
        zorsim::clearJournal();
        ASSERT_EQ(karzor_reg_write(rig.session, reg, value), VI_SUCCESS) << reg;
        EXPECT_EQ(module->peekRegister(reg), value) << reg;
        // The reverse of the read order: for register 5 the value is 0xC3054326, so 0xC305 goes to
        // offset 42 first and 0x4326 to offset 10 second.
        const std::vector<Access16> expected = {{'W', 2u * reg + 32, static_cast<uint16_t>(value >> 16)},
                                                {'W', 2u * reg, static_cast<uint16_t>(value)}};
        EXPECT_EQ(accessList(), expected) << "register " << reg;
    }
}

TEST_F(Registers, NumberAboveFifteenIsRefusedWithoutAccess)
{
    ViUInt32 value = 0xDEADBEEF;
    EXPECT_EQ(karzor_reg_read(rig.session, 16, &value), KARZOR_ERROR_ADDRESS);
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(karzor_reg_write(rig.session, 16, 1), KARZOR_ERROR_ADDRESS);
    EXPECT_EQ(karzor_reg_write(rig.session, 0xFFFF, 1), KARZOR_ERROR_ADDRESS);
    // The refusal has to come before any carrier access: the offset rule 2 * reg would turn
    // register 16 into offset 32, which is the high half of register 0.
    EXPECT_TRUE(accesses().empty());
    EXPECT_EQ(karzor_reg_read(rig.session, 15, &value), VI_SUCCESS);
}

TEST_F(Registers, FailingHalfStopsTheAccess)
{
    const ViStatus fault = KARBASE_ERROR_OFFSET;
    // High half of register 12 fails on write: the low half is not written.
    module->pokeRegister(12, 0x11112222);
    // Offset 56 is the half written first, so a failure there must leave the register entirely
    // unchanged; offset 24 is the low half that must not follow.
    zorsim::failOffset(2 * 12 + 32, fault, zorsim::Access::Write);
    EXPECT_EQ(karzor_reg_write(rig.session, 12, 0x33334444), fault);
    EXPECT_EQ(module->peekRegister(12), 0x11112222u);
    for (const auto &a : accessList())
        EXPECT_NE(a.offset, 24u) << a;

    // A failing read leaves the out value alone, whichever half fails.
    zorsim::clearFaults();
    // Offset 24 is read first. With 56 failing, the low half has already been fetched, and the
    // caller must still not see a half-filled value.
    for (uint32_t offset : {24u, 56u}) {
        zorsim::clearFaults();
        zorsim::failOffset(offset, fault, zorsim::Access::Read);
        ViUInt32 value = 0xFEEDFACE;
        EXPECT_EQ(karzor_reg_read(rig.session, 12, &value), fault) << offset;
        EXPECT_EQ(value, 0xFEEDFACEu) << offset;
    }
}

TEST_F(Registers, MezCmdIsWordAtOffset34)
{
    module->pokeWord(zorsim::kMezCmdWord, 0x0501);
    zorsim::clearJournal();
    ViUInt16 value = 0;
    ASSERT_EQ(karzor_mez_cmd_read(rig.session, &value), VI_SUCCESS);
    // The top nibble reads back as the module's revision, not as what was poked, so only the low
    // twelve bits are compared.
    EXPECT_EQ(value & 0x0FFF, 0x0501);
    ASSERT_EQ(karzor_mez_cmd_write(rig.session, 0x0100), VI_SUCCESS);
    const auto list = accessList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, 'R');
    EXPECT_EQ(list[0].offset, 34u);
    EXPECT_EQ(list[1], (Access16{'W', 34, 0x0100}));
}

TEST_F(Registers, MemoryWordWriteAndReadSequences)
{
    // Bits other than the kept ones (0x0501) are dropped by the strobes; the
    // revision nibble (1) reads back but is never written.
    module->pokeWord(zorsim::kMezCmdWord, 0x0743);
    ASSERT_EQ(karzor_ram_write(rig.session, 0x400123, 0x89ABCDEF), VI_SUCCESS);
    // An address or value takes two writes, high half first, to offsets 32 apart. For the strobe,
    // 0x1743 & 0x0501 leaves 0x0501, and adding 0x0800 gives 0x0D01.
    std::vector<Access16> expected = {
        {'W', 58, 0x0040}, {'W', 26, 0x0123}, // acntrl_1 := address
        {'W', 60, 0x89AB}, {'W', 28, 0xCDEF}, // acntrl_2 := value
        {'R', 34, 0x1743}, {'W', 34, 0x0D01}, // write strobe
    };
    EXPECT_EQ(accessList(), expected);
    EXPECT_EQ(module->readMemory(0x400123), 0x89ABCDEFu);

    module->writeMemory(0x600010, 0x01020304);
    // The write strobe has changed mez_cmd, so the starting word is set again. The read strobe
    // then keeps 0x0501 and adds 0x0080, giving 0x0581; the data is fetched only after it, low
    // half first.
    module->pokeWord(zorsim::kMezCmdWord, 0x0743);
    zorsim::clearJournal();
    ViUInt32 value = 0;
    ASSERT_EQ(karzor_ram_read(rig.session, 0x600010, &value), VI_SUCCESS);
    EXPECT_EQ(value, 0x01020304u);
    expected = {
        {'W', 58, 0x0060}, {'W', 26, 0x0010}, // acntrl_1 := address
        {'R', 34, 0x1743}, {'W', 34, 0x0581}, // read strobe
        {'R', 28, 0x0304}, {'R', 60, 0x0102}, // acntrl_2
    };
    EXPECT_EQ(accessList(), expected);
}

TEST_F(Registers, MemoryBlocksStopAtFirstError)
{
    const ViUInt32 values[3] = {7, 8, 9};
    ASSERT_EQ(karzor_ram_write_block(rig.session, 0x400200, values, 3), VI_SUCCESS);
    ViUInt32 back[3] = {};
    ASSERT_EQ(karzor_ram_read_block(rig.session, 0x400200, back, 3), VI_SUCCESS);
    EXPECT_EQ(back[0], 7u);
    EXPECT_EQ(back[1], 8u);
    EXPECT_EQ(back[2], 9u);

    // The second word's strobe write fails: the third is never tried.
    const ViUInt32 other[3] = {1, 2, 3};
    // Each word costs five 16-bit writes: two for the address, two for the value, one for the
    // strobe. Counted from here, the tenth is therefore the strobe of word two.
    zorsim::failCall("karbase_m_out16", 10, KARBASE_ERROR_OFFSET);
    EXPECT_EQ(karzor_ram_write_block(rig.session, 0x400200, other, 3), KARBASE_ERROR_OFFSET);
    EXPECT_EQ(module->readMemory(0x400200), 1u);
    // Address and value were already loaded for this word, but without the strobe nothing reaches
    // memory, so the 8 from the first block stays.
    EXPECT_EQ(module->readMemory(0x400201), 8u);
    EXPECT_EQ(module->readMemory(0x400202), 9u);
}

TEST_F(Registers, SemaphoreCheckAndRelease)
{
    module->pokeWord(zorsim::kMezCmdWord, 0x0001);
    EXPECT_EQ(karzor_sem_check(rig.session), KARZOR_WARN_SEM_CLOSED);
    // The exact opposite pattern in the low twelve bits: everything set except bit 0. Together the
    // two cases show that bit 0 alone decides.
    module->pokeWord(zorsim::kMezCmdWord, 0x0FFE);
    EXPECT_EQ(karzor_sem_check(rig.session), VI_SUCCESS);

    module->pokeWord(zorsim::kMezCmdWord, 0x0F3F);
    zorsim::clearJournal();
    ASSERT_EQ(karzor_sem_release(rig.session), VI_SUCCESS);
    const auto list = accessList();
    ASSERT_EQ(list.size(), 2u);
    // 0x0F3F & 0x0501 would leave 0x0501; release also clears bit 0, the semaphore, which the
    // memory strobes keep.
    EXPECT_EQ(list[1], (Access16{'W', 34, 0x0500}));
}

TEST_F(Registers, StopWritesCregAndRestartsBothStreams)
{
    // A bit outside the expected result is set beforehand, so reading back exactly 1 proves that
    // creg is overwritten and not merged.
    module->pokeRegister(zorsim::reg::creg, 0x100);
    ASSERT_EQ(karzor_stop(rig.session), VI_SUCCESS);
    EXPECT_EQ(module->peekRegister(zorsim::reg::creg), 1u);
    const auto trace = carrierTrace();
    // Must be an ASSERT, since the lines below index up to trace[4].
    ASSERT_GE(trace.size(), 5u) << describe(trace);
    EXPECT_EQ(trace[0], "karbase_m_stop(0x2)");
    EXPECT_EQ(trace[1], "W 42=0x0000");
    EXPECT_EQ(trace[2], "W 10=0x0001");
    EXPECT_EQ(trace[3], "karbase_m_reset(0x2)");
    EXPECT_EQ(trace[4], "karbase_m_alloc(0x1,0x3C00000)");
    EXPECT_EQ(calls("karbase_m_alloc").size(), 2u);
    EXPECT_EQ(calls("karbase_m_start").size(), 1u);
}

TEST_F(Registers, ResetRestartsOnlyTheChosenStreams)
{
    struct Case
    {
        // 0 and 1 each select the channel of that number; 2 selects both, and channel 1 then comes
        // back before channel 0.
        ViUInt16 type;
        std::vector<uint64_t> allocated; // channels re-allocated, in order
    };
    for (const Case &c : {Case{0, {0}}, Case{1, {1}}, Case{2, {1, 0}}}) {
        zorsim::clearJournal();
        ASSERT_EQ(karzor_reset(rig.session, c.type), VI_SUCCESS) << c.type;
        std::vector<uint64_t> allocated;
        for (const auto &e : calls("karbase_m_alloc"))
            allocated.push_back(e.arguments.at(0));
        EXPECT_EQ(allocated, c.allocated) << "reset type " << c.type;
        const auto resets = calls("karbase_m_reset");
        ASSERT_EQ(resets.size(), 1u);
        EXPECT_EQ(resets[0].arguments.at(0), c.type);
    }
    // A failing reset is returned at once, nothing restarted.
    zorsim::clearJournal();
    zorsim::failCall("karbase_m_reset", 1, KARBASE_ERROR_CHANNEL);
    EXPECT_EQ(karzor_reset(rig.session, 2), KARBASE_ERROR_CHANNEL);
    EXPECT_TRUE(calls("karbase_m_alloc").empty());
}

// The bus monitor's thread and the viewer may use one session at once:
// neither may ever see or store the other's memory word.
TEST_F(Registers, ConcurrentMemoryWordAccessNeverMixes)
{
    // By the sequences above, a write and read-back cost twelve accesses per word, about 36000 for
    // both workers. No assertion stands before the journal is switched on again, as an early
    // return would also destroy running threads and end the process.
    zorsim::setJournalEnabled(false);
    constexpr int kWords = 1500;
    std::atomic<int> mismatches{0};
    auto worker = [&](ViUInt32 base, ViUInt32 salt) {
        for (int i = 0; i < kWords; ++i) {
            const ViUInt32 address = base + static_cast<ViUInt32>(i);
            // Salt and address make each value unique, so a word from the other thread or a
            // neighbouring address is noticed. The first words are 0xAAEB0000 at 0x410000 and
            // 0x55170000 at 0x420000.
            const ViUInt32 value = salt ^ address;
            if (karzor_ram_write(rig.session, address, value) != VI_SUCCESS)
                ++mismatches;
            ViUInt32 back = 0;
            if (karzor_ram_read(rig.session, address, &back) != VI_SUCCESS || back != value)
                ++mismatches;
        }
    };
    std::atomic<bool> stop{false};
    // Adds other traffic on the same session, including semaphore checks, which read the mez_cmd
    // word that the strobes rewrite. The results don't matter here, only the interleaving.
    std::thread handOver([&] {
        while (!stop.load()) {
            karzor_fifo_flush(rig.session);
            karzor_sem_check(rig.session);
        }
    });
    std::thread a(worker, 0x410000, 0xAAAA0000u);
    std::thread b(worker, 0x420000, 0x55550000u);
    a.join();
    b.join();
    // Set only after both workers are done, so the extra traffic lasts for their whole run.
    stop.store(true);
    handOver.join();
    zorsim::setJournalEnabled(true);
    EXPECT_EQ(mismatches.load(), 0);
    // Checked directly in module memory: a write and read that both went to the same wrong address
    // would agree with each other, and a word could be overwritten after its read-back.
    for (int i = 0; i < kWords; ++i) {
        ASSERT_EQ(module->readMemory(0x410000 + i), 0xAAAA0000u ^ (0x410000u + i)) << i;
        ASSERT_EQ(module->readMemory(0x420000 + i), 0x55550000u ^ (0x420000u + i)) << i;
    }
    // The stream bit survived every read-modify-write.
    EXPECT_EQ(module->peekWord(zorsim::kMezCmdWord) & KARZOR_MEZ_CMD_STREAM, KARZOR_MEZ_CMD_STREAM);
}

} // namespace

// Memory manager pools against a plain model of the pool's list: random
// sequences of allocations, frees and whole-pool frees must choose the same
// addresses, fail at the same requests and leave the same list, element for
// element, as a walk over a plain list would.
#include "mm_rig.h"

#include <random>

using namespace mm_test;

namespace {

constexpr ViUInt32 kRt = KARZOR_MMID_RT_DATA;
constexpr ViUInt32 kBc = KARZOR_MMID_BC_DATA;

// The pool's list kept the plain way: free blocks in ascending address order,
// then used blocks in allocation order; every call walks it from the front.
class PlainPool
{
public:
    PlainPool(ViUInt32 base, ViUInt32 size) : base_(base), size_(size) { list_ = {{false, base, size}}; }

    // The address chosen, or -1 when no free block is large enough.
    long long allocate(ViUInt32 size)
    {
        for (size_t i = 0; i < list_.size() && !list_[i].used; ++i) {
            Element &f = list_[i];
            if (f.size < size)
                continue;
            const Element block{true, f.address, size};
            f.address += size;
            f.size -= size;
            if (f.size == 0)
                list_.erase(list_.begin() + long(i));
            list_.push_back(block);
            return block.address;
        }
        return -1;
    }

    void release(ViUInt32 address)
    {
        size_t at = 0;
        while (!(list_[at].used && list_[at].address == address))
            ++at;
        Element freed = list_[at];
        freed.used = false;
        list_.erase(list_.begin() + long(at));
        // To the front, then forward past the free blocks with lower addresses.
        size_t place = 0;
        while (place < list_.size() && !list_[place].used && list_[place].address < freed.address)
            ++place;
        list_.insert(list_.begin() + long(place), freed);
        // Merge from the front while two free blocks follow each other.
        for (size_t i = 0; i + 1 < list_.size() && !list_[i].used && !list_[i + 1].used;) {
            Element &c = list_[i], &n = list_[i + 1];
            if (c.address + c.size == n.address || c.address == n.address) {
                n.size += c.size;
                n.address = c.address;
                list_.erase(list_.begin() + long(i));
            } else {
                ++i;
            }
        }
    }

    void releaseAll() { list_ = {{false, base_, size_}}; }

    const std::vector<Element> &list() const { return list_; }

private:
    ViUInt32 base_, size_;
    std::vector<Element> list_;
};

struct Scenario
{
    const char *name;
    ViUInt32 mmid, base, size;
    unsigned seed, steps;
    ViUInt32 smallest, largest; // sizes of most requests
    unsigned freeShare;         // of 8 steps, how many free a block
};

void PrintTo(const Scenario &s, std::ostream *out)
{
    *out << s.name;
}

class FirstFit : public MemoryManager, public testing::WithParamInterface<Scenario>
{};

TEST_P(FirstFit, RandomSequencesChooseWhatAPlainWalkChooses)
{
    const Scenario s = GetParam();
    PlainPool plain(s.base, s.size);
    std::mt19937 random(s.seed);
    std::vector<zor_chunk *> live;
    unsigned refused = 0, allocated = 0;
    for (unsigned step = 0; step < s.steps; ++step) {
        const unsigned roll = random() % 1000;
        if (roll == 0) {
            ASSERT_EQ(zor_block_free_all(mm, s.mmid), 0);
            plain.releaseAll();
            live.clear();
        } else if (!live.empty() && random() % 8 < s.freeShare) {
            const size_t i = random() % live.size();
            const ViUInt32 address = zor_block_addr(live[i]);
            ASSERT_EQ(zor_block_free(live[i]), 0) << "step " << step;
            plain.release(address);
            live[i] = live.back();
            live.pop_back();
        } else {
            // Now and then a request larger than most holes, or than the pool.
            ViUInt32 size = s.smallest + random() % (s.largest - s.smallest + 1);
            if (roll < 20)
                size = 1 + random() % (s.size / 4);
            else if (roll < 22)
                size = s.size + 1;
            zor_chunk *block = nullptr;
            testing::internal::CaptureStdout();
            const ViStatus status = zor_block_alloc(mm, s.mmid, size, &block);
            const std::string said = testing::internal::GetCapturedStdout();
            const long long expected = plain.allocate(size);
            if (expected < 0) {
                ASSERT_EQ(status, -1) << "step " << step << ", " << size << " words";
                ASSERT_EQ(said, "gonna crash\n");
                ++refused;
            } else {
                ASSERT_EQ(status, 0) << "step " << step << ", " << size << " words";
                ASSERT_EQ(zor_block_addr(block), ViUInt32(expected)) << "step " << step << ", " << size << " words";
                ASSERT_EQ(zor_block_size(block), size);
                live.push_back(block);
                ++allocated;
            }
        }
        if (step % 97 == 0 || step + 1 == s.steps) {
            ASSERT_EQ(poolList(mm, s.mmid), plain.list()) << "step " << step;
        }
    }
    // The sequence went through many holes and met refusals.
    EXPECT_GT(allocated, s.steps / 4);
    EXPECT_GT(refused, 0u);
    for (zor_chunk *block : live)
        ASSERT_EQ(zor_block_free(block), 0);
    EXPECT_EQ(poolList(mm, s.mmid), (std::vector<Element>{{false, s.base, s.size}}));
}

INSTANTIATE_TEST_SUITE_P(Pools, FirstFit,
                         testing::Values(
                             // Small blocks, many holes of all sizes.
                             Scenario{"rt_small", kRt, 0x486000, 0x7A000, 1, 20000, 1, 16, 3},
                             // Blocks of a bucket's size and more.
                             Scenario{"rt_medium", kRt, 0x486000, 0x7A000, 2, 8000, 20, 300, 3},
                             // Large blocks that fill the pool, so requests fail.
                             Scenario{"bc_large", kBc, 0x400000, 0x80000, 3, 6000, 1000, 40000, 4},
                             // Mostly allocations: the pool fills up with one-word holes.
                             Scenario{"bc_filling", kBc, 0x400000, 0x80000, 4, 20000, 1, 64, 2}),
                         [](const testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

} // namespace

// Memory manager pools: first-fit allocation, freeing in any order with
// merging back, full pools, refused frees, freeing whole pools, list walks.
#include "mm_rig.h"

#include <algorithm>
#include <random>

using namespace mm_test;

namespace {

// The two pools do not touch: BC data ends at 0x400000 + 0x80000 = 0x480000, and RT data runs from
// 0x486000 to 0x486000 + 0x7A000 = 0x500000. The tests compute expected addresses and sizes from
// these values, so they must match the library's own layout.
constexpr ViUInt32 kRt = KARZOR_MMID_RT_DATA;
constexpr ViUInt32 kBc = KARZOR_MMID_BC_DATA;
constexpr ViUInt32 kRtBase = 0x486000;
constexpr ViUInt32 kRtSize = 0x7A000;
constexpr ViUInt32 kBcBase = 0x400000;
constexpr ViUInt32 kBcSize = 0x80000;

// Short forms for expected lists. An Element compares by used flag, address and size, so a list
// matches only if the order of its elements is right as well.
Element used(ViUInt32 a, ViUInt32 s)
{
    return {true, a, s};
}
Element freeb(ViUInt32 a, ViUInt32 s)
{
    return {false, a, s};
}

class Pools : public MemoryManager
{
protected:
    // A failure is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The caller then gets null, so tests that cannot go on without the block check it
    // themselves.
    zor_chunk *alloc(ViUInt32 mmid, ViUInt32 size)
    {
        zor_chunk *block = nullptr;
        EXPECT_EQ(zor_block_alloc(mm, mmid, size, &block), 0) << size;
        return block;
    }
};

TEST_F(Pools, FreshPoolsAreOneFreeBlockEach)
{
    EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{freeb(kBcBase, kBcSize)}));
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
}

TEST_F(Pools, AllocationsFollowEachOtherAndGoToTheEndOfTheList)
{
    zor_chunk *a = alloc(kRt, 10), *b = alloc(kRt, 20), *c = alloc(kRt, 30);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(zor_block_addr(a), kRtBase);
    EXPECT_EQ(zor_block_addr(b), kRtBase + 10);
    EXPECT_EQ(zor_block_addr(c), kRtBase + 30);
    EXPECT_EQ(zor_block_size(b), 20u);
    // The free block shrinks from its low end, to base + 10 + 20 + 30, and stays at the front,
    // while used blocks are appended behind it.
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase + 60, kRtSize - 60), used(kRtBase, 10),
                                                       used(kRtBase + 10, 20), used(kRtBase + 30, 30)}));
    // The other pool is untouched.
    EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{freeb(kBcBase, kBcSize)}));
}

// Frees of three neighbouring blocks in every order: the free blocks stay
// sorted by address, neighbours merge, and the pool ends as one block.
TEST_F(Pools, FreesInAnyOrderMergeBackToOneBlock)
{
    // All six permutations of three blocks, so each block is freed first, second and last with
    // every combination of free and used neighbours.
    const int orders[][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {2, 0, 1}, {1, 2, 0}};
    for (const auto &order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        zor_chunk *blocks[3] = {alloc(kRt, 10), alloc(kRt, 20), alloc(kRt, 30)};
        // Fixed addresses hold for every order only because each round ends with the pool as one
        // free block again.
        const ViUInt32 addr[3] = {kRtBase, kRtBase + 10, kRtBase + 30};
        const ViUInt32 size[3] = {10, 20, 30};
        bool freed[3] = {false, false, false};
        for (int step = 0; step < 3; ++step) {
            const int i = order[step];
            ASSERT_EQ(zor_block_free(blocks[i]), 0);
            freed[i] = true;
            // Expected list: free runs in address order, then used blocks in
            // allocation order; the tail beyond block 2 is free all along.
            std::vector<Element> expect;
            // A size of 0 means that no run is open. Freed neighbours are gathered into one run,
            // and a block still in use closes it. With blocks 0 and 1 freed, the run is 30 words
            // at the base, closed when block 2 is met.
            ViUInt32 runStart = 0, runSize = 0;
            for (int j = 0; j < 3; ++j) {
                if (freed[j]) {
                    if (runSize == 0)
                        runStart = addr[j];
                    runSize += size[j];
                } else if (runSize != 0) {
                    expect.push_back(freeb(runStart, runSize));
                    runSize = 0;
                }
            }
            // A run still open here includes block 2, which borders the free tail, so both form
            // one element. With all three freed that is 60 + kRtSize - 60, the whole pool.
            // Otherwise the tail stands alone.
            if (runSize != 0)
                expect.push_back(freeb(runStart, runSize + kRtSize - 60));
            else
                expect.push_back(freeb(kRtBase + 60, kRtSize - 60));
            // Index order is allocation order here, which is how the list keeps its used blocks
            // whatever has been freed between them.
            for (int j = 0; j < 3; ++j)
                if (!freed[j])
                    expect.push_back(used(addr[j], size[j]));
            EXPECT_EQ(poolList(mm, kRt), expect) << "after step " << step;
        }
        EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
    }
}

// Second then first freed leaves 30 words at base
// in front of the big block; first fit then takes the hole first.
TEST_F(Pools, FirstFitTakesTheLowestHoleThatIsLargeEnough)
{
    zor_chunk *a = alloc(kRt, 10), *b = alloc(kRt, 20), *c = alloc(kRt, 30);
    ASSERT_EQ(zor_block_free(b), 0);
    ASSERT_EQ(zor_block_free(a), 0);
    EXPECT_EQ(poolList(mm, kRt),
              (std::vector<Element>{freeb(kRtBase, 30), freeb(kRtBase + 60, kRtSize - 60), used(kRtBase + 30, 30)}));
    // One word more than the 30-word hole, so the search passes over it and takes the start of the
    // tail.
    zor_chunk *big = alloc(kRt, 31); // does not fit the hole
    EXPECT_EQ(zor_block_addr(big), kRtBase + 60);
    // 12 + 18 = 30 words: the second request uses up the hole, whose free element then has to
    // vanish instead of staying with size 0.
    zor_chunk *d = alloc(kRt, 12), *e = alloc(kRt, 18); // fill the hole exactly
    EXPECT_EQ(zor_block_addr(d), kRtBase);
    EXPECT_EQ(zor_block_addr(e), kRtBase + 12);
    // The used blocks stand in the order of their allocation, c, big, d, e, and not by address.
    // The tail now starts at 60 + 31 = 91.
    EXPECT_EQ(poolList(mm, kRt),
              (std::vector<Element>{freeb(kRtBase + 91, kRtSize - 91), used(kRtBase + 30, 30), used(kRtBase + 60, 31),
                                    used(kRtBase, 12), used(kRtBase + 12, 18)}));
    for (zor_chunk *x : {c, big, d, e})
        ASSERT_EQ(zor_block_free(x), 0);
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
}

TEST_F(Pools, FullPoolRefusesTheNextWordWithADiagnostic)
{
    zor_chunk *all = alloc(kBc, kBcSize);
    ASSERT_NE(all, nullptr);
    // An allocation of exactly the free size leaves no free element at all.
    EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{used(kBcBase, kBcSize)}));

    // A marker that is never dereferenced; it shows whether a refused allocation writes to its
    // output.
    zor_chunk *none = reinterpret_cast<zor_chunk *>(0x1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zor_block_alloc(mm, kBc, 1, &none), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gonna crash\n");
    EXPECT_EQ(none, reinterpret_cast<zor_chunk *>(0x1)); // out left alone

    // Larger than the pool, in the other pool.
    testing::internal::CaptureStdout();
    EXPECT_EQ(zor_block_alloc(mm, kRt, kRtSize + 1, &none), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gonna crash\n");

    ASSERT_EQ(zor_block_free(all), 0);
    EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{freeb(kBcBase, kBcSize)}));
}

TEST_F(Pools, BadArgumentsAreRefusedSilently)
{
    zor_chunk *block = nullptr;
    struct Case
    {
        // 3 is refused here although zor_block_free_all takes it as a mask for both pools: an
        // allocation must name exactly one.
        ViUInt32 mmid, size;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {kRt, 0}, {kBc, 0}};
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(zor_block_alloc(mm, c.mmid, c.size, &block), -1) << c.mmid << " " << c.size;
        // Bad arguments give the same -1 as a full pool; only the missing "gonna crash" line tells
        // the two apart.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(zor_block_alloc(nullptr, kRt, 1, &block), -1);
    EXPECT_EQ(zor_block_alloc(mm, kRt, 1, nullptr), -1);
}

TEST_F(Pools, NullAndDoubleFreesAreRefusedAndLeaveTheListIntact)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(zor_block_free(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot free NULL-pointer\n");

    zor_chunk *a = alloc(kRt, 10), *b = alloc(kRt, 20), *c = alloc(kRt, 30);
    ASSERT_EQ(zor_block_free(b), 0);
    // Every refused free below is compared with this snapshot, so even a mere reordering of the
    // list would be noticed.
    const auto before = poolList(mm, kRt);

    // b again, and a free element met by walking the list.
    zor_chunk *freeElement = zor_block_first(a);
    ASSERT_NE(freeElement, nullptr);
    EXPECT_EQ(zor_block_used(freeElement), 0u);
    // b appears twice to show that a refused free changes nothing for the next attempt.
    for (zor_chunk *x : {b, b, freeElement}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(zor_block_free(x), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "pool is NULL-pointer\n");
        EXPECT_EQ(poolList(mm, kRt), before);
    }
    // A freed handle reads, writes and walks nothing.
    ViUInt32 word = 7;
    // The handle itself has to reveal that its block was freed. Reads and writes report -1, while
    // the calls that return a value or a pointer answer 0 or null.
    EXPECT_EQ(zor_block_read(b, &word, 0, 1), -1);
    EXPECT_EQ(zor_block_write(b, &word, 0, 1), -1);
    EXPECT_EQ(zor_block_word(b, 0), 0u);
    EXPECT_EQ(zor_block_used(b), 0u);
    EXPECT_EQ(zor_block_first(b), nullptr);

    // The pool still works: everything merges back.
    ASSERT_EQ(zor_block_free(a), 0);
    ASSERT_EQ(zor_block_free(c), 0);
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
}

TEST_F(Pools, FreeAllByMask)
{
    testing::internal::CaptureStdout();
    // Neither 4 nor 0 contains a bit of a known pool, and each call prints its own line.
    EXPECT_EQ(zor_block_free_all(mm, 4), -1);
    EXPECT_EQ(zor_block_free_all(mm, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "libzor: unknown MMID value\nlibzor: unknown MMID value\n");

    struct Case
    {
        ViUInt32 mask;
        bool bcFreed, rtFreed;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {5, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        zor_chunk *bc1 = alloc(kBc, 100), *bc2 = alloc(kBc, 5);
        zor_chunk *rt1 = alloc(kRt, 7), *rt2 = alloc(kRt, 9);
        // Freeing the first block makes two free elements around the used one, so the call has to
        // clear more than a freshly filled list.
        ASSERT_EQ(zor_block_free(bc1), 0); // leaves a hole in front
        ASSERT_EQ(zor_block_free(rt1), 0);
        EXPECT_EQ(zor_block_free_all(mm, c.mask), 0);
        if (c.bcFreed) {
            EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{freeb(kBcBase, kBcSize)}));
            testing::internal::CaptureStderr();
            EXPECT_EQ(zor_block_free(bc2), -1); // its pointer died with the pool
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "pool is NULL-pointer\n");
        } else {
            // The pool was not selected and keeps its three elements: the 100-word hole, the free
            // tail and bc2.
            EXPECT_EQ(poolList(mm, kBc).size(), 3u);
            // Freeing bc2 joins the hole before it and the tail behind it into one block.
            ASSERT_EQ(zor_block_free(bc2), 0);
        }
        if (c.rtFreed) {
            EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
        } else {
            ASSERT_EQ(zor_block_free(rt2), 0);
        }
        // Both pools must be whole again whichever way they were emptied, since the next case
        // allocates from a fresh state.
        EXPECT_EQ(poolList(mm, kBc), (std::vector<Element>{freeb(kBcBase, kBcSize)}));
        EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
    }
}

TEST_F(Pools, FreeAllOfAFullPool)
{
    // The list then has no free element, so freeing everything has to bring one back and cannot
    // just enlarge an existing one.
    zor_chunk *all = alloc(kRt, kRtSize);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(zor_block_free_all(mm, kRt), 0);
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
    // Shows that the restored block can be handed out again in full, from the base.
    zor_chunk *again = alloc(kRt, kRtSize);
    EXPECT_EQ(zor_block_addr(again), kRtBase);
}

TEST_F(Pools, ListWalks)
{
    zor_chunk *a = alloc(kRt, 10), *b = alloc(kRt, 20), *c = alloc(kRt, 30);
    // One free block in front: first gives the oldest used block.
    EXPECT_EQ(zor_block_first(c), a);
    // next and prev follow the list, so they give the order of allocation; the addresses ascend
    // here only because nothing was freed in between.
    EXPECT_EQ(zor_block_next(a), b);
    EXPECT_EQ(zor_block_next(b), c);
    EXPECT_EQ(zor_block_prev(c), b);
    EXPECT_EQ(zor_block_prev(b), a);

    testing::internal::CaptureStdout();
    EXPECT_EQ(zor_block_next(c), nullptr); // end of the list
    EXPECT_EQ(zor_block_prev(a), nullptr); // the free block before it
    // The messages come in the order of the two calls above; the full pool below asks for prev
    // first, and its text is swapped accordingly.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "chunk->next == NULL\nchunk->prev == NULL\n");

    // A full pool: no free block, so the first used block is the list's
    // first element and prev does not reach it.
    zor_chunk *x = alloc(kBc, kBcSize / 2), *y = alloc(kBc, kBcSize / 2);
    EXPECT_EQ(zor_block_first(x), y);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zor_block_prev(y), nullptr);
    EXPECT_EQ(zor_block_next(y), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "chunk->prev == NULL\nchunk->next == NULL\n");

    // A single element: nothing after the first.
    ASSERT_EQ(zor_block_free_all(mm, kBc), 0);
    zor_chunk *only = alloc(kBc, kBcSize);
    // The block is in the list, yet the result is null, because there is no second element.
    EXPECT_EQ(zor_block_first(only), nullptr);
}

TEST_F(Pools, ManyRandomAllocationsAndFreesKeepThePoolTiled)
{
    // A fixed seed repeats the same sequence in every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<zor_chunk *> live;
    for (int round = 0; round < 3000; ++round) {
        // About two of three rounds allocate, some 2000 words on average. Near 250 live blocks the
        // 499712 words of the pool are used up, so later rounds also meet refusals.
        if (live.empty() || random() % 3 != 0) {
            zor_chunk *block = nullptr;
            // Swallows the diagnostic of a refused request; a refusal is a normal outcome here and
            // simply adds no block.
            testing::internal::CaptureStdout();
            const ViStatus st = zor_block_alloc(mm, kRt, 1 + random() % 4000, &block);
            testing::internal::GetCapturedStdout();
            if (st == 0)
                live.push_back(block);
        } else {
            const size_t i = random() % live.size();
            ASSERT_EQ(zor_block_free(live[i]), 0);
            live.erase(live.begin() + static_cast<long>(i));
        }
        if (round % 100 == 0) {
            // Free blocks ascending and never adjacent; all elements tile the pool.
            const auto list = poolList(mm, kRt);
            std::vector<std::pair<ViUInt32, ViUInt32>> ranges;
            ViUInt32 lastFreeEnd = 0;
            bool seenUsed = false;
            for (const auto &e : list) {
                if (!e.used) {
                    ASSERT_FALSE(seenUsed) << "free block after a used one";
                    // Strictly greater: an address equal to the previous end would mean two
                    // touching free blocks that were not merged. The initial 0 lets the first free
                    // block pass.
                    ASSERT_GT(e.address, lastFreeEnd) << "free blocks unsorted or unmerged";
                    lastFreeEnd = e.address + e.size;
                } else {
                    seenUsed = true;
                }
                ranges.emplace_back(e.address, e.size);
            }
            // Used blocks are listed by age, so the ranges need sorting before they can be checked
            // end to end.
            std::sort(ranges.begin(), ranges.end());
            ViUInt32 next = kRtBase;
            for (const auto &r : ranges) {
                // Equality rules out both a gap and an overlap between neighbouring ranges.
                ASSERT_EQ(r.first, next);
                next += r.second;
            }
            // The last range must end at the pool's end, so no words are lost there either.
            ASSERT_EQ(next, kRtBase + kRtSize);
        }
    }
    for (zor_chunk *block : live)
        ASSERT_EQ(zor_block_free(block), 0);
    // Whatever holes the random frees left, releasing the remaining blocks must merge everything
    // back into one.
    EXPECT_EQ(poolList(mm, kRt), (std::vector<Element>{freeb(kRtBase, kRtSize)}));
}

} // namespace

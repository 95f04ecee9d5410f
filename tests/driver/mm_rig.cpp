/*
 * Gives each test a memory manager on an attached driver session and copies a pool's list into
 * comparable, printable elements.
 */
#include "mm_rig.h"

#include "zor_internal.h"

namespace mm_test {

std::ostream &operator<<(std::ostream &out, const Element &e)
{
    return out << (e.used ? "used" : "free") << "(0x" << std::hex << e.address << ",0x" << e.size << std::dec << ")";
}

std::vector<Element> poolList(zor_session *session, ViUInt32 mmid)
{
    std::vector<Element> out;
    zor_pool *pool = zormm::pool_of(session, mmid);
    // Held for the whole walk, so no exclusive holder relinks chunks meanwhile.
    std::shared_lock<std::shared_mutex> shared(session->lock);
    for (const zor_chunk *c = pool->head.next; c != &pool->head; c = c->next)
        out.push_back({c->used != 0, c->address, c->size});
    return out;
}

void MemoryManager::SetUp()
{
    ASSERT_EQ(rig.open(), VI_SUCCESS);
    module = rig.module();
    ASSERT_EQ(zor_create(&mm, rig.session), 0);
    zorsim::clearJournal();
}

void MemoryManager::TearDown()
{
    // Null if SetUp stopped early; TearDown still runs then.
    if (mm != nullptr) {
        EXPECT_EQ(zor_destroy(mm), 0);
    }
    // The options take no session, so they are put back for later tests.
    karzor_set_options(KARZOR_OPT_AUTOPUSH | KARZOR_OPT_STREAMS);
}

} // namespace mm_test

// Memory-manager sessions: creation and destruction.
#include "zor_internal.h"

#include <new>

namespace {

// A pool of the given size starts as one free block over its whole range; a
// size of 0 gives no pool.
std::unique_ptr<zor_pool> make_pool(zor_session *session, ViUInt32 base, ViUInt32 size)
{
    if (size == 0)
        return nullptr;
    std::unique_ptr<zor_pool> pool(new zor_pool);
    pool->base = base;
    pool->session = session;
    pool->size = size;
    auto *all = new zor_chunk;
    all->address = base;
    all->size = size;
    all->pool.store(pool.get());
    all->next = all->prev = &pool->head;
    pool->head.next = pool->head.prev = all;
    pool->free_blocks.reset(&pool->head, base, size);
    pool->free_blocks.add(all);
    return pool;
}

} // namespace

namespace zormm {

zor_pool *pool_of(zor_session *session, ViUInt32 mmid)
{
    switch (mmid) {
    case KARZOR_MMID_BC_DATA:
        return session->pool_bc.get();
    case KARZOR_MMID_RT_DATA:
        return session->pool_rt.get();
    default:
        return nullptr;
    }
}

void clear_pool(zor_pool *pool)
{
    zor_chunk *c = pool->head.next;
    while (c != &pool->head) {
        zor_chunk *next = c->next;
        delete c;
        c = next;
    }
    pool->head.next = pool->head.prev = &pool->head;
    pool->free_blocks.clear();
}

} // namespace zormm

zor_pool::~zor_pool()
{
    zormm::clear_pool(this);
}

zor_session::~zor_session()
{
    for (zor_chunk *c : retired)
        delete c;
}

extern "C" {

ViStatus zor_create(zor_session **out, ViSession driver)
{
    if (out == nullptr)
        return -1;
    try {
        std::unique_ptr<zor_session> session(new zor_session);
        session->driver = driver;
        // calloc: the pages are zero without being touched now.
        session->shadow.reset(static_cast<ViUInt32 *>(std::calloc(ZOR_SHADOW_WORDS, sizeof(ViUInt32))));
        if (!session->shadow)
            return -1;
        session->pool_bc = make_pool(session.get(), ZOR_POOL_BC_BASE, ZOR_POOL_BC_SIZE);
        session->pool_rt = make_pool(session.get(), ZOR_POOL_RT_BASE, ZOR_POOL_RT_SIZE);
        *out = session.release();
        return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

ViStatus zor_destroy(zor_session *session)
{
    if (session == nullptr)
        return -1;
    // Waiting for the poller from its own callback would never end.
    if (session->thread_id.load() == std::this_thread::get_id())
        return -1;
    {
        std::lock_guard<std::mutex> control(session->poller_control);
        zormm::poller_stop_locked(session);
    }
    delete session;
    return 0;
}

} // extern "C"

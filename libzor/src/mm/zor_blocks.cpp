// Blocks of the two data pools: first-fit allocation, freeing with merging
// of neighbouring free blocks, block access and list walks.
#include "zor_internal.h"

#include <cstdio>
#include <new>

namespace {

void unlink(zor_chunk *c)
{
    c->prev->next = c->next;
    c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

void insert_after(zor_chunk *at, zor_chunk *c)
{
    c->prev = at;
    c->next = at->next;
    at->next->prev = c;
    at->next = c;
}

zor_chunk *new_chunk(zor_pool *pool, bool used, ViUInt32 address, ViUInt32 size)
{
    auto *c = new (std::nothrow) zor_chunk;
    if (c == nullptr)
        return nullptr;
    c->used = used ? 1 : 0;
    c->address = address;
    c->size = size;
    c->pool.store(pool);
    return c;
}

// A freed handle leaves its pool for good.  It is kept so that freeing it
// again finds no pool and is refused; the oldest kept handles are released
// once there are many.  Caller holds the session's lock exclusively.
void retire(zor_session *session, zor_chunk *c)
{
    c->used = 0;
    c->pool.store(nullptr);
    c->next = c->prev = nullptr;
    session->retired.push_back(c);
    while (session->retired.size() > zormm::kRetiredKept) {
        delete session->retired.front();
        session->retired.pop_front();
    }
}

// Joins a newly placed free block with the free blocks next to it in the
// list when they touch it in memory; the survivor takes the lower address
// and both sizes.  Every other free block was already merged with its
// neighbours (allocation only shrinks or removes free blocks), so looking at
// the two list neighbours gives what a walk over all free blocks from the
// front would.  The pool's index follows every step: a block leaves it while
// still linked and before its address or size changes.
void merge_neighbours(zor_pool *pool, zor_chunk *freed)
{
    zor_free_index &index = pool->free_blocks;
    zor_chunk *const head = &pool->head;
    index.add(freed);
    zor_chunk *p = freed->prev;
    if (p != head && !p->used && p->address + p->size == freed->address) {
        index.remove(p);
        unlink(p);
        index.remove(freed);
        freed->address = p->address;
        freed->size += p->size;
        index.add(freed);
        delete p;
    }
    zor_chunk *n = freed->next;
    if (n != head && !n->used && freed->address + freed->size == n->address) {
        index.remove(freed);
        unlink(freed);
        index.remove(n);
        n->address = freed->address;
        n->size += freed->size;
        index.add(n);
        delete freed;
    }
}

// The block's pool when it is a used block of one, else null.
zor_pool *used_pool(const zor_chunk *block)
{
    if (block == nullptr)
        return nullptr;
    zor_pool *pool = block->pool.load();
    return pool != nullptr && block->used ? pool : nullptr;
}

bool in_block(const zor_chunk *block, ViUInt32 offset, ViUInt32 count)
{
    return (offset & 0x80000000u) == 0 && static_cast<std::uint64_t>(offset) + count <= block->size;
}

} // namespace

extern "C" {

ViStatus zor_block_alloc(zor_session *session, ViUInt32 mmid, ViUInt32 size, zor_chunk **out)
{
    if (session == nullptr || out == nullptr)
        return -1;
    zor_pool *pool = zormm::pool_of(session, mmid);
    if (pool == nullptr || size == 0)
        return -1;

    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    zor_chunk *const head = &pool->head;
    // The lowest free block that is large enough, as a walk through the free
    // blocks from the front would find it.
    zor_chunk *c = pool->free_blocks.first_fit(size);
    if (c == nullptr) {
        std::printf("gonna crash\n");
        return -1;
    }
    zor_chunk *block = new_chunk(pool, true, c->address, size);
    if (block == nullptr)
        return -1;
    pool->free_blocks.remove(c);
    c->address += size;
    c->size -= size;
    if (c->size == 0) {
        unlink(c);
        delete c;
    } else {
        pool->free_blocks.add(c);
    }
    insert_after(head->prev, block);
    *out = block;
    return 0;
}

ViStatus zor_block_free(zor_chunk *block)
{
    if (block == nullptr) {
        std::fputs("cannot free NULL-pointer\n", stderr);
        return -1;
    }
    zor_pool *pool = block->pool.load();
    if (pool == nullptr) {
        std::fputs("pool is NULL-pointer\n", stderr);
        return -1;
    }
    zor_session *session = pool->session;
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    // Checked again under the lock: another thread may have freed it, and a
    // free element met in a list walk is no block of the caller's.
    if (block->pool.load() != pool || !block->used) {
        std::fputs("pool is NULL-pointer\n", stderr);
        return -1;
    }

    zor_chunk *freed = new_chunk(pool, false, block->address, block->size);
    if (freed == nullptr)
        return -1;
    unlink(block);
    retire(session, block);

    // Behind the free block with the next lower address (at the front when
    // there is none), so that the free blocks stay in ascending address
    // order.
    zor_chunk *const lower = pool->free_blocks.before(freed->address);
    insert_after(lower != nullptr ? lower : &pool->head, freed);
    merge_neighbours(pool, freed);
    return 0;
}

ViStatus zor_block_free_all(zor_session *session, ViUInt32 mask)
{
    if (session == nullptr)
        return -1;
    if ((mask & (KARZOR_MMID_BC_DATA | KARZOR_MMID_RT_DATA)) == 0) {
        std::printf("libzor: unknown MMID value\n");
        return -1;
    }
    std::unique_lock<std::shared_mutex> exclusive(session->lock);
    for (ViUInt32 mmid : {KARZOR_MMID_BC_DATA, KARZOR_MMID_RT_DATA}) {
        zor_pool *pool = (mask & mmid) ? zormm::pool_of(session, mmid) : nullptr;
        if (pool == nullptr)
            continue;
        zor_chunk *whole = new_chunk(pool, false, pool->base, pool->size);
        if (whole == nullptr)
            return -1;
        zor_chunk *const head = &pool->head;
        for (zor_chunk *c = head->next; c != head;) {
            zor_chunk *next = c->next;
            if (c->used)
                retire(session, c);
            else
                delete c;
            c = next;
        }
        head->next = head->prev = head;
        insert_after(head, whole);
        pool->free_blocks.clear();
        pool->free_blocks.add(whole);
    }
    return 0;
}

ViUInt32 zor_block_addr(const zor_chunk *block)
{
    return block != nullptr ? block->address : 0;
}

ViUInt32 zor_block_size(const zor_chunk *block)
{
    return block != nullptr ? block->size : 0;
}

ViUInt32 zor_block_used(const zor_chunk *block)
{
    return used_pool(block) != nullptr ? 1 : 0;
}

zor_pool *zor_block_pool(const zor_chunk *block)
{
    return block != nullptr ? block->pool.load() : nullptr;
}

zor_session *zor_pool_session(const zor_pool *pool)
{
    return pool != nullptr ? pool->session : nullptr;
}

// A freed handle's range may already belong to another block: no access.
ViStatus zor_block_read(const zor_chunk *block, ViUInt32 *values, ViUInt32 offset, ViUInt32 count)
{
    zor_pool *pool = used_pool(block);
    if (pool == nullptr || !in_block(block, offset, count))
        return -1;
    return zor_read(pool->session, values, block->address + offset, count);
}

ViStatus zor_block_write(const zor_chunk *block, const ViUInt32 *values, ViUInt32 offset, ViUInt32 count)
{
    zor_pool *pool = used_pool(block);
    if (pool == nullptr || !in_block(block, offset, count))
        return -1;
    return zor_write(pool->session, values, block->address + offset, count);
}

ViUInt32 zor_block_word(const zor_chunk *block, ViUInt32 index)
{
    zor_pool *pool = used_pool(block);
    if (pool == nullptr || index >= block->size)
        return 0;
    return zor_read_word(pool->session, block->address + index);
}

zor_chunk *zor_block_first(const zor_chunk *block)
{
    zor_pool *pool = block != nullptr ? block->pool.load() : nullptr;
    if (pool == nullptr)
        return nullptr;
    zor_chunk *c = pool->head.next->next;
    return c != &pool->head ? c : nullptr;
}

zor_chunk *zor_block_next(const zor_chunk *block)
{
    zor_pool *pool = block != nullptr ? block->pool.load() : nullptr;
    if (pool == nullptr || block->next == nullptr || block->next == &pool->head) {
        std::printf("chunk->next == NULL\n");
        return nullptr;
    }
    return block->next;
}

zor_chunk *zor_block_prev(const zor_chunk *block)
{
    zor_pool *pool = block != nullptr ? block->pool.load() : nullptr;
    if (pool != nullptr) {
        zor_chunk *p = block->prev;
        if (p != nullptr && p != &pool->head && p->used && p != pool->head.next)
            return p;
    }
    std::printf("chunk->prev == NULL\n");
    return nullptr;
}

} // extern "C"

// Memory-manager session, pools and blocks: the state behind the zor_*
// handles, shared by the manager's source files.
#pragma once

#include <libzor/zor.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

// A block of module memory.  Used blocks are the handles zor_block_alloc
// gives out; free blocks belong to the pool alone.  A freed handle leaves
// the list for good (pool null, used 0) and is kept for a while, so that a
// second free of it is refused instead of corrupting the list.
struct zor_chunk
{
    std::uint8_t used = 0;
    ViUInt32 address = 0;
    ViUInt32 size = 0;
    zor_chunk *next = nullptr;
    zor_chunk *prev = nullptr;
    // Read without the lock by zor_block_free to find the session to lock.
    std::atomic<zor_pool *> pool{nullptr};
};

// The free blocks of one pool, found without walking the list: first fit
// and the place of a freed block in address order cost a descent of a tree
// and a few list steps however fragmented the pool is.  The pool is cut into
// buckets of kBucketWords words; a free block belongs to the bucket of its
// address.  A bucket knows its lowest free block (the rest of its free blocks
// follow it in the list, which keeps them in address order) and a tree over
// the buckets keeps the largest free size under every node.  Free blocks
// never touch (they are merged), so a bucket holds at most kBucketWords / 2
// of them.  Everything is allocated with the pool: allocating and freeing
// blocks allocate nothing here.  The chunks are the pool's list elements;
// a block is added once it is linked in the list at its place and removed
// while it is still linked there.
class zor_free_index
{
public:
    static constexpr ViUInt32 kBucketWords = 32;

    // Sizes the index for a pool of `size` words from `base`, with no free
    // block; throws std::bad_alloc.
    void reset(const zor_chunk *head, ViUInt32 base, ViUInt32 size);
    // Forgets every free block.
    void clear();
    void add(zor_chunk *block);
    void remove(zor_chunk *block);
    // The free block of lowest address with at least `size` words, or null:
    // what a walk over the free blocks from the front of the list finds.
    zor_chunk *first_fit(ViUInt32 size) const;
    // The free block of highest address below `address`, or null.
    zor_chunk *before(ViUInt32 address) const;

private:
    ViUInt32 bucket_of(ViUInt32 address) const { return (address - base_) / kBucketWords; }
    bool in_bucket(const zor_chunk *c, ViUInt32 bucket) const
    {
        return c != head_ && !c->used && bucket_of(c->address) == bucket;
    }
    // Works out a bucket's largest free size again, leaving `gone` out.
    void refresh(ViUInt32 bucket, const zor_chunk *gone);

    const zor_chunk *head_ = nullptr;
    ViUInt32 base_ = 0;
    ViUInt32 leaves_ = 1;
    // tree_[1] is the root, the leaves (one per bucket) are tree_[leaves_ ..].
    std::vector<ViUInt32> tree_;
    std::vector<zor_chunk *> lowest_; // per bucket, null when it has none
};

// One data pool: a circular doubly linked list behind a sentinel head that
// holds the free blocks in ascending address order, then the used blocks in
// allocation order (most recent last).  Together they tile base .. base +
// size - 1.
struct zor_pool
{
    zor_pool() { head.next = head.prev = &head; }
    ~zor_pool();
    zor_pool(const zor_pool &) = delete;
    zor_pool &operator=(const zor_pool &) = delete;

    ViUInt32 base = 0;
    zor_session *session = nullptr;
    ViUInt32 size = 0;
    zor_chunk head;
    zor_free_index free_blocks; // the free blocks of the list above
};

struct zor_session
{
    zor_session() = default;
    ~zor_session();
    zor_session(const zor_session &) = delete;
    zor_session &operator=(const zor_session &) = delete;

    ViSession driver = VI_NULL;

    struct FreeDeleter
    {
        void operator()(ViUInt32 *p) const { std::free(p); }
    };
    // Index = module word address.  Unlocked readers load words atomically
    // and the writer stores them atomically, so a lock-free read never sees a
    // torn word.
    std::unique_ptr<ViUInt32[], FreeDeleter> shadow;
    std::unique_ptr<zor_pool> pool_bc; // MMID 1
    std::unique_ptr<zor_pool> pool_rt; // MMID 2
    // Guards both pools and the blocks in them, the shadow's writer, the
    // poller's thread object, callback and user, and the retired handles:
    // shared for reading, exclusive for changes.
    std::shared_mutex lock;

    // FIFO poller.  Start, stop and the callback changes are serialised by
    // poller_control (taken before `lock`, never by the poller thread).
    std::mutex poller_control;
    std::thread thread;
    std::atomic<std::thread::id> thread_id{};
    std::atomic<std::uint8_t> stop{1};
    std::atomic<std::uint8_t> idle_ms{ZOR_FIFO_IDLE_MIN_MS};
    std::atomic<std::uint8_t> pass{0};
    // Wakes the poller out of its idle sleep when it is stopped: guards no
    // data of its own (`stop` is atomic), only the wait on `wake`, so a stop
    // set under it cannot slip in between the poller's check and its sleep.
    // Taken alone, never together with `lock`.
    std::mutex sleep_mutex;
    std::condition_variable wake;
    zor_fifo_callback callback = nullptr; // under `lock`
    void *user = nullptr;                 // under `lock`

    // Freed block handles, oldest first (under `lock`).
    std::deque<zor_chunk *> retired;
};

namespace zormm {

// Freed handles kept for the double-free check before the oldest is released.
constexpr std::size_t kRetiredKept = 1u << 16;

zor_pool *pool_of(zor_session *session, ViUInt32 mmid);
// Deletes every element of a pool's list and leaves it empty.
void clear_pool(zor_pool *pool);

// Lock-free word access to the shadow.
inline ViUInt32 load_word(const ViUInt32 *shadow, ViUInt32 address)
{
    return __atomic_load_n(shadow + address, __ATOMIC_RELAXED);
}
inline void store_word(ViUInt32 *shadow, ViUInt32 address, ViUInt32 value)
{
    __atomic_store_n(shadow + address, value, __ATOMIC_RELAXED);
}

// True when address .. address + count - 1 lies inside the shadow.
inline bool in_shadow(ViUInt32 address, ViUInt32 count)
{
    return static_cast<std::uint64_t>(address) + count <= ZOR_SHADOW_WORDS;
}

// Poller stop used by zor_destroy and the configuration calls; the caller
// holds poller_control.
void poller_stop_locked(zor_session *session);

} // namespace zormm

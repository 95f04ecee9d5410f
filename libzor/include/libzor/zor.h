/*
 * Module memory manager: a host shadow of module memory words
 * 0 .. ZOR_SHADOW_WORDS - 1, block allocation in the bus-controller and
 * remote-terminal data pools, block reads and writes, and a FIFO poller that
 * drains the module-to-host FIFO into a client's callback.
 *
 * Include as <libzor/zor.h>; link the CMake target `zor` (the driver library
 * with the memory manager).  `zor_driver` has the driver alone and none of
 * these functions.
 *
 * Writes go to the module through the host-to-module ring of the driver
 * session and, once all of a write is in the ring and pushed, into the
 * shadow; reads come from the shadow only.  A write is all or nothing: when
 * the ring cannot take the whole write, none of it goes in.
 *
 * Results: 0 for success and -1 for failure, except zor_write and
 * zor_block_write, which return a driver status (karzor_status.h).
 * Diagnostics are printed on standard output, except the refusals of
 * zor_block_free, which go to standard error.
 *
 * Threads: one reader/writer lock per session.  Exclusive: zor_write,
 * zor_block_write, zor_block_alloc, zor_block_free, zor_block_free_all and
 * the poller's configuration calls.  Shared: zor_read, zor_block_read and
 * each batch of the FIFO poller.  Without the lock: zor_read_word,
 * zor_block_word, the views, zor_block_addr, zor_block_size and the list
 * walks (zor_block_first/next/prev), which a caller must not mix with
 * allocation or freeing in another thread.
 * The manager's lock is always taken before the driver's own locks.
 */
#pragma once

#include <libzor/karzor.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Words of module memory the shadow covers: addresses 0 .. 0x5FFFFF. */
#define ZOR_SHADOW_WORDS 0x600000u

/* The pools (MMID): base word address and size in words. */
#define ZOR_POOL_BC_BASE KARZOR_BC_DATA_START
#define ZOR_POOL_BC_SIZE 0x80000u
#define ZOR_POOL_RT_BASE KARZOR_RT_DATA_START
#define ZOR_POOL_RT_SIZE 0x7A000u

/* Batch size of one FIFO read of the poller, in entries. */
#define ZOR_FIFO_BATCH 256u
/* Bounds of the poller's idle period between passes, in ms. */
#define ZOR_FIFO_IDLE_MIN_MS 1u
#define ZOR_FIFO_IDLE_MAX_MS 50u

typedef struct zor_session zor_session;
typedef struct zor_pool zor_pool;
typedef struct zor_chunk zor_chunk;

/* Called on the poller thread with the session's lock held shared; the batch
 * is valid only during the call.  It must return promptly and must not call
 * functions of the same session that take the lock exclusively. */
typedef void (*zor_fifo_callback)(void *user, const FifoEntry *batch, ViUInt32 count);

/* ---- Sessions -------------------------------------------------------------- */
/* A manager over an attached driver session; 0, or -1 without memory. */
ViStatus zor_create(zor_session **session, ViSession driver);
/* Stops the FIFO poller and frees the shadow, the pools and every block. */
ViStatus zor_destroy(zor_session *session);

/* ---- Shadow and writes ----------------------------------------------------- */
/* Copies shadow words address .. address + count - 1; -1 when the range
 * leaves the shadow. */
ViStatus zor_read(zor_session *session, ViUInt32 *values, ViUInt32 address, ViUInt32 count);
/* One shadow word; 0 for an address outside the shadow. */
ViUInt32 zor_read_word(zor_session *session, ViUInt32 address);
/* Writes and pushes count words through the ring, then updates the shadow.
 * KARZOR_ERROR_ADDRESS for a range outside the shadow, KARZOR_ERROR_WRITE
 * when the ring has no room for the whole write (nothing is written), else
 * the driver's status.  Shadow and module agree: after an error nothing of
 * the write reaches the module and the shadow keeps the old words (a push
 * whose start fails withdraws the write unless the carrier has already taken
 * it, in which case the write stands and counts as done); after success or a
 * warning the shadow holds the new words.  Returns once pushed;
 * karzor_fifo_state tells when the module holds the data. */
ViStatus zor_write(zor_session *session, const ViUInt32 *values, ViUInt32 address, ViUInt32 count);

/* ---- Blocks ---------------------------------------------------------------- */
/* First fit in pool mmid (KARZOR_MMID_BC_DATA or KARZOR_MMID_RT_DATA); -1 for
 * another mmid, a size of 0 or no room. */
ViStatus zor_block_alloc(zor_session *session, ViUInt32 mmid, ViUInt32 size, zor_chunk **block);
/* Returns a block to its pool; -1 for a null block or one that is not in use
 * (already freed, or a free element met in a list walk). */
ViStatus zor_block_free(zor_chunk *block);
/* Frees every block of pool 1 (mask value 1) and pool 2 (mask value 2). */
ViStatus zor_block_free_all(zor_session *session, ViUInt32 mmid_mask);
ViUInt32 zor_block_addr(const zor_chunk *block);
ViUInt32 zor_block_size(const zor_chunk *block);
/* -1 when offset .. offset + count - 1 leaves the block; nothing happens. */
ViStatus zor_block_read(const zor_chunk *block, ViUInt32 *values, ViUInt32 offset, ViUInt32 count);
ViStatus zor_block_write(const zor_chunk *block, const ViUInt32 *values, ViUInt32 offset, ViUInt32 count);
/* The block's shadow word at index; 0 when index >= size. */
ViUInt32 zor_block_word(const zor_chunk *block, ViUInt32 index);
/* List walks over the block's pool (free blocks in ascending address order,
 * then used blocks in allocation order). */
zor_chunk *zor_block_first(const zor_chunk *block);
zor_chunk *zor_block_next(const zor_chunk *block);
zor_chunk *zor_block_prev(const zor_chunk *block);
/* 1 for a used block, 0 for a free one (or a freed block). */
ViUInt32 zor_block_used(const zor_chunk *block);
/* The pool of a block (null once it was freed) and the session of a pool. */
zor_pool *zor_block_pool(const zor_chunk *block);
zor_session *zor_pool_session(const zor_pool *pool);

/* ---- FIFO poller ----------------------------------------------------------- */
/* -1 when session or callback is null; stops the poller, then stores both. */
ViStatus zor_fifo_set_callback(zor_session *session, void *user, zor_fifo_callback callback);
/* Stops the poller, then clears callback and user pointer. */
ViStatus zor_fifo_clear_callback(zor_session *session);
/* -1 without a callback or when already running; else starts the thread. */
ViStatus zor_fifo_start(zor_session *session);
/* Stops the poller and waits until the thread (and a callback it is in) has
 * ended.  From the poller's own callback it only asks the thread to end. */
ViStatus zor_fifo_stop(zor_session *session);
/* One pass: batches of up to ZOR_FIFO_BATCH entries until a read finds none;
 * -1 without a callback, else the status of the last FIFO read. */
ViStatus zor_fifo_poll(zor_session *session);
/* The poller thread's body: passes with the idle period between them until
 * stopped. */
ViStatus zor_fifo_thread(zor_session *session);

#ifdef __cplusplus
}

/* Lock-free read views. */
class zor_shadow_view
{
public:
    explicit zor_shadow_view(zor_session *session) : session_(session) {}
    /* The shadow word at a module address; 0 outside the shadow. */
    ViUInt32 operator[](ViUInt32 address) const { return zor_read_word(session_, address); }
    zor_session *session() const { return session_; }

private:
    zor_session *session_;
};

class zor_block_view
{
public:
    explicit zor_block_view(const zor_chunk *block)
        : block_(block), pool_(zor_block_pool(block)), session_(zor_pool_session(pool_))
    {}
    /* The block's word at an index; 0 when the index is not below its size. */
    ViUInt32 operator[](ViUInt32 index) const { return zor_block_word(block_, index); }
    ViUInt32 size() const { return zor_block_size(block_); }
    const zor_chunk *block() const { return block_; }
    zor_pool *pool() const { return pool_; }
    zor_session *session() const { return session_; }

private:
    const zor_chunk *block_;
    zor_pool *pool_;
    zor_session *session_;
};
#endif

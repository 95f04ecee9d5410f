// Driver context: the state behind one driver session handle, and the
// internal operations the driver's source files share.
#pragma once

#include <libzor/karzor.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace karzor {

constexpr std::uint16_t kMagic = 0xFF33;
constexpr ViUInt32 kRing = KARZOR_RING_ENTRIES;
// The carrier's stream channels: 1 carries the host-to-module ring, 0 the
// module-to-host FIFO packets.
constexpr ViUInt16 kIn = 0;
constexpr ViUInt16 kOut = 1;

struct karzor_ctx
{
    // Set once the context's locks exist; checked by every entry point.
    std::uint16_t magic = 0;
    // Bits 15..12 of mez_cmd as found at attach.
    std::uint16_t hw_revision = 0;
    ViSession rm = VI_NULL;      // VISA resource manager
    ViSession vi = VI_NULL;      // VISA instrument session = the handle
    ViSession carrier = VI_NULL; // carrier session given to attach
    // Mezzanine session from karbase_m_init; read by the poll thread.
    std::atomic<ViSession> mezzanine{VI_NULL};
    // Module-to-host (channel 0) and host-to-module (channel 1) streams.
    std::atomic<std::uint16_t> in_on{0};
    std::atomic<std::uint16_t> out_on{0};
    // Rest of the last input packet that was not handed out yet.
    ViUInt32 kept[16] = {};
    ViUInt32 kept_words = 0;
    // Ring positions in entries: acknowledged, sent, pushed, written.
    // S and A change under ring_cs; W and P are stored by writers without it
    // and read by the poll thread, hence atomic.
    std::atomic<ViUInt32> acked{0};
    std::atomic<ViUInt32> sent{0};
    std::atomic<ViUInt32> pushed{0};
    std::atomic<ViUInt32> written{0};
    // Guards A and S and the start of a sub-block.
    std::mutex ring_cs;
    std::atomic<bool> poll_run{false};
    // The poll thread parks on park_wake while the ring has nothing in flight
    // and nothing pushed; a push or a stop wakes it.  park_lock guards no data
    // (the positions are atomics): it only orders a waker's stores before the
    // parked thread's look at them, so that no wake-up is lost.
    std::mutex park_lock;
    std::condition_variable park_wake;

    // Serialises the multi-step register sequences of threads sharing the
    // session (the two halves of a 32-bit access, mez_cmd read-modify-write,
    // one-word memory access), so that no strobe or hand-over is lost or
    // repeated.
    std::mutex reg_lock;
    // Serialises ring writers (append, push, withdrawal, position reset);
    // taken before ring_cs.
    std::mutex writer_lock;
    // Serialises FIFO readers against a restart of the input stream.
    std::mutex fifo_lock;
    std::thread poll_thread;
};

// Context of an attached session (carrier attribute), or null.
karzor_ctx *attached(ViSession session);
// Context through VISA user data: status of the read, or INV_OBJECT.
ViStatus from_user_data(ViSession session, karzor_ctx **ctx);

void set_stage(int stage);

// Streams (channel 1 output with its ring, channel 0 input).
ViStatus karzor_out_stream(karzor_ctx *ctx, ViSession session, bool on);
ViStatus karzor_in_stream(karzor_ctx *ctx, ViSession session, bool on);
ViStatus karzor_stream_bit(karzor_ctx *ctx, ViSession session);

// Ring.  karzor_out_next starts the next sub-block when the carrier is idle
// and entries are pushed; out_next_locked does the same for a caller that
// holds ring_cs.
ViStatus karzor_out_next(karzor_ctx *ctx);
ViStatus out_next_locked(karzor_ctx *ctx);
ViStatus karzor_out_poll(karzor_ctx *ctx, bool query);
void reset_positions(karzor_ctx *ctx);

// Output poll thread.
ViStatus karzor_poll_start(karzor_ctx *ctx);
void karzor_poll_stop(karzor_ctx *ctx);
// Wakes a poll thread parked on an idle ring (after a push).
void karzor_poll_wake(karzor_ctx *ctx);

// Unchecked register and mez_cmd access for callers that hold reg_lock.
ViStatus reg_read(ViSession session, ViUInt16 reg, ViUInt32 *value);
ViStatus reg_write(ViSession session, ViUInt16 reg, ViUInt32 value);
ViStatus mez_cmd_read(ViSession session, ViUInt16 *value);
ViStatus mez_cmd_write(ViSession session, ViUInt16 value);
// mez_cmd := (mez_cmd AND keep) OR set, read and written as one step.
ViStatus mez_cmd_modify(ViSession session, ViUInt16 keep, ViUInt16 set);

bool streams_option();
bool autopush_option();

} // namespace karzor

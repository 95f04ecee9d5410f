#pragma once

#include <libzor/zor.h>

// The scratch block: 64 data words of value 0 in the terminals' data pool,
// which every descriptor without a data block of its own points at, so that
// a terminal never serves module word 0 as data.  One block per memory
// manager session, made by the first load on that session and never freed.

constexpr ViUInt32 kRtScratchWords = 128;

// Makes the scratch block of the session exist and returns its word address.
// Throws rt_exception when it cannot be allocated ("cannot allocate block")
// or written ("zor_block_write error"); nothing is remembered then, so the
// next call tries again.
ViUInt32 ensure_rt_scratch_block(zor_session *session);

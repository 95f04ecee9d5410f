#pragma once

#include <libzor/zor.h>

// The scratch block: 64 data words of value 0 in the terminals' data pool,
// which every descriptor without a data block of its own points at, so that
// such a response still sends the words its command asks for.  One block per
// memory manager session, made by the first load on that session and never
// freed.

constexpr ViUInt32 kRtScratchWords = 128;

// Makes the scratch block of the memory manager session (over the driver
// session driver) exist and returns its word address.  Without room in the
// pool it returns 0 (no data block, for the module) and remembers nothing, so
// the next call tries again.  When the block cannot be written it is kept
// allocated and 0 is returned from then on, for as long as the session lives,
// without a new attempt.  Never throws.
ViUInt32 ensure_rt_scratch_block(zor_session *session, ViSession driver);

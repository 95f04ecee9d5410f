// What the library's other parts (memory manager, self test) use of the
// driver, without reaching into the driver's context.
#pragma once

#include <libzor/karzor.h>

namespace karzor {

// True when the handle is a driver session attached to a mezzanine.
bool is_attached(ViSession session);

// Writes the words start .. start + count - 1 through the ring as one whole
// and pushes them.  The entries go in only when all of them fit (otherwise
// KARZOR_ERROR_WRITE and nothing is appended), so no part of the write can
// reach the module on its own.  An error leaves nothing behind that would
// reach the module later: a push whose start fails withdraws the write while
// the carrier has taken none of it, and a write the carrier has taken
// returns VI_SUCCESS.  A warning means the entries are on their way.
ViStatus write_whole(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count);

} // namespace karzor

/*
 * The module's two sync outputs.  Every word the module hears (its receiver on
 * that bus switched on) is judged when it ends, and an output whose com_cfg
 * bit is set gives a pulse at that moment:
 *   sync_1_out (com_cfg bit 10): a word whose bits under the compare mask
 *     (bm_mask 31..16) equal those of the content (bm_mask 15..0), on the bus
 *     rt_bm_rules names (bit 11: either; otherwise bit 12 set B, clear A), with
 *     the sync it names (bit 8 set: command/status sync, clear: data sync);
 *     with bit 9 only a word received with an error, with bit 10 only a word
 *     that follows a pause (not contiguous with the word before it).  A mask
 *     of 0 lets every word with the other characteristics through.
 *   sync_2_out (com_cfg bit 11): a command or status word (command sync,
 *     received clean) on either bus whose address field (bits 15..11) is the
 *     terminal address in rt_bm_rules bits 7..3.
 */
#pragma once

#include "line.h"

namespace zorsim {
namespace bus {

bool syncOut1Matches(const Context &ctx, const Word &w);
bool syncOut2Matches(const Context &ctx, const Word &w);

} // namespace bus
} // namespace zorsim

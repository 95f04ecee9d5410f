/*
 * The bus monitor: every word that ends on either bus while it records
 * becomes one monitored word record, handed to the FIFO as two data entries.
 * Records leave in the order the words end (bus A first on a tie), so they
 * are in time order across the two buses.  The monitor records while com_cfg
 * bit 0 is set, unless creg 0x80 has stopped it since the last creg 8 (which
 * also sets the module clock to 0), creg 1 or reset.  A word whose bus has its
 * receiver switched off is not seen.
 *
 * Each record is also written into the monitor's memory, MT_DATA (word
 * 0x500000 on): its two words at the word offset in bm_pt's low 20 bits, after
 * which bm_pt (its upper bits kept) names the next free word, wrapping from the
 * end of the region to its start.  So bm_pt written as 0 or as 0x500000 both
 * start at the first word of MT_DATA, and the host can read back how far the
 * monitor has written.
 */
#pragma once

#include "line.h"

#include <cstdint>
#include <vector>

namespace zorsim {
namespace bus {

class Monitor
{
public:
    explicit Monitor(Context &ctx) : ctx_(ctx) {}

    void start() { started_ = true; }
    void stop() { started_ = false; }
    bool started() const { return started_; }
    bool recording() const { return started_ && (ctx_.comCfg & CfgMonitorEnable); }

    /* Appends the record of w to the pending entries when recording. */
    void onWordEnd(const Word &w);
    /* Entries waiting for the FIFO, as {tag, payload} pairs. */
    std::vector<uint32_t> &pending() { return pending_; }
    uint64_t recordsMade() const { return records_; }

    static void makeRecord(const Context &ctx, const Word &w, uint32_t &first, uint32_t &second);

private:
    Context &ctx_;
    bool started_ = true;
    uint64_t records_ = 0;
    std::vector<uint32_t> pending_;
};

} // namespace bus
} // namespace zorsim

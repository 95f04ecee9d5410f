/*
 * The bus controller: runs the frame table in the controller's data region.
 *
 * Table: a chunk header (bits 0-18 offset of the chunk's last entry, bit 20
 * end flag, bits 22-31 repeat count, 0 = without end), the chunk's entries
 * (bits 0-18 block offset, bits 19-27 number of 32-bit item words), the next
 * chunk header right after the last entry.  The header is read again before
 * every pass, so a header rewritten with the end flag ends the frame when the
 * running pass is over.  A zero entry is skipped.
 *
 * Items: a word item (wg_pw with bit 0 set, then co_da) sends one word; a
 * pause item (bit 0 clear) only waits.  Each item's start is counted from a
 * reference chosen by its wg_pw:
 *   cou_esync        the first sync_in_1 pulse after the controller's last action
 *                    (gap_lim > 0: at most gap_lim us, then from the time-out);
 *   cou_aact 1       the first segment of another subscriber (a response) on the
 *                    reference bus that starts after the controller's last word
 *                    there or its last pause; its start or end; when none starts
 *                    within gap_lim us (14 us when gap_lim is 0) the time-out
 *                    stands for it;
 *   otherwise        the controller's own last segment (or pause) on the
 *                    reference bus, its start or end;
 * the reference bus is the item's bus, or the other one with cou_alt_same_.
 * A word then starts gap ticks after the reference, but
 *   - from the start of the own segment on the same bus, a pause that ends
 *     within the words already sent gives a contiguous word;
 *   - from the start of a segment on the other bus, and from a response, the
 *     pause is at least 8 ticks; from the end of an own segment at least 4;
 *   - a word that is not contiguous leaves at least 4 ticks after the last word
 *     heard on its bus, so the controller never talks into a word it hears;
 *   - a command word that would follow the controller's words contiguously
 *     begins a new message (unless it is the transmit command after a receive
 *     command, the pair of a transfer between terminals): it waits until the
 *     bus has been silent for 14 us, so the answers to the message before
 *     come first (a table whose every word counts 0 from its own segment's
 *     start thus sends its messages one after the other with their answers).
 * A pause item ends gap ticks after its reference and then stands as the own
 * segment of its bus (so chained pauses add up).
 * Each entry's block is one message (or a merged pair).  When the first item
 * of an entry counts from its own segment or a response on the other bus than
 * the one the previous entry ended on, that reference says nothing about the
 * previous message: the item then waits for the previous message to end, its
 * answers included (one per terminal that answers its command words: none
 * for a broadcast, two for a transfer between terminals; an answer that does
 * not begin within 14 us is taken as missing), and a word leaves at least 4
 * ticks after that end.
 *
 * creg 0x100 (com_cfg bit 1 set) or the start signal begins the frame at
 * bc_pt; creg 0x20 ends it at once (a word on the bus is finished).  The start
 * signal is the module's external start input, sync_in_2: a pulse on it (from
 * outside while com_cfg bit 9 enables the input, or from the internal
 * generator while com_cfg bit 29 runs it, one pulse every rt_bm_rules 31..16
 * times 100 us, 0 standing for 65536) begins the frame when the controller is
 * enabled and idle and has not been stopped by creg 1 or 0x20 since com_cfg
 * was last written with bit 1 set.  So a deferred start waits for the first
 * pulse, and with the generator a frame that ended by itself begins again at
 * the next pulse.
 * The frame ends after the end word or the last chunk once its last word is
 * off the bus; an endless frame without any item ends at once.
 */
#pragma once

#include "line.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zorsim {
namespace bus {

class Controller
{
public:
    Controller(Context &ctx, Line &line) : ctx_(ctx), line_(line) {}

    /* Begins the frame at bc_pt when the controller is enabled and idle. */
    bool start();
    /* The module's start signal (external start, sync_in_2): begins the frame
     * as start() does, but only when com_cfg bit 1 was written set since the
     * controller was last stopped by creg (so a stopped controller is not
     * started again by a generator that keeps running). */
    bool startSignal() { return armed_ && start(); }
    void arm() { armed_ = true; }
    /* Begins the frame as start() does, once the clock reaches `t`. */
    void startAt(uint64_t t);
    void stop();
    bool running() const { return phase_ != Phase::Idle; }
    uint64_t framesRun() const { return frames_; }

    /* Does everything due at ctx.now; returns when it must wait. */
    void evaluate();
    /* Time at which it wants to be asked again (kNever: only when something happens). */
    uint64_t wakeTime() const { return wake_ < pendingStart_ ? wake_ : pendingStart_; }

    void onSyncPulse(uint64_t t);

    /* A word from outside that goes on the bus `delay` ticks after the next
     * frame begins and lasts `length` ticks (its start and end are set then). */
    void putAfterNextStart(const Word &w, uint64_t delay, uint64_t length)
    {
        afterStart_.push_back({w, delay, length});
    }

private:
    enum class Phase { Idle, StartPass, NextEntry, Items, Ending };
    enum class Outcome { Done, Wait };

    struct Reference
    {
        bool ready = false;
        uint64_t time = 0;
        uint64_t wakeAt = kNever;
    };

    bool step();
    Outcome doWord(WgPw wg, CoDa coda);
    Outcome doPause(WgPw wg);
    Reference reference(WgPw wg) const;
    /* A time-out at `t` standing for a reference: ready once the clock is there. */
    Reference timeOut(uint64_t t) const;
    /* The item's reference and the bound the previous message puts on it; false
     * while one of them is not ready, the wake time then lowered to when it may be. */
    bool references(WgPw wg, Reference *ref, Reference *bound);
    Reference previousMessageEnd() const;
    unsigned expectedAnswers() const;
    /* The lower bound the previous message puts on this item (ready, time 0: none). */
    Reference messageBound(WgPw wg) const;
    void noteWord(int bus, CoDa coda, uint64_t end);
    void finish();

    Context &ctx_;
    Line &line_;
    Phase phase_ = Phase::Idle;
    uint64_t wake_ = kNever;
    uint64_t pendingStart_ = kNever;
    uint64_t frames_ = 0;
    bool armed_ = false;

    uint32_t chunk_ = 0; /* word address of the current chunk header */
    uint32_t lastEntry_ = 0;
    uint32_t entry_ = 0;
    uint32_t passes_ = 0;
    uint32_t itemsThisPass_ = 0;
    std::vector<uint32_t> items_;
    size_t itemPos_ = 0;

    uint64_t segStart_[2] = {0, 0};
    uint64_t segEnd_[2] = {0, 0};
    uint64_t lastWordEnd_[2] = {0, 0};
    bool sentOn_[2] = {false, false};
    bool segmentOpen_[2] = {false, false}; /* the last thing on the bus was the controller's word */
    bool firstItemOfEntry_ = false;
    int entryBus_ = -1; /* bus of the current entry's last word */
    uint64_t entryEnd_ = 0;
    std::vector<uint16_t> entryCommands_[2]; /* its first command words on each bus */
    int prevBus_ = -1;                       /* the same for the previous entry */
    uint64_t prevEnd_ = 0;
    std::vector<uint16_t> prevCommands_;
    uint16_t lastValue_[2] = {0, 0};
    bool lastCommandSync_[2] = {false, false};
    uint64_t lastPauseDone_ = 0;
    uint64_t frameStart_ = 0;
    std::deque<uint64_t> pulses_;
    struct Delayed
    {
        Word word;
        uint64_t delay;
        uint64_t length;
    };
    std::vector<Delayed> afterStart_;
};

} // namespace bus
} // namespace zorsim

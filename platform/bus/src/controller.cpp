/*
 * Runs the frame table as a state machine that evaluate() steps until something lies in the
 * future. Chunk passes yield entries, an entry's block is copied into items_, and its items become
 * words or pauses. An item's time comes from its reference, the previous message and the gaps the
 * bus needs; while it lies ahead, the item stays in place and is worked out afresh on the next
 * call. The caller moves ctx_.now and calls evaluate() at wakeTime(), and also after line events,
 * since some waits have no time of their own.
 */
#include "controller.h"

#include "distortion.h"

#include <algorithm>

namespace zorsim {
namespace bus {

namespace {

constexpr uint32_t kEndFlag = 1u << 20;
constexpr uint32_t kDefaultResponseLimitUs = 14;
constexpr size_t kPulsesKept = 8;
/* Steps without the clock moving after which a table is taken as looping on itself. */
constexpr int kStepGuard = 1 << 20;

uint32_t tableAddress(uint32_t offset)
{
    return kBcDataBase + (offset & kBcOffsetMask);
}

} // namespace

bool Controller::start()
{
    if (!(ctx_.comCfg & CfgBcEnable) || running())
        return false;
    chunk_ = tableAddress(ctx_.bcPt);
    passes_ = 0;
    phase_ = Phase::StartPass;
    frameStart_ = ctx_.now;
    lastPauseDone_ = ctx_.now;
    for (int b = 0; b < 2; ++b) {
        segStart_[b] = segEnd_[b] = ctx_.now;
        segmentOpen_[b] = false;
    }
    wake_ = ctx_.now;
    entryBus_ = prevBus_ = -1;
    entryCommands_[0].clear();
    entryCommands_[1].clear();
    prevCommands_.clear();
    firstItemOfEntry_ = false;
    for (Delayed &d : afterStart_) {
        d.word.start = frameStart_ + d.delay;
        d.word.end = d.word.start + d.length;
        line_.schedule(d.word);
    }
    afterStart_.clear();
    return true;
}

void Controller::startAt(uint64_t t)
{
    if (t <= ctx_.now)
        start();
    else
        pendingStart_ = std::min(pendingStart_, t);
}

// Words already handed to the line are left there. Disarming makes startSignal() fail until arm()
// is called, and the stopped frame is not added to frames_.
void Controller::stop()
{
    armed_ = false;
    phase_ = Phase::Idle;
    wake_ = kNever;
    pendingStart_ = kNever;
}

void Controller::finish()
{
    phase_ = Phase::Idle;
    wake_ = kNever;
    ++frames_;
}

void Controller::onSyncPulse(uint64_t t)
{
    if (running())
        wake_ = std::min(wake_, t);
    pulses_.push_back(t);
    if (pulses_.size() > kPulsesKept)
        pulses_.pop_front();
}

void Controller::evaluate()
{
    // Waiting steps only lower wake_, so the old value has to go first or a time already past
    // would remain.
    wake_ = kNever;
    if (pendingStart_ <= ctx_.now) {
        pendingStart_ = kNever;
        start();
    }
    int guard = 0;
    while (phase_ != Phase::Idle && step()) {
        if (++guard > kStepGuard) {
            finish();
            break;
        }
    }
}

bool Controller::step()
{
    switch (phase_) {
    case Phase::Idle:
        return false;
    case Phase::StartPass: {
        const uint32_t header = ctx_.port.memRead(chunk_);
        const uint32_t last = tableAddress(header);
        if ((header & kEndFlag) || last < chunk_) {
            phase_ = Phase::Ending;
            return true;
        }
        const uint32_t count = header >> 22;
        if (count != 0 && passes_ >= count) {
            chunk_ = last + 1;
            passes_ = 0;
            return true;
        }
        lastEntry_ = last;
        entry_ = chunk_ + 1;
        itemsThisPass_ = 0;
        phase_ = Phase::NextEntry;
        return true;
    }
    case Phase::NextEntry: {
        if (entry_ > lastEntry_) {
            ++passes_;
            const uint32_t count = ctx_.port.memRead(chunk_) >> 22;
            /* An endless pass that sends nothing would never let the clock move. */
            phase_ = (itemsThisPass_ == 0 && count == 0) ? Phase::Ending : Phase::StartPass;
            return true;
        }
        const uint32_t e = ctx_.port.memRead(entry_++);
        if (e == 0)
            return true;
        const uint32_t n = (e >> 19) & 0x1FF;
        const uint32_t block = tableAddress(e);
        // The whole block is read when the entry begins, so a block rewritten later does not
        // change the message being sent.
        items_.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            items_[i] = ctx_.port.memRead(block + i);
        itemPos_ = 0;
        phase_ = Phase::Items;
        // Only an entry that sent a word becomes the previous message; after one made of pauses
        // alone the older message still counts.
        if (entryBus_ >= 0) {
            prevBus_ = entryBus_;
            prevEnd_ = entryEnd_;
            prevCommands_ = entryCommands_[entryBus_];
        }
        entryBus_ = -1;
        entryCommands_[0].clear();
        entryCommands_[1].clear();
        firstItemOfEntry_ = true;
        return true;
    }
    case Phase::Items: {
        if (itemPos_ >= items_.size()) {
            phase_ = Phase::NextEntry;
            return true;
        }
        const WgPw wg{items_[itemPos_]};
        if (wg.wordPause()) {
            const CoDa coda{itemPos_ + 1 < items_.size() ? items_[itemPos_ + 1] : 0};
            if (doWord(wg, coda) == Outcome::Wait)
                return false;
            itemPos_ += 2;
        } else {
            if (doPause(wg) == Outcome::Wait)
                return false;
            itemPos_ += 1;
        }
        ++itemsThisPass_;
        // Cleared only after the item is done, so each retry of a waiting first item still gets
        // the previous message's bound.
        firstItemOfEntry_ = false;
        return true;
    }
    case Phase::Ending: {
        uint64_t endAt = ctx_.now;
        for (int b = 0; b < 2; ++b)
            if (sentOn_[b])
                endAt = std::max(endAt, lastWordEnd_[b]);
        if (ctx_.now >= endAt) {
            finish();
        } else {
            wake_ = std::min(wake_, endAt);
        }
        return false;
    }
    }
    return false;
}

Controller::Reference Controller::reference(WgPw wg) const
{
    Reference ref;
    const int b = wg.bus();
    const int r = wg.otherBus() ? 1 - b : b;
    if (wg.fromSync()) {
        uint64_t s = std::max({lastWordEnd_[0], lastWordEnd_[1], lastPauseDone_, frameStart_});
        for (uint64_t p : pulses_) {
            if (p >= s) {
                ref.ready = true;
                ref.time = p;
                return ref;
            }
        }
        if (wg.gapLimitUs() != 0)
            return timeOut(s + usToTicks(wg.gapLimitUs()));
        // With no limit the wake time stays kNever and the item waits for onSyncPulse().
        return ref;
    }
    if (wg.fromOther()) {
        // Segments that began before the controller's last word on that bus ended are passed over,
        // so the answer to an earlier message is not counted from again.
        const uint64_t s = std::max({lastWordEnd_[r], lastPauseDone_, frameStart_});
        const uint64_t limit = usToTicks(wg.gapLimitUs() ? wg.gapLimitUs() : kDefaultResponseLimitUs);
        const Segment *seg = ctx_.rxDisabled(r) ? nullptr : line_.segmentFrom(r, s);
        if (seg && seg->start <= s + limit) {
            // Counting from the end needs a closed segment, as an open one may still grow.
            // Meanwhile no wake time is given.
            if (wg.fromStart() || seg->closed) {
                ref.ready = true;
                ref.time = wg.fromStart() ? seg->start : seg->end;
            }
            return ref; /* the response is still on the bus */
        }
        return timeOut(s + limit);
    }
    ref.ready = true;
    ref.time = wg.fromStart() ? segStart_[r] : segEnd_[r];
    return ref;
}

unsigned Controller::expectedAnswers() const
{
    if (prevCommands_.empty())
        return 0;
    const uint16_t first = prevCommands_[0];
    if (prevCommands_.size() >= 2) {
        const uint16_t second = prevCommands_[1];
        // A receive command followed by a transmit command is a transfer: both terminals answer,
        // and with the first command broadcast only the transmitting one does.
        if (!transmits(first) && transmits(second) && !ctx_.isModeCommand(first) && !ctx_.isModeCommand(second))
            return ctx_.isBroadcast(first) ? 1 : 2;
    }
    return ctx_.isBroadcast(first) ? 0 : 1;
}

Controller::Reference Controller::timeOut(uint64_t t) const
{
    Reference ref;
    if (ctx_.now >= t) {
        ref.ready = true;
        ref.time = t;
    } else {
        ref.wakeAt = t;
    }
    return ref;
}

Controller::Reference Controller::previousMessageEnd() const
{
    Reference ref;
    const uint64_t window = usToTicks(kDefaultResponseLimitUs);
    uint64_t t = prevEnd_;
    for (unsigned k = expectedAnswers(); k > 0; --k) {
        const Segment *seg = ctx_.rxDisabled(prevBus_) ? nullptr : line_.segmentFrom(prevBus_, t);
        if (seg && seg->start <= t + window) {
            if (!seg->closed)
                return ref; /* the answer is still on the bus */
            t = seg->end;
            continue;
        }
        if (ctx_.now < t + window) {
            ref.wakeAt = t + window;
            return ref;
        }
        // The first missing answer ends the search, so a transfer with two silent terminals costs
        // one window and not two.
        t += window; /* no answer */
        break;
    }
    ref.ready = true;
    ref.time = t;
    return ref;
}

Controller::Reference Controller::messageBound(WgPw wg) const
{
    Reference none;
    none.ready = true;
    if (!firstItemOfEntry_ || prevBus_ < 0 || wg.fromSync())
        return none;
    const int r = wg.otherBus() ? 1 - wg.bus() : wg.bus();
    if (r == prevBus_)
        return none;
    return previousMessageEnd();
}

void Controller::noteWord(int bus, CoDa coda, uint64_t end)
{
    entryBus_ = bus;
    entryEnd_ = end;
    if (coda.commandSync() && entryCommands_[bus].size() < 2)
        entryCommands_[bus].push_back(coda.value());
}

bool Controller::references(WgPw wg, Reference *ref, Reference *bound)
{
    *ref = reference(wg);
    if (!ref->ready) {
        wake_ = std::min(wake_, ref->wakeAt);
        return false;
    }
    *bound = messageBound(wg);
    if (!bound->ready) {
        wake_ = std::min(wake_, bound->wakeAt);
        return false;
    }
    return true;
}

Controller::Outcome Controller::doWord(WgPw wg, CoDa coda)
{
    Reference ref, bound;
    if (!references(wg, &ref, &bound))
        return Outcome::Wait;
    const int b = wg.bus();
    const uint64_t gap = wg.gap();
    uint64_t cand = 0;
    bool contiguous = false;
    bool withinOwnWords = false;
    if (wg.fromSync()) {
        cand = ref.time + gap;
    } else if (wg.fromOther()) {
        cand = ref.time + std::max<uint64_t>(gap, kMinGapAfterResponse);
    } else if (wg.fromStart()) {
        if (wg.otherBus()) {
            cand = ref.time + std::max<uint64_t>(gap, kMinGapAfterResponse);
        } else {
            cand = ref.time + gap;
            // With an own segment from 100 to 180, a gap of 80 from its start gives 180 and the
            // word can follow without a pause. A gap of 82 gives 182, which is past the words
            // sent, so the 4-tick minimum moves it to 184.
            withinOwnWords = segmentOpen_[b] && cand <= lastWordEnd_[b];
            // The line must also have heard the controller's word last, with the same end; if
            // another sender ended later, the new word keeps the minimum gap.
            contiguous = withinOwnWords && line_.lastEnd(b) == lastWordEnd_[b]
                         && line_.lastSource(b) == Source::Controller;
        }
    } else {
        cand = ref.time + std::max<uint64_t>(gap, kMinGap);
    }

    if (bound.time != 0)
        cand = std::max(cand, bound.time + kMinGap);
    if (withinOwnWords && coda.commandSync()) {
        const bool transferPair = lastCommandSync_[b] && !transmits(lastValue_[b]) && transmits(coda.value());
        if (!transferPair) {
            contiguous = false;
            // The end is read again on each retry, so an answer heard meanwhile moves the wait on,
            // and the command goes out after 14 us without a word on this bus.
            cand = std::max(cand, line_.lastEnd(b) + usToTicks(kDefaultResponseLimitUs));
        }
    }

    uint64_t start = cand;
    if (contiguous) {
        start = lastWordEnd_[b];
    } else {
        if (line_.anyHeard(b))
            start = std::max(start, line_.lastEnd(b) + kMinGap);
        // The controller's last word is checked apart from the line, which has not heard a word
        // that is yet to start or that a disabled transmitter kept off it.
        if (sentOn_[b])
            start = std::max(start, lastWordEnd_[b] + kMinGap);
    }
    if (start > ctx_.now) {
        wake_ = std::min(wake_, start);
        return Outcome::Wait;
    }
    // A late call sends now and not in the past, because schedule() takes no start before the
    // current time.
    start = ctx_.now;

    Word w = transmittedWord(b, start, coda, !ctx_.errorInjectionDisabled());
    w.source = Source::Controller;
    if (!ctx_.txDisabled(b))
        line_.schedule(w);
    // A contiguous word keeps the segment's start, so gaps counted from it go on being measured
    // from the first word.
    if (!contiguous)
        segStart_[b] = start;
    segEnd_[b] = w.end;
    lastWordEnd_[b] = w.end;
    sentOn_[b] = true;
    segmentOpen_[b] = true;
    lastValue_[b] = coda.value();
    lastCommandSync_[b] = coda.commandSync();
    noteWord(b, coda, w.end);
    return Outcome::Done;
}

Controller::Outcome Controller::doPause(WgPw wg)
{
    Reference ref, bound;
    if (!references(wg, &ref, &bound))
        return Outcome::Wait;
    const uint64_t end = std::max<uint64_t>(ref.time + wg.gap(), bound.time);
    if (end > ctx_.now) {
        wake_ = std::min(wake_, end);
        return Outcome::Wait;
    }
    const int b = wg.bus();
    // Start and end fall together at the present, so the next item on this bus can count from
    // either: from 100, pauses of 10 and 20 end at 110 and 130.
    segStart_[b] = segEnd_[b] = ctx_.now;
    lastPauseDone_ = ctx_.now;
    // This keeps the next word from being taken as contiguous with words sent before the pause.
    segmentOpen_[b] = false;
    return Outcome::Done;
}

} // namespace bus
} // namespace zorsim

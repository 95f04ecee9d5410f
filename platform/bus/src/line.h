/*
 * The two bus lines: words scheduled by the controller, the terminals and
 * outside senders, their start and end in time order, contiguity, collisions,
 * and the segments of other subscribers that the controller counts from.
 */
#pragma once

#include "context.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zorsim {
namespace bus {

enum class Source { Controller, Terminal, External };

struct Word
{
    int bus = BusA;
    uint64_t start = 0;
    uint64_t end = 0;
    uint16_t value = 0;
    bool commandSync = false;
    uint32_t status = 0; /* record bits 20..31: receive errors and first-error bit number */
    bool responseMark = false;
    bool contigPrev = false;
    bool contigNext = false;
    Source source = Source::External;
    int terminal = -1; /* sending terminal for Source::Terminal */
};

/* A run of contiguous words on one bus sent by someone other than the controller. */
struct Segment
{
    uint64_t start = 0;
    uint64_t end = 0;
    bool closed = false;
};

class Line
{
public:
    void clear();

    /* Queues a word; start must not lie before the current time. */
    void schedule(const Word &w);
    /* Earliest start or end still to come, or kNever. */
    uint64_t nextEventTime() const;
    /* Moves the words that start at `t` onto the line (collisions marked). */
    void startWordsAt(uint64_t t);
    /* Takes the words that end at `t`, in bus order; contiguity to the next word is settled. */
    void takeWordsEndingAt(uint64_t t, std::vector<Word> &out);

    /* End of the last word heard on a bus (0 and false when none yet). */
    bool anyHeard(int bus) const { return heard_[bus]; }
    uint64_t lastEnd(int bus) const { return lastEnd_[bus]; }
    /* Source of the word that ends last among those heard on a bus. */
    Source lastSource(int bus) const { return lastSource_[bus]; }

    /* First segment of another subscriber on a bus that starts at or after `from`, or null. */
    const Segment *segmentFrom(int bus, uint64_t from) const;

private:
    std::vector<Word> scheduled_[2]; /* sorted by start */
    std::vector<Word> onLine_[2];    /* started, not ended */
    uint64_t lastEnd_[2] = {0, 0};
    uint64_t lastStart_[2] = {0, 0};
    bool heard_[2] = {false, false};
    Source lastSource_[2] = {Source::External, Source::External};
    std::deque<Segment> segments_[2];
};

} // namespace bus
} // namespace zorsim

#include "bcframetable.h"

#include "bccontrol.h"
#include "bcwords.h"
#include "gost.h"

#include <algorithm>

using zor::device::BcMessage;
using zor::device::wgword;

namespace bcframe {

namespace {

const BcMessage *previousOf(const std::vector<BcMessage *> &messages, std::size_t i)
{
    return messages[i == 0 ? messages.size() - 1 : i - 1];
}

bool needsWaitItem(const std::vector<BcMessage *> &messages, std::size_t i)
{
    const BcMessage *m = messages[i];
    const wgword *w = firstWord(m);
    return w != nullptr && (w->wg_pw & bcword::COU_AACT) && m->wait_1rt
           && previousOf(messages, i)->format == gost::MF_RT_RT;
}

// The part of the message's gap that its first word's own gap does not hold.
std::uint64_t extraGap(const BcMessage *m)
{
    const std::uint64_t own = bcword::gapOf(firstWord(m)->wg_pw);
    return m->gap > own ? m->gap - own : 0;
}

std::uint64_t pauseItemCount(std::uint64_t ticks)
{
    return (ticks + bcword::MAX_ITEM_GAP - 1) / bcword::MAX_ITEM_GAP;
}

// The words of one message as they go into its block: command words, then
// data words.
std::vector<wgword> wordsOf(const BcMessage *m)
{
    std::vector<wgword> words;
    words.reserve(m->commandwords.size() + m->datawords.size());
    words.insert(words.end(), m->commandwords.begin(), m->commandwords.end());
    words.insert(words.end(), m->datawords.begin(), m->datawords.end());
    return words;
}

void appendWord(std::vector<std::uint32_t> &items, const wgword &w)
{
    items.push_back(w.wg_pw);
    items.push_back(w.co_da);
}

// The words of a message and the overlay message merged into it, in the
// order of their start times; the first word of a starts at 0, the first of
// b at b's gap (counted from the start of a's segment on the other bus).
void appendInterleaved(std::vector<std::uint32_t> &items, const std::vector<wgword> &a, const std::vector<wgword> &b,
                       std::uint64_t bStart)
{
    struct List
    {
        const std::vector<wgword> &words;
        std::size_t next = 0;
        std::uint64_t nextStart = 0;
        std::uint64_t end = 0;
        std::uint64_t segment = 0;
    };
    List la{a}, lb{b};
    appendWord(items, a[0]);
    la.next = 1;
    la.end = bcword::kWordTicks;
    lb.segment = bStart;
    lb.nextStart = bStart;
    lb.end = bStart;
    if (la.next < a.size())
        la.nextStart = wordStartTime(la.end, a[la.next].wg_pw, la.segment, lb.segment);

    const auto output = [&items](List &own, const List &other) {
        appendWord(items, own.words[own.next]);
        if (own.nextStart > own.end)
            own.segment = own.nextStart;
        own.end = own.nextStart + bcword::kWordTicks;
        ++own.next;
        if (own.next < own.words.size())
            own.nextStart = wordStartTime(own.end, own.words[own.next].wg_pw, own.segment, other.segment);
    };
    while (la.next < a.size() && lb.next < b.size()) {
        if (la.nextStart <= lb.nextStart)
            output(la, lb);
        else
            output(lb, la);
    }
    for (; la.next < a.size(); ++la.next)
        appendWord(items, a[la.next]);
    for (; lb.next < b.size(); ++lb.next)
        appendWord(items, b[lb.next]);
}

} // namespace

bool isMerged(const std::vector<BcMessage *> &messages, std::size_t i)
{
    if (i == 0 || i >= messages.size())
        return false;
    const BcMessage *m = messages[i];
    const BcMessage *p = messages[i - 1];
    const wgword *w = firstWord(m);
    if (w == nullptr || !m->overlay || p->overlay || m->chn == p->chn)
        return false;
    if ((w->wg_pw & bcword::COUNTING_MASK) != (bcword::COU_ALT_SAME | bcword::COU_START_END))
        return false;
    // Without words the predecessor gets no block, and a message merged into
    // it would be sent nowhere.
    const std::uint64_t predecessorWords = wordCount(p);
    return predecessorWords != 0 && predecessorWords * bcword::kWordTicks >= m->gap;
}

std::uint64_t wordStartTime(std::uint64_t previousEnd, std::uint32_t wg_pw, std::uint64_t ownSegmentStart,
                            std::uint64_t otherSegmentStart)
{
    const std::uint64_t gap = bcword::gapOf(wg_pw);
    if (!(wg_pw & bcword::COU_START_END)) {
        // Counted from the end of a segment: the end of the list's own
        // previous word is the one segment end known here, on either bus, so
        // the word follows it after the gap (at least a bit time, as the
        // module leaves after the end of a segment).
        return previousEnd + std::max<std::uint64_t>(gap, 4);
    }
    if (!(wg_pw & bcword::COU_ALT_SAME)) {
        const std::uint64_t x = ownSegmentStart + gap;
        return previousEnd < x ? std::max(x, previousEnd + 4) : previousEnd;
    }
    return std::max(previousEnd, otherSegmentStart + std::max<std::uint64_t>(gap, 8));
}

std::vector<std::uint32_t> messageItems(const std::vector<BcMessage *> &messages, std::size_t i,
                                        const BcMessage *merged)
{
    const BcMessage *m = messages[i];
    const wgword *w = firstWord(m);
    std::vector<std::uint32_t> items;
    if (w == nullptr)
        return items;

    if (needsWaitItem(messages, i))
        items.push_back(WAIT_ITEM | (previousOf(messages, i)->chn ? bcword::CH_B_A : 0u));

    std::uint64_t rest = extraGap(m);
    const bool paused = rest != 0;
    std::uint32_t keep = w->wg_pw & ~(bcword::WORD_PAUSE | bcword::GAP_MASK);
    while (rest != 0) {
        const std::uint64_t g = std::min<std::uint64_t>(rest, bcword::MAX_ITEM_GAP);
        items.push_back(keep | std::uint32_t(g) << bcword::GAP_SHIFT);
        keep = w->wg_pw & bcword::CH_B_A;
        rest -= g;
    }

    std::vector<wgword> words = wordsOf(m);
    // After the pause items the first word counts its own gap from their end.
    if (paused)
        words[0].wg_pw &= ~(bcword::COUNTING_MASK | bcword::GAP_LIM_MASK);
    if (merged == nullptr) {
        for (const wgword &word : words)
            appendWord(items, word);
    } else {
        appendInterleaved(items, words, wordsOf(merged), merged->gap);
    }
    return items;
}

std::vector<std::uint32_t> idleItems(std::uint64_t idle, bool busB)
{
    std::vector<std::uint32_t> items;
    items.reserve(std::size_t(pauseItemCount(idle)));
    while (idle > 0) {
        const std::uint64_t g = std::min<std::uint64_t>(idle, bcword::MAX_ITEM_GAP);
        items.push_back(std::uint32_t(g) << bcword::GAP_SHIFT | (busB ? bcword::CH_B_A : 0u));
        idle -= g;
    }
    return items;
}

Plan buildPlan(const BcControl &control, const std::vector<BcMessage *> &messages, std::uint32_t repeat)
{
    Plan plan;
    const std::size_t n = messages.size();
    std::vector<bool> merged(n, false);
    std::size_t mergedCount = 0;
    for (std::size_t i = 1; i < n; ++i) {
        merged[i] = isMerged(messages, i);
        mergedCount += merged[i] ? 1 : 0;
    }

    for (std::size_t i = 0; i < n; ++i) {
        const BcMessage *m = messages[i];
        if (merged[i] || firstWord(m) == nullptr)
            continue;
        const BcMessage *next = i + 1 < n && merged[i + 1] ? messages[i + 1] : nullptr;
        const std::uint64_t length = (needsWaitItem(messages, i) ? 1 : 0) + pauseItemCount(extraGap(m))
                                     + 2 * (wordCount(m) + (next ? wordCount(next) : 0));
        if (length > MAX_BLOCK_WORDS) {
            plan.failure = Plan::BLOCK_TOO_LONG;
            plan.failedMessage = int(i);
            plan.failedMerged = next ? int(i + 1) : -1;
            plan.failedWords = length;
            return plan;
        }
        Block block;
        block.message = int(i);
        block.merged = next ? int(i + 1) : -1;
        block.items = messageItems(messages, i, next);
        plan.blocks.push_back(std::move(block));
    }

    plan.frameTime = control.frameTime();
    const std::uint64_t period = control.periodTicks();
    plan.idle = period > plan.frameTime ? period - plan.frameTime : 0;
    if (plan.idle > kMaxIdleTicks) {
        plan.failure = Plan::IDLE_TOO_LONG;
        return plan;
    }
    if (plan.idle > 0 && n > 0)
        plan.idleItems = idleItems(plan.idle, messages.back()->chn);

    plan.entries = std::uint32_t(n - mergedCount + (plan.idle > 0 ? 1 : 0));
    plan.chunks = repeat == 0 ? 1 : (std::uint64_t(repeat) + MAX_REPEAT_PER_CHUNK - 1) / MAX_REPEAT_PER_CHUNK;
    return plan;
}

} // namespace bcframe

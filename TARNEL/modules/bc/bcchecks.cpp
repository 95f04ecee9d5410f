// The frame checks and the timing arithmetic of BcControl.  They read the
// configuration only and keep no state: the window asks them again on every
// refresh.
#include "bccontrol.h"

#include "bcwords.h"
#include "gost.h"

#include <limits>

using zor::device::BcMessage;
using zor::device::wgword;

namespace {

// The word at (isData, index), or null past its list.
const wgword *wordAt(const BcMessage *m, bool isData, int index)
{
    const std::vector<wgword> &list = isData ? m->datawords : m->commandwords;
    if (index < 0 || std::size_t(index) >= list.size())
        return nullptr;
    // The pointer aims into the message's own vector, so it holds only until that list changes.
    return &list[std::size_t(index)];
}

// The command word's data-word count (0 meaning 32); a message that lacks
// the command word has none.
unsigned commandWordCount(const BcMessage *m, std::size_t which)
{
    if (which >= m->commandwords.size())
        return 0;
    return gost::CommandWord(std::uint16_t(m->commandwords[which].co_da)).word_count();
}

bool isRespondingFormat(int format)
{
    // Broadcast receivers stay silent, so these formats end with the controller's last word.
    // MF_BRCST_RT_RT is not among them: its transmitting terminal still answers.
    return format != gost::MF_NONE && format != gost::MF_BRCST_BC_RT && format != gost::MF_BRCST_MODE
           && format != gost::MF_BRCST_MODE_DATA;
}

} // namespace

// Picks a phase number for messagePhase: 1 and 2 are the start and end of the previous message's
// own words, 3 and 4 those of the first response, 5 and 6 those of the second. With COU_AACT and
// wait_1rt set and COU_START_END clear, the gap counts from phase 6.
int gapReference(const BcMessage *message)
{
    const wgword *w = firstWord(message);
    if (w == nullptr)
        return 1;
    const bool fromStart = (w->wg_pw & bcword::COU_START_END) != 0;
    if (!(w->wg_pw & bcword::COU_AACT))
        return fromStart ? 1 : 2;
    if (!message->wait_1rt)
        return fromStart ? 3 : 4;
    return fromStart ? 5 : 6;
}

bool BcControl::bcBroadcastDisabled() const
{
    return common->bc_brcst_dis;
}

bool BcControl::modeCodesDisabled() const
{
    return common->mc_dis;
}

std::uint64_t BcControl::periodTicks() const
{
    const std::uint64_t period = config->full_period();
    // Saturates instead of wrapping: a wrapped product would pass for a short period that the
    // frame overruns.
    if (period > std::numeric_limits<std::uint64_t>::max() / 4)
        return std::numeric_limits<std::uint64_t>::max();
    return period * 4;
}

BcControl::TextSettings BcControl::textSettings() const
{
    TextSettings s;
    // Each of the two values has its own switch, so one may be common while the other is the
    // configuration's own.
    s.minPause = config->min_pause_common ? common->min_pqnc : config->min_pause;
    s.responseTimeout = config->response_timeout_common ? common->resp_tout : config->response_timeout;
    s.broadcastsOff = bcBroadcastDisabled();
    s.modeCodesOff = modeCodesDisabled();
    s.periodTicks = periodTicks();
    return s;
}

bool BcControl::isValidCommandWord(std::uint16_t word) const
{
    const gost::CommandWord cw(word);
    // With broadcasts disabled this address is an ordinary terminal's, and neither broadcast rule
    // below applies.
    const bool broadcast = cw.address() == gost::kBroadcastAddress && !bcBroadcastDisabled();
    // With mode codes disabled a mode command falls through and is judged as a plain data command.
    if (cw.is_mode_command() && !modeCodesDisabled()) {
        const gost::ModeCodeInfo *info = gost::find_mode_code(cw.mode_code());
        if (info == nullptr || cw.transmit() != (info->tr != 0))
            return false;
        return !broadcast || info->broadcast != 0;
    }
    // A broadcast cannot ask for data, since every terminal would answer at once.
    return !(cw.transmit() && broadcast);
}

// Accepts a word only if its gap, counted from the segment's start, is zero or runs out while the
// words before it are still passing. The first data word after one command is at position 1: a gap
// of kWordTicks - 1 passes, kWordTicks fails.
bool BcControl::checkWordPause(const BcMessage *message, bool isData, int index) const
{
    const wgword *w = wordAt(message, isData, index);
    if (w == nullptr)
        return false;
    if (!bcword::countsFromOwnSegmentStart(w->wg_pw))
        return false;
    // Data words follow the command words, so their position counts both lists.
    const std::uint64_t position = std::uint64_t(index) + (isData ? message->commandwords.size() : 0);
    const std::uint64_t gap = bcword::gapOf(w->wg_pw);
    return gap == 0 || gap < position * bcword::kWordTicks;
}

// The result is a set of flags: one word can be in error and remarked on at once. An index past
// the list gives 0, the same as a word with nothing to report.
std::uint8_t BcControl::checkWord(const BcMessage *message, bool isData, int index) const
{
    const wgword *w = wordAt(message, isData, index);
    if (w == nullptr)
        return 0;
    std::uint8_t flags = 0;
    const bool commandSync = (w->co_da & bcword::C_D) != 0;
    const std::uint16_t value = std::uint16_t(w->co_da & bcword::WORD_MASK);

    // A message without a format is free-form: its first data words may be
    // the command words that the data words of the rest describe.
    if (message->format == gost::MF_NONE && isData) {
        // Word 0 must be a valid command. Word 1 may be a second command or already data, so it is
        // tested only when its sync says command.
        if (index == 0 && !(commandSync && isValidCommandWord(value)))
            flags |= FRAME_ERROR;
        else if (index == 1 && commandSync && !isValidCommandWord(value))
            flags |= FRAME_ERROR;
        else if (index >= 2 && commandSync)
            flags |= CODING_REMARK;
    }
    if (((w->wg_pw & bcword::CH_B_A) != 0) != message->chn)
        flags |= FRAME_ERROR;
    // The first word's gap is the pause before the whole message; checkMessage judges it against
    // the previous message.
    if (w != firstWord(message) && !checkWordPause(message, isData, index))
        flags |= FRAME_ERROR;
    if (!isData && !isValidCommandWord(value))
        flags |= FRAME_ERROR;
    // Free-form messages are left out because a command sync can be right among their data words;
    // the block above judges those.
    if (message->format != gost::MF_NONE && commandSync != !isData)
        flags |= CODING_REMARK;
    if (w->co_da & bcword::ET_MASK)
        flags |= CODING_REMARK;
    return flags;
}

// Joins three checks into one set of flags: the shape the format demands, the gap after the
// previous message in the list, and each word by itself.
std::uint8_t BcControl::checkMessage(const BcMessage *message) const
{
    bool ok = true;
    const std::size_t commands = message->commandwords.size();
    const std::size_t data = message->datawords.size();
    // Indexes without a bounds check, so each case must compare the number of commands before it
    // calls this.
    const auto cw = [message](std::size_t i) {
        return gost::CommandWord(std::uint16_t(message->commandwords[i].co_da));
    };
    const auto isMode = [this](gost::CommandWord c) { return c.is_mode_command() && !modeCodesDisabled(); };
    const auto addressAllowed = [this](gost::CommandWord c) {
        return c.address() != gost::kBroadcastAddress || bcBroadcastDisabled();
    };

    switch (message->format) {
    case gost::MF_BC_RT:
    case gost::MF_BRCST_BC_RT:
        ok = commands == 1 && !cw(0).transmit() && !isMode(cw(0)) && data == cw(0).word_count();
        break;
    case gost::MF_RT_BC:
        // The terminal supplies the data, so the message itself holds none.
        ok = commands == 1 && cw(0).transmit() && !isMode(cw(0)) && data == 0 && addressAllowed(cw(0));
        break;
    case gost::MF_RT_RT:
    case gost::MF_BRCST_RT_RT:
        // The receiving command comes first, the transmitting one second. Only the transmitter
        // goes through addressAllowed, as a broadcast transfer has the broadcast address in its
        // receiving command.
        ok = commands == 2 && !cw(0).transmit() && cw(1).transmit() && cw(0).count_field() == cw(1).count_field()
             && cw(0).address() != cw(1).address() && !isMode(cw(0)) && !isMode(cw(1)) && data == 0
             && addressAllowed(cw(1));
        break;
    case gost::MF_MODE:
    case gost::MF_MODE_DATA_TX:
    case gost::MF_BRCST_MODE:
    case gost::MF_MODE_DATA_RX:
    case gost::MF_BRCST_MODE_DATA: {
        // For these two formats the controller sends the data word: the transmit bit must be clear
        // and one data word present. The other three need the bit set and no data word.
        const bool toTerminal = message->format == gost::MF_MODE_DATA_RX || message->format == gost::MF_BRCST_MODE_DATA;
        ok = !modeCodesDisabled() && commands == 1;
        if (ok) {
            const gost::CommandWord c = cw(0);
            const gost::ModeCodeInfo *info = gost::find_mode_code(c.mode_code());
            ok = isValidCommandWord(c.word()) && info != nullptr
                 && (c.address() != gost::kBroadcastAddress || info->broadcast != 0 || bcBroadcastDisabled())
                 && c.transmit() == !toTerminal && data == (toTerminal ? 1u : 0u);
        }
        break;
    }
    default:
        break;
    }
    std::uint8_t flags = ok ? 0 : FRAME_ERROR;

    const int index = indexOf(message);
    // A message outside the configuration's list has no predecessor to measure a gap from.
    if (index >= 0) {
        if (gapOverlapsPrevious(index))
            flags |= FRAME_ERROR;
        const wgword *w = firstWord(message);
        const bool fromSync = w != nullptr && (w->wg_pw & bcword::COU_ESYNC);
        // The minimum is waived for a gap counted from the sync and after a change of bus; the
        // overlap test above is not.
        if (!fromSync && gapBelowMinimum(index, true) && !busChanged(index))
            flags |= FRAME_ERROR;
    }
    for (std::size_t i = 0; i < commands; ++i)
        flags |= checkWord(message, false, int(i));
    for (std::size_t i = 0; i < data; ++i)
        flags |= checkWord(message, true, int(i));
    return flags;
}

// Rebuilds both fields as the message's own settings would give them and compares them whole, so a
// single differing bit asks for detail even where checkWord finds nothing.
bool BcControl::wordNeedsDetail(const BcMessage *message, bool isData, int index) const
{
    const wgword *w = wordAt(message, isData, index);
    if (w == nullptr)
        return false;
    if (checkWord(message, isData, index) != 0)
        return true;

    std::uint32_t plainWg = bcword::WORD_PAUSE | (message->chn ? bcword::CH_B_A : 0u) | bcword::COU_START_END;
    // Only the first word carries the message's gap, so a gap in a later word counts as a
    // difference.
    if (w == firstWord(message))
        plainWg |= (message->gap & 0xFFFFu) << bcword::GAP_SHIFT;

    bool commandSync = !isData;
    if (message->format == gost::MF_NONE && isData) {
        const bool firstIsCommand = !message->datawords.empty() && (message->datawords[0].co_da & bcword::C_D);
        // Either sync is plain here, so the word's own is adopted. If word 0 is data, a command
        // sync on word 1 still counts as a difference.
        if (index == 0 || (index == 1 && firstIsCommand))
            commandSync = (w->co_da & bcword::C_D) != 0;
    }
    const std::uint32_t plainCoDa = (w->co_da & bcword::WORD_MASK) | (commandSync ? bcword::C_D : 0u);
    return w->wg_pw != plainWg || w->co_da != plainCoDa;
}

bool BcControl::wordCountsFromSync(const BcMessage *message, bool isData, int index) const
{
    const wgword *w = wordAt(message, isData, index);
    return w != nullptr && (w->wg_pw & bcword::COU_ESYNC);
}

// One such word anywhere is enough, while checkMessage looks at the first word alone.
bool BcControl::messageCountsFromSync(const BcMessage *message) const
{
    for (const wgword &w : message->commandwords)
        if (w.wg_pw & bcword::COU_ESYNC)
            return true;
    for (const wgword &w : message->datawords)
        if (w.wg_pw & bcword::COU_ESYNC)
            return true;
    return false;
}

// Gives the ticks from the message's start to a phase as numbered by gapReference; 0 means its
// whole length. For MF_RT_RT with wordCount 2, a transmit count of 4 and timeout r, the first
// response takes 5 words: phase 3 is 2 words + r, phase 4 is 7 words + r, phase 5 is 7 words + 2r,
// phase 6 is 8 words + 2r.
std::uint32_t BcControl::messagePhase(const BcMessage *message, int phase) const
{
    const std::uint64_t w = wordCount(message) * bcword::kWordTicks;
    if (phase == 1)
        return 0;
    if (phase == 2 || !isRespondingFormat(message->format))
        return std::uint32_t(w);

    const std::uint64_t r = std::uint64_t(config->response_timeout_gap()) * 4;
    // Starts with the status word; the data words the terminal sends are added to it.
    std::uint64_t n = 1;
    if (message->format == gost::MF_RT_BC)
        n += commandWordCount(message, 0);
    if (message->format == gost::MF_RT_RT || message->format == gost::MF_BRCST_RT_RT)
        n += commandWordCount(message, 1);
    if (message->format == gost::MF_MODE_DATA_TX)
        n += 1;

    const std::uint64_t responseEnd = w + r + n * bcword::kWordTicks;
    // Only MF_RT_RT has a second response, a lone status word; for the others phases 5 and 6 equal
    // phase 4.
    const bool second = message->format == gost::MF_RT_RT;
    switch (phase) {
    case 3:
        return std::uint32_t(w + r);
    case 4:
        return std::uint32_t(responseEnd);
    case 5:
        return std::uint32_t(second ? responseEnd + r : responseEnd);
    default: // 6 and 0
        return std::uint32_t(second ? responseEnd + r + bcword::kWordTicks : responseEnd);
    }
}

std::uint64_t BcControl::frameTime() const
{
    const std::vector<BcMessage *> &list = config->messages;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const BcMessage *p = list[i];
        // The list is cyclic: the last message is followed by message 0, whose gap therefore
        // counts too.
        const BcMessage *q = list[(i + 1) % list.size()];
        const wgword *w = firstWord(q);
        if (w == nullptr)
            continue;
        const bool otherBus = (w->wg_pw & bcword::COU_ALT_SAME) != 0;
        // True for the same bus without COU_ALT_SAME, or the other bus with it: the gap then runs
        // from a phase of p. Otherwise p enters with its whole length and the gap is not added.
        if ((p->chn == q->chn) != otherBus)
            total += messagePhase(p, gapReference(q)) + std::uint64_t(q->gap);
        else
            total += messagePhase(p, 0);
    }
    return total;
}

int BcControl::indexOf(const BcMessage *message) const
{
    const std::vector<BcMessage *> &list = config->messages;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == message)
            return int(i);
    return -1;
}

namespace {

const BcMessage *previousOf(const std::vector<BcMessage *> &list, int index)
{
    // Needs a valid index, hence a list that is not empty. A single message is its own
    // predecessor.
    return list[index == 0 ? list.size() - 1 : std::size_t(index) - 1];
}

bool validIndex(const std::vector<BcMessage *> &list, int index)
{
    return index >= 0 && std::size_t(index) < list.size();
}

} // namespace

std::uint16_t BcControl::minimumGap(int index, bool withMinPause) const
{
    const std::vector<BcMessage *> &list = config->messages;
    if (!validIndex(list, index))
        return 0;
    const BcMessage *prev = previousOf(list, index);
    // What is left of the previous message after the phase the gap counts from: nothing for phase
    // 6, its whole length for phase 1.
    std::uint32_t gap = messagePhase(prev, 0) - messagePhase(prev, gapReference(list[std::size_t(index)]));
    if (withMinPause)
        gap += config->min_pause_gap();
    return std::uint16_t(gap);
}

bool BcControl::gapBelowMinimum(int index, bool withMinPause) const
{
    const std::vector<BcMessage *> &list = config->messages;
    if (!validIndex(list, index))
        return false;
    std::uint64_t g = list[std::size_t(index)]->gap;
    if (index == 0) {
        // Message 0 follows the idle time that fills the period.
        const std::uint64_t period = periodTicks();
        const std::uint64_t frame = frameTime();
        // With a period of 1000, a frame of 900 and a gap of 40, message 0 is judged by 140.
        if (period > frame)
            g += period - frame;
    }
    return g < minimumGap(index, withMinPause);
}

bool BcControl::gapOverlapsPrevious(int index) const
{
    const std::vector<BcMessage *> &list = config->messages;
    if (!validIndex(list, index))
        return false;
    const BcMessage *m = list[std::size_t(index)];
    const wgword *w = firstWord(m);
    if (w == nullptr || !bcword::countsFromOwnSegmentStart(w->wg_pw))
        return false;
    // Idle time at the end of the period already parts message 0 from the last one.
    if (index == 0 && frameTime() < periodTicks())
        return false;
    return m->gap < wordCount(previousOf(list, index)) * bcword::kWordTicks;
}

// Raises a gap too short for its reference to the least that takes effect; a missing message or
// word gives 0.
std::uint32_t BcControl::effectiveGap(int index) const
{
    const std::vector<BcMessage *> &list = config->messages;
    if (!validIndex(list, index))
        return 0;
    const BcMessage *m = list[std::size_t(index)];
    const wgword *w = firstWord(m);
    if (w == nullptr)
        return 0;
    const std::uint32_t wg = w->wg_pw;
    const bool fromStart = wg & bcword::COU_START_END;
    const bool fromResponse = wg & bcword::COU_AACT;
    const bool fromSync = wg & bcword::COU_ESYNC;
    const bool fromOtherBusOverlay = m->overlay && (wg & bcword::COU_ALT_SAME);
    if (fromStart && !fromResponse && !fromSync && !fromOtherBusOverlay) {
        if (index == 0 && frameTime() < periodTicks())
            return m->gap;
        const std::uint64_t d = wordCount(previousOf(list, index)) * bcword::kWordTicks;
        // If the previous words take d = 160 ticks, a gap of 100 becomes 160, 161 becomes 164, and
        // 170 stays.
        if (m->gap < d)
            return std::uint32_t(d);
        if (m->gap < d + 4)
            return std::uint32_t(d + 4);
        return m->gap;
    }
    if (!fromResponse && !fromStart)
        return std::max<std::uint32_t>(m->gap, 4);
    // Reached with COU_AACT whatever COU_START_END says; the lower limit is 8 ticks here, against
    // 4 after the end of the words.
    if (fromResponse)
        return std::max<std::uint32_t>(m->gap, 8);
    return m->gap;
}

bool BcControl::busChanged(int index) const
{
    const std::vector<BcMessage *> &list = config->messages;
    if (!validIndex(list, index))
        return false;
    // Message 0 is compared with the last one, so a list of one message never changes bus.
    return list[std::size_t(index)]->chn != previousOf(list, index)->chn;
}

/*
 * Rewrites the messages of a frame in place so that command words, data words and format agree
 * with each other and with the settings for broadcasts and mode commands. The class of a message
 * is read from its format; a command word is read with commandAt, altered as a copy by the with...
 * helpers and takes effect only when writeCommand stores it. Normalising and converting to a class
 * with a command word start by making sure that word exists, since commandAt indexes without a
 * check. The later functions handle the first word's control bits, the gap and overlays, where a
 * message is judged against its predecessor. There captureState has to run before an edit and
 * applyState after it.
 */
#include "bcmessagerules.h"

#include "mode_codes.h"

#include <algorithm>

using zor::device::BcMessage;
using zor::device::wgword;
using namespace bceditor;

namespace {

// The second command word of a terminal-to-terminal message that lacks one:
// the transmitter after the receiver, with the receiver's count.
void addTransmitter(BcMessage *m, gost::CommandWord cw1)
{
    // The modulo keeps the new address within 0..29, so it is neither 30 nor the broadcast address
    // and differs from the receiver's: 5 gives 6, 29 gives 0, 31 gives 2.
    m->commandwords.push_back(make_command_item(std::uint8_t((cw1.address() + 1) % 30), true, 1,
                                                std::uint8_t(cw1.count_field()), m->chn, false));
}

} // namespace

// Normalisation ------------------------------------------------------------------

BcRuleOutcome BcMessageRules::normaliseBcToRt(BcMessage *m) const
{
    BcRuleOutcome out;
    // An empty message first gets a receive command for address 0, subaddress 1, one word, so the
    // read of command word 0 below has something to index.
    out.changed = addCommand(m, 0, false, 1, 1);
    gost::CommandWord cw = commandAt(m, 0);
    out.changed |= alignBroadcast(m, cw, broadcastsOff_);
    if (!modeCommandsOff_ && cw.is_mode_command()) {
        // A mode command whose data word goes to the terminal; without data
        // words the class would give no format at all and hide the command.
        const bool bc = isBroadcast(m);
        if (m->datawords.empty())
            m->format = bc ? gost::MF_BRCST_MODE : gost::MF_MODE;
        else
            m->format = bc ? gost::MF_BRCST_MODE_DATA : gost::MF_MODE_DATA_RX;
        // Only the format changed here, so this is reported apart from `changed`; the command word
        // itself still holds what alignBroadcast left in it.
        out.reclassed = true;
    }
    return out;
}

BcRuleOutcome BcMessageRules::normaliseRtToBc(BcMessage *m) const
{
    BcRuleOutcome out;
    out.changed = addCommand(m, 0, true, 1, 1);
    gost::CommandWord cw = commandAt(m, 0);
    // The broadcast address names no single terminal that could answer, so a transmit command at
    // 31 moves to 30. With broadcasts off 31 is an ordinary terminal and stays.
    if (!broadcastsOff_ && cw.address() == gost::kBroadcastAddress && !renormalizing_) {
        cw = withAddress(cw, 30);
        writeCommand(m, 0, cw);
        out.changed = true;
    }
    if (!modeCommandsOff_ && cw.is_mode_command()) {
        m->format = gost::MF_MODE;
        out.reclassed = true;
    }
    return out;
}

// Settles the receiver's word first, because a missing transmitter word is derived from it and the
// transmitter's count is then matched to it. A receiver at address 5 with count 4 and no second
// word gets a transmitter at address 6, subaddress 1, count 4.
BcRuleOutcome BcMessageRules::normaliseRtToRt(BcMessage *m) const
{
    BcRuleOutcome out;
    bool changed = addCommand(m, 0, false, 1, 1);
    gost::CommandWord cw1 = commandAt(m, 0);
    changed |= alignBroadcast(m, cw1, broadcastsOff_);
    if (!modeCommandsOff_ && cw1.subaddress() == 0 && !renormalizing_) {
        cw1 = withSubaddress(cw1, 1);
        writeCommand(m, 0, cw1);
        changed = true;
    }
    if (m->commandwords.size() < 2) {
        addTransmitter(m, cw1);
        changed = true;
    }
    gost::CommandWord cw2 = commandAt(m, 1);
    // Both terminals must be told the same length, and the receiver's count wins: receiver 4 and
    // transmitter 7 end as 4 and 4.
    if (cw2.count_field() != cw1.count_field()) {
        cw2 = withCount(cw2, cw1.count_field());
        writeCommand(m, 1, cw2);
        changed = true;
    }
    // Only the receiving side may be a broadcast, so the transmitter is moved off address 31 while
    // alignBroadcast left the receiver there.
    if (!broadcastsOff_ && cw2.address() == gost::kBroadcastAddress && !renormalizing_) {
        cw2 = withAddress(cw2, 30);
        writeCommand(m, 1, cw2);
        changed = true;
    }
    if (!modeCommandsOff_ && cw2.subaddress() == 0 && !renormalizing_) {
        cw2 = withSubaddress(cw2, 1);
        writeCommand(m, 1, cw2);
        changed = true;
    }
    out.changed = changed;
    return out;
}

// Has two separate paths. With mode commands off, the message is only given a data transfer format
// and the method returns, leaving address and broadcast flag to the normalisation of that class.
// With them on, the format's broadcast flag and the address are brought together, as far as the
// mode code permits.
BcRuleOutcome BcMessageRules::normaliseMode(BcMessage *m) const
{
    BcRuleOutcome out;
    out.added = addCommand(m, 0, true, 0, 1);
    out.changed = out.added;
    gost::CommandWord cw = commandAt(m, 0);
    out.shownAddress = int(cw.address());
    if (modeCommandsOff_) {
        // The T/R bit picks the new class: a transmit command becomes terminal to controller, a
        // receive command controller to terminal with its broadcast flag kept.
        if (cw.transmit()) {
            m->format = gost::MF_RT_BC;
        } else {
            gost::MessageClass c = gost::message_class(m->format);
            m->format = c.broadcast ? gost::MF_BRCST_BC_RT : gost::MF_BC_RT;
        }
        out.reclassed = true;
        return out;
    }
    const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code());
    // A code without a table entry does not count as forbidden, the same reading broadcastAllowed
    // uses.
    const bool nobc = mc != nullptr && mc->broadcast == 0;
    if (!broadcastsOff_ && nobc) {
        if (isBroadcast(m))
            out.changed |= setBroadcast(m, false);
        if (cw.address() == gost::kBroadcastAddress && !renormalizing_)
            out.shownAddress = 30;
    } else if (!broadcastsOff_) {
        // When flag and address disagree, a broadcast format wins and pulls the address to 31;
        // otherwise address 31 turns the format into a broadcast. The second step changes nothing
        // for a format that has no broadcast form, because setBroadcast then refuses.
        if (isBroadcast(m) && cw.address() != gost::kBroadcastAddress) {
            cw = withAddress(cw, gost::kBroadcastAddress);
            writeCommand(m, 0, cw);
            out.changed = true;
        } else if (!isBroadcast(m) && cw.address() == gost::kBroadcastAddress) {
            out.changed |= setBroadcast(m, true);
        }
    } else if (isBroadcast(m)) {
        out.changed |= setBroadcast(m, false);
    }
    return out;
}

// Class change ----------------------------------------------------------------------

bool BcMessageRules::convert(BcMessage *m, gost::TransferClass cls, bool modeSubaddress31) const
{
    if ((cls == gost::TC_MODE && modeCommandsOff_) || classOf(m) == cls)
        return false;
    const gost::TransferClass old = classOf(m);
    // Undoes the conversion to no format, which puts the command words in front of the data words.
    // Leading items that still carry the C_D bit move back, at most two for a terminal-to-terminal
    // message and one otherwise; the first item without the bit ends the search. This has to
    // precede addCommand, which would otherwise add a default word in front of them.
    if (old == gost::TC_NONE && cls != gost::TC_NONE && m->commandwords.empty()) {
        const std::size_t most = cls == gost::TC_RT_RT ? 2 : 1;
        while (m->commandwords.size() < most && !m->datawords.empty()
               && (m->datawords.front().co_da & bcword::C_D) != 0) {
            m->commandwords.push_back(m->datawords.front());
            m->datawords.erase(m->datawords.begin());
        }
    }
    const auto keep = [m](std::size_t n) {
        if (m->commandwords.size() > n)
            m->commandwords.resize(n);
    };
    const bool bcAllowed = !broadcastsOff_;
    switch (cls) {
    case gost::TC_NONE:
        m->format = gost::MF_NONE;
        // The items move over unaltered and ahead of the data, so their order and control bits
        // survive and a later conversion can recognise them.
        m->datawords.insert(m->datawords.begin(), m->commandwords.begin(), m->commandwords.end());
        m->commandwords.clear();
        return true;
    case gost::TC_BC_RT: {
        addCommand(m, 0, false, 1, 1);
        keep(1);
        gost::CommandWord cw = commandAt(m, 0);
        cw = withTransmit(cw, false);
        if (cw.is_mode_command())
            cw = withSubaddress(cw, 1);
        // In a mode command the count field holds the mode code, which means nothing as a length,
        // so it restarts at 1. A message without a format takes its length from the words it has:
        // 5 words give 5, 32 give field 0, none gives 1. The other classes keep their count.
        if (old == gost::TC_MODE) {
            cw = withCount(cw, 1);
        } else if (old == gost::TC_NONE) {
            // At most 32: the low five bits of 33 would announce one word
            // and the resize below would drop the other 32.
            const std::size_t n = m->datawords.empty() ? 1 : std::min<std::size_t>(m->datawords.size(), 32);
            cw = withCount(cw, unsigned(n) & 31);
        }
        writeCommand(m, 0, cw);
        // The command word decides the length: missing words are filled with zeros and surplus
        // ones dropped. With count 3 and one data word, two zero words are appended.
        const std::size_t n = cw.word_count();
        while (m->datawords.size() < n)
            m->datawords.push_back(make_data_item(0, m->chn, false));
        m->datawords.resize(n);
        m->format = cw.address() == gost::kBroadcastAddress && bcAllowed ? gost::MF_BRCST_BC_RT : gost::MF_BC_RT;
        return true;
    }
    case gost::TC_RT_BC: {
        addCommand(m, 0, true, 1, 1);
        keep(1);
        gost::CommandWord cw = commandAt(m, 0);
        if (cw.address() == gost::kBroadcastAddress && bcAllowed)
            cw = withAddress(cw, 30);
        cw = withTransmit(cw, true);
        // A subaddress of 0 or 31 would mark a mode command, so both are replaced by 1, whatever
        // the mode command setting is.
        if (cw.subaddress() == 0 || cw.subaddress() > 30)
            cw = withSubaddress(cw, 1);
        writeCommand(m, 0, cw);
        m->datawords.clear();
        m->format = gost::MF_RT_BC;
        return true;
    }
    case gost::TC_RT_RT: {
        addCommand(m, 0, false, 1, 1);
        gost::CommandWord cw1 = commandAt(m, 0);
        if (m->commandwords.size() < 2)
            addTransmitter(m, cw1);
        keep(2);
        gost::CommandWord cw2 = commandAt(m, 1);
        // A terminal cannot be receiver and transmitter of one transfer, so on equal addresses the
        // transmitter takes the next one: both at 12 gives 13, both at 31 gives 2.
        if (cw2.address() == cw1.address())
            cw2 = withAddress(cw2, (cw1.address() + 1) % 30);
        if (cw2.address() == gost::kBroadcastAddress && bcAllowed)
            cw2 = withAddress(cw2, 30);
        cw1 = withTransmit(cw1, false);
        cw2 = withTransmit(cw2, true);
        cw2 = withCount(cw2, cw1.count_field());
        if (cw1.subaddress() == 0 || cw1.subaddress() > 30)
            cw1 = withSubaddress(cw1, 1);
        if (cw2.subaddress() == 0 || cw2.subaddress() > 30)
            cw2 = withSubaddress(cw2, 1);
        writeCommand(m, 0, cw1);
        writeCommand(m, 1, cw2);
        // The transmitting terminal supplies the data, so the message keeps no data words of its
        // own.
        m->datawords.clear();
        m->format = cw1.address() == gost::kBroadcastAddress && bcAllowed ? gost::MF_BRCST_RT_RT : gost::MF_RT_RT;
        return true;
    }
    case gost::TC_MODE: {
        addCommand(m, 0, true, 0, 1);
        keep(1);
        gost::CommandWord cw = commandAt(m, 0);
        // Every new mode command starts as transmit with code 1, which needs no data word. The
        // address is kept, so one at 31 becomes a broadcast where those are on.
        cw = withTransmit(cw, true);
        cw = withSubaddress(cw, modeSubaddress31 ? 31 : 0);
        cw = withCount(cw, 1);
        writeCommand(m, 0, cw);
        m->datawords.clear();
        m->format = cw.address() == gost::kBroadcastAddress && bcAllowed ? gost::MF_BRCST_MODE : gost::MF_MODE;
        return true;
    }
    default:
        return false;
    }
}

// Broadcasts and mode codes ----------------------------------------------------------

bool BcMessageRules::broadcastAllowed(const BcMessage *m) const
{
    if (broadcastsOff_)
        return false;
    // Also true for no message and for one without a command word; past this line word 0 can be
    // read.
    if (m == nullptr || classOf(m) != gost::TC_MODE || m->commandwords.empty())
        return true;
    const gost::ModeCodeInfo *mc = gost::find_mode_code(commandAt(m, 0).mode_code());
    return mc == nullptr || mc->broadcast != 0;
}

bool BcMessageRules::leaveBroadcastAddress(BcMessage *m) const
{
    // Once broadcasts are known to be on, a refusal by broadcastAllowed implies a mode message
    // with a command word, so commandAt below needs no check of its own. The format is not touched
    // here.
    if (broadcastsOff_ || broadcastAllowed(m))
        return false;
    const gost::CommandWord cw = commandAt(m, 0);
    if (cw.address() != gost::kBroadcastAddress || renormalizing_)
        return false;
    writeCommand(m, 0, withAddress(cw, 30));
    return true;
}

void BcMessageRules::chooseModeCode(BcMessage *m, int tableIndex) const
{
    gost::CommandWord cw = commandAt(m, 0);
    const bool bcForm = cw.address() == gost::kBroadcastAddress && !broadcastsOff_;
    if (tableIndex >= 0 && tableIndex < int(gost::kModeCodeCount)) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[tableIndex];
        cw = withTransmit(withCount(cw, e.code), e.tr != 0);
        gost::MessageFormat f = gost::MF_MODE;
        // Codes with bit 4 set, 16 and up, carry one data word, and the entry's direction says who
        // sends it. An entry with code 17 and tr 0 gives the receive form, at address 31 its
        // broadcast form. The transmit form has no broadcast counterpart and stays as it is.
        if ((e.code & 0x10) != 0)
            f = e.tr != 0 ? gost::MF_MODE_DATA_TX : gost::MF_MODE_DATA_RX;
        if (bcForm && f == gost::MF_MODE)
            f = gost::MF_BRCST_MODE;
        else if (bcForm && f == gost::MF_MODE_DATA_RX)
            f = gost::MF_BRCST_MODE_DATA;
        m->format = f;
    } else {
        // For a reserved code the command word is left as it was and only a format without data is
        // set.
        m->format = bcForm ? gost::MF_BRCST_MODE : gost::MF_MODE;
    }
    writeCommand(m, 0, cw);
}

void BcMessageRules::setBroadcastFormat(BcMessage *m, bool b)
{
    const gost::CommandWord cw = commandAt(m, 0);
    const gost::MessageClass old = gost::message_class(m->format);
    const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code());
    const bool mode = m->format == gost::MF_MODE || m->format == gost::MF_BRCST_MODE;
    // A code that is not in the table, or whose T/R bit contradicts its entry, keeps a plain mode
    // format. The general branch would derive a data word from the code's bits and could change
    // the format to one with data.
    if (mode && (mc == nullptr || (mc->tr != 0) != cw.transmit())) {
        m->format = b ? gost::MF_BRCST_MODE : gost::MF_MODE;
    } else {
        gost::MessageClass c;
        c.set(old.transfer, b, cw.mode_has_data_word(), cw.transmit());
        m->format = gost::message_format(c);
    }
}

// Words ------------------------------------------------------------------------------

int BcMessageRules::expectedDataWords(const BcMessage *m)
{
    if (m == nullptr)
        return 0;
    // Counts only the words the controller sends itself; where a terminal transmits, the result is
    // 0.
    switch (m->format) {
    case gost::MF_BC_RT:
    case gost::MF_BRCST_BC_RT:
        return m->commandwords.empty() ? 0 : int(commandAt(m, 0).word_count());
    case gost::MF_MODE_DATA_RX:
    case gost::MF_BRCST_MODE_DATA:
        return 1;
    default:
        return 0;
    }
}

void BcMessageRules::setCount(BcMessage *m, int n)
{
    // 32 becomes 0 and 33 becomes 1. Writing up to two words keeps receiver and transmitter of a
    // terminal-to-terminal message equal, and a message without command words is left alone.
    const unsigned field = unsigned(n) % 32;
    for (std::size_t k = 0; k < std::min<std::size_t>(2, m->commandwords.size()); ++k)
        writeCommand(m, k, withCount(commandAt(m, k), field));
}

void BcMessageRules::setRawCommand(BcMessage *m, std::uint16_t v)
{
    // The mask 0x041F covers T/R (bit 10) and the low five bits. Word 0x2822 with v = 0xFC05
    // becomes 0x2C25: address 5 and subaddress 1 stay, T/R turns to transmit and the count to 5.
    // The message must have a command word.
    const std::uint16_t kept = commandAt(m, 0).word() & ~0x041Fu;
    writeCommand(m, 0, gost::CommandWord(std::uint16_t(kept | (v & 0x041Fu))));
}

// `values` is indexed by position in the whole list: growing from 3 to 5 words reads values[3] and
// values[4], so it must hold n entries. Existing words are not overwritten, and when nothing is
// added `values` is not read.
void BcMessageRules::resizeDataWords(BcMessage *m, std::size_t n, const std::uint16_t *values)
{
    const std::size_t size = m->datawords.size();
    if (n > size) {
        for (std::size_t i = size; i < n; ++i) {
            // Only a data word that opens a message without command words is its first word, and
            // only that one is counted from the end of the previous segment.
            const bool fromEnd = i == 0 && m->commandwords.empty();
            m->datawords.push_back(make_data_item(values[i], m->chn, fromEnd));
        }
    } else {
        m->datawords.resize(n);
    }
}

// Bus, overlay, timing -----------------------------------------------------------------

void BcMessageRules::setBus(BcMessage *m, bool busB)
{
    m->chn = busB;
    for (std::vector<wgword> *words : {&m->commandwords, &m->datawords})
        for (wgword &w : *words)
            w.wg_pw = busB ? (w.wg_pw | bcword::CH_B_A) : (w.wg_pw & ~bcword::CH_B_A);
}

// Has to run while both messages still have their old buses, just before one of them changes: the
// bit is compared with the present state and then turned for the coming one. Run afterwards, a bit
// that had agreed would seem to disagree and be left alone.
bool BcMessageRules::followBusChange(BcMessage *msg, const BcMessage *before)
{
    wgword *first = msg->first_word();
    if (first == nullptr)
        return false;
    const bool bit = (first->wg_pw & bcword::COU_ALT_SAME) != 0;
    if (bit != (msg->chn != before->chn))
        return false;
    first->wg_pw ^= bcword::COU_ALT_SAME;
    return true;
}

bool BcMessageRules::overlayAllowed(const std::vector<BcMessage *> &messages, int i)
{
    const int count = int(messages.size());
    if (i <= 0 || i >= count)
        return false;
    const BcMessage *m = messages[std::size_t(i)];
    const BcMessage *prev = messages[std::size_t(i - 1)];
    const bool nextOverlays = i + 1 < count && messages[std::size_t(i + 1)]->overlay;
    return m->chn != prev->chn && !prev->overlay && !nextOverlays;
}

std::vector<int> BcMessageRules::clearOverlayChain(const std::vector<BcMessage *> &messages, int from)
{
    std::vector<int> cleared;
    // Going upwards, each row sees what was already cleared before it. With `from` 2, rows 3 to 5
    // overlaying and the buses alternating, row 3 stays, row 4 is cleared for following an
    // overlay, and row 5 stays because row 4 no longer is one. `from` must not be negative, since
    // row j - 1 is read.
    for (int j = from + 1; j < int(messages.size()); ++j) {
        BcMessage *m = messages[std::size_t(j)];
        const BcMessage *prev = messages[std::size_t(j - 1)];
        if (m->overlay && (prev->chn == m->chn || prev->overlay)) {
            m->overlay = false;
            cleared.push_back(j);
        }
    }
    return cleared;
}

wgword *BcMessageRules::prepareTiming(BcMessage *m, const BcMessage *prev)
{
    wgword *first = m->first_word();
    if (first == nullptr)
        return nullptr;
    const bool busDiffers = m->chn != prev->chn;
    // These bits are set whatever they were before, unlike in applyState, which respects a
    // bus-change bit that already disagreed.
    first->wg_pw &= ~bcword::COU_AACT;
    first->wg_pw = busDiffers ? (first->wg_pw | bcword::COU_ALT_SAME) : (first->wg_pw & ~bcword::COU_ALT_SAME);
    first->wg_pw |= bcword::COU_START_END;
    return first;
}

std::uint32_t BcMessageRules::correctedGap(const BcMessage *m, const BcMessage *prev, bool first,
                                           std::uint32_t minimumGap, std::uint64_t idleCredit)
{
    if (m->overlay && m->chn != prev->chn)
        return 0;
    // Uses the gap the message still has, so it must be called before storeGap. With gap 100 and
    // minimum 550, a credit of 500 gives 0 and a credit of 400 gives 550.
    if (first && idleCredit > 0 && std::uint64_t(m->gap) + idleCredit >= minimumGap)
        return 0;
    return minimumGap;
}

// The gap exists twice, in the message and in its first word, and both are written together; a
// message without words only gets the first.
void BcMessageRules::storeGap(BcMessage *m, std::uint32_t gap)
{
    m->gap = gap;
    if (wgword *first = m->first_word())
        first->wg_pw = (first->wg_pw & ~bcword::GAP_MASK) | (gap << bcword::GAP_SHIFT);
}

// Neighbour rules ------------------------------------------------------------------------

NeighbourState BcMessageRules::captureState(const BcMessage *m, const BcMessage *prev, std::uint64_t idleCredit,
                                            std::uint16_t minimumGap)
{
    NeighbourState s{false, false, false};
    // A sum that would overflow 64 bits counts as reaching the minimum; without the first test it
    // would wrap to a small number and look too short.
    s.gapOk = idleCredit > UINT64_MAX - m->gap || std::uint64_t(m->gap) + idleCredit >= minimumGap;
    // Without a first word the bus bit counts as not matching and the wait case as absent.
    if (const wgword *w = firstWord(m)) {
        s.busBitOk = ((w->wg_pw & bcword::COU_ALT_SAME) != 0) == (m->chn != prev->chn);
        s.waitCase = prev->format == gost::MF_RT_RT && (w->wg_pw & bcword::COU_AACT) != 0;
    }
    return s;
}

bool BcMessageRules::applyState(BcMessage *m, const BcMessage *prev, const NeighbourState &s,
                                const std::function<std::uint16_t()> &minimumGap,
                                const std::function<std::uint64_t()> &idleCredit)
{
    wgword *first = m->first_word();
    if (first == nullptr)
        return false;
    const bool busChanges = m->chn != prev->chn;
    std::uint32_t &w = first->wg_pw;
    bool changed = false;
    // The bit follows the buses only if it did so before the edit; a deliberate mismatch is kept.
    // `w` refers to the word inside the message, so the callbacks below already see the new bit.
    if (s.busBitOk && ((w & bcword::COU_ALT_SAME) != 0) != busChanges) {
        w = busChanges ? (w | bcword::COU_ALT_SAME) : (w & ~bcword::COU_ALT_SAME);
        changed = true;
    }
    // While the bit still contradicts the buses, the wait flag and the gap are left alone too.
    if (((w & bcword::COU_ALT_SAME) != 0) == busChanges) {
        if ((w & bcword::COU_AACT) != 0 && prev->format == gost::MF_RT_RT) {
            // The flag is switched on only when the edit created the wait case. If the case
            // existed before and the flag was off, it stays off.
            if (!s.waitCase && !m->wait_1rt) {
                m->wait_1rt = true;
                changed = true;
            }
        } else if (m->wait_1rt) {
            m->wait_1rt = false;
            changed = true;
        }
        // A gap that was too short before the edit stays so, and one that sufficed is only ever
        // raised: with minimum 100 and no credit, 40 becomes 100 while 120 stays.
        if (s.gapOk) {
            const std::uint16_t g = minimumGap();
            const std::uint64_t credit = idleCredit();
            const bool covered = credit > UINT64_MAX - m->gap;
            if (!covered && std::uint64_t(m->gap) + credit < g) {
                m->gap = g;
                // The gap occupies the upper 16 bits of the word; the mask keeps the control bits
                // below, including the bus-change bit just set.
                w = (w & 0xFFFFu) | (std::uint32_t(g) << 16);
                changed = true;
            }
        }
    }
    return changed;
}

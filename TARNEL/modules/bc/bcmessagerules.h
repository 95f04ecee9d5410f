#pragma once

// The message editor's rules, apart from its widgets: how a message of the
// frame is converted between classes, brought in line with the module's
// current settings when it is shown, and rewritten by the editor's edits.
// The window shows what these leave in the message and refreshes the list.

#include "bc_message.h"
#include "bcwords.h"
#include "gost_formats.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace bceditor {

using zor::device::BcMessage;

// The data words the editor's buffer shows and writes back.
constexpr std::size_t kMaxShownWords = 64;

// The message's class (the index of cbxFormat): TC_NONE for no format.
inline gost::TransferClass classOf(const BcMessage *m)
{
    return gost::TransferClass(gost::message_class(m->format).transfer);
}

// The section of a message's words: its command words or its data words
// (the values the editor's current word has always stored).
enum class WordSection { Command = 0, Data = 1 };

inline bool isBroadcast(const BcMessage *m)
{
    return gost::message_class(m->format).broadcast;
}

// The message's format with the broadcast flag b; false when nothing
// changed.  A class that has no broadcast form keeps its format rather than
// lose it.
inline bool setBroadcast(BcMessage *m, bool b)
{
    gost::MessageClass c = gost::message_class(m->format);
    if (c.broadcast == b)
        return false;
    c.broadcast = b;
    const gost::MessageFormat f = gost::message_format(c);
    if (f == gost::MF_NONE)
        return false;
    m->format = f;
    return true;
}

inline gost::CommandWord commandAt(const BcMessage *m, std::size_t k)
{
    return gost::CommandWord(std::uint16_t(m->commandwords[k].co_da & bcword::WORD_MASK));
}

// Stores a command word into its item's bits 0..15, the control bits above
// kept.
inline void writeCommand(BcMessage *m, std::size_t k, gost::CommandWord cw)
{
    std::uint32_t &co_da = m->commandwords[k].co_da;
    co_da = (co_da & ~bcword::WORD_MASK) | cw.word();
}

// Appends a command item (counted from the end of the previous segment) to
// a message that has none; true when it did.
inline bool addCommand(BcMessage *m, unsigned rt, bool tx, unsigned sa, unsigned count)
{
    if (!m->commandwords.empty())
        return false;
    m->commandwords.push_back(
        make_command_item(std::uint8_t(rt), tx, std::uint8_t(sa), std::uint8_t(count), m->chn, true));
    return true;
}

inline gost::CommandWord withAddress(gost::CommandWord cw, unsigned rt)
{
    return gost::CommandWord(std::uint16_t((cw.word() & 0x07FFu) | ((rt & 31u) << 11)));
}
inline gost::CommandWord withTransmit(gost::CommandWord cw, bool tx)
{
    return gost::CommandWord(std::uint16_t((cw.word() & ~0x0400u) | (tx ? 0x0400u : 0u)));
}
inline gost::CommandWord withSubaddress(gost::CommandWord cw, unsigned sa)
{
    return gost::CommandWord(std::uint16_t((cw.word() & ~0x03E0u) | ((sa & 31u) << 5)));
}
inline gost::CommandWord withCount(gost::CommandWord cw, unsigned n)
{
    return gost::CommandWord(std::uint16_t((cw.word() & ~0x001Fu) | (n & 31u)));
}

// Brings a message sent to terminals in line with itself: no broadcast where
// broadcasts are off, a broadcast always to address 31, address 31 a
// broadcast where they are on.  `cw` is the first command word, rewritten
// when its address changes; true when anything changed.
inline bool alignBroadcast(BcMessage *m, gost::CommandWord &cw, bool broadcastsOff)
{
    bool changed = false;
    if (isBroadcast(m) && broadcastsOff)
        changed |= setBroadcast(m, false);
    if (isBroadcast(m) && cw.address() != gost::kBroadcastAddress) {
        cw = withAddress(cw, gost::kBroadcastAddress);
        writeCommand(m, 0, cw);
        changed = true;
    }
    if (!isBroadcast(m) && !broadcastsOff && cw.address() == gost::kBroadcastAddress)
        changed |= setBroadcast(m, true);
    return changed;
}

} // namespace bceditor

// How a message stands towards the one before it (the last one for the
// first message, since the frame repeats).
struct NeighbourState
{
    bool busBitOk = true;  // its first word's bus-change bit matches the buses
    bool gapOk = true;     // its gap, with the idle credit, reaches the minimum
    bool waitCase = false; // it follows a terminal-to-terminal message and waits
};

// What one normalisation did to the message it was given.
struct BcRuleOutcome
{
    bool added = false;     // a command word was added to a message without one
    bool changed = false;   // the message was rewritten (the addition included)
    bool reclassed = false; // it is now a message of another class
    // Mode commands: the address the editor shows, 30 for a broadcast
    // address the message may not keep (the word is rewritten later, by
    // leaveBroadcastAddress), else the word's address before the rules ran.
    int shownAddress = -1;
};

// The rules under one state of the common settings.  A value class: the
// window makes one from its copies of the settings for each use.
class BcMessageRules
{
public:
    using BcMessage = zor::device::BcMessage;

    // broadcastsOff: address 31 is an ordinary terminal; modeCommandsOff:
    // subaddresses 0 and 31 are ordinary ones; renormalizing: every message
    // is being checked again after the settings changed, and the rules do
    // not replace address 31 by 30 or subaddress 0 by 1 meanwhile.
    BcMessageRules(bool broadcastsOff, bool modeCommandsOff, bool renormalizing = false)
        : broadcastsOff_(broadcastsOff), modeCommandsOff_(modeCommandsOff), renormalizing_(renormalizing)
    {}

    // Normalisation of a message of its class when it is shown.  A message
    // that becomes another class is shown again as that class.
    BcRuleOutcome normaliseBcToRt(BcMessage *m) const;
    BcRuleOutcome normaliseRtToBc(BcMessage *m) const;
    BcRuleOutcome normaliseRtToRt(BcMessage *m) const;
    BcRuleOutcome normaliseMode(BcMessage *m) const;

    // Rewrites m as a message of class cls; false when nothing was done (a
    // mode command where they are off, or m is of that class already).
    // modeSubaddress31: a new mode command takes subaddress 31, not 0.
    bool convert(BcMessage *m, gost::TransferClass cls, bool modeSubaddress31) const;

    // A mode command whose code may not be broadcast: true when it was at
    // the broadcast address and was moved to 30.
    bool leaveBroadcastAddress(BcMessage *m) const;
    // The mode command or broadcast switch may be used: false only for a
    // mode command whose code has a table entry that forbids broadcasts.
    bool broadcastAllowed(const BcMessage *m) const;

    // The mode code of table entry `tableIndex` chosen in the menu, any
    // other index a reserved code: the first command word's code, direction
    // and the message's format.  m has a command word.
    void chooseModeCode(BcMessage *m, int tableIndex) const;

    // The data words the first command word announces: the count of a
    // message to terminals (0 meaning 32), 1 for a mode command with a data
    // word to the terminal, 0 otherwise and for no message.
    static int expectedDataWords(const BcMessage *m);

    // After the broadcast switch rewrote the first command word's address:
    // the format of the message's class with the broadcast flag b.
    static void setBroadcastFormat(BcMessage *m, bool b);
    // The count field n (32 stored as 0) into the first two command words.
    static void setCount(BcMessage *m, int n);
    // The first command word takes T/R and bits 4..0 from v, its address
    // and subaddress kept.
    static void setRawCommand(BcMessage *m, std::uint16_t v);
    // Grows the data words to n, new ones with the values of `values`, or
    // drops those beyond n.
    static void resizeDataWords(BcMessage *m, std::size_t n, const std::uint16_t *values);

    // The message's bus and every word's bus bit.
    static void setBus(BcMessage *m, bool busB);
    // A first word's bus-change bit that agreed with the buses of msg and
    // `before` is turned over; false when it did not agree (the operator set
    // it so) or msg has no words.
    static bool followBusChange(BcMessage *msg, const BcMessage *before);

    // Whether message i may overlay its predecessor: not the first, on the
    // other bus, and neither its predecessor nor its successor overlays.
    static bool overlayAllowed(const std::vector<zor::device::BcMessage *> &messages, int i);
    // Clears the overlay of every message after `from` that follows one on
    // its own bus or an overlaying one; the rows it cleared.
    static std::vector<int> clearOverlayChain(const std::vector<zor::device::BcMessage *> &messages, int from);

    // The timing correction of a message's first word: counted from the
    // start of the previous segment, on the bus that differs or not; null
    // for a message without words.  The window then takes the minimum gap
    // of the words as they now are and stores correctedGap.
    static zor::device::wgword *prepareTiming(BcMessage *m, const BcMessage *prev);
    // 0 for a message that overlays one on the other bus; else the minimum,
    // or 0 for the first message when its idle credit covers the minimum.
    static std::uint32_t correctedGap(const BcMessage *m, const BcMessage *prev, bool first, std::uint32_t minimumGap,
                                      std::uint64_t idleCredit);
    // The message's gap and its first word's gap field.
    static void storeGap(BcMessage *m, std::uint32_t gap);

    // The neighbour rules: how m stands towards its predecessor prev, with
    // its idle credit and minimum gap.
    static NeighbourState captureState(const BcMessage *m, const BcMessage *prev, std::uint64_t idleCredit,
                                       std::uint16_t minimumGap);
    // Restores the rules s says m kept before an edit: its bus-change bit,
    // its wait flag and a gap that reaches the minimum; true when anything
    // changed.  The minimum and the credit are asked for after the bits are
    // set, since they depend on them.
    static bool applyState(BcMessage *m, const BcMessage *prev, const NeighbourState &s,
                           const std::function<std::uint16_t()> &minimumGap,
                           const std::function<std::uint64_t()> &idleCredit);

private:
    bool broadcastsOff_;
    bool modeCommandsOff_;
    bool renormalizing_;
};

#pragma once

// What the message editor's two files share: the command-word field edits
// on a message's words, the class and broadcast flag of a message, and the
// editor's texts.

#include "bc_message.h"
#include "bcwords.h"
#include "gost_formats.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class Num5BitEdit;

namespace bceditor {

using zor::device::BcMessage;

// The data words the editor's buffer shows and writes back.
constexpr std::size_t kMaxShownWords = 64;

// Counts a fill or an editor action for its scope: the list buttons wait,
// since a pause inside it (a box, the layout settling) delivers clicks.
class EditorScope
{
public:
    explicit EditorScope(int &depth) : depth_(depth) { ++depth_; }
    ~EditorScope() { --depth_; }
    EditorScope(const EditorScope &) = delete;
    EditorScope &operator=(const EditorScope &) = delete;

private:
    int &depth_;
};

// The message's class (the index of cbxFormat): 0 for no format.
inline int classOf(const BcMessage *m)
{
    return gost::message_class(m->format).transfer;
}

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
    if (isBroadcast(m) && cw.address() != gost::BROADCAST_ADDRESS) {
        cw = withAddress(cw, gost::BROADCAST_ADDRESS);
        writeCommand(m, 0, cw);
        changed = true;
    }
    if (!isBroadcast(m) && !broadcastsOff && cw.address() == gost::BROADCAST_ADDRESS)
        changed |= setBroadcast(m, true);
    return changed;
}

// The count field as two decimal digits ("(Код: 05)").
inline QString countText(gost::CommandWord cw)
{
    return QStringLiteral("%1").arg(cw.count_field(), 2, 10, QLatin1Char('0'));
}

inline QString reservedText()
{
    return QStringLiteral("Резерв");
}
inline QString dataWordText()
{
    return QStringLiteral("Слово данных %1");
}
inline QString commandWordText()
{
    return QStringLiteral("Командное слово");
}

// Shows v in a number editor whose range is widened to take it.
void showNumber(Num5BitEdit *edit, int v);

} // namespace bceditor

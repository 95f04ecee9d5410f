/*
 * Translates between a format number, its class and the fields of a command. Properties of a
 * number come from one constant table, while the way back to a number goes through a switch on the
 * class or through flags used as an index. Nothing is stored between calls, and numbers outside
 * the table are caught before it is indexed.
 */
#include "gost_formats.h"

namespace gost {

namespace {

// A row is found by its position, so the row order must match the numbers of MessageFormat.
struct FormatRow
{
    MessageClass cls;
    int parts;
    bool data_words;
    int sender;
    int kind;
};

// One row per format 0..10.
constexpr FormatRow kFormats[kMessageFormatCount] = {
    //  transfer   brcst  mdata  rt_sends  parts data   sender         kind
    {{TC_NONE, false, false, true}, 1, true, DS_NONE, DK_INVALID},           // 0
    {{TC_BC_RT, false, false, true}, 2, true, DS_CONTROLLER, DK_FROM_COUNT}, // 1
    {{TC_RT_BC, false, false, true}, 2, true, DS_TERMINAL, DK_FROM_COUNT},   // 2
    {{TC_RT_RT, false, false, true}, 3, true, DS_TERMINAL, DK_FROM_COUNT},   // 3
    {{TC_MODE, false, false, true}, 2, false, DS_NONE, DK_NONE},             // 4
    {{TC_MODE, false, true, true}, 2, true, DS_TERMINAL, DK_ONE},            // 5
    {{TC_MODE, false, true, false}, 2, true, DS_CONTROLLER, DK_ONE},         // 6
    {{TC_BC_RT, true, false, true}, 1, true, DS_CONTROLLER, DK_FROM_COUNT},  // 7
    {{TC_RT_RT, true, false, true}, 2, true, DS_TERMINAL, DK_FROM_COUNT},    // 8
    {{TC_MODE, true, false, true}, 1, false, DS_NONE, DK_NONE},              // 9
    {{TC_MODE, true, true, false}, 1, true, DS_CONTROLLER, DK_ONE},          // 10
};

bool in_table(int format)
{
    // Unlike is_valid_format this accepts 0, which has a row of its own.
    return format >= 0 && format < kMessageFormatCount;
}

} // namespace

bool is_valid_format(int format)
{
    return format >= 1 && format <= 10;
}

void MessageClass::set(int transfer_class, bool is_broadcast, bool has_mode_data, bool terminal_sends)
{
    transfer = transfer_class;
    broadcast = is_broadcast;
    mode_data = has_mode_data;
    rt_sends = terminal_sends;
}

MessageClass MessageClass::from_command(int transfer_class, CommandWord cw, bool is_broadcast)
{
    const unsigned code = cw.mode_code();
    MessageClass c;
    // The low five bits are read as a mode code whatever the transfer class; message_format uses
    // the result only for TC_MODE. Code 17 has bit 4 set and is received by the terminal, so
    // without broadcast it leads to MF_MODE_DATA_RX.
    c.set(transfer_class, is_broadcast, cw.mode_has_data_word(), !(code == 17 || code == 20 || code == 21));
    return c;
}

MessageFormat message_format(const MessageClass &cls)
{
    switch (cls.transfer) {
    case TC_BC_RT:
        return cls.broadcast ? MF_BRCST_BC_RT : MF_BC_RT;
    case TC_RT_BC:
        // A terminal cannot answer a broadcast.
        return cls.broadcast ? MF_NONE : MF_RT_BC;
    case TC_RT_RT:
        return cls.broadcast ? MF_BRCST_RT_RT : MF_RT_RT;
    case TC_MODE:
        if (cls.mode_data) {
            if (cls.rt_sends)
                return cls.broadcast ? MF_NONE : MF_MODE_DATA_TX;
            return cls.broadcast ? MF_BRCST_MODE_DATA : MF_MODE_DATA_RX;
        }
        if (cls.rt_sends)
            return cls.broadcast ? MF_BRCST_MODE : MF_MODE;
        // Without a data word only rt_sends true, the default, names a format.
        return MF_NONE;
    default:
        return MF_NONE;
    }
}

MessageClass message_class(int format)
{
    if (!is_valid_format(format))
        return MessageClass{};
    return kFormats[format].cls;
}

MessageFormat format_from_fields(bool transmit, bool broadcast, bool mode, bool mode_data, bool second_cw)
{
    // The index is 4 for transmit, 2 for broadcast and 1 for the mode data word: transmit with
    // data but no broadcast is 5, MF_MODE_DATA_TX.
    static constexpr MessageFormat kModeRow[8] = {
        MF_NONE, MF_MODE_DATA_RX, MF_NONE, MF_BRCST_MODE_DATA, MF_MODE, MF_MODE_DATA_TX, MF_BRCST_MODE, MF_NONE,
    };
    // Here the lowest bit is the second command word. When it is set, transmit makes no
    // difference: entries 1 and 5 agree, as do 3 and 7.
    static constexpr MessageFormat kTransferRow[8] = {
        MF_BC_RT, MF_RT_RT, MF_BRCST_BC_RT, MF_BRCST_RT_RT, MF_RT_BC, MF_RT_RT, MF_NONE, MF_BRCST_RT_RT,
    };
    const int high = 4 * int(transmit) + 2 * int(broadcast);
    if (mode)
        return second_cw ? MF_NONE : kModeRow[high + int(mode_data)];
    return kTransferRow[high + int(second_cw)];
}

int part_count(int format)
{
    return in_table(format) ? kFormats[format].parts : 0;
}

bool has_part(int format, int part)
{
    // Format 0 has a part count of 1, but its single part is numbered 0, so the range test below
    // would give the wrong answer for it.
    if (format == MF_NONE)
        return part == 0;
    return part >= 1 && part <= 3 && part <= part_count(format);
}

bool has_data_words(int format)
{
    // Format 0 answers true here although data_word_count gives 0 for it.
    return in_table(format) && kFormats[format].data_words;
}

int data_sender(int format)
{
    return in_table(format) ? kFormats[format].sender : DS_NONE;
}

int data_kind(int format)
{
    return in_table(format) ? kFormats[format].kind : DK_INVALID;
}

int data_word_count(int format, CommandWord cw)
{
    const int kind = data_kind(format);
    // DK_FROM_COUNT has the value 2 and must be caught before the return below, which passes
    // DK_NONE and DK_ONE on as the counts 0 and 1. Format 1 with count field 0 gives 32; format 5
    // gives 1 whatever the word holds.
    if (kind == DK_FROM_COUNT)
        return int(cw.word_count());
    // No defined count for format 0 or a number that is no format: give 0
    // rather than a negative number that a caller could take for a size.
    return kind < 0 ? 0 : kind;
}

} // namespace gost

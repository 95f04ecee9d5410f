#pragma once
// The ten message formats of the GOST form of the bus and their properties.
//
// A format is stored as its number (for example in a bus-controller message of
// the configuration file), so every function here accepts any number and gives
// a defined answer for numbers outside 0..10.  Plain C++, no Qt.

#include "command_word.h"

namespace gost {

enum MessageFormat : int {
    MF_NONE = 0,             // no valid format
    MF_BC_RT = 1,            // bus controller to terminal
    MF_RT_BC = 2,            // terminal to bus controller
    MF_RT_RT = 3,            // terminal to terminal
    MF_MODE = 4,             // mode command without data word
    MF_MODE_DATA_TX = 5,     // mode command, data word from the terminal
    MF_MODE_DATA_RX = 6,     // mode command, data word to the terminal
    MF_BRCST_BC_RT = 7,      // broadcast, bus controller to terminals
    MF_BRCST_RT_RT = 8,      // broadcast, terminal to terminals
    MF_BRCST_MODE = 9,       // broadcast mode command without data word
    MF_BRCST_MODE_DATA = 10, // broadcast mode command with data word
};

constexpr int kMessageFormatCount = 11; // 0..10

// Transfer classes of a message.
enum TransferClass : int {
    TC_NONE = 0,
    TC_BC_RT = 1,
    TC_RT_BC = 2,
    TC_RT_RT = 3,
    TC_MODE = 4,
};

// Who sends the data words of a message (data_sender).
enum DataSender : int {
    DS_NONE = 0,
    DS_CONTROLLER = 1,
    DS_TERMINAL = 2,
};

// How many data words a message has (data_kind).
enum DataKind : int {
    DK_INVALID = -1,   // format 0 or not a format
    DK_NONE = 0,       // no data words
    DK_ONE = 1,        // exactly one (mode command with data word)
    DK_FROM_COUNT = 2, // the command word's count field
};

// True for 1..10.
bool is_valid_format(int format);

// A format taken apart.
struct MessageClass
{
    int transfer = TC_NONE; // TransferClass, 0..4
    bool broadcast = false;
    bool mode_data = false; // the mode command carries a data word
    bool rt_sends = true;   // the terminal sends the data (false: receives it)

    void set(int transfer_class, bool is_broadcast, bool has_mode_data, bool terminal_sends);

    // Transfer class and broadcast as given; mode data := bit 4 of the command
    // word; the terminal receives the data only for mode codes 17, 20 and 21.
    static MessageClass from_command(int transfer_class, CommandWord cw, bool is_broadcast);

    friend bool operator==(const MessageClass &a, const MessageClass &b)
    {
        return a.transfer == b.transfer && a.broadcast == b.broadcast && a.mode_data == b.mode_data
               && a.rt_sends == b.rt_sends;
    }
    friend bool operator!=(const MessageClass &a, const MessageClass &b) { return !(a == b); }
};

// The format of a class; combinations that are no format give MF_NONE.
MessageFormat message_format(const MessageClass &cls);

// The class of a format; formats outside 1..10 give class 0, not broadcast,
// no mode data word, terminal sends.
MessageClass message_class(int format);

// The format from the fields of a command (second_cw: a second command word
// follows, as in a terminal-to-terminal transfer).  Mode command together with
// a second command word, and the combinations the bus does not define, give
// MF_NONE.  The caller checks a mode command's broadcast and direction
// against the mode-code table.
MessageFormat format_from_fields(bool transmit, bool broadcast, bool mode, bool mode_data, bool second_cw);

// Number of stretches of a message separated by a terminal's response:
// 1 for 0, 7, 9, 10; 2 for 1, 2, 4, 5, 6, 8; 3 for 3; 0 for anything else.
int part_count(int format);

// Format 0 has only part 0; a valid format has parts 1..part_count.
bool has_part(int format, int part);

// False for 4 and 9 and for anything outside 0..10; true otherwise.
bool has_data_words(int format);

// DS_CONTROLLER for 1, 6, 7, 10; DS_TERMINAL for 2, 3, 5, 8; DS_NONE otherwise.
int data_sender(int format);

// DK_FROM_COUNT for 1, 2, 3, 7, 8; DK_ONE for 5, 6, 10; DK_NONE for 4, 9;
// DK_INVALID for anything else.
int data_kind(int format);

// Number of data words a message of this format carries with this command
// word: the count field (0 meaning 32) where the format takes it from the
// command word, 1 or 0 where it is fixed.  Always 0..32: a format without a
// defined count (0, or not a format) gives 0, so the result is safe to use as
// a size; tell such formats apart with data_kind() < 0.
int data_word_count(int format, CommandWord cw);

} // namespace gost

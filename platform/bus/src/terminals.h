/*
 * The simulated remote terminals.
 *
 * A terminal whose rtena bit is set takes every command addressed to it from
 * the runs of contiguous words it hears (a run ends where a pause of a bit
 * time or more follows).  A run that begins with a clean command-sync word is
 * a command: its first word, or for a receive command followed by a transmit
 * command (neither a mode command) a transfer between two terminals.  The
 * terminal answers from its descriptor for the subaddress (or, for
 * subaddresses 0 and 31 unless mode commands are off in rt_bm_rules, for the
 * mode code) and the direction:
 *   w0  the status word's wg_pw: its gap (ticks, at least 4) after the command's end;
 *   w1  the status word's co_da (value and error injection);
 *   w2  rt_des flags;  w3  the data block (a word-count mask first when flag 16 is set;
 *       0 names none: no mask and no data words).
 * Flag 16 alone says whether a mask word heads the block, as the module reads
 * it: the terminal takes the descriptor as written.
 * A receive command whose data words do not arrive complete and clean, and a
 * transmit command followed by data words, get no answer (the message is in
 * error).  Otherwise the terminal sends its status word, marked as the
 * response for the monitor, then, for a transmit command, its data words: the
 * count from the descriptor (bits 0-5; 63 takes it from the command word), or
 * for a mode command the one data word its code carries (transmit, code 16
 * and up) whatever bits 0-5 hold, with each word's own wg_pw and
 * co_da from the block; words whose wg_pw counts from the segment's start and
 * whose gap ends within the words already sent follow without a pause.
 * Flags: sw_dis no answer; wrong_ch answer on the other bus; com_illegal, and a
 * count whose bit is set in the mask word, answer with the message-error bit
 * and no data words; swb_sav lets the module set the message-error and the
 * broadcast-received bits itself; lcmd_dw sends the terminal's previous
 * command word as its data words; wa on a receive response keeps the data words the terminal
 * receives on a subaddress and sends them back, in place of its block's values,
 * on the next transmit commands to that subaddress;
 * dbca clears the terminal's own rtena bit after the message, and with
 * dbca_bcstart starts the bus controller's frame once its answer is over.
 * Broadcasts (address 31 unless rt_brcst_dis): a receive command is taken by
 * every enabled terminal whose bit is set in the broadcast mask of its
 * subaddress, a mode command by every enabled terminal; nobody answers.
 * In a transfer between terminals the receiving terminal answers after the
 * transmitting one's status and data words arrive complete.
 * Mode codes that change the terminal itself, after its answer: 4 shuts down
 * its transmitter on the other bus and 5 lets it send again (not with
 * rt_bm_rules bit 1, btmt_dis); 20 shuts down the transmitter its data word
 * names (0 bus A, 1 bus B, any other value names none) and 21 lets that one
 * send again (neither with btmt_dis; both as receive commands, broadcast
 * too); 6 keeps the terminal-flag bit (bit 0) of its status words clear and 7
 * ends that (not with bit 2, brtf_dis); 8 resets both.  A shut-down
 * transmitter keeps the terminal silent on its bus (it still hears commands
 * there and acts on them); the status word that answers the shutdown itself
 * still goes out, even when it shuts down the transmitter of its own bus.
 */
#pragma once

#include "line.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zorsim {
namespace bus {

class Terminals
{
public:
    Terminals(Context &ctx, Line &line, std::function<void(uint64_t)> startController)
        : ctx_(ctx), line_(line), startController_(std::move(startController))
    {}

    void onWordEnd(const Word &w);
    uint64_t answers() const { return answers_; }

private:
    struct Descriptor
    {
        uint32_t w[4];
    };
    struct Transfer
    {
        bool active = false;
        int receiver = -1; /* -1: broadcast */
        int transmitter = -1;
        uint16_t command = 0;
    };

    void analyse(int bus, const std::vector<Word> &run);
    bool respond(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data, bool valid, uint64_t after);
    void acceptBroadcast(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data, bool valid);
    void finishTransfer(int bus, const std::vector<Word> &run);
    Descriptor descriptor(int rt, uint16_t command) const;
    void disconnect(int rt, uint32_t flags, uint64_t after);
    void applyModeCode(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data);

    Context &ctx_;
    Line &line_;
    std::function<void(uint64_t)> startController_;
    std::vector<Word> run_[2];
    Transfer transfer_[2];
    uint16_t lastCommand_[32] = {};
    bool lastBroadcast_[32] = {};
    std::vector<uint16_t> wrap_[32][32];
    bool transmitterOff_[32][2] = {};
    bool flagInhibited_[32] = {};
    uint64_t answers_ = 0;
};

} // namespace bus
} // namespace zorsim

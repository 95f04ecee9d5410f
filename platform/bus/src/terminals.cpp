/*
 * Plays the remote terminals on both buses. Words are gathered per bus into a run until a pause
 * ends it; the run is then read as a command or as the transmitter's part of a pending transfer
 * between terminals. Addressed commands go to respond, which reads a descriptor from module memory
 * and schedules the status and data words on the line, while broadcasts go to acceptBroadcast,
 * which updates state without answering. Both share the last command, wrap-around data and
 * transmitter state of a terminal, and finish with the possible disconnect.
 */
#include "terminals.h"

#include "distortion.h"

#include <algorithm>

namespace zorsim {
namespace bus {

namespace {

enum RtDes : uint32_t {
    DesCountMask = 0x3F,
    // A value of the whole 6-bit count field, not a flag to be tested with a single AND.
    DesCountFromCommand = 63,
    DesDisconnect = 1u << 6,        /* dbca */
    DesDisconnectStartBc = 1u << 7, /* dbca_bcstart */
    DesWrapAround = 1u << 8,        /* wa */
    DesModuleStatus = 1u << 12,     /* swb_sav */
    DesLastCommand = 1u << 13,      /* lcmd_dw */
    DesWrongBus = 1u << 14,         /* wrong_ch */
    DesNoAnswer = 1u << 15,         /* sw_dis */
    DesCountMaskWord = 1u << 16,    /* legal table present */
    DesIllegal = 1u << 17,          /* com_illegal */
};

bool clean(const Word &w)
{
    return !(w.status & RecWordError);
}

} // namespace

// Reads the four words from module memory for each command, so nothing is cached here. A terminal
// has 0x100 words per table, a subaddress or mode code has 8 of them, and the transmit half starts
// 4 in: terminal 3, subaddress 5, transmit is at kRtSwBase + 0x300 + 0x28 + 4.
Terminals::Descriptor Terminals::descriptor(int rt, uint16_t command) const
{
    const unsigned tx = transmits(command) ? 1 : 0;
    uint32_t base;
    if (ctx_.isModeCommand(command))
        base = (subaddress(command) == 0 ? kRtSwMc0Base : kRtSwMc31Base) + uint32_t(rt) * 0x100
               + countField(command) * 8 + tx * 4;
    else
        base = kRtSwBase + uint32_t(rt) * 0x100 + subaddress(command) * 8 + tx * 4;
    Descriptor d;
    for (uint32_t i = 0; i < 4; ++i)
        d.w[i] = ctx_.port.memRead(base + i);
    return d;
}

void Terminals::onWordEnd(const Word &w)
{
    if (ctx_.rxDisabled(w.bus))
        return;
    auto &run = run_[w.bus];
    run.push_back(w);
    if (w.contigNext)
        return;
    analyse(w.bus, run);
    run.clear();
}

void Terminals::analyse(int bus, const std::vector<Word> &run)
{
    Transfer &transfer = transfer_[bus];
    // A transfer waits for just one run on its bus. A run from the transmitter completes it; one
    // from another source cancels it and is then examined as a possible command.
    if (transfer.active) {
        if (run.front().source == Source::Terminal && run.front().terminal == transfer.transmitter) {
            finishTransfer(bus, run);
            return;
        }
        transfer.active = false;
    }
    const Word &first = run.front();
    // Status words carry command sync too, so without the source test a terminal's answer would be
    // taken for a new command.
    if (first.source == Source::Terminal || !first.commandSync || !clean(first))
        return;
    const uint16_t command = first.value;

    if (run.size() >= 2 && run[1].commandSync && clean(run[1]) && !transmits(command) && transmits(run[1].value)
        && !ctx_.isModeCommand(command) && !ctx_.isModeCommand(run[1].value)) {
        if (run.size() != 2)
            return;
        const uint16_t txCommand = run[1].value;
        if (ctx_.isBroadcast(txCommand))
            return;
        const int tx = int(terminalAddress(txCommand));
        const int rx = int(terminalAddress(command));
        // The wait for the transmitter's data starts only if it accepted the command; the receiver
        // is not involved until finishTransfer.
        if (respond(tx, bus, txCommand, {}, true, run.back().end)) {
            transfer.active = true;
            transfer.transmitter = tx;
            transfer.receiver = ctx_.isBroadcast(command) ? -1 : rx;
            transfer.command = command;
        }
        return;
    }

    unsigned expected = 0;
    if (ctx_.isModeCommand(command))
        expected = (!transmits(command) && modeCodeHasDataWord(command)) ? 1 : 0;
    else
        expected = transmits(command) ? 0 : wordCount(command);
    std::vector<uint16_t> data;
    // The count must match exactly, so surplus words invalidate the message as missing ones do: a
    // receive command for 2 words needs a run of 3.
    bool valid = run.size() - 1 == expected;
    for (size_t i = 1; i < run.size(); ++i) {
        valid = valid && !run[i].commandSync && clean(run[i]);
        data.push_back(run[i].value);
    }

    if (ctx_.isBroadcast(command)) {
        if (transmits(command) && !ctx_.isModeCommand(command))
            return;
        // Address 31 is the broadcast address here, so only terminals 0 to 30 are offered the
        // message.
        for (int r = 0; r < 31; ++r)
            acceptBroadcast(r, bus, command, data, valid);
        return;
    }
    respond(int(terminalAddress(command)), bus, command, data, valid, run.back().end);
}

void Terminals::finishTransfer(int bus, const std::vector<Word> &run)
{
    Transfer t = transfer_[bus];
    // Cleared first, so the transfer is over whether or not its data turns out valid.
    transfer_[bus].active = false;
    std::vector<uint16_t> data;
    // The count comes from the receive command: for 4 words the run must hold 5, the status word
    // and the data.
    bool valid = run.front().commandSync && clean(run.front()) && run.size() - 1 == wordCount(t.command);
    for (size_t i = 1; i < run.size(); ++i) {
        valid = valid && !run[i].commandSync && clean(run[i]);
        data.push_back(run[i].value);
    }
    if (t.receiver < 0) {
        for (int r = 0; r < 31; ++r)
            if (r != t.transmitter)
                acceptBroadcast(r, bus, t.command, data, valid);
        return;
    }
    respond(t.receiver, bus, t.command, data, valid, run.back().end);
}

void Terminals::disconnect(int rt, uint32_t flags, uint64_t after)
{
    if (!(flags & DesDisconnect))
        return;
    // The engine's copy and the module's register are changed together, so that they agree on
    // which terminals are enabled.
    ctx_.rtEna &= ~(1u << rt);
    ctx_.port.setRegister(RegRtEna, ctx_.rtEna);
    if (flags & DesDisconnectStartBc)
        startController_(after + kMinGap);
}

void Terminals::applyModeCode(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data)
{
    if (!ctx_.isModeCommand(command))
        return;
    /* Codes 20 and 21 come with a data word naming the transmitter: 0 that of
     * bus A, 1 that of bus B; the terminal has no other. */
    const int selected = (!transmits(command) && data.size() == 1 && data[0] <= 1) ? int(data[0]) : -1;
    const bool shutdownAllowed = !(ctx_.rules & RulesTxShutdownDisable);
    const bool flagAllowed = !(ctx_.rules & RulesTerminalFlagDisable);
    switch (countField(command)) {
    // 1 - bus is the bus the command did not arrive on.
    case 4:
        if (shutdownAllowed)
            transmitterOff_[rt][1 - bus] = true;
        break;
    case 5:
        if (shutdownAllowed)
            transmitterOff_[rt][1 - bus] = false;
        break;
    case 6:
        if (flagAllowed)
            flagInhibited_[rt] = true;
        break;
    case 7:
        if (flagAllowed)
            flagInhibited_[rt] = false;
        break;
    case 20:
        if (shutdownAllowed && selected >= 0)
            transmitterOff_[rt][selected] = true;
        break;
    case 21:
        if (shutdownAllowed && selected >= 0)
            transmitterOff_[rt][selected] = false;
        break;
    // The reset applies even when the rules disable shutdown or flag inhibition.
    case 8:
        transmitterOff_[rt][0] = transmitterOff_[rt][1] = false;
        flagInhibited_[rt] = false;
        break;
    default:
        break;
    }
}

void Terminals::acceptBroadcast(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data, bool valid)
{
    // An invalid broadcast changes nothing, not even the last command, whereas respond records an
    // addressed command before checking validity.
    if (!(ctx_.rtEna & (1u << rt)) || !valid)
        return;
    const bool mode = ctx_.isModeCommand(command);
    const unsigned sa = subaddress(command);
    if (!mode && !(ctx_.port.memRead(kRtBroadcastMaskBase + sa * 8) & (1u << rt)))
        return;
    const Descriptor d = descriptor(rt, command);
    lastCommand_[rt] = command;
    // Remembered until the next addressed command, whose status word may then report the
    // broadcast.
    lastBroadcast_[rt] = true;
    if (!mode && !transmits(command) && (d.w[2] & DesWrapAround))
        wrap_[rt][sa] = data;
    applyModeCode(rt, bus, command, data);
    disconnect(rt, d.w[2], ctx_.now);
}

// Returns true once the answer has been worked out, even if a disabled transmitter kept it off the
// line. False means the terminal is not enabled, the message is invalid or the descriptor asks for
// no answer.
bool Terminals::respond(int rt, int bus, uint16_t command, const std::vector<uint16_t> &data, bool valid,
                        uint64_t after)
{
    if (rt < 0 || rt > 31 || !(ctx_.rtEna & (1u << rt)))
        return false;
    // Saved before it is overwritten, because the descriptor may ask for the previous command as
    // data.
    const uint16_t previous = lastCommand_[rt];
    lastCommand_[rt] = command;
    const bool wasBroadcast = lastBroadcast_[rt];
    lastBroadcast_[rt] = false;
    if (!valid)
        return false;

    const Descriptor d = descriptor(rt, command);
    const uint32_t flags = d.w[2];
    if (flags & DesNoAnswer)
        return false;

    const bool mode = ctx_.isModeCommand(command);
    const bool tx = transmits(command);
    const unsigned sa = subaddress(command);
    /* Word 3 of 0 names no data block: nothing is read there. */
    const bool hasBlock = d.w[3] != 0;
    bool illegal = flags & DesIllegal;
    if (!mode && hasBlock && (flags & DesCountMaskWord)) {
        const uint32_t mask = ctx_.port.memRead(d.w[3]);
        // A set bit forbids that count: a count field of 4 is illegal when the mask has 0x10 set.
        if (mask & (1u << (countField(command) & 31)))
            illegal = true;
    }

    uint16_t status = uint16_t(d.w[1] & 0xFFFF);
    // With this flag both bits are replaced by computed values; without it the descriptor's bits
    // stay and an illegal command can only add the message error.
    if (flags & DesModuleStatus)
        status = uint16_t((status & ~(kStatusMessageError | kStatusBroadcastReceived))
                          | (illegal ? kStatusMessageError : 0) | (wasBroadcast ? kStatusBroadcastReceived : 0));
    else if (illegal)
        status |= kStatusMessageError;
    if (flagInhibited_[rt])
        status &= uint16_t(~kStatusTerminalFlag);

    /* A mode command carries the data word of its code (a transmitted one
     * from 16 on sends one), whatever the count field holds: the field only
     * counts a subaddress's words. */
    const unsigned count = flags & DesCountMask;
    unsigned n = 0;
    if (tx && !illegal && hasBlock) {
        if (mode)
            n = modeCodeHasDataWord(command) ? 1 : 0;
        else
            n = count == DesCountFromCommand ? wordCount(command) : count;
    }

    const int out = (flags & DesWrongBus) ? 1 - bus : bus;
    const bool inject = !ctx_.errorInjectionDisabled();
    // Settled before applyModeCode runs below, so a shutdown command cannot suppress its own
    // answer. The state tested is that of the bus answered on, which may not be the one the
    // command came from.
    const bool sending = !ctx_.txDisabled(out) && !transmitterOff_[rt][out];
    const uint64_t start = after + std::max<uint64_t>(WgPw{d.w[0]}.gap(), kMinGap);
    Word sw = transmittedWord(out, start, CoDa{(d.w[1] & ~0xFFFFu) | status}, inject);
    sw.source = Source::Terminal;
    sw.terminal = rt;
    sw.responseMark = true;
    if (sending)
        line_.schedule(sw);

    const uint32_t block = d.w[3] + ((flags & DesCountMaskWord) ? 1 : 0);
    const std::vector<uint16_t> &wrapped = wrap_[rt][sa];
    uint64_t prevEnd = sw.end;
    // Word i takes its timing from block + 2i and its value from the word after. Words are built
    // even when not sent, because prevEnd still sets when the answer ends.
    for (unsigned i = 0; i < n; ++i) {
        const WgPw wg{ctx_.port.memRead(block + 2 * i)};
        uint32_t coda = ctx_.port.memRead(block + 2 * i + 1);
        uint16_t value = uint16_t(coda & 0xFFFF);
        // The previous command takes priority over kept wrap-around data; words beyond the end of
        // the kept data use the block's values.
        if (flags & DesLastCommand)
            value = previous;
        else if (!mode && i < wrapped.size())
            value = wrapped[i];
        coda = (coda & ~0xFFFFu) | value;
        uint64_t wordStart;
        // Here the gap counts from the start of the status word. With start 1000 and prevEnd 1080,
        // a gap of 50 gives 1050, already past, so the word follows at 1080 without a pause; a
        // later time is held at least kMinGap after prevEnd.
        if (wg.fromStart()) {
            const uint64_t x = start + wg.gap();
            wordStart = x <= prevEnd ? prevEnd : std::max(x, prevEnd + kMinGap);
        } else {
            wordStart = prevEnd + std::max<uint64_t>(wg.gap(), kMinGap);
        }
        Word w = transmittedWord(out, wordStart, CoDa{coda}, inject);
        w.source = Source::Terminal;
        w.terminal = rt;
        if (sending)
            line_.schedule(w);
        prevEnd = w.end;
    }

    if (!tx && !mode && !illegal && (flags & DesWrapAround))
        wrap_[rt][sa] = data;
    // State changes come after the answer is scheduled, and an illegal command makes none of them.
    if (!illegal)
        applyModeCode(rt, bus, command, data);
    ++answers_;
    // prevEnd is the end of the last data word, or of the status word if there were none, so a
    // controller start waits for the whole answer.
    disconnect(rt, flags, prevEnd);
    return true;
}

} // namespace bus
} // namespace zorsim

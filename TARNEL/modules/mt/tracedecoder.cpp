/*
 * Decodes one message from a run of recorded bus words. decodeMessage() clears the result and
 * starts a Decoder, whose run() takes the first gap-free run as the command segment, derives the
 * format from its command words and then lets takeResponse() claim up to two response runs.
 * wordPass() checks the words of a segment and combine() merges the segments' flags and status
 * into the message. A false result means that the words may not yet hold the whole message.
 * summarizeMessage() condenses a message into the form that the next decoding takes as its
 * predecessor.
 */
#include "tracedecoder.h"

#include "command_word.h"
#include "mode_codes.h"
#include "time48.h"

#include <algorithm>

namespace {

using namespace msgflag;

constexpr quint32 RESPONSE_MARK_WORD = WordRecord::WORD_RESPONSE;
constexpr quint32 RESPONSE_MARK_STAMP = WordRecord::STAMP_RESPONSE;
// A status word may have only bit 8 set among bits 9..5.
constexpr unsigned STATUS_ODD_MASK = 0x3E0;
constexpr unsigned STATUS_ALLOWED = 0x100;

bool commandSync(const WordRecord &w)
{
    return (w.word & WordRecord::CS_DS) != 0;
}

quint16 statusBits(const WordRecord &w)
{
    return quint16(w.word >> 16);
}

// The order matters: the last test works on the flags as widened by the first two steps. Bits are
// added, never cleared.
quint16 normalised(quint16 f)
{
    if (f & WRONG_SYNC)
        f |= WORD_ERROR;
    if (f & ANY_FORMAT)
        f |= FORMAT_ERROR;
    if (f & ANY_ERROR)
        f |= IS_ERROR;
    return f;
}

// The decoding of one message: the run, the settings and the message being
// built, with the steps that share them.
class Decoder
{
public:
    // The limits are in quarter-microsecond ticks and one tick lenient. A minimum pause of 16
    // becomes 15, so a gap of 15 passes and 14 does not; a timeout of 14 us becomes 14 * 4 + 1 =
    // 57, so 57 passes and 58 does not.
    Decoder(const TraceDecoderSettings &s, DecodedMessage &m, quint32 &used, const WordRecord *words, quint32 n,
            quint64 base)
        : s_(s), m_(m), used_(used), w_(words), n_(n), base_(base),
          // Signed 64 bits: a minimum pause of 0 must not turn into 2^32 - 1
          // and a file's timeout of 2^30 us or more must not wrap.
          minPauseCw_(qint64(s.min_pause_cw) - 1), minPauseSw_(qint64(s.min_pause_sw) - 1),
          maxResponseGap_(qint64(s.response_timeout) * 4 + 1)
    {}

    bool run(const MessageSummary *previous);

private:
    quint64 start(quint32 i) const { return time48_word_ticks(base_, w_[i].stamp, true); }
    quint64 end(quint32 i) const { return time48_word_ticks(base_, w_[i].stamp, false); }
    // With bm_brcst_dis set the broadcast address is an ordinary terminal's; with mc_dis set,
    // below, a mode command is read as a data transfer.
    bool broadcast(gost::CommandWord cw) const { return cw.address() == gost::kBroadcastAddress && !s_.bm_brcst_dis; }
    bool modeCommand(gost::CommandWord cw) const { return !s_.mc_dis && cw.is_mode_command(); }

    // The end of the gap-free run from word k.
    quint32 runEnd(quint32 k) const
    {
        // Word k belongs to the run whatever its own flags say, so for k below n_ the run holds at
        // least one word.
        quint32 i = k + 1;
        while (i < n_ && (w_[i].word & WordRecord::CONTIG_PREV))
            ++i;
        return i;
    }
    // The run ending at i reaches the end of the words and says more follow.
    bool openAt(quint32 i) const { return i == n_ && (w_[i - 1].word & WordRecord::CONTIG_NEXT); }

    void takeWords(quint32 i)
    {
        m_.word_count = quint16(i);
        used_ = i;
        m_.word_flags.resize(i, 0);
    }

    void wordPass(MessageSegment &seg, quint32 commandWords, quint32 expected);
    void combine();
    // The response at word i_ for a segment; true when the message ends
    // before it (the caller returns complete).
    bool takeResponse(MessageSegment &seg, unsigned expectedAddress);

    const TraceDecoderSettings &s_;
    DecodedMessage &m_;
    quint32 &used_;
    const WordRecord *w_;
    const quint32 n_;
    const quint64 base_;
    const qint64 minPauseCw_;
    const qint64 minPauseSw_;
    const qint64 maxResponseGap_;
    quint32 i_ = 0;
    bool open_ = false;
};

// commandWords is how many leading words may have command sync, expected how many words the
// segment should hold. Flags already set on a word reach the segment only if this pass adds one.
void Decoder::wordPass(MessageSegment &seg, quint32 commandWords, quint32 expected)
{
    bool dataSeen = false;
    for (quint32 j = 0; j < seg.count; ++j) {
        const WordRecord &w = w_[seg.first + j];
        quint16 &wf = m_.word_flags[seg.first + j];
        quint16 added = 0;
        if (w.word & WordRecord::WORD_ERROR)
            added |= WORD_ERROR;
        if (w.word & (WordRecord::GAP_ERR | WordRecord::DT_ERR))
            added |= MIN_PAUSE;
        if (commandSync(w)) {
            // With one command word allowed, command-command-data marks the second word as wrong
            // sync and extra; in command-data-command the last one has wrong sync but is not
            // extra.
            if (j >= commandWords) {
                added |= WRONG_SYNC;
                if (!dataSeen)
                    added |= EXTRA_WORD;
            }
        } else {
            dataSeen = true;
        }
        if (j >= expected)
            added |= TOO_MANY_WORDS;
        wf |= added;
        if (added)
            seg.flags |= wf;
        seg.status |= statusBits(w);
        wf = normalised(wf);
    }
    seg.flags = normalised(seg.flags);
}

void Decoder::combine()
{
    for (MessageSegment &seg : m_.segments) {
        seg.flags = normalised(seg.flags);
        m_.flags |= seg.flags;
        m_.status |= seg.status;
    }
    m_.flags = normalised(m_.flags);
}

// A true result leaves i_, used_ and the word flags alone, so the word at i_ can open the next
// message.
bool Decoder::takeResponse(MessageSegment &seg, unsigned expectedAddress)
{
    const quint32 i = i_;
    const WordRecord &w = w_[i];
    // Both halves of the record must carry the response mark. A word without it can still be
    // taken, but only if nothing about it is odd and it comes in time.
    const bool accepted = (w.word & RESPONSE_MARK_WORD) && (w.stamp & RESPONSE_MARK_STAMP);

    quint16 f = 0;
    bool odd = false;
    if (!commandSync(w)) {
        f = MISSING_WORD | WRONG_SYNC;
    } else {
        const gost::CommandWord sw(w.busWord());
        // 0x0100 within bits 9..5 is allowed; 0x0120, for example, is odd.
        odd = (w.busWord() & STATUS_ODD_MASK) != 0 && (w.busWord() & STATUS_ODD_MASK) != STATUS_ALLOWED;
        if (sw.address() != expectedAddress || broadcast(sw))
            f |= WRONG_ADDRESS;
        // A contiguous second word with command sync does not fit a status word; the assignment
        // drops a wrong address noted above.
        if (i + 1 < n_ && (w.word & WordRecord::CONTIG_NEXT) && (w_[i + 1].word & WordRecord::CONTIG_PREV)
            && commandSync(w_[i + 1]))
            f = EXTRA_WORD | WRONG_SYNC;
    }
    if (!accepted && (odd || f != 0)) {
        seg.flags |= MAX_PAUSE;
        combine();
        return true;
    }
    if (accepted)
        seg.flags = f;

    const qint64 gap = pauseTicks(start(i), end(i - 1));
    if (gap > maxResponseGap_) {
        seg.flags |= MAX_PAUSE;
        // An accepted response goes on after this, so combine() runs again later; it only adds
        // bits, which makes that harmless.
        combine();
        if (!accepted)
            return true;
    }
    if (gap < minPauseSw_)
        seg.flags |= MIN_PAUSE;

    const quint32 e = runEnd(i);
    seg.first = quint16(i);
    seg.count = quint16(e - i);
    seg.start = start(i);
    i_ = e;
    open_ = openAt(e);
    takeWords(e);
    // Possible only after takeWords() has made room for word i.
    if (f & MISSING_WORD)
        m_.word_flags[i] |= WRONG_SYNC;
    return false;
}

bool Decoder::run(const MessageSummary *previous)
{
    MessageSegment &seg1 = m_.segments[0];
    MessageSegment &seg2 = m_.segments[1];
    MessageSegment &seg3 = m_.segments[2];

    i_ = runEnd(0);
    open_ = openAt(i_);
    seg1.first = 0;
    seg1.count = quint16(i_);
    takeWords(i_);

    m_.start = seg1.start = start(0);

    if (previous) {
        const qint64 gap = pauseTicks(m_.start, previous->end());
        const bool sameBus = previous->bus == (w_[0].isBusB() ? 1 : 0);
        // On the other bus a message may begin before the previous one has ended, so a negative
        // gap counts as too short only on the same bus: -3 is flagged there and ignored across
        // buses.
        if ((gap >= 0 || sameBus) && gap < minPauseCw_)
            seg1.flags |= MIN_PAUSE;
    }

    quint32 k = 1;
    if (!commandSync(w_[0]))
        k = 0;
    else if (i_ > 1 && commandSync(w_[1]))
        k = 2;

    if (k == 0) {
        m_.word_flags[0] |= WRONG_SYNC;
        seg1.flags |= MISSING_WORD;
        wordPass(seg1, 0, i_);
        combine();
        return !open_;
    }

    const gost::CommandWord cw(w_[0].busWord());
    gost::CommandWord cw2;
    int format = gost::MF_NONE;
    if (k == 2) {
        cw2 = gost::CommandWord(w_[1].busWord());
        // Receive followed by transmit makes a terminal-to-terminal transfer. Otherwise k falls
        // back to 1, and wordPass() marks the second command as wrong sync and extra.
        const bool rtToRt = !cw.transmit() && cw2.transmit()
                            && (s_.mc_dis || (!cw.is_mode_command() && !cw2.is_mode_command()));
        if (rtToRt) {
            format = broadcast(cw) ? gost::MF_BRCST_RT_RT : gost::MF_RT_RT;
            if (broadcast(cw2))
                seg1.flags |= WRONG_ADDRESS | RTRT_FORMAT;
            if (cw.address() == cw2.address())
                seg1.flags |= RTRT_FORMAT;
            if (cw.count_field() != cw2.count_field())
                seg1.flags |= RTRT_FORMAT;
        } else {
            k = 1;
        }
    }
    if (k == 1) {
        const bool bc = broadcast(cw);
        if (!modeCommand(cw)) {
            if (cw.transmit()) {
                format = gost::MF_RT_BC;
                if (bc)
                    seg1.flags |= WRONG_ADDRESS;
            } else {
                format = bc ? gost::MF_BRCST_BC_RT : gost::MF_BC_RT;
            }
        } else {
            const gost::ModeCodeInfo *entry = gost::find_mode_code(cw.mode_code());
            if (!entry)
                seg1.flags |= UNKNOWN_MODE_CODE;
            // Mode codes from 16 up come with a data word.
            const bool withData = cw.mode_code() >= 16;
            if (cw.transmit()) {
                if (withData) {
                    format = gost::MF_MODE_DATA_TX;
                    if (bc)
                        seg1.flags |= MODE_FORMAT;
                } else {
                    format = bc ? gost::MF_BRCST_MODE : gost::MF_MODE;
                    if (bc && entry && !entry->broadcast)
                        seg1.flags |= MODE_FORMAT;
                }
            } else {
                format = bc ? gost::MF_BRCST_MODE_DATA : gost::MF_MODE_DATA_RX;
                if (!withData)
                    seg1.flags |= MODE_FORMAT;
            }
        }
    }
    m_.format = gost::MessageFormat(format);

    quint32 data = 0;
    if (format == gost::MF_BC_RT || format == gost::MF_BRCST_BC_RT)
        data = cw.word_count();
    else if (format == gost::MF_MODE_DATA_RX || format == gost::MF_BRCST_MODE_DATA)
        data = 1;
    // A receive command for 4 words expects 1 + 4 = 5 here; a terminal-to-terminal transfer
    // expects just its 2 command words, as the data come with the response.
    quint32 expected = k + data;
    if (i_ < expected)
        seg1.flags |= TOO_FEW_DATA;
    else if (i_ > expected)
        seg1.flags |= TOO_MANY_WORDS;
    wordPass(seg1, k, expected);

    // A broadcast terminal-to-terminal transfer stays at 1: the transmitting terminal answers, the
    // receivers do not.
    int responses = 1;
    if (format == gost::MF_RT_RT)
        responses = 2;
    else if (format == gost::MF_BRCST_BC_RT || format == gost::MF_BRCST_MODE || format == gost::MF_BRCST_MODE_DATA)
        responses = 0;
    if (responses == 0) {
        combine();
        return !open_;
    }

    // The terminal's response.
    if (i_ == n_) {
        // The response may still come: the pause is flagged for now, and false tells that more
        // words could change the result.
        seg2.flags |= MAX_PAUSE;
        combine();
        return false;
    }
    const bool twoCommands = format == gost::MF_RT_RT || format == gost::MF_BRCST_RT_RT;
    if (takeResponse(seg2, twoCommands ? cw2.address() : cw.address()))
        return true;
    data = 0;
    if (format == gost::MF_RT_BC)
        data = cw.word_count();
    else if (twoCommands)
        data = cw2.word_count();
    else if (format == gost::MF_MODE_DATA_TX)
        data = 1;
    expected = 1 + data;
    if (seg2.count < expected)
        seg2.flags |= TOO_FEW_DATA;
    else if (seg2.count > expected)
        seg2.flags |= TOO_MANY_WORDS;
    wordPass(seg2, 1, expected);
    if (responses == 1) {
        combine();
        return !open_;
    }

    // The receiving terminal's status word of a terminal-to-terminal transfer.
    if (i_ == n_) {
        seg3.flags |= MAX_PAUSE;
        combine();
        return false;
    }
    if (takeResponse(seg3, cw.address()))
        return true;
    // A run is never empty, so a count other than 1 means extra words.
    if (seg3.count != 1)
        seg3.flags |= TOO_MANY_WORDS;
    wordPass(seg3, 1, 1);
    combine();
    return !open_;
}

} // namespace

TraceDecoderSettings TraceDecoderSettings::fromInfo(const TraceInfo &info)
{
    const TraceInfo copy = info; // packed: read the fields by value
    return TraceDecoderSettings(copy.bm_brcst_dis != 0, copy.mc_dis != 0, copy.min_pause_cw, copy.min_pause_sw,
                                copy.response_timeout);
}

void DecodedMessage::clear()
{
    start = 0;
    word_count = 0;
    flags = 0;
    status = 0;
    format = gost::MF_NONE;
    for (MessageSegment &seg : segments)
        seg = MessageSegment();
    word_flags.clear();
}

bool decodeMessage(const TraceDecoderSettings &settings, DecodedMessage &out, quint32 &used, const WordRecord *words,
                   quint32 n, quint64 base, const MessageSummary *previous)
{
    // out is cleared even when there is nothing to decode, so no old message survives a false
    // result.
    out.clear();
    used = 0;
    if (n == 0 || !words)
        return false;
    Decoder decoder(settings, out, used, words, std::min(n, kMaxDecodedRun), base);
    return decoder.run(previous);
}

MessageSummary summarizeMessage(const DecodedMessage &message, const WordRecord *words, quint32 n)
{
    MessageSummary s;
    s.start = message.start;
    if (!words || n == 0)
        return s;
    // The last segment that holds words sets the end of the message, hence the search from the
    // back.
    for (int k = 2; k >= 0; --k) {
        const MessageSegment &seg = message.segments[k];
        if (seg.count == 0)
            continue;
        const quint32 last = quint32(seg.first) + seg.count - 1;
        // 0xFFFF stands for an end that is not among the words given, as well as for a duration
        // that is negative or too long for 16 bits.
        if (last >= n)
            s.duration = 0xFFFF;
        else {
            const qint64 d = qint64(time48_word_ticks(message.start, words[last].stamp, false) - message.start);
            s.duration = (d >= 0 && d <= 0xFFFF) ? quint16(d) : quint16(0xFFFF);
        }
        break;
    }
    s.bus = words[0].isBusB() ? 1 : 0;
    s.word_count = quint16(message.segments[0].count + message.segments[1].count + message.segments[2].count);
    return s;
}

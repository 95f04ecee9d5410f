/*
 * Decides whether a trace message passes a filter. evaluate reads and decodes the message into the
 * reused message_, then passes applies each enabled test in turn, and the first that fails rejects
 * it.
 */
#include "filtercontext.h"

#include "mtfilter.h"
#include "tracefile.h"

#include <iterator>

namespace {

// One common bit is enough, so a zero mask matches nothing. An empty segment, or one starting past
// the words, counts as no bits.
bool bitsSet(const MessageSegment &segment, const WordRecord *words, unsigned count, quint16 mask)
{
    return segment.count > 0 && segment.first < count && (words[segment.first].busWord() & mask) != 0;
}

} // namespace

// reader_ is given the address of settings_, so settings_ must stay declared before it.
FilterContext::FilterContext(const TraceFile *file, const MtFilter *filter)
    : file_(file), filter_(filter), settings_(decoderSettingsOf(file)), reader_(file, &settings_)
{}

FilterContext::~FilterContext() = default;

bool FilterContext::evaluate(quint64 n)
{
    if (!file_ || !filter_)
        return false;
    return reader_.read(n, message_) == TraceMessageReader::Status::Read && passes(message_);
}

bool FilterContext::passes(const ReadMessage &message) const
{
    const MtFilter &f = *filter_;
    const unsigned count = message.record.word_count;
    const WordRecord *words = message.words;
    const DecodedMessage &decoded = message.decoded;

    if (f.errors_only && decoded.flags == 0)
        return false;
    // The first word's bus stands for the whole message.
    if (f.check_channel && (count == 0 || !(words[0].isBusB() ? f.chB : f.chA)))
        return false;
    if (f.check_format) {
        const int format = int(decoded.format);
        if (format < 0 || format >= int(std::size(f.accept_formats)) || !f.accept_formats[format])
            return false;
    }
    // Even with no command-word tables, the word-count and sync conditions below still apply.
    if (f.check_command_word) {
        const bool rtToRt = decoded.format == gost::MF_RT_RT || decoded.format == gost::MF_BRCST_RT_RT;
        if (rtToRt) {
            // Either terminal of the transfer may be the one looked for.
            if (count < 2 || (!matchesCommandWord(words[0].busWord()) && !matchesCommandWord(words[1].busWord())))
                return false;
        } else if (count == 0 || !(words[0].word & WordRecord::CS_DS) || !matchesCommandWord(words[0].busWord())) {
            return false;
        }
    }
    if (f.check_status_bits) {
        // The first word of each response, whatever its sync: the second
        // response counts only when the first has none of the bits.
        if (!bitsSet(decoded.segments[1], words, count, f.status_bits)
            && !bitsSet(decoded.segments[2], words, count, f.status_bits))
            return false;
    }
    return true;
}

bool FilterContext::matchesCommandWord(quint16 word) const
{
    if (!filter_ || filter_->command_word_filter.empty())
        return true;
    // Only the first condition is consulted. The shifts and masks keep each index within its
    // table: 0x1823 tests rt[3], tx[0], sa[1] and wc[3], and all four must be set.
    const CommandWordFilter &t = filter_->command_word_filter[0];
    return t.rt[word >> 11] && t.tx[(word >> 10) & 1] && t.sa[(word >> 5) & 31] && t.wc[word & 31];
}

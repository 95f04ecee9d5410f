// Fuzz target: the texts of a trace's messages, as the viewer and the
// exports build them, over hostile headers, info blocks and records.
//
// Input: a layout byte (its value modulo 4, so 3 is a layout out of range),
// a TraceHeader (40 bytes; its start time is the texts' base time), a
// TraceInfo (16 bytes; the decoder settings), then messages: each an index
// record (18 bytes; its start, bus, duration and word count count, its
// offset does not) followed by its word records.  An input that ends early
// cuts the last message's words; one shorter than the header and the info
// has no messages and formats the times of a zero header.
//
// Each message is decoded as the viewer decodes it (its record's start, the
// previous record's summary) and its text built in plain and HTML mode; its
// start also goes through the time and the date texts.
#include "decode_checks.h"
#include "textbuilder.h"
#include "tracedecoder.h"
#include "tracerecords.h"
#include "tracetextformatter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kHead = 1 + sizeof(TraceHeader) + sizeof(TraceInfo);
    TraceHeader header;
    TraceInfo info;
    TraceTextFormatter formatter;
    if (size >= kHead) {
        formatter.setLayout(data[0] % 4);
        std::memcpy(&header, data + 1, sizeof header);
        std::memcpy(&info, data + 1 + sizeof header, sizeof info);
    }
    formatter.setBaseTime(header.start_time);
    check(formatter.formatTraceTime(0).size() == 19);
    check(!formatter.formatTraceDate(0).isEmpty());
    const TraceDecoderSettings settings = TraceDecoderSettings::fromInfo(info);

    size_t at = size >= kHead ? kHead : size;
    std::vector<WordRecord> words;
    DecodedMessage message;
    MessageSummary previous;
    zor::core::TextBuilder plain;
    zor::core::TextBuilder html;
    html.setHtml(1);
    for (quint64 number = 0; size - at >= sizeof(TraceIndexRecord); ++number) {
        TraceIndexRecord record;
        std::memcpy(&record, data + at, sizeof record);
        at += sizeof record;
        const quint32 count = quint32(std::min<size_t>(record.word_count, (size - at) / sizeof(WordRecord)));
        words.resize(count);
        if (count)
            std::memcpy(words.data(), data + at, count * sizeof(WordRecord));
        at += count * sizeof(WordRecord);

        quint32 used = 0;
        decodeMessage(settings, message, used, words.data(), count, record.startTime(), number ? &previous : nullptr);
        checkDecoded(message, used, words.data(), count);
        for (zor::core::TextBuilder *out : {&plain, &html}) {
            out->clear();
            formatter.buildMessageText(*out, number, message, words.data(), number ? &previous : nullptr);
            check(!out->text().isEmpty());
        }
        check(formatter.formatTraceTime(record.startTime()).size() == 19);
        check(!formatter.formatTraceDate(record.startTime()).isEmpty());

        previous.start = record.startTime();
        previous.duration = record.duration();
        previous.bus = record.isBusB() ? 1 : 0;
        previous.word_count = record.word_count;
    }
    return 0;
}

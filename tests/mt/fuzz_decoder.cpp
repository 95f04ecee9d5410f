// Fuzz target: the monitored message decoder over raw runs of one bus's
// words under arbitrary settings.
//
// Input: a settings byte (bit 0 bm_brcst_dis, bit 1 mc_dis), the minimum
// pauses before a command and a status word and the response timeout (three
// 32-bit little-endian values), the base time (64-bit), then 8-byte word
// records.  Shorter inputs decode an empty run.
//
// The run is cut into messages as the frame assembler cuts it: each head
// message decoded and checked, the next one starting where it ended.
#include "decode_checks.h"
#include "tracedecoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kHead = 1 + 3 * 4 + 8;
    TraceDecoderSettings settings;
    quint64 base = 0;
    std::vector<WordRecord> words;
    if (size >= kHead) {
        quint32 limits[3];
        std::memcpy(limits, data + 1, sizeof limits);
        settings = TraceDecoderSettings((data[0] & 1) != 0, (data[0] & 2) != 0, limits[0], limits[1], limits[2]);
        std::memcpy(&base, data + 13, 8);
        words.resize((size - kHead) / sizeof(WordRecord));
        if (!words.empty())
            std::memcpy(words.data(), data + kHead, words.size() * sizeof(WordRecord));
    }
    DecodedMessage message;
    MessageSummary previous;
    quint32 first = 0;
    bool havePrevious = false;
    do {
        const quint32 n = quint32(words.size()) - first;
        quint32 used = 0;
        decodeMessage(settings, message, used, words.data() + first, n, base, havePrevious ? &previous : nullptr);
        checkDecoded(message, used, words.data() + first, n);
        if (n == 0)
            break;
        previous = summarizeMessage(message, words.data() + first, n);
        havePrevious = true;
        first += used;
    } while (first < words.size());
    return 0;
}

// What every decoded message must satisfy, whatever the words and settings:
// the fuzz targets abort when it does not.
#pragma once

#include "tracedecoder.h"

#include <cstdlib>

inline void checkDecoded(const DecodedMessage &m, quint32 used, const WordRecord *words, quint32 n)
{
    auto check = [](bool condition) {
        if (!condition)
            std::abort();
    };
    if (n == 0) {
        check(used == 0);
        return;
    }
    // At least the first word, never more than given.
    check(used >= 1 && used <= n);
    check(m.word_count == used && m.word_flags.size() == used);
    check(int(m.format) >= 0 && int(m.format) <= 10);
    quint32 covered = 0;
    for (const MessageSegment &seg : m.segments) {
        if (seg.count == 0)
            continue;
        check(quint32(seg.first) + seg.count <= used);
        covered += seg.count;
    }
    check(covered == used);
    const MessageSummary s = summarizeMessage(m, words, n);
    check(s.word_count == used);
    check(s.start == m.start);
    check(s.bus == (words[0].isBusB() ? 1 : 0));
}

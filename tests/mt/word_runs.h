#pragma once
// Monitored words built by hand, stamped as the module stamps them: a word
// of 80 ticks that starts at tick S and ends at E = S + 80 carries the tick
// of the second of E + 4 in its stamp and (S + 16) mod 128 in its latch, so
// that the host reads its end as E and its start as S.  A pause shorter
// than 4 ticks is no pause: the two words are marked contiguous.

#include "bus_frames.h"
#include "tracerecords.h"

#include <cstdint>
#include <vector>

namespace tracetest {

constexpr quint64 kWordTicks = 80;
constexpr quint64 kSecond = 4000000;

using bustest::commandWord;
inline quint16 statusWord(unsigned rt, unsigned flags = 0)
{
    return quint16((rt & 31) << 11 | (flags & 0x7FF));
}

inline WordRecord wordAt(quint16 value, bool commandSync, quint64 start, bool busB = false)
{
    const quint64 end = start + kWordTicks;
    WordRecord w;
    w.word = value | (commandSync ? 1u << 16 : 0u);
    w.stamp = quint32((end + 4) % kSecond) | quint32((start + 16) & 0x7F) << 24 | (busB ? 1u << 31 : 0u);
    return w;
}

// Words of one bus, each `gap` ticks after the end of the one before.
class WordRun
{
public:
    explicit WordRun(quint64 start = 1000, bool busB = false) : next_(start), busB_(busB) {}

    WordRun &cs(quint16 value, quint64 gap = 0) { return add(value, true, gap); }
    WordRun &dw(quint16 value, quint64 gap = 0) { return add(value, false, gap); }
    // ORs receive-status bits (16-31) into the last word.
    WordRun &bits(quint32 b)
    {
        words.back().word |= b;
        return *this;
    }
    // Marks the last word as the response to the command before it.
    WordRun &mark()
    {
        words.back().word |= 1u << 19;
        words.back().stamp |= 1u << 23;
        return *this;
    }
    // Says another word follows the last one without a pause.
    WordRun &more()
    {
        words.back().word |= 1u << 18;
        return *this;
    }
    // Start and end of word i, ticks.
    quint64 startOf(size_t i) const { return starts_.at(i); }
    quint64 endOf(size_t i) const { return starts_.at(i) + kWordTicks; }
    quint64 end() const { return next_; }
    quint32 size() const { return quint32(words.size()); }
    const WordRecord *data() const { return words.data(); }

    std::vector<WordRecord> words;

private:
    WordRun &add(quint16 value, bool sync, quint64 gap)
    {
        const quint64 start = words.empty() ? next_ : next_ + gap;
        WordRecord w = wordAt(value, sync, start, busB_);
        if (!words.empty() && gap < 4) {
            words.back().word |= 1u << 18;
            w.word |= 1u << 17;
        }
        words.push_back(w);
        starts_.push_back(start);
        next_ = start + kWordTicks;
        return *this;
    }

    quint64 next_;
    bool busB_;
    std::vector<quint64> starts_;
};

} // namespace tracetest

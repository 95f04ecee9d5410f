#pragma once
// Generated traces for the trace benchmarks: message n is one of the ten
// message formats in turn, on bus A and bus B by tens, stamped as the module
// stamps its words.

#include "tracerecords.h"

#include <QtGlobal>

#include <vector>

namespace tenformats {

constexpr quint64 kWordTicks = 80;
constexpr quint64 kSecond = 4000000;
// Start-to-start distance of the messages, ticks: room for the longest.
constexpr quint64 kSpacing = 1200;

inline quint16 command(unsigned rt, bool transmit, unsigned sa, unsigned count)
{
    return quint16(rt << 11 | (transmit ? 0x400 : 0) | sa << 5 | (count & 31));
}

// Words of one bus stamped as the module stamps them: the tick of the
// second of the word's end + 4, and the start latch.
class Run
{
public:
    Run(quint64 start, bool busB) : next_(start), busB_(busB) {}
    Run &cs(quint16 v, quint64 gap = 0) { return add(v, true, gap); }
    Run &dw(quint16 v, quint64 gap = 0) { return add(v, false, gap); }

    std::vector<WordRecord> words;
    quint64 first = 0;
    quint64 end = 0;

private:
    Run &add(quint16 v, bool sync, quint64 gap)
    {
        const quint64 start = words.empty() ? next_ : next_ + gap;
        if (words.empty())
            first = start;
        WordRecord w;
        w.word = v | (sync ? WordRecord::CS_DS : 0u);
        const quint64 stop = start + kWordTicks;
        w.stamp = quint32((stop + 4) % kSecond) | quint32((start + 16) & 0x7F) << 24
                  | (busB_ ? WordRecord::CH_B_A : 0u);
        if (!words.empty() && gap < 4) {
            words.back().word |= WordRecord::CONTIG_NEXT;
            w.word |= WordRecord::CONTIG_PREV;
        }
        words.push_back(w);
        next_ = stop;
        end = stop;
        return *this;
    }

    quint64 next_;
    bool busB_;
};

// Message n: one of the ten formats in turn, on alternating buses.
inline Run message(quint64 n)
{
    const quint64 t = 1000 + n * kSpacing;
    const bool b = (n / 10) % 2 != 0;
    switch (n % 10) {
    case 0:
        return Run(t, b).cs(command(5, false, 1, 2)).dw(0x1111).dw(0x2222).cs(command(5, false, 0, 0), 40);
    case 1:
        return Run(t, b).cs(command(5, true, 1, 2)).cs(5 << 11, 40).dw(0x1111).dw(0x2222);
    case 2:
        return Run(t, b)
            .cs(command(6, false, 1, 2))
            .cs(command(5, true, 2, 2))
            .cs(5 << 11, 40)
            .dw(1)
            .dw(2)
            .cs(6 << 11, 40);
    case 3:
        return Run(t, b).cs(command(5, true, 0, 2)).cs(5 << 11, 40);
    case 4:
        return Run(t, b).cs(command(5, true, 0, 16)).cs(5 << 11, 40).dw(0xAAAA);
    case 5:
        return Run(t, b).cs(command(5, false, 0, 17)).dw(0x0001).cs(5 << 11, 40);
    case 6:
        return Run(t, b).cs(command(31, false, 1, 2)).dw(0x1111).dw(0x2222);
    case 7:
        return Run(t, b).cs(command(31, false, 1, 2)).cs(command(5, true, 2, 2)).cs(5 << 11, 40).dw(1).dw(2);
    case 8:
        return Run(t, b).cs(command(31, true, 0, 1));
    default:
        return Run(t, b).cs(command(31, false, 0, 17)).dw(0x0001);
    }
}

} // namespace tenformats

/*
 * Builds a sent word as a receiver would take it in: it begins with full length and no status
 * bits, and at most one error kind then changes its length, data bits or status. Settings outside
 * the handled ranges change nothing.
 */
#include "distortion.h"

namespace zorsim {
namespace bus {

namespace {

constexpr unsigned kShiftTolerance = 15; /* 0.15 us */

uint32_t errorAt(unsigned bit, uint32_t kind)
{
    if (bit > 31)
        bit = 31;
    return kind | RecWordError | (uint32_t(bit) << kRecFerbShift);
}

} // namespace

Word transmittedWord(int bus, uint64_t start, CoDa coda, bool injectionAllowed)
{
    Word w;
    w.bus = bus;
    w.start = start;
    w.value = coda.value();
    w.commandSync = coda.commandSync();
    uint64_t length = kWordTicks;
    const unsigned et = injectionAllowed ? coda.et() : 0;
    const unsigned bn = coda.bn();
    switch (et) {
    case 1:
        w.status = errorAt(20, RecParErr);
        break;
    case 2:
        if (bn >= 5 && bn <= 7) {
            length += (bn - 4) * kTicksPerBit;
            w.status = errorAt(21, RecHighBitsErr);
        } else if (bn >= 1 && bn <= 3) {
            length -= bn * kTicksPerBit;
            // With bn 2 the first missing bit is 19: value bit 0 is cleared and the parity bit 20
            // is gone too. With bn 1 only the parity bit is missing and the loop does not run.
            const unsigned firstMissing = 21 - bn;
            for (unsigned bit = firstMissing; bit <= 19; ++bit)
                w.value = uint16_t(w.value & ~(1u << (19 - bit)));
            w.status = errorAt(firstMissing, RecLowBitsErr);
        }
        break;
    case 3: {
        static const int halfBit[8] = {-1, 0, 1, 2, -1, 3, 4, 5};
        // Two half-bits make one sync bit: bn 5 maps to 3, and 3 / 2 + 1 gives bit 2.
        if (bn < 8 && halfBit[bn] >= 0)
            w.status = errorAt(unsigned(halfBit[bn]) / 2 + 1, RecEncErr);
        break;
    }
    case 4:
    case 5:
    case 6:
        if (bn >= 1 && bn <= 20)
            w.status = errorAt(bn, RecEncErr);
        break;
    case 7: {
        const unsigned magnitude = coda.el() & 31;
        if (bn >= 1 && bn <= 39 && magnitude > kShiftTolerance)
            w.status = errorAt(bn / 2 + 1 > 20 ? 20 : bn / 2 + 1, RecEncErr);
        break;
    }
    default:
        break;
    }
    w.end = start + length;
    return w;
}

} // namespace bus
} // namespace zorsim

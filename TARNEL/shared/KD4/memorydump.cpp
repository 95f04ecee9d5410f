/*
 * Turns module words into hex dump text, or writes one value over a range, with one device access
 * per word. After each line or word the loops report progress to the run, whose answer decides
 * whether they go on.
 */
#include "memorydump.h"

#include "hextext.h"
#include "kd4device.h"
#include "longwork.h"
#include "wholefilewriter.h"

#include <QByteArray>

namespace MemoryDump {

Outcome write(const Kd4Device &device, quint32 start, quint32 count, int width, zor::files::WholeFileWriter &out,
              zor::gui::LongWork &run)
{
    Q_ASSERT(fits(start, count) && width > 0);
    // In 64 bits a range ending at 0xFFFFFFFF gives end 0x100000000, so the loop still terminates.
    const quint64 end = quint64(start) + count;
    // Lines begin at multiples of width: start 0x13 with width 8 gives first 0x10 and three blank
    // slots.
    const quint64 first = start - start % quint32(width);
    QByteArray line;
    line.reserve(8 + 2 + 9 * width + 2);
    for (quint64 at = first; at < end; at += quint64(width)) {
        line.resize(0);
        appendHex(line, quint32(at));
        line.append(" |");
        for (quint64 a = at; a < at + quint64(width) && a < end; ++a) {
            if (a < start) {
                line.append("         ");
                continue;
            }
            ViUInt32 word = 0;
            if (device.readRam(ViUInt32(a), &word) == VI_SUCCESS) {
                line.append(' ');
                appendHex(line, word);
            } else {
                line.append(" XXXXXXXX");
            }
        }
        line.append("\r\n");
        if (!out.write(line))
            return Outcome::WriteFailed;
        // Progress counts from first, blanks included, capped at end: 10 words from 0x13 at width
        // 8 report 8, then 13.
        if (!run.advance(qMin(at + quint64(width), end) - first))
            return Outcome::Cancelled;
    }
    return Outcome::Done;
}

FillResult fill(const Kd4Device &device, quint32 start, quint32 count, quint32 value, zor::gui::LongWork &run)
{
    Q_ASSERT(fits(start, count));
    FillResult result;
    for (quint64 i = 0; i < count; ++i) {
        const ViUInt32 address = ViUInt32(start + i);
        const ViStatus status = device.writeRam(address, value);
        // Positive statuses are VISA warnings, so only negative ones count as failures.
        if (status < VI_SUCCESS) {
            if (result.failed == 0) {
                result.firstFailed = address;
                result.firstStatus = status;
            }
            ++result.failed;
        }
        if (!run.advance(i + 1)) {
            result.outcome = Outcome::Cancelled;
            break;
        }
    }
    return result;
}

} // namespace MemoryDump

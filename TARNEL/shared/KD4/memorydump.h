#pragma once

#include <platform/visa.h>

#include <QtGlobal>

class Kd4Device;

namespace zor::files {
class WholeFileWriter;
}

namespace zor::gui {
class LongWork;
}

// The work of the dump and fill dialog, apart from its questions and boxes:
// module words read into dump text, or one value written over a range.
// Ranges are [start, start + count) in 64 bits, so a range may end at the
// last word address 0xFFFFFFFF but not wrap past it onto address 0.
namespace MemoryDump {

// Words per line of the dump, by the index of the dialog's width combo.
constexpr int kWidths[] = {1, 4, 8, 16};

// True when the range stays inside the 32-bit word address space.
constexpr bool fits(quint32 start, quint32 count)
{
    return quint64(start) + count <= (quint64(1) << 32);
}

enum class Outcome { Done, Cancelled, WriteFailed };

// The bytes write() gives for the whole range: 12 a line (its address, " |"
// and CR LF) and 9 a slot, a word's or a blank one before the start.
constexpr quint64 textBytes(quint32 start, quint32 count, int width)
{
    const quint64 places = quint64(start) % quint64(width) + count;
    return (places + quint64(width) - 1) / quint64(width) * 12 + places * 9;
}

// Writes the dump text of the range, `width` words a line, to `out`: each
// line its address, " |", then per word 9 blanks (before the start), its
// eight digits after a blank, or " XXXXXXXX" when the read gave any status
// but 0; CR LF at the end.  Lines go out whole, one at a time; a cancel
// stops after the current line, a failed write at once.  The range must fit.
Outcome write(const Kd4Device &device, quint32 start, quint32 count, int width, zor::files::WholeFileWriter &out,
              zor::gui::LongWork &run);

struct FillResult
{
    Outcome outcome = Outcome::Done;
    quint64 failed = 0;                // words whose write returned an error
    quint32 firstFailed = 0;           // the first such word address
    ViStatus firstStatus = VI_SUCCESS; // and its status
};

// Writes `value` to every word of the range in address order; a write
// that fails is counted and the fill goes on.  A cancel stops after the
// current word.  The range must fit.
FillResult fill(const Kd4Device &device, quint32 start, quint32 count, quint32 value, zor::gui::LongWork &run);

} // namespace MemoryDump

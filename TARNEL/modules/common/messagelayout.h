#pragma once
// The column layout that the bus controller's message text and the
// monitor's trace text share, so that a message reads the same in the frame
// list and in a trace.

#include <QColor>

namespace msglayout {

// The three widths of a message's lines; the numbers are those a setting
// or a file stores.
enum class WidthMode { Narrow = 0, Medium = 1, Wide = 2 };

// Right margin and data words per line of the three widths, by WidthMode.
constexpr int kLineWidths[3] = {26, 46, 86};
constexpr int kWordsPerLine[3] = {4, 8, 16};
// The bus letter, the time texts and the warnings stand at kNoteColumn;
// command words, data words and wrapped continuations start at kWordColumn.
constexpr int kNoteColumn = 5;
constexpr int kWordColumn = 7;

// A width read from a setting or a file: anything but 0..2 is narrow.
constexpr WidthMode validWidthMode(int mode)
{
    return mode >= 0 && mode <= 2 ? WidthMode(mode) : WidthMode::Narrow;
}

constexpr int lineWidth(WidthMode mode)
{
    return kLineWidths[int(validWidthMode(int(mode)))];
}

constexpr int wordsPerLine(WidthMode mode)
{
    return kWordsPerLine[int(validWidthMode(int(mode)))];
}

// Faults in red, what the module set right in blue.
inline const QColor &errorColour()
{
    static const QColor red(Qt::red);
    return red;
}

inline const QColor &correctColour()
{
    static const QColor blue(Qt::blue);
    return blue;
}

} // namespace msglayout

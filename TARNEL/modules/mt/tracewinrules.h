#pragma once

// The trace viewer's rules that need no widget: the slider's scale, the
// choice of a width layout, where a filter's new view opens, what an export
// target's name asks for, the rows of the word flags table, the clamping
// of the page and the moves the keys and the slider's actions make.  Tracewin calls in and keeps the drawing and the dialogs, so
// these are tested with tables of cases, without a window.

#include "tracepager.h"
#include "tracerecords.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>

class AbstractFilteredTrace;

namespace tracewinrules {

// The move of a key the viewer handles (Home, End, the arrows up and down,
// Page Up and Down); None for any other.
TracePager::Move moveForKey(int key);
// The slider's actions, as QAbstractSlider numbers them.
enum SliderAction {
    SLIDER_NO_ACTION,
    SLIDER_STEP_ADD,
    SLIDER_STEP_SUB,
    SLIDER_PAGE_ADD,
    SLIDER_PAGE_SUB,
    SLIDER_TO_MINIMUM,
    SLIDER_TO_MAXIMUM,
    SLIDER_MOVE
};
// The move of a slider action; a move of the handle (a wheel turn or a
// drag step) goes two lines towards where the handle went from `value`
// to `sliderPosition`.
TracePager::Move moveForSliderAction(int action, int value, int sliderPosition);

// How far right the search dialog moves so that it leaves the words table
// in sight: up to the table's left edge, but not past the screen's right
// edge; 0 or less for no move.
int searchDialogShift(int tableLeft, int dialogLeft, int dialogRight, int screenWidth);

// The search dialog's frame moved beside the page (`page` on the screen),
// right of it or else left of it, where it fits whole on `screen`; as it
// was where it fits on neither side.
QRect searchDialogBesidePage(const QRect &dialog, const QRect &page, const QRect &screen);

// The search dialog's frame that leaves the found message's box (`found`,
// on the screen) in sight: as it was when it does not cover the box; else
// moved above or below the box, as little as keeps it whole on `screen`;
// else, taller than either room, narrowed to the wider room beside `page`
// and put there (its form then scrolls).
QRect searchDialogClearOf(const QRect &dialog, const QRect &found, const QRect &page, const QRect &screen);
// The folder a failed walk's spill files were written in, as the operator
// set it: a folder that does not exist has no canonical path.
QString walkFolder();

// The slider value of a position of a view of `count` messages, on a slider
// of `range` steps: position 0 at 0, the last position at range, the
// others rounded up.  0 for a view of at most one message.
int sliderValue(quint64 position, quint64 count, int range);
// The position a slider value stands for: (count - 1) x value / range,
// rounded up; 0 for an empty view, a slider without steps or a value <= 0,
// and a value beyond range counts as range.
quint64 positionFromSlider(int value, quint64 count, int range);

// The widest layout (0, 1 or 2) whose sample text, `widths` pixels wide,
// fits `textWidth` pixels; 0 when none does.
int layoutForWidth(int textWidth, const std::array<int, 3> &widths);
// The layout for a paint area `areaWidth` pixels wide.  The text is drawn
// kBoxPadding / 2 in and clipped kBoxPadding short of the area; a layout
// measured against the whole width would lose the last characters of its
// full rows.
int layoutForAreaWidth(int areaWidth, const std::array<int, 3> &widths);

// Where a new view opens after a filter: its last position whose message is
// not after `message`, the message that was current; 0 when every message
// of the view comes after it.  The view must not be empty.
quint64 positionNotAfter(const AbstractFilteredTrace &view, quint64 message);

// What the name chosen in the export dialog asks for.  The ending decides,
// in the case it was typed: ".html" and ".htm" are a web page, ".txt" plain
// text, anything else a trace file, which gets ".zort" unless it ends so.
struct ExportTarget
{
    enum class Kind { TraceFile, Text, Html };
    Kind kind;
    QString path;
};
ExportTarget exportTargetOf(const QString &chosen);

// The rows of the word flags table, top to bottom.
enum FlagRow {
    ROW_BUS,
    ROW_CS_DS,
    ROW_CONTIG_PREV,
    ROW_CONTIG_NEXT,
    ROW_GAP_ERR,
    ROW_PAR_ERR,
    ROW_LB_ERR,
    ROW_HB_ERR,
    ROW_ENC_ERR,
    ROW_FERB,
    ROW_DT_ERR,
    ROW_EXTRA_WORD,
    FLAG_ROWS
};

// One row of the table: its value text and the colour of its two cells
// (Keep leaves the colour the row has).
struct FlagRowText
{
    enum class Colour { Keep, Black, Red };
    QString value;
    Colour colour;
};
using FlagRows = std::array<FlagRowText, FLAG_ROWS>;

// The rows for a word with its decoder flags, or, for no word, every value
// "0" and the rows that can turn red black again.
FlagRows flagRowsOf(const WordRecord *word, quint16 decoderFlags);

// The page of boxes around the current one, as the clamping sees it: box
// heights (padding included) by run index, separated by `gap` pixels.
struct PageGeometry
{
    int areaHeight;
    int gap;
    unsigned currentIndex;
    quint64 currentPosition;
    // Whether the run of prepared boxes ends with the view's last message.
    bool runEndsAtLast;
};

// The current box's top after clamping it into the area: not below the
// point where it would stick out at the bottom, not above the top edge;
// then a run that ends with the view's last message ends at the bottom edge
// (when it is shorter than the area), and a run that starts at position 0
// leaves no free space above its first box.
template<class BoxHeight>
int clampedTop(int currentTop, const PageGeometry &page, unsigned runSize, BoxHeight boxHeight)
{
    int top = currentTop;
    const int current = boxHeight(page.currentIndex);
    if (top > page.areaHeight - current)
        top = page.areaHeight - current;
    if (top < 0)
        top = 0;
    if (page.runEndsAtLast) {
        int total = top;
        for (unsigned i = page.currentIndex; i < runSize; ++i)
            total += boxHeight(i) + page.gap;
        if (total - page.gap < page.areaHeight)
            top = page.areaHeight + top - total + page.gap;
    }
    if (page.currentIndex == page.currentPosition) {
        int free = top;
        for (unsigned i = 0; i < page.currentIndex; ++i)
            free -= boxHeight(i) + page.gap;
        if (free > 0)
            top -= free;
    }
    return top;
}

} // namespace tracewinrules

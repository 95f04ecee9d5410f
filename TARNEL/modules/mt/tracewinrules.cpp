/*
 * Turns the trace viewer's geometry, key, slider and word data into plain answers that the viewer
 * then applies to its widgets. No function here keeps state between calls, so a result depends on
 * the arguments, the view passed in or, for the walk folder, the environment. The search dialog is
 * placed in stages: shifted towards the words table, put beside the page when the search opens,
 * and moved clear of the found box after a find. The two slider conversions run in opposite
 * directions and both round up, so a change to one has to be weighed against the other.
 */
#include "tracewinrules.h"

#include "filteredtrace.h"
#include "tracedecoder.h"
#include "tracepage.h"

#include <QDir>
#include <QtCore/qnamespace.h>

#include <algorithm>

namespace tracewinrules {

int searchDialogShift(int tableLeft, int dialogLeft, int dialogRight, int screenWidth)
{
    const int d = tableLeft - dialogLeft;
    // The caller moves the dialog for a positive result alone. With the table at 900, the dialog
    // from 600 to 999 and a screen 1280 wide, the wanted shift of 300 is cut to 281.
    return d <= 0 ? d : std::min(d, screenWidth - dialogRight);
}

QRect searchDialogBesidePage(const QRect &dialog, const QRect &page, const QRect &screen)
{
    // QRect's right() is the last column inside the rectangle, so one more makes the dialog touch
    // the page without covering it. A null screen rectangle contains nothing, which leaves the
    // dialog where it was.
    const QRect right(QPoint(page.right() + 1, dialog.top()), dialog.size());
    if (screen.contains(right))
        return right;
    const QRect left(QPoint(page.left() - dialog.width(), dialog.top()), dialog.size());
    return screen.contains(left) ? left : dialog;
}

QRect searchDialogClearOf(const QRect &dialog, const QRect &found, const QRect &page, const QRect &screen)
{
    if (!dialog.intersects(found))
        return dialog;
    const QRect above = dialog.translated(0, found.top() - 1 - dialog.bottom());
    const QRect below = dialog.translated(0, found.bottom() + 1 - dialog.top());
    const bool aboveFits = screen.contains(above);
    const bool belowFits = screen.contains(below);
    // The shorter move wins and a tie goes above. A dialog over rows 300 to 499 and a box over 400
    // to 449 need 100 up or 150 down, so it goes up.
    if (aboveFits && belowFits)
        return dialog.top() - above.top() <= below.top() - dialog.top() ? above : below;
    if (aboveFits || belowFits)
        return aboveFits ? above : below;
    // Neither place fits, so the dialog goes beside the page on the roomier side, narrowed if need
    // be; setSearchFrame() then lets its form scroll. With the screen over 0 to 1279 and the page
    // over 300 to 999, the left has 300 columns against 280, and a dialog 400 wide becomes 300
    // wide at column 0.
    const int rightRoom = screen.right() - page.right();
    const int leftRoom = page.left() - screen.left();
    const int width = std::min(dialog.width(), std::max(rightRoom, leftRoom));
    const int left = rightRoom >= leftRoom ? page.right() + 1 : page.left() - width;
    return QRect(left, dialog.top(), width, dialog.height());
}

QString walkFolder()
{
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? QDir::cleanPath(qEnvironmentVariable("TMPDIR")) : folder;
}

TracePager::Move moveForKey(int key)
{
    using Move = TracePager::Move;
    switch (key) {
    case Qt::Key_Home:
        return Move::Home;
    case Qt::Key_End:
        return Move::End;
    case Qt::Key_Up:
        return Move::StepUp;
    case Qt::Key_Down:
        return Move::StepDown;
    case Qt::Key_PageUp:
        return Move::PageUp;
    case Qt::Key_PageDown:
        return Move::PageDown;
    default:
        return Move::None;
    }
}

TracePager::Move moveForSliderAction(int action, int value, int sliderPosition)
{
    using Move = TracePager::Move;
    switch (action) {
    case SLIDER_STEP_ADD:
        return Move::StepDown;
    case SLIDER_STEP_SUB:
        return Move::StepUp;
    case SLIDER_PAGE_ADD:
        return Move::PageDown;
    case SLIDER_PAGE_SUB:
        return Move::PageUp;
    case SLIDER_MOVE:
        // The value is still the old one here, because Qt applies the new position after the
        // handler returns. From 40 to 43 means lines down.
        return value < sliderPosition ? Move::LinesDown : value > sliderPosition ? Move::LinesUp : Move::None;
    default:
        return Move::None;
    }
}

int sliderValue(quint64 position, quint64 count, int range)
{
    // A single message would make the divisor below zero.
    if (count <= 1)
        return 0;
    const quint64 steps = quint64(range);
    const quint64 last = count - 1;
    // range x position may pass 64 bits only for views beyond 2^54
    // messages; the quotient and remainder form keeps it exact anyway.
    const quint64 whole = position / last;
    const quint64 rest = position % last;
    // Rounding up keeps the slider's start for the first message: of 1001 messages over a range of
    // 100, position 1 already gives 1, and position 1000 gives exactly 100.
    const quint64 scaled = steps * whole + (steps * rest + last - 1) / last;
    return int(scaled);
}

quint64 positionFromSlider(int value, quint64 count, int range)
{
    if (count == 0 || range <= 0 || value <= 0)
        return 0;
    // Capping the value at the range keeps the result within the last position. With 6 messages
    // and a range of 100, value 1 gives position 1, 50 gives 3 and 100 gives 5.
    const quint64 v = quint64(qMin(value, range));
    const quint64 last = count - 1;
    // (count - 1) x value, rounded up after the division, without passing
    // 64 bits for any count.
    const quint64 whole = last / quint64(range);
    const quint64 rest = last % quint64(range);
    return whole * v + (rest * v + quint64(range) - 1) / quint64(range);
}

int layoutForWidth(int textWidth, const std::array<int, 3> &widths)
{
    return textWidth >= widths[2] ? 2 : textWidth >= widths[1] ? 1 : 0;
}

int layoutForAreaWidth(int areaWidth, const std::array<int, 3> &widths)
{
    return layoutForWidth(areaWidth - trace::kBoxPadding, widths);
}

quint64 positionNotAfter(const AbstractFilteredTrace &view, quint64 message)
{
    // Found by halving, then stepping back over the last few.
    quint64 lo = 0;
    // The view must not be empty, or this subtraction wraps round; filter() checks the count
    // first. The halving also relies on message numbers rising with position.
    quint64 hi = view.count() - 1;
    while (hi - lo >= 11) {
        const quint64 mid = lo + (hi - lo) / 2;
        if (view.messageAt(mid) <= message)
            lo = mid;
        else
            hi = mid;
    }
    // When even the first message is later than the wanted one, the walk stops at position 0 and
    // returns it. For messages 2, 5 and 9, a wanted 6 gives position 1 and a wanted 1 gives
    // position 0.
    quint64 j = hi;
    while (j > lo && view.messageAt(j) > message)
        --j;
    return j;
}

ExportTarget exportTargetOf(const QString &chosen)
{
    // "a.TXT" is a trace: the endings are compared in the case they are
    // offered in.
    if (chosen.endsWith(QLatin1String(".html")) || chosen.endsWith(QLatin1String(".htm")))
        return {ExportTarget::Kind::Html, chosen};
    if (chosen.endsWith(QLatin1String(".txt")))
        return {ExportTarget::Kind::Text, chosen};
    if (chosen.endsWith(QLatin1String(".zort")))
        return {ExportTarget::Kind::TraceFile, chosen};
    // The returned path can differ from the chosen one: "a.TXT" becomes "a.TXT.zort".
    return {ExportTarget::Kind::TraceFile, chosen + QLatin1String(".zort")};
}

namespace {

// Decoder flags of a word that say it is more than the message expects.
constexpr quint16 EXTRA_WORD_FLAGS = msgflag::EXTRA_WORD | msgflag::TOO_MANY_WORDS;

FlagRowText bitRow(bool set, FlagRowText::Colour colour)
{
    return {set ? QStringLiteral("1") : QStringLiteral("0"), colour};
}

FlagRowText errorRow(bool set)
{
    // Black is set outright because the table reuses its cells: Keep would leave the red of the
    // word shown before.
    return bitRow(set, set ? FlagRowText::Colour::Red : FlagRowText::Colour::Black);
}

} // namespace

FlagRows flagRowsOf(const WordRecord *word, quint16 decoderFlags)
{
    using Colour = FlagRowText::Colour;
    FlagRows rows;
    if (!word) {
        for (int row = 0; row < FLAG_ROWS; ++row)
            rows[std::size_t(row)] = {QStringLiteral("0"),
                                      row == ROW_BUS || row == ROW_FERB ? Colour::Keep : Colour::Black};
        return rows;
    }
    const auto bit = [word](quint32 mask) { return (word->word & mask) != 0; };
    rows[ROW_BUS] = bitRow(word->isBusB(), Colour::Keep);
    // The colour comes from the decoder's verdict and not from the bit, so a 0 can be red here,
    // unlike in the error rows.
    rows[ROW_CS_DS] = bitRow(bit(WordRecord::CS_DS),
                             (decoderFlags & msgflag::WRONG_SYNC) ? Colour::Red : Colour::Black);
    rows[ROW_CONTIG_PREV] = bitRow(bit(WordRecord::CONTIG_PREV), Colour::Keep);
    rows[ROW_CONTIG_NEXT] = bitRow(bit(WordRecord::CONTIG_NEXT), Colour::Keep);
    rows[ROW_GAP_ERR] = errorRow(bit(WordRecord::GAP_ERR));
    rows[ROW_PAR_ERR] = errorRow(bit(WordRecord::PAR_ERR));
    rows[ROW_LB_ERR] = errorRow(bit(WordRecord::LB_ERR));
    rows[ROW_HB_ERR] = errorRow(bit(WordRecord::HB_ERR));
    rows[ROW_ENC_ERR] = errorRow(bit(WordRecord::ENC_ERR));
    rows[ROW_FERB] = {QString::number((word->word & WordRecord::FERB_MASK) >> WordRecord::FERB_SHIFT), Colour::Keep};
    rows[ROW_DT_ERR] = errorRow(bit(WordRecord::DT_ERR));
    rows[ROW_EXTRA_WORD] = errorRow((decoderFlags & EXTRA_WORD_FLAGS) != 0);
    return rows;
}

} // namespace tracewinrules

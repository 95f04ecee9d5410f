/*
 * Keeps a run of consecutive prepared messages around a current one and turns moves into a new
 * current position and the pixel top of its box. Most moves end in showPage, which reuses the run
 * when the target lies in it or right beside it and otherwise rebuilds it through fillPage.
 * Filling leads to clampPage and prepareInSight, after which the const walks can draw from the run
 * without preparing anything. The host supplies the message count, area height, prepared messages
 * and box heights, and is told of repaints, scrolling and the message shown. Run index i stands
 * for position first() + i, so inserting or erasing in front must shift currentIndex too.
 */
#include "tracepager.h"

#include "tracewinrules.h"

#include <utility>

using trace::kGap;

TracePager::TracePager(Host host) : host_(std::move(host)) {}

// Leaves the run empty with currentIndex 0, so the next call that needs the current message
// prepares it. Nothing is filled or repainted here.
void TracePager::rebuildAt(quint64 position, int top)
{
    page_.reset();
    page_.currentPosition = position;
    page_.currentTop = top;
}

// ---- Preparing messages ----

bool TracePager::appendNext()
{
    // On an emptied run first() is the current position, so this prepares the current message
    // itself. A failure leaves the run as it was.
    auto message = host_.prepare(first() + page_.size());
    if (!message)
        return false;
    page_.messages.push_back(std::move(message));
    return true;
}

void TracePager::prepareUpTo(quint64 position)
{
    // Several messages arrived since the last one shown: the run is prepared
    // up to the one before the newest, so that showPage takes the newest as
    // one step forward instead of building the whole page again.
    if (!page_.hasCurrent() || position <= page_.currentPosition)
        return;
    // A longer jump is left to showPage, which rebuilds around the target instead of preparing
    // everything in between.
    if (position - page_.currentPosition > kFollowedSteps)
        return;
    // With a run of 5 to 9, current 9 and newest 12, this appends 10 and 11; showPage then finds
    // 12 right behind the run.
    while (first() + page_.size() < position) {
        if (!appendNext())
            return;
    }
}

// Puts one message in front of the run. Box indices shift up by one, so a caller that holds an
// index across this call must adjust it; the current position stays the same.
bool TracePager::prependPrevious()
{
    if (first() == 0)
        return false;
    auto message = host_.prepare(first() - 1);
    if (!message)
        return false;
    page_.messages.insert(page_.messages.begin(), std::move(message));
    ++page_.currentIndex;
    return true;
}

bool TracePager::ensureCurrent()
{
    while (page_.currentIndex >= page_.size()) {
        if (!appendNext())
            return false;
    }
    return true;
}

bool TracePager::currentReady()
{
    // The position is checked against the count first, so that the host is not asked to prepare a
    // current message past the end.
    const quint64 count = host_.count();
    return count > 0 && page_.currentPosition < count && ensureCurrent();
}

int TracePager::boxHeight(unsigned index) const
{
    // at(): a box that is not prepared is a fault to stop at, not to read.
    return host_.boxHeight(*page_.messages.at(index));
}

int TracePager::boxHeightAt(quint64 position)
{
    if (position >= host_.count())
        return 0;
    if (position >= first() && position - first() < page_.size())
        return boxHeight(unsigned(position - first()));
    // Outside the run the message is prepared just to be measured and then dropped; the run does
    // not change.
    const auto message = host_.prepare(position);
    return message ? host_.boxHeight(*message) : 0;
}

bool TracePager::runEndsAtLast() const
{
    const quint64 count = host_.count();
    return page_.size() > 0 && count > 0 && first() + page_.size() == count;
}

// Includes the gap after the last box. With top -10 and boxes of 40 and 50 the result is 86, while
// the last box ends at 83.
int TracePager::runBottom() const
{
    int total = page_.currentTop;
    for (unsigned i = page_.currentIndex; i < page_.size(); ++i)
        total += boxHeight(i) + kGap;
    return total;
}

// ---- The page ----

void TracePager::showPage(quint64 position, int top)
{
    // A `top` of 0 or more fixes where the box goes; a negative one keeps the place that follows
    // from the run, or 0 after a rebuild.
    const quint64 count = host_.count();
    if (position >= count)
        return;
    // Here `top` is ignored: the page stays where the caller has scrolled it and is merely
    // clamped.
    if (position == page_.currentPosition && page_.hasCurrent()) {
        clampPage();
        return;
    }
    bool rebuild = position == page_.currentPosition;
    if (position < page_.currentPosition) {
        const qint64 back = qint64(page_.currentPosition - position);
        // k is the target's index in the run, -1 stands for the message right before the run and
        // -2 for anything further back. With current 20 at index 3, target 16 gives -1 and can be
        // prepended, while 15 gives -2 and forces a rebuild.
        qint64 k = back > qint64(page_.currentIndex) + 1 ? -2 : qint64(page_.currentIndex) - back;
        if (k == -1 && prependPrevious())
            k = 0;
        if (k < 0) {
            rebuild = true;
        } else {
            // Moving the top by the boxes passed keeps the picture still while the current message
            // changes. prependPrevious has already raised currentIndex, so a new box 0 is counted
            // as well.
            for (qint64 i = qint64(page_.currentIndex) - 1; i >= k; --i)
                page_.currentTop -= boxHeight(unsigned(i)) + kGap;
            settleOn(position, unsigned(k), top, true);
        }
    } else if (position > page_.currentPosition) {
        const quint64 ahead = position - page_.currentPosition;
        // One past size() means too far ahead to reach with a single append. If the append for k
        // == size() fails, k is still outside the run and the page is rebuilt.
        const quint64 k = ahead > page_.size() ? quint64(page_.size()) + 1 : page_.currentIndex + ahead;
        if (k == page_.size())
            appendNext();
        if (k >= page_.size()) {
            rebuild = true;
        } else {
            for (unsigned i = page_.currentIndex; i < k; ++i)
                page_.currentTop += boxHeight(i) + kGap;
            settleOn(position, unsigned(k), top, false);
        }
    }
    if (rebuild) {
        page_.reset();
        page_.currentPosition = position;
        if (top >= 0)
            page_.currentTop = top;
        fillPage();
    }
    host_.shown(position, count);
}

bool TracePager::followLast(quint64 count)
{
    if (count == 0 || (page_.hasCurrent() && page_.currentPosition == count - 1))
        return false;
    prepareUpTo(count - 1);
    showPage(count - 1, -1);
    return true;
}

void TracePager::settleOn(quint64 position, unsigned index, int top, bool movedBack)
{
    // Position and index change together, since first() depends on both. The caller has already
    // moved currentTop to the new box's place, and trimming comes last because it measures from
    // the final top.
    page_.currentPosition = position;
    page_.currentIndex = index;
    if (top >= 0)
        page_.currentTop = top;
    fillPage();
    host_.repaint();
    // Only the side the page moved away from can hold boxes far out of sight.
    trimPage(movedBack, !movedBack);
}

void TracePager::fillPage()
{
    const quint64 count = host_.count();
    if (count == 0 || !ensureCurrent()) {
        prepareInSight();
        return;
    }
    const int height = host_.areaHeight();

    // Below: entry `below` at position `next` is the next to count.
    int bottom = page_.currentTop;
    unsigned below = page_.currentIndex;
    quint64 next = page_.currentPosition;
    const auto growDown = [&]() {
        if (below == page_.size() && !appendNext())
            return false;
        // The last message of the view has no gap below it.
        bottom += boxHeight(below) + (next == count - 1 ? 0 : kGap);
        ++below;
        ++next;
        return true;
    };
    // Above: entry `above` holds position `first` - 1, the next to count.
    int top = page_.currentTop;
    qint64 above = qint64(page_.currentIndex) - 1;
    quint64 first = page_.currentPosition;
    const auto growUp = [&]() {
        if (above < 0) {
            if (!prependPrevious())
                return false;
            above = 0;
            // The prepended box pushed the others up by one index, and `below` has to follow.
            ++below;
        }
        top -= boxHeight(unsigned(above)) + kGap;
        --above;
        --first;
        return true;
    };

    // A message that cannot be read ends the filling in its direction only:
    // the messages on the other side still fill the area, and the rest of
    // it stays green (the last box is not pulled to the bottom edge).
    bool downBlocked = false;
    bool upBlocked = false;
    // First fill down to the bottom edge and up to the top edge. The two loops after that fetch
    // what the shifts below will bring into sight: if message 0 stands at 80 in an area of 300,
    // boxes down to 380 are needed once it moves to 0.
    while (!downBlocked && bottom < height && next < count)
        downBlocked = !growDown();
    while (!upBlocked && top > 0 && first > 0)
        upBlocked = !growUp();
    while (!upBlocked && bottom - top < height && first > 0)
        upBlocked = !growUp();
    while (!downBlocked && bottom - top < height && next < count)
        downBlocked = !growDown();
    // The view ended above the bottom edge, so the page moves down. A last message of height 60 at
    // top 0 in an area of 300 goes to 240, with the boxes fetched above it filling the rest.
    if (bottom < height && !downBlocked) {
        page_.currentTop += height - bottom;
        top += height - bottom;
    }
    // Comes second so that the top edge wins when the whole view is shorter than the area: 186
    // pixels of boxes in 300 are first moved down by 114 and then back to 0.
    if (top > 0 && !upBlocked)
        page_.currentTop -= top;
    clampPage();
}

void TracePager::clampPage()
{
    if (!page_.hasCurrent())
        return;
    const tracewinrules::PageGeometry geometry{host_.areaHeight(), kGap, page_.currentIndex, page_.currentPosition,
                                               runEndsAtLast()};
    page_.currentTop = tracewinrules::clampedTop(page_.currentTop, geometry, page_.size(),
                                                 [this](unsigned i) { return boxHeight(i); });
    // Clamping can bring further boxes into sight, and they must be prepared before the repaint
    // draws them.
    prepareInSight();
    host_.repaint();
}

void TracePager::trimPage(bool below, bool above)
{
    if (!page_.hasCurrent())
        return;
    const int height = host_.areaHeight();
    if (below) {
        int y = page_.currentTop;
        unsigned i = page_.currentIndex;
        while (i < page_.size() && y < height) {
            y += boxHeight(i) + kGap;
            ++i;
        }
        // Erasing behind the current box leaves currentIndex valid.
        if (i + kKeptBelow < page_.size())
            page_.erase(i + kKeptBelow, page_.size() - (i + kKeptBelow));
    }
    if (above) {
        int y = page_.currentTop;
        qint64 n = qint64(page_.currentIndex) - 1;
        while (n >= 0 && y >= 0) {
            y -= boxHeight(unsigned(n)) + kGap;
            --n;
        }
        // After the walk, box n is the nearest one above that lies out of sight. It and kKeptAbove
        // boxes before it stay, so a short move back needs no new reading.
        n -= kKeptAbove;
        if (n > 0) {
            page_.erase(0, unsigned(n));
            // Lowering the index by the number erased raises first() by as much and leaves the
            // current position unchanged.
            page_.currentIndex -= unsigned(n);
        }
    }
}

// ---- Finding boxes ----

TracePager::BoxPlace TracePager::placeOf(unsigned index, int top) const
{
    return {first() + index, index, top, top + boxHeight(index)};
}

// Needs a prepared current message. Run gives the last prepared box without preparing more, Partly
// the box that crosses the bottom edge, Whole the last one that fits completely; the latter two
// append as they go and settle for the last box when no more can be had.
TracePager::BoxPlace TracePager::layoutDown(Reach reach)
{
    unsigned index = page_.currentIndex;
    int top = page_.currentTop;
    if (reach == Reach::Run) {
        for (unsigned j = index; j < page_.size(); ++j)
            top += boxHeight(j) + kGap;
        index = page_.size() - 1;
        top -= boxHeight(index) + kGap;
        return placeOf(index, top);
    }
    const int height = host_.areaHeight();
    for (;;) {
        // index is above the current one here: the walk has stepped past it.
        if (index == page_.size() && !appendNext()) {
            --index;
            top -= boxHeight(index) + kGap;
            break;
        }
        if (top + boxHeight(index) > height) {
            if (reach == Reach::Partly)
                break;
            // The current box counts even when it does not fit: stepping back
            // from it would hand a page move the message above.
            if (index != 0 && index != page_.currentIndex) {
                --index;
                top -= boxHeight(index) + kGap;
                break;
            }
        }
        // A current box too tall for the area passes through here as well. The next box then fails
        // to fit, or cannot be appended, and the walk steps back to the current one.
        top += boxHeight(index) + kGap;
        ++index;
    }
    return placeOf(index, top);
}

// The mirror of layoutDown, starting above the current box. Whole falls back to the current box
// when the one above does not fit, and Run does not prepend.
TracePager::BoxPlace TracePager::layoutUp(Reach reach)
{
    qint64 index = qint64(page_.currentIndex) - 1;
    // The top of box index + 1.
    int top = page_.currentTop;
    for (;;) {
        if (index < 0) {
            if (reach != Reach::Run && prependPrevious())
                index = 0;
            else
                break;
        }
        const int t = top - boxHeight(unsigned(index)) - kGap;
        if (t < 0) {
            // `top` still belongs to box index + 1, so stepping the index forward makes the two
            // agree again.
            if (reach == Reach::Whole)
                ++index;
            else
                top = t;
            break;
        }
        --index;
        top = t;
    }
    if (index < 0)
        index = 0;
    return placeOf(unsigned(index), top);
}

void TracePager::prepareInSight()
{
    const quint64 count = host_.count();
    // walkDown goes by this count and not the host's, so messages that arrive between preparing
    // and painting are not taken for missing ones.
    preparedCount_ = count;
    const int height = host_.areaHeight();
    // Down from the current box to the bottom edge.
    int y = page_.currentTop;
    quint64 p = page_.currentPosition;
    for (unsigned i = page_.currentIndex; y < height && p < count; ++i, ++p) {
        if (i == page_.size() && !appendNext())
            break;
        y += boxHeight(i) + (p == count - 1 ? 0 : kGap);
    }
    // Up from it to the top edge, while it stands below that edge.
    if (page_.currentTop <= 0 || page_.currentPosition == 0)
        return;
    y = page_.currentTop;
    quint64 above = page_.currentPosition;
    // Takes the same steps as walkUp, so that what it is going to draw has been prepared.
    for (qint64 j = qint64(page_.currentIndex) - 1; y >= 0 && above > 0; --j, --above) {
        y -= kGap;
        if (j < 0) {
            if (!prependPrevious())
                break;
            // The new box sits at index 0, and the loop's decrement then asks for another prepend.
            j = 0;
        }
        y -= boxHeight(unsigned(j));
    }
}

bool TracePager::walkDown(int height, const BoxVisitor &box, const GapVisitor &gap, int &end) const
{
    const quint64 count = preparedCount_;
    int y = page_.currentTop;
    quint64 p = page_.currentPosition;
    unsigned i = page_.currentIndex;
    end = y;
    while (y < height && p < count) {
        // A position in sight without a box ends the walk with false; `end` stays below the last
        // box and gap visited.
        if (i == page_.size())
            return false;
        box(*page_.messages[i], y, p == page_.currentPosition);
        y += boxHeight(i);
        if (p != count - 1) {
            gap(y);
            y += kGap;
        }
        ++p;
        ++i;
        end = y;
    }
    return true;
}

void TracePager::walkUp(const BoxVisitor &box, const GapVisitor &gap) const
{
    if (page_.currentTop <= 0 || page_.currentPosition == 0)
        return;
    // The visitor gets the bottom edge of a box here, not its top.
    int y = page_.currentTop;
    quint64 above = page_.currentPosition;
    qint64 j = qint64(page_.currentIndex) - 1;
    while (y >= 0 && above > 0) {
        y -= kGap;
        gap(y);
        // The gap has been handed out already, so the separator is drawn even where the box above
        // it is missing.
        if (j < 0)
            break;
        box(*page_.messages[unsigned(j)], y, false);
        y -= boxHeight(unsigned(j));
        --above;
        --j;
    }
}

bool TracePager::positionAt(int y, quint64 &position) const
{
    // Searches the run without preparing anything. Both edges count as part of a box: one of
    // height 40 at top 10 covers 10 to 50, and 51 and 52 fall in the gap and find nothing.
    const int height = host_.areaHeight();
    int top = page_.currentTop;
    for (unsigned i = page_.currentIndex; i < page_.size(); ++i) {
        if (top <= y && y <= top + boxHeight(i)) {
            position = placeOf(i, top).position;
            return true;
        }
        top += boxHeight(i) + kGap;
        if (top > height)
            break;
    }
    // Upward the boxes end where the gap above the box below begins.
    int below = page_.currentTop;
    for (qint64 i = qint64(page_.currentIndex) - 1; i >= 0; --i) {
        const int bottom = below - kGap;
        if (bottom < 0)
            break;
        const int boxTop = bottom - boxHeight(unsigned(i));
        if (boxTop <= y && y <= bottom) {
            position = placeOf(unsigned(i), boxTop).position;
            return true;
        }
        below = boxTop;
    }
    return false;
}

// ---- Moves ----

void TracePager::lineDown()
{
    if (!currentReady())
        return;
    const int old = page_.currentTop;
    page_.currentTop -= kLineStep;
    // Undoes the step if it would lift the last message's bottom off the area's bottom edge.
    if (runEndsAtLast() && layoutDown(Reach::Partly).bottom < host_.areaHeight())
        page_.currentTop = old;
    if (page_.currentTop != old) {
        // The text height is used without the padding, so the next message becomes current once
        // fewer than kBoxPadding pixels of this box remain in sight.
        if (page_.currentTop + page_.messages[page_.currentIndex]->height < 0)
            showPage(page_.currentPosition + 1, -1);
    } else if (page_.currentPosition < host_.count() - 1) {
        showPage(page_.currentPosition + 1, -1);
    }
    prepareInSight();
    host_.scrolled();
}

void TracePager::lineUp()
{
    if (!currentReady())
        return;
    const int old = page_.currentTop;
    page_.currentTop += kLineStep;
    // Equal index and position mean that the run starts at message 0. The boxes above then limit
    // the top: heights of 40 and 50 allow at most 96, which puts message 0 at the upper edge.
    if (page_.currentIndex == page_.currentPosition) {
        int above = 0;
        for (unsigned i = 0; i < page_.currentIndex; ++i)
            above += boxHeight(i) + kGap;
        if (above < page_.currentTop)
            page_.currentTop = above;
    }
    if (page_.currentTop != old) {
        // Message 0 cannot get here, as its top was just limited to 0, so the subtraction does not
        // wrap.
        if (page_.currentTop > host_.areaHeight())
            showPage(page_.currentPosition - 1, -1);
    } else if (page_.currentPosition > 0) {
        showPage(page_.currentPosition - 1, -1);
    }
    prepareInSight();
    host_.scrolled();
}

// A message whose text fills at least half the area is scrolled by a line instead of being
// skipped: in an area of 600, a text of 300 scrolls and one of 299 steps on.
void TracePager::stepDown()
{
    if (!currentReady())
        return;
    if (page_.messages[page_.currentIndex]->height >= host_.areaHeight() / 2)
        lineDown();
    else if (page_.currentPosition < host_.count() - 1)
        showPage(page_.currentPosition + 1, -1);
}

void TracePager::stepUp()
{
    if (!currentReady())
        return;
    if (page_.messages[page_.currentIndex]->height >= host_.areaHeight() / 2)
        lineUp();
    else if (page_.currentPosition > 0)
        showPage(page_.currentPosition - 1, -1);
}

void TracePager::pageDown()
{
    // The walks below start from the current box: without one (an empty
    // view, no file, a message that cannot be read) there is no page to turn.
    if (!currentReady())
        return;
    // The last box that fits completely moves to the top edge, and the last one that fits from
    // there becomes current. With boxes of 72 in an area of 300 and the current one at 0, the
    // third after it goes to the top and the sixth becomes current.
    BoxPlace r = layoutDown(Reach::Whole);
    page_.currentTop -= r.top;
    r = layoutDown(Reach::Whole);
    quint64 p = r.position;
    // Without this a message that fills the page would be found again and the page would not turn.
    if (p == page_.currentPosition && p < host_.count() - 1)
        ++p;
    // The position may now lie one past the run, and its box must be prepared before it can be
    // measured for placing at the bottom edge.
    while (p - first() >= page_.size()) {
        if (!appendNext()) {
            prepareInSight();
            host_.scrolled();
            return;
        }
    }
    showPage(p, host_.areaHeight() - boxHeight(unsigned(p - first())));
}

void TracePager::pageUp()
{
    if (!currentReady())
        return;
    BoxPlace r = layoutUp(Reach::Whole);
    // Puts the topmost complete box at the bottom edge; the topmost one that fits above it then
    // becomes current at top 0.
    page_.currentTop = host_.areaHeight() + page_.currentTop - r.bottom;
    r = layoutUp(Reach::Whole);
    quint64 p = r.position;
    if (p == page_.currentPosition && p > 0)
        --p;
    showPage(p, 0);
}

void TracePager::move(Move move)
{
    switch (move) {
    case Move::Home:
        showPage(0, -1);
        break;
    case Move::End:
        // The count is unsigned, so an empty view must not reach the subtraction.
        if (host_.count() > 0)
            showPage(host_.count() - 1, -1);
        break;
    case Move::StepUp:
        stepUp();
        break;
    case Move::StepDown:
        stepDown();
        break;
    case Move::PageUp:
        pageUp();
        break;
    case Move::PageDown:
        pageDown();
        break;
    case Move::LinesUp:
        lineUp();
        lineUp();
        break;
    case Move::LinesDown:
        lineDown();
        lineDown();
        break;
    case Move::None:
        break;
    }
}

bool TracePager::canMoveUp() const
{
    return host_.count() > 0 && (page_.currentPosition > 0 || page_.currentTop < 0);
}

// With `bound` set, the last message still allows a move while its box reaches below the area;
// without it the position alone decides. Taking off kGap removes the trailing gap that runBottom
// adds.
bool TracePager::canMoveDown(bool bound) const
{
    const quint64 count = host_.count();
    if (count == 0)
        return false;
    return page_.currentPosition < count - 1
           || (bound && page_.hasCurrent() && runEndsAtLast() && runBottom() - kGap > host_.areaHeight());
}

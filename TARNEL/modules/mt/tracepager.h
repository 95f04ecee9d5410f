#pragma once

// The trace viewer's page: which prepared messages lie around the current
// one, where their boxes stand in the paint area, and the moves by message,
// by line and by page that change it.  Plain QtCore: the viewer hands in how
// many positions its view has, how high its area is, how a position is
// prepared and how high a prepared message's box is, and hears back when the
// page must be repainted and when a move placed it.  Tests drive it with
// boxes of any height, without a window.

#include "tracepage.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class TracePager
{
public:
    struct Host
    {
        // Positions in the view.
        std::function<quint64()> count;
        // Pixels the boxes are laid out in.
        std::function<int()> areaHeight;
        // The message at a position ready to be drawn; null when it cannot
        // be read.
        std::function<std::unique_ptr<trace::PreparedMessage>(quint64 position)> prepare;
        // A prepared message's box height, padding included.
        std::function<int(const trace::PreparedMessage &message)> boxHeight;
        // The page looks different.
        std::function<void()> repaint;
        // showPage placed the current message at `position` of a view of
        // `count` positions (the count it placed the page by).
        std::function<void(quint64 position, quint64 count)> shown;
        // A move by lines ended (after any showPage it made).
        std::function<void()> scrolled;
    };

    // A box found by layoutDown or layoutUp.
    struct BoxPlace
    {
        quint64 position;
        unsigned index;
        int top;
        int bottom;
    };

    explicit TracePager(Host host);

    const TracePage &page() const { return page_; }
    // Forgets every prepared message; position 0 becomes current, at top.
    void reset()
    {
        page_.reset();
        preparedCount_ = 0;
    }
    // Forgets every prepared message; `position` stays current at `top`
    // until the caller fills the page again.
    void rebuildAt(quint64 position, int top);

    // Makes `position` current.  A negative `top` keeps the screen place of
    // whatever stays prepared; a jump outside the run builds the page anew.
    void showPage(quint64 position, int top);
    // Prepares messages until the area is full around the current one, then
    // clamps the current box into it.
    void fillPage();
    // Prepares every message in sight, from the current box down to the
    // area's bottom and up to its top, without moving the page: a paint then
    // only reads it.  A fill, a clamp and the moves by lines end with it; the
    // viewer calls it where the page stays but the view, the area or the
    // binding changed under it.  A message that cannot be read ends it in its
    // direction.
    void prepareInSight();
    // The view's count when the page was last prepared in sight: a paint
    // draws no position past it, and an empty view for 0.
    quint64 preparedCount() const { return preparedCount_; }
    void clampPage();
    // Drops prepared messages more than a few boxes out of sight below
    // and/or above the area.
    void trimPage(bool below, bool above);
    // While following a growing view of `count` positions: the newest
    // message becomes current unless it is already; true when the page moved.
    bool followLast(quint64 count);

    // Prepares the run's messages up to the one before `position` when that
    // takes a few steps forward; the newest message is left to showPage.
    void prepareUpTo(quint64 position);
    // Prepare the run's next message / the message before it.
    bool appendNext();
    bool prependPrevious();
    // Whether the current message is prepared (preparing it if need be).
    bool ensureCurrent();
    // Whether the view has messages and the current one is prepared.
    bool currentReady();

    int boxHeight(unsigned index) const;
    // The box height of any position of the view (0 past it, or when it
    // cannot be read), preparing it only for the measure when it is not in
    // the run.
    int boxHeightAt(quint64 position);
    // Whether the run ends with the view's last message.
    bool runEndsAtLast() const;
    // currentTop + the sum of (box height + gap) from the current entry to the run's end.
    int runBottom() const;

    // How far layoutDown and layoutUp reach from the current box; the values
    // are the modes the paging rules count in (0, 1, 2).
    enum class Reach {
        // The farthest box wholly in the area.
        Whole = 0,
        // The farthest box at least partly in it.
        Partly = 1,
        // Down: the run's last box; up: as Partly, without preparing messages
        // above the run.
        Run = 2,
    };
    BoxPlace layoutDown(Reach reach);
    BoxPlace layoutUp(Reach reach);
    BoxPlace placeOf(unsigned index, int top) const;

    // Moves by one line of kLineStep pixels, or by a message when the
    // current box has no more to show that way.
    void lineDown();
    void lineUp();
    // A message down or up, or a line while the current box is taller than
    // half the area.
    void stepDown();
    void stepUp();
    // Turns the page: the last box wholly in sight comes to the top, or the
    // first to the bottom.
    void pageDown();
    void pageUp();
    // The operator's moves, from the keys and the slider's actions: to the
    // first or the last message, a step, a page, or two lines.
    enum class Move { None, Home, End, StepUp, StepDown, PageUp, PageDown, LinesUp, LinesDown };
    void move(Move move);
    // Whether the page can move up / down: the navigation buttons' states.
    // Down also while the last box runs past the area's bottom; `bound`: a
    // trace is bound.
    bool canMoveUp() const;
    bool canMoveDown(bool bound) const;
    // The boxes in sight as prepared, for painting.  walkDown hands `box` the
    // messages from the current one down to `height` (of the positions
    // prepareInSight counted) with their tops, and `gap` the top of the gap
    // after each that is not the view's last; `end` gets the y below the
    // last.  False when the run ends before: a message that could not be
    // prepared.  walkUp, while the current box stands below the top edge,
    // hands out those above it up to the edge with their bottoms, each gap
    // before its box.
    using BoxVisitor = std::function<void(const trace::PreparedMessage &message, int y, bool current)>;
    using GapVisitor = std::function<void(int y)>;
    bool walkDown(int height, const BoxVisitor &box, const GapVisitor &gap, int &end) const;
    void walkUp(const BoxVisitor &box, const GapVisitor &gap) const;
    // The position whose box covers row y of the area; false for none.
    bool positionAt(int y, quint64 &position) const;

    // One line of scrolling, pixels.
    static constexpr int kLineStep = 20;
    // Prepared messages kept beyond the last visible one; one more is kept
    // above the first.
    static constexpr unsigned kKeptBelow = 10;
    static constexpr qint64 kKeptAbove = 10;
    // At most this many messages that arrived at once are prepared one by
    // one to follow the newest; a larger jump builds the page afresh, which
    // then prepares only what is in sight.
    static constexpr quint64 kFollowedSteps = 32;

private:
    // Makes prepared message `index` (at `position`) current after a move
    // back or forward, fills the area and trims the side left behind.
    void settleOn(quint64 position, unsigned index, int top, bool movedBack);
    quint64 first() const { return page_.currentPosition - page_.currentIndex; }

    Host host_;
    TracePage page_;
    quint64 preparedCount_ = 0;
};

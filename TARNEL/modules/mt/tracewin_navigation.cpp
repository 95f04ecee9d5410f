// The trace viewer's moves: by lines, messages and pages, with the keys, the
// wheel, a click and the slider.  Every move ends in showPage or in a shift
// of the current box, so the page model stays the page's own business.
#include "tracewin.h"

#include "filteredtrace.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QMouseEvent>
#include <QWheelEvent>

using trace::BOX_PADDING;
using trace::GAP;

namespace {

// One line of scrolling, pixels.
constexpr int LINE_STEP = 20;

} // namespace

Tracewin::BoxPlace Tracewin::placeOf(unsigned index, int top) const
{
    return {page.currentPosition - page.currentIndex + index, index, top, top + boxHeight(index)};
}

// Mode 0: the last box below the current one that is wholly in the area;
// mode 1: the last one at least partly in it; mode 2: the run's last.
// The current message must be prepared.
Tracewin::BoxPlace Tracewin::layoutDown(int mode)
{
    unsigned index = page.currentIndex;
    int top = page.currentTop;
    if (mode == 2) {
        for (unsigned j = index; j < page.size(); ++j)
            top += boxHeight(j) + GAP;
        index = page.size() - 1;
        top -= boxHeight(index) + GAP;
        return placeOf(index, top);
    }
    const int height = areaHeight();
    for (;;) {
        // index is above the current one here: the walk has stepped past it.
        if (index == page.size() && !appendNext()) {
            --index;
            top -= boxHeight(index) + GAP;
            break;
        }
        if (top + boxHeight(index) > height) {
            if (mode == 1)
                break;
            // The current box counts even when it does not fit: stepping back
            // from it would hand a page move the message above.
            if (index != 0 && index != page.currentIndex) {
                --index;
                top -= boxHeight(index) + GAP;
                break;
            }
        }
        top += boxHeight(index) + GAP;
        ++index;
    }
    return placeOf(index, top);
}

// Mode 0: the topmost box above the current one that is wholly in the area;
// mode 1: the topmost one at least partly in it; mode 2 as mode 1 without
// preparing messages above the run.  The current message must be prepared.
Tracewin::BoxPlace Tracewin::layoutUp(int mode)
{
    qint64 index = qint64(page.currentIndex) - 1;
    // The top of box index + 1.
    int top = page.currentTop;
    for (;;) {
        if (index < 0) {
            if (mode != 2 && prependPrevious())
                index = 0;
            else
                break;
        }
        const int t = top - boxHeight(unsigned(index)) - GAP;
        if (t < 0) {
            if (mode == 0)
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

int Tracewin::boxHeightAt(quint64 position)
{
    if (position >= view->count())
        return 0;
    const quint64 first = page.currentPosition - page.currentIndex;
    if (position >= first && position - first < page.size())
        return boxHeight(unsigned(position - first));
    const auto message = prepareMessage(position);
    return message ? message->height + BOX_PADDING : 0;
}

void Tracewin::lineDown()
{
    if (!currentReady())
        return;
    const int old = page.currentTop;
    page.currentTop -= LINE_STEP;
    if (runEndsAtLast() && layoutDown(1).bottom < areaHeight())
        page.currentTop = old;
    if (page.currentTop != old) {
        if (page.currentTop + page.messages[page.currentIndex]->height < 0)
            showPage(page.currentPosition + 1, -1);
    } else if (page.currentPosition < view->count() - 1) {
        showPage(page.currentPosition + 1, -1);
    }
    updateButtons();
    paintArea->update();
}

void Tracewin::lineUp()
{
    if (!currentReady())
        return;
    const int old = page.currentTop;
    page.currentTop += LINE_STEP;
    if (page.currentIndex == page.currentPosition) {
        int above = 0;
        for (unsigned i = 0; i < page.currentIndex; ++i)
            above += boxHeight(i) + GAP;
        if (above < page.currentTop)
            page.currentTop = above;
    }
    if (page.currentTop != old) {
        if (page.currentTop > areaHeight())
            showPage(page.currentPosition - 1, -1);
    } else if (page.currentPosition > 0) {
        showPage(page.currentPosition - 1, -1);
    }
    updateButtons();
    paintArea->update();
}

void Tracewin::scrollDown()
{
    if (!currentReady())
        return;
    if (page.messages[page.currentIndex]->height >= areaHeight() / 2)
        lineDown();
    else if (page.currentPosition < view->count() - 1)
        showPage(page.currentPosition + 1, -1);
}

void Tracewin::scrollUp()
{
    if (!currentReady())
        return;
    if (page.messages[page.currentIndex]->height >= areaHeight() / 2)
        lineUp();
    else if (page.currentPosition > 0)
        showPage(page.currentPosition - 1, -1);
}

void Tracewin::scrollPgDown()
{
    // The walks below start from the current box: without one (an empty
    // view, no file, a message that cannot be read) there is no page to turn.
    if (!currentReady())
        return;
    BoxPlace r = layoutDown(0);
    page.currentTop -= r.top;
    r = layoutDown(0);
    quint64 p = r.position;
    if (p == page.currentPosition && p < view->count() - 1)
        ++p;
    const quint64 first = page.currentPosition - page.currentIndex;
    while (p - first >= page.size()) {
        if (!appendNext()) {
            updateButtons();
            paintArea->update();
            return;
        }
    }
    showPage(p, areaHeight() - boxHeight(unsigned(p - first)));
}

void Tracewin::scrollPgUp()
{
    if (!currentReady())
        return;
    BoxPlace r = layoutUp(0);
    page.currentTop = areaHeight() + page.currentTop - r.bottom;
    r = layoutUp(0);
    quint64 p = r.position;
    if (p == page.currentPosition && p > 0)
        --p;
    showPage(p, 0);
}

void Tracewin::mousePressOnArea(QMouseEvent *event)
{
    event->accept();
    paintArea->setFocus();
    const int y = event->pos().y();
    const int height = areaHeight();
    int top = page.currentTop;
    for (unsigned i = page.currentIndex; i < page.size(); ++i) {
        if (top <= y && y <= top + boxHeight(i)) {
            showPage(placeOf(i, top).position, -1);
            return;
        }
        top += boxHeight(i) + GAP;
        if (top > height)
            break;
    }
    // Upward the boxes end where the gap above the box below begins.
    int below = page.currentTop;
    for (qint64 i = qint64(page.currentIndex) - 1; i >= 0; --i) {
        const int bottom = below - GAP;
        if (bottom < 0)
            break;
        const int boxTop = bottom - boxHeight(unsigned(i));
        if (boxTop <= y && y <= bottom) {
            showPage(placeOf(unsigned(i), boxTop).position, -1);
            return;
        }
        below = boxTop;
    }
}

void Tracewin::wheelOnArea(QWheelEvent *event)
{
    event->accept();
    const QPoint delta = event->angleDelta();
    if (delta.isNull())
        return;
    if (delta.y() >= 1) {
        lineUp();
        lineUp();
        // A turn back leaves following the newest message, as the buttons
        // and the slider do: a line shift that keeps the newest message
        // current would otherwise snap back on the next arrival.
        followTail = false;
    } else {
        lineDown();
        lineDown();
    }
}

// ---- The slider ----

quint64 Tracewin::positionFromSlider(int value) const
{
    return tracewinrules::positionFromSlider(value, view->count(), ui->slider->maximum() - ui->slider->minimum());
}

void Tracewin::showSliderOnCurrent()
{
    if (!sliderGuard)
        setSlider(page.currentPosition);
}

void Tracewin::sliderMoved(int value)
{
    if (view->count() == 0 || sliderGuard)
        return;
    sliderGuard = true;
    const quint64 p = positionFromSlider(value);
    if (p != page.currentPosition) {
        int top = -1;
        // Down past the boxes in sight: the target comes in at the bottom
        // edge.  Without a current box there is nothing to walk from, and the
        // page is rebuilt at the target.
        if (p > page.currentPosition && !(currentReady() && layoutDown(0).position >= p)) {
            const int box = boxHeightAt(p);
            top = box > 0 ? areaHeight() - box : -1;
        }
        showPage(p, top);
    }
    sliderGuard = false;
}

void Tracewin::sliderReleased()
{
    showSliderOnCurrent();
}

void Tracewin::sliderActionTriggered(int action)
{
    switch (view->count() == 0 ? int(QAbstractSlider::SliderNoAction) : action) {
    case QAbstractSlider::SliderSingleStepAdd:
        scrollDown();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        scrollUp();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        scrollPgDown();
        break;
    case QAbstractSlider::SliderPageStepSub:
        scrollPgUp();
        break;
    case QAbstractSlider::SliderMove: {
        const int value = ui->slider->value();
        const int position = ui->slider->sliderPosition();
        if (value < position) {
            lineDown();
            lineDown();
        } else if (value > position) {
            lineUp();
            lineUp();
        }
        break;
    }
    default:
        break;
    }
    // Qt applies the action's position once this returns: it must be the
    // current message's, or the handle leaves it.
    showSliderOnCurrent();
}

// ---- Widths ----

int Tracewin::layoutForWidth(int width) const
{
    // The text is drawn BOX_PADDING / 2 in and clipped BOX_PADDING short of
    // the area; a layout measured against the whole width would lose the
    // last characters of its full rows.
    return tracewinrules::layoutForWidth(width - BOX_PADDING, {{layoutWidths[0], layoutWidths[1], layoutWidths[2]}});
}

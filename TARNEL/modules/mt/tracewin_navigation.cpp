// The trace viewer's moves: by lines, messages and pages, with the keys, the
// wheel, a click and the slider.  The pager makes every move; the viewer
// turns the operator's input into them.
#include "tracewin.h"

#include "filteredtrace.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QMouseEvent>
#include <QWheelEvent>

using trace::BOX_PADDING;

void Tracewin::scrollDown()
{
    page.stepDown();
}

void Tracewin::scrollUp()
{
    page.stepUp();
}

void Tracewin::scrollPgDown()
{
    page.pageDown();
}

void Tracewin::scrollPgUp()
{
    page.pageUp();
}

void Tracewin::mousePressOnArea(QMouseEvent *event)
{
    event->accept();
    paintArea->setFocus();
    quint64 position = 0;
    if (page.positionAt(event->pos().y(), position))
        showPage(position, -1);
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
        setSlider(page.page().currentPosition);
}

void Tracewin::sliderMoved(int value)
{
    if (view->count() == 0 || sliderGuard)
        return;
    sliderGuard = true;
    const quint64 p = positionFromSlider(value);
    const quint64 current = page.page().currentPosition;
    if (p != current) {
        int top = -1;
        // Down past the boxes in sight: the target comes in at the bottom
        // edge.  Without a current box there is nothing to walk from, and the
        // page is rebuilt at the target.
        if (p > current && !(currentReady() && layoutDown(0).position >= p)) {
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

// The trace viewer's moves: by lines, messages and pages, with the keys, the
// wheel, a click and the slider.  The pager makes every move; the viewer
// turns the operator's input into them.
#include "tracewin.h"

#include "filteredtrace.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QAbstractSlider>

using trace::kBoxPadding;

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

void Tracewin::mousePressOnArea(int y)
{
    quint64 position = 0;
    if (page.positionAt(y, position))
        showPage(position, -1);
}

void Tracewin::wheelOnArea(QPoint delta)
{
    if (delta.isNull())
        return;
    page.move(delta.y() >= 1 ? TracePager::Move::LinesUp : TracePager::Move::LinesDown);
    // A turn back leaves following the newest message, as the buttons and
    // the slider do: a line shift that keeps the newest message current
    // would otherwise snap back on the next arrival.
    if (delta.y() >= 1)
        followTail = false;
}

// ---- The slider ----

quint64 Tracewin::positionFromSlider(int value) const
{
    return tracewinrules::positionFromSlider(value, view->count(), ui->slider->maximum() - ui->slider->minimum());
}

void Tracewin::showSliderOnCurrent()
{
    if (!sliderGuard)
        setSlider(page.page().currentPosition, view->count());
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
        if (p > current && !(page.currentReady() && page.layoutDown(TracePager::Reach::Whole).position >= p)) {
            const int box = page.boxHeightAt(p);
            top = box > 0 ? paintArea->height() - box : -1;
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
    static_assert(int(tracewinrules::SLIDER_MOVE) == int(QAbstractSlider::SliderMove)
                      && int(tracewinrules::SLIDER_PAGE_SUB) == int(QAbstractSlider::SliderPageStepSub),
                  "the rules number the slider's actions as Qt does");
    if (view->count() > 0)
        page.move(tracewinrules::moveForSliderAction(action, ui->slider->value(), ui->slider->sliderPosition()));
    // Qt applies the action's position once this returns: it must be the
    // current message's, or the handle leaves it.
    showSliderOnCurrent();
}

#include "MdiChild.h"

#include "formscroll.h"
#include "keyboardkeeper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace zor::gui {

QMdiArea *sharedMdiArea = nullptr;

namespace {

// A layout that gives each of two growing parts half of what is added
// comes within a pixel in eight steps.
constexpr int kWidthSteps = 8;

// Lays out what is due under root, root included, and nothing elsewhere in
// the program: a row shown or hidden inside a box reaches the layouts above
// it by posted requests, box by box, each handled here before its parent's.
void settleLayouts(QWidget *root)
{
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // Found parents first: backwards, every widget comes before its parent.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it)
        QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(root, QEvent::LayoutRequest);
}

// Calls give with the width part still misses, again after each call has
// been laid out, until part has the width or a call changed nothing; at most
// a few times.  False when part did not reach the width.  The part is a
// widget of the form that takes the form's extra width; the layout may share
// that width with other parts, hence the steps.
bool stepPartWidth(QWidget *part, int width, QWidget *root, const std::function<void(int missing)> &give)
{
    for (int step = 0; step < kWidthSteps && part->width() != width; ++step) {
        const int before = part->width();
        give(width - before);
        // A changed minimum size reaches the layouts above it by posted
        // requests: the part's width is read once they are done.
        settleLayouts(root);
        if (part->width() == before)
            break;
    }
    return part->width() == width;
}

// A window that is not a sub-window of the area: resized itself, keeping its
// height.
bool resizeWindowFor(QWidget *window, QWidget *part, int width)
{
    return stepPartWidth(part, width, window,
                         [window](int missing) { window->resize(window->width() + missing, window->height()); });
}

// The left or top edge that puts a span of length at start wholly inside
// [low, low + room), moving it as little as needed; a span longer than the
// room starts at low.
int inside(int start, int length, int low, int room)
{
    if (length >= room)
        return low;
    return qBound(low, start, low + room - length);
}

} // namespace

MdiChild::MdiChild() : QWidget(nullptr)
{
    if (sharedMdiArea == nullptr)
        return;
    mdiSubWindow = sharedMdiArea->addSubWindow(this, Qt::WindowFlags());
    mdiSubWindowAlive = mdiSubWindow;
    mdiSubWindow->installEventFilter(this);
    areaView = sharedMdiArea->viewport();
    areaView->installEventFilter(this);
    new KeyboardKeeper(mdiSubWindow, this);
}

MdiChild::~MdiChild()
{
    // The sub-window outlives its widget only as an empty frame: take it
    // away once control is back in the event loop.
    if (QObject *sub = mdiSubWindowAlive.data())
        sub->deleteLater();
}

bool MdiChild::eventFilter(QObject *watched, QEvent *event)
{
    if (scroll != nullptr && watched != nullptr && watched == scroll->viewport()) {
        // The view's size changes as its scroll bars come and go, and with
        // it what the width buttons offer.
        if (event->type() == QEvent::Resize) {
            const bool bar = scroll->horizontalScrollBar()->isVisible();
            if (bar != sideBarShown)
                askRoomForSideBar();
            if (isVisible())
                emit roomChanged();
        }
        return false;
    }
    if (event->type() == QEvent::Resize && watched != nullptr && watched == areaView.data()) {
        if (isVisible())
            emit roomChanged();
        return false;
    }
    if (watched != nullptr && watched == mdiSubWindowAlive.data()) {
        if (event->type() == QEvent::Hide) {
            emit changingVisible(false);
        } else if (event->type() == QEvent::Show) {
            if (!fitted)
                fitSubWindow();
            // The area's own placement puts a large window where only a
            // strip of its title bar can be seen.
            fitWindow(QSize(), true);
            mdiSubWindow->raise();
            emit changingVisible(true);
        } else if (event->type() == QEvent::WindowStateChange) {
            // A form narrowed inside a maximised window's view fills the
            // window again once it is restored.
            if (!mdiSubWindow->isMaximized() && scroll != nullptr)
                scroll->widget()->setMaximumWidth(QWIDGETSIZE_MAX);
            // A window restored is fitted by the resize that follows; a
            // resize now, before the sub-window's own handling, would take
            // the change of state away.
            if (mdiSubWindow->isMaximized())
                fitWindow(QSize(), false);
        } else if (event->type() == QEvent::Resize && !keeping) {
            // A form that grows keeps its window in view; one that the
            // operator had moved partly out of view stays where it is.
            auto *resize = static_cast<QResizeEvent *>(event);
            const QMdiArea *area = mdiSubWindow->mdiArea();
            const bool wasInside = area != nullptr
                                   && area->viewport()->rect().contains(QRect(mdiSubWindow->pos(), resize->oldSize()));
            fitWindow(QSize(), wasInside);
        }
        if ((event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange
             || event->type() == QEvent::Resize)
            && mdiSubWindow->isVisible())
            emit roomChanged();
    }
    return false;
}

void MdiChild::fitSubWindow()
{
    QMdiSubWindow *sub = subWindow();
    if (followForm) {
        // Fitted once shown, with the sub-window's frame known: fitted
        // before, the frame would be left out and corrected later.
        if (sub == nullptr || !sub->isVisible())
            return;
        // It opens as narrow as its form lets it, the width its width mode
        // gives it later, and never shrinks after.
        const bool first = !fitted;
        fitted = true;
        fitWindow(first ? QSize(0, -1) : QSize(), false);
        return;
    }
    if (layout() != nullptr)
        layout()->activate();
    if (sub != nullptr)
        fitWindow(QLayout::closestAcceptableSize(sub, size()), false);
    fitted = true;
}

void MdiChild::setFollowsForm(bool follows)
{
    followForm = follows;
    if (!follows || mdiSubWindow == nullptr)
        return;
    // The window's width is its form's, the bar along the view's side
    // included whether or not the form shown is taller than the view: one
    // width whichever form is shown, and whenever its layout settles.  The
    // form is in its scroll area from the start, so that no later move
    // into it changes what the window measures.
    wrapInScrollArea();
    if (scroll != nullptr)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MdiChild::bringIntoView()
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr) {
        show();
        raise();
        return;
    }
    sub->show();
    // Already shown, it may lie out of view where the operator left it.
    fitWindow(QSize(), true);
    sub->raise();
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
}

QLayout *MdiChild::formLayout() const
{
    return formHeld != nullptr ? formHeld : layout();
}

void MdiChild::fitWindow(QSize asked, bool place)
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr || keeping || sub->isMinimized())
        return;
    QMdiArea *area = sub->mdiArea();
    const bool shown = sub->isVisible() && area != nullptr && area->isVisible();
    const QRect room = shown ? area->viewport()->rect() : QRect();
    if (!shown) {
        // Nothing to bound it by yet: the size asked as it stands.
        if (asked.isValid() && !sub->isMaximized() && asked != sub->size()) {
            keeping = true;
            sub->resize(asked);
            keeping = false;
        }
        return;
    }
    if (room.isEmpty())
        return;
    keeping = true;
    // A form that comes to scroll lays out again in another view, with the
    // bars it needs: a second round settles it.
    for (int round = 0; round < 2; ++round) {
        // A maximised window is laid out by the area, in the middle of its
        // change of state, where a layout pass of the sub-window's own would
        // take its state away: its form's minimum is read as it stands.
        if (!sub->isMaximized()) {
            settleLayouts(sub);
            if (QLayout *form = formLayout())
                form->activate();
        }
        const QWidget *content = scroll != nullptr ? scroll->widget() : this;
        const QWidget *view = scroll != nullptr ? scroll->viewport() : this;
        // What the sub-window puts around the form's view: its title bar and
        // edges, and a bar of the scroll area's.  Taken as it stands rather
        // than from the sub-window's own minimum: a form that scrolls leaves
        // that minimum without the form's size.
        const QSize frame = sub->size() - view->size();
        const QSize whole = content->minimumSizeHint().expandedTo(content->minimumSize()) + frame;
        QSize size;
        if (sub->isMaximized()) {
            // The area gives a maximised window its view, never less than
            // the form's minimum: the form scrolls inside it instead.
            size = room.size();
        } else {
            size = sub->size();
            if (asked.width() >= 0)
                size.setWidth(asked.width());
            if (asked.height() >= 0)
                size.setHeight(asked.height());
            if (followForm) {
                // The form's height, and at least its width, where the area
                // has the room.
                size.setHeight(whole.height());
                size.setWidth(qMax(size.width(), qMin(whole.width(), room.width())));
            }
            size = size.boundedTo(room.size());
        }
        // A form larger than the window scrolls inside it, with the bar for
        // the side it is cut at.
        // Another window's form is cut only past the area: its sub-window's
        // minimum holds it whole otherwise.
        const QSize cut = followForm ? size : room.size();
        if (scroll == nullptr && (whole.width() > cut.width() || whole.height() > cut.height())) {
            wrapInScrollArea();
            if (scroll != nullptr)
                continue;
        }
        // Within what the sub-window accepts, where the rule changed its size.
        if (!sub->isMaximized() && size != sub->size())
            size = QLayout::closestAcceptableSize(sub, size);
        if (sub->isMaximized()) {
            // The area gives a maximised window its view, but never less
            // than the sub-window's minimum: only then is it given the view
            // here (any other resize takes its state away).
            const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            if ((least.width() > room.width() || least.height() > room.height()) && sub->geometry() != room)
                sub->setGeometry(room);
        } else if (size != sub->size()) {
            sub->resize(size);
        }
        if (scroll == nullptr || round == 1)
            break;
        // The bars of a scroll area come and go with its page's size: read
        // again once laid out in the new size.
        if (sub->size() == size && frame == sub->size() - view->size())
            break;
    }
    if (place && !sub->isMaximized()) {
        const QRect at = sub->geometry();
        const QPoint corner(inside(at.x(), at.width(), room.x(), room.width()),
                            inside(at.y(), at.height(), room.y(), room.height()));
        if (corner != at.topLeft())
            sub->move(corner);
    }
    keeping = false;
}

MdiChild *MdiChild::heldBy(const QWidget *window)
{
    const auto *sub = qobject_cast<const QMdiSubWindow *>(window);
    return sub != nullptr ? qobject_cast<MdiChild *>(sub->widget()) : nullptr;
}

WidthRange partWidths(const QWidget *window, const QWidget *part)
{
    const MdiChild *child = MdiChild::heldBy(window);
    if (child == nullptr)
        child = qobject_cast<const MdiChild *>(window);
    return child != nullptr ? child->widthsOf(part) : WidthRange();
}

bool givePartWidth(QWidget *window, QWidget *part, int width)
{
    MdiChild *child = MdiChild::heldBy(window);
    if (child == nullptr)
        child = qobject_cast<MdiChild *>(window);
    return child != nullptr ? child->giveWidth(part, width) : resizeWindowFor(window, part, width);
}

void resizeWindow(QWidget *window, const QSize &size)
{
    MdiChild *child = MdiChild::heldBy(window);
    if (child == nullptr) {
        window->resize(size);
        return;
    }
    child->fitWindow(size, child->inView());
}

WidthRange MdiChild::widthsOf(const QWidget *part) const
{
    WidthRange range;
    const QLayout *form = formLayout();
    // A hidden form's layout is not settled: asked for its minimum now, it
    // would keep one that its window's first fit then takes.
    if (form == nullptr || !isVisible() || !isAncestorOf(part))
        return range;
    const QWidget *content = scroll != nullptr ? scroll->widget() : this;
    // The part is what takes the form's extra width, and gives it back
    // down to the form's minimum.
    const int spare = content->width() - form->minimumSize().width();
    range.least = part->width() - qMax(0, spare);
    const QMdiSubWindow *sub = subWindow();
    if (sub == nullptr || sub->mdiArea() == nullptr)
        return range;
    if (sub->isMinimized())
        return WidthRange{part->width(), part->width()};
    const QWidget *view = scroll != nullptr ? scroll->viewport() : content;
    const int frame = sub->width() - view->width();
    const int room = sub->isMaximized() ? sub->width() : sub->mdiArea()->viewport()->width();
    const int left = part->mapTo(content, QPoint(0, 0)).x();
    range.most = qMax(part->width(), room - frame - left);
    return range;
}

bool MdiChild::giveWidth(QWidget *part, int width)
{
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr)
        return resizeWindowFor(window(), part, width);
    const bool maximised = sub->isMaximized();
    const auto resizeSub = [this, sub](int missing) {
        if (!sub->isMaximized())
            fitWindow(QSize(sub->width() + missing, -1), inView());
        settleLayouts(sub);
    };
    const bool reached = stepPartWidth(part, width, sub, [&](int missing) {
        const int before = part->width();
        if (missing > 0) {
            // A form narrower than its minimum (cut at its right edge) takes
            // the first of what the window gains: that much more is given.
            const QWidget *content = scroll != nullptr ? scroll->widget() : this;
            resizeSub(missing + qMax(0, formLayout()->minimumSize().width() - content->width()));
            if (part->width() == before)
                widenForm(missing);
        } else {
            widenForm(missing);
            if (part->width() == before && maximised)
                narrowInView(missing);
            else if (part->width() == before)
                resizeSub(missing);
        }
    });
    // A form that scrolls sideways gave the part its width on its page: the
    // window still grows to show it whole where the area lets it.
    if (scroll != nullptr && part->width() > scroll->viewport()->width())
        resizeSub(part->width() - scroll->viewport()->width());
    if (scroll != nullptr)
        showSideways(part);
    // The side bar that came with the width takes its room now, not after
    // the caller has looked at the window.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return reached;
}

bool MdiChild::inView() const
{
    const QMdiSubWindow *sub = subWindow();
    const QMdiArea *area = sub != nullptr ? sub->mdiArea() : nullptr;
    return area != nullptr && area->viewport()->rect().contains(sub->geometry());
}

void MdiChild::showSideways(const QWidget *part)
{
    // Sideways only: the scroll area's own way to a widget also scrolls
    // down to the middle of a part taller than the view, and the form would
    // lose what the operator looked at, the width buttons among it.
    QScrollBar *bar = scroll->horizontalScrollBar();
    const int left = part->mapTo(scroll->widget(), QPoint(0, 0)).x();
    const int room = scroll->viewport()->width();
    int offset = bar->value();
    offset = qMax(offset, left + part->width() - room);
    // A part wider than the view shows its left edge.
    offset = qMin(offset, left);
    bar->setValue(offset);
}

QRect MdiChild::seenPart(const QWidget *widget) const
{
    const QRect whole = widget->rect();
    if (scroll == nullptr || !scroll->widget()->isAncestorOf(widget))
        return whole;
    const QWidget *view = scroll->viewport();
    return whole.intersected(QRect(widget->mapFrom(view, QPoint(0, 0)), view->size()));
}

void MdiChild::showDown(const QWidget *widget, const QRect &rect)
{
    if (scroll == nullptr || !scroll->widget()->isAncestorOf(widget))
        return;
    QScrollBar *bar = scroll->verticalScrollBar();
    const int top = widget->mapTo(scroll->widget(), rect.topLeft()).y();
    int offset = qMax(0, top + rect.height() - scroll->viewport()->height());
    offset = qMin(offset, top);
    if (offset != bar->value())
        bar->setValue(offset);
}

void MdiChild::widenForm(int missing)
{
    if (missing > 0)
        wrapInScrollArea();
    if (scroll == nullptr || formHeld == nullptr)
        return;
    QWidget *page = scroll->widget();
    const int least = formHeld->minimumSize().width();
    const int wanted = qMax(least, page->width() + missing);
    if (page->maximumWidth() < QWIDGETSIZE_MAX) {
        // A maximised window's form narrowed inside its view widens inside
        // it first.
        const bool inView = wanted < scroll->viewport()->width();
        page->setMaximumWidth(inView ? wanted : QWIDGETSIZE_MAX);
        if (missing < 0 || inView) {
            settleLayouts(mdiSubWindow);
            return;
        }
    }
    if (missing > 0 || page->minimumWidth() > least)
        page->setMinimumWidth(wanted);
    settleLayouts(mdiSubWindow);
}

void MdiChild::narrowInView(int missing)
{
    wrapInScrollArea();
    if (scroll == nullptr || formHeld == nullptr)
        return;
    QWidget *page = scroll->widget();
    const int least = formHeld->minimumSize().width();
    // The width a wider press gave the form no longer holds it.
    page->setMinimumWidth(least);
    page->setMaximumWidth(qMax(least, page->width() + missing));
    settleLayouts(mdiSubWindow);
}

void MdiChild::askRoomForSideBar()
{
    // Inside the scroll area's own layout: the window is resized once that
    // is done.
    if (barRoomPending)
        return;
    barRoomPending = true;
    QMetaObject::invokeMethod(this, &MdiChild::roomForSideBar, Qt::QueuedConnection);
}

void MdiChild::roomForSideBar()
{
    barRoomPending = false;
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr || scroll == nullptr || keeping || !sub->isVisible() || sub->isMinimized() || sub->isMaximized()
        || sub->mdiArea() == nullptr)
        return;
    const QScrollBar *bar = scroll->horizontalScrollBar();
    sideBarShown = bar->isVisible();
    // A window that follows its form counts the bar in its height.
    if (followForm) {
        fitWindow(QSize(), false);
        return;
    }
    if (!sideBarShown) {
        // The window gave back the height it took for the bar, unless the
        // operator has sized it since.
        if (barGrowth != 0 && sub->height() == grownHeight)
            fitWindow(QSize(sub->width(), sub->height() - barGrowth), false);
        barGrowth = 0;
        return;
    }
    if (barGrowth != 0 && sub->height() == grownHeight)
        return;
    barGrowth = 0;
    // What of the form's height the bar covers: a form seen down to its
    // bottom before the bar came.
    const int missing = scroll->widget()->minimumSizeHint().height() - scroll->viewport()->height();
    if (missing <= 0 || missing > bar->height())
        return;
    const QRect room = sub->mdiArea()->viewport()->rect();
    if (sub->geometry().bottom() + missing > room.bottom())
        return;
    fitWindow(QSize(sub->width(), sub->height() + missing), false);
    barGrowth = missing;
    grownHeight = sub->height();
}

void MdiChild::wrapInScrollArea()
{
    if (scroll != nullptr)
        return;
    QLayout *form = layout();
    // The form's widgets move to the scroll area's page, and a widget moved
    // loses the keyboard to the next one that takes it (the sub-window
    // itself, say): the keyboard stays where the operator had it, the list
    // walked by Down among them.
    QWidget *had = window()->focusWidget();
    const QPointer<QWidget> focused = isAncestorOf(had) ? had : nullptr;
    scroll = scrollForm(this);
    if (focused != nullptr && window()->focusWidget() != focused)
        focused->setFocus(Qt::OtherFocusReason);
    if (scroll == nullptr)
        return;
    formHeld = form;
    scroll->viewport()->installEventFilter(this);
    // The scroll area has laid itself out already, its bars with it.
    askRoomForSideBar();
    if (QLayout *frame = mdiSubWindow->layout()) {
        frame->invalidate();
        frame->activate();
    }
}

} // namespace zor::gui

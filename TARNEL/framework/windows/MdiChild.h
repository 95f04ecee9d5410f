#pragma once

#include "partwidth.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

class QLayout;
class QMdiArea;
class QScrollArea;

namespace zor::gui {

// The MDI area every MDI child joins when it is built.  The main window sets
// it before it builds the first child and clears it when it goes; tests set
// their own.
extern QMdiArea *sharedMdiArea;

// Base of every window of the main window's MDI area (role windows, settings
// windows, trace windows).  The child adds itself to sharedMdiArea in its
// constructor, is fitted to its content the first time its sub-window is
// shown, keeps the operator's size afterwards, and reports its sub-window
// being shown and hidden.  Whenever the sub-window is shown, and whenever
// the operator asks for the window again, it is brought wholly into the
// visible part of the area; a form larger than that room scrolls inside its
// sub-window instead of pushing the sub-window past the area's edges.
class MdiChild : public QWidget
{
    Q_OBJECT
public:
    MdiChild();
    ~MdiChild() override;

    // The sub-window that holds this widget; null when no MDI area was set
    // when the widget was built.
    QMdiSubWindow *subWindow() const { return mdiSubWindowAlive ? mdiSubWindow : nullptr; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Fits the sub-window to the content's layout; runs on the first Show.
    // A window that follows its form (setFollowsForm) is fitted again by
    // each call: it takes its form's height (the area's where that is
    // shorter, the form scrolling inside it) and grows as wide as the form
    // needs where the area lets it, never narrower than it is; it opens as
    // narrow as its form lets it.  The size depends on the form alone: the
    // same form gives the same size.
    virtual void fitSubWindow();

    // Shows the sub-window, moves it (as little as needed) into the visible
    // part of the area, raises and activates it.  A sub-window larger than
    // that part shows its top-left corner.
    void bringIntoView();

    // The form's own layout, also after the form was moved into the scroll
    // area; null when the window has none.
    QLayout *formLayout() const;
    // The scroll area around the form once the form did not fit the area;
    // null before.
    QScrollArea *scrollArea() const { return scroll; }

    // The part of widget, a widget of the form, in its own coordinates, that
    // the form's view shows: all of it where the form does not scroll.
    QRect seenPart(const QWidget *widget) const;

    // Scrolls a form that scrolls inside its sub-window to the least offset
    // from its top that shows rect, in widget's coordinates, whole (its top
    // when it is taller than the view): the form's top stays in sight
    // wherever rect lets it.  Its sideways place stays.
    void showDown(const QWidget *widget, const QRect &rect);

    // The MdiChild that window, a sub-window, holds; null for any other
    // window.
    static MdiChild *heldBy(const QWidget *window);

protected:
    // The window's size follows its form's after every fitSubWindow (the
    // controller's window, whose editor's rows come and go by message).
    void setFollowsForm(bool follows);

signals:
    // The sub-window is being shown (true) or hidden (false).
    void changingVisible(bool visible);
    // The sub-window's size or state, or the area's visible size, changed:
    // what partWidths answers may have.
    void roomChanged();

private:
    friend WidthRange partWidths(const QWidget *window, const QWidget *part);
    friend bool givePartWidth(QWidget *window, QWidget *part, int width);
    friend void resizeWindow(QWidget *window, const QSize &size);
    // partWidths and givePartWidth (below) for a part of this window's form.
    WidthRange widthsOf(const QWidget *part) const;
    bool giveWidth(QWidget *part, int width);
    // The one place the sub-window's size is decided, resizing it only when
    // the size changes.  The width and height asked (-1: as it stands;
    // before the window shows, the size is taken as asked), or a window
    // that follows its form its form's height and at least its width; a
    // maximised one the area's view.  Bounded by the area's visible part,
    // the form scrolling inside where its minimum is larger than the window
    // on either side, with the bar for that side.  With place, the
    // sub-window is moved (as little as needed) into the area's visible
    // part.  Only this window's own layout is settled for it.
    void fitWindow(QSize asked, bool place);
    // The sub-window lies wholly inside the area's visible part.
    bool inView() const;
    void wrapInScrollArea();
    // The form's page inside the scroll area made wider (missing > 0) or
    // narrower, never below what its layout needs.
    void widenForm(int missing);
    // A maximised window's form made narrower than its view (missing < 0),
    // never below what its layout needs: the view shows blank beside it.
    void narrowInView(int missing);
    // The bar along the view's bottom came or went.  Where it covers the
    // bottom of a form seen down to it, the window grows by that much while
    // the area has that height free below it (else the form scrolls down
    // to it); the height is given back when the bar goes, unless the
    // operator has sized the window since.
    void roomForSideBar();
    void askRoomForSideBar();
    // Scrolls the form sideways as little as needed for part to be seen
    // whole across; its vertical place stays.
    void showSideways(const QWidget *part);

    QMdiSubWindow *mdiSubWindow = nullptr;
    QScrollArea *scroll = nullptr;
    QLayout *formHeld = nullptr;
    // Set while fitWindow resizes or moves, whose own events come back here.
    bool keeping = false;
    // The MDI area deletes its sub-windows (and with them this widget) when
    // it goes first.  A guard of the QObject base, so that the destructor
    // never casts down to a sub-window that is already half destroyed.
    QPointer<QObject> mdiSubWindowAlive;
    // The area's view, whose size bounds the sub-window's.
    QPointer<QWidget> areaView;
    bool fitted = false;
    bool followForm = false;
    bool barRoomPending = false;
    // The bar along the view's bottom as roomForSideBar last saw it.
    bool sideBarShown = false;
    // What roomForSideBar added to the window, and the height it gave.
    int barGrowth = 0;
    int grownHeight = 0;
};

// The one way in for the width buttons (a role window's list, a trace
// viewer's page): window is what is resized for part, an MdiChild, the
// sub-window that holds one, or any other window.
//
// The widths that part, a widget of the form that takes the form's extra
// width, can be given with it in view whole.  An MdiChild's sub-window grows
// up to the area's visible width and shrinks down to the form's minimum (a
// maximised one keeps its size), and beyond that the form scrolls inside it,
// so the part may grow as far as the sub-window shows it from the form's left
// edge; a maximised one narrows its form inside its view down to the form's
// minimum; an MdiChild without an area grows as far as needed and shrinks down to its form's minimum; any
// other window takes any width.
WidthRange partWidths(const QWidget *window, const QWidget *part);
// Gives part that width, the window keeping its height (but for the bar a
// form that comes to scroll sideways shows, roomForSideBar).  An MdiChild's
// sub-window widens or narrows as far as the area allows, and what it
// cannot give the form takes inside it, scrolled sideways, the part taking
// the view from what lies beside it; a form widened so narrows back first.
// A maximised window's form narrows inside the view, blank beside it.  The
// keyboard stays on the widget of the form that had it.
// Any other window (an MdiChild without an area: its own) is resized.
// False when part did not reach the width.
bool givePartWidth(QWidget *window, QWidget *part, int width);

// The one way in for a window that sizes itself (the terminal's window to
// its editors, a trace viewer's host to its words table): window, the
// sub-window that holds an MdiChild, is given size through the one rule
// that decides the sub-window's size (within what it accepts, bounded by the
// area's visible part, moved into it where it lay inside it), so that it is
// resized once, to a size it keeps.  Any other window is resized.
void resizeWindow(QWidget *window, const QSize &size);

} // namespace zor::gui

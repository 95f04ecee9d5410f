#include "formscroll.h"

#include "qvo_form_fit.h"

#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace zor::gui {

namespace {

const char kScrollName[] = "formScrollArea";

} // namespace

QScrollArea *formScrollArea(const QWidget *owner)
{
    return owner->findChild<QScrollArea *>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly);
}

QScrollArea *scrollForm(QWidget *owner)
{
    if (QScrollArea *made = formScrollArea(owner))
        return made;
    QLayout *form = owner->layout();
    if (form == nullptr)
        return nullptr;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("formPage"));
    page->setMinimumSize(owner->minimumSize());
    page->setSizePolicy(owner->sizePolicy());
    // Takes the layout over together with the widgets it manages.
    page->setLayout(form);
    auto *scroll = new QScrollArea(owner);
    scroll->setObjectName(QLatin1String(kScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A click on a widget of the form that takes no focus (a tool button)
    // gives it to the first ancestor that takes it on a click: the scroll
    // area would take the keyboard from the list the operator works in.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // A form whose size hint is its minimum would hold owner at it still.
    owner->setMinimumSize(0, 0);
    owner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only a shown owner needs its new child shown; hiding it while owner is
    // hidden would keep it hidden, and the form blank, once owner shows.
    if (owner->isVisible())
        scroll->show();
    outer->activate();
    return scroll;
}

void fitToScreen(QWidget *window)
{
    const QRect available = qvo::gui::windowScreenRoom(window);
    if (available.isNull())
        return;
    const QSize room = available.size() - qvo::gui::windowFrameSize(window);
    if (window->layout() != nullptr)
        window->layout()->activate();
    const QSize wanted = window->size().expandedTo(window->minimumSizeHint());
    if (wanted.width() > room.width() || wanted.height() > room.height()) {
        QScrollArea *scroll = scrollForm(window);
        QSize size = wanted.boundedTo(room);
        // Wider than the room only by the scroll bar it now needs: the page
        // keeps its width and the bar goes beside it where there is room.
        if (scroll != nullptr && wanted.height() > room.height())
            size.setWidth(qMin(room.width(), wanted.width() + scroll->verticalScrollBar()->sizeHint().width()));
        window->resize(size);
    }
    // Qt centres a dialog over its parent inside the screen; one the program
    // placed itself (beside the control that opened it) would otherwise stay
    // where it was put, partly off a small screen.
    if (window->testAttribute(Qt::WA_Moved))
        qvo::gui::keepOnScreen(window);
}

void placeOver(QWidget *window, const QWidget *owner)
{
    if (window->testAttribute(Qt::WA_Moved))
        return;
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    // Made now, so that its frame counts in its size.  Not by winId(): that
    // marks the window native, and a window with a parent then makes every
    // widget of the parent's and of its ancestors' native too; the main
    // window's area full of native windows keeps showing an old picture
    // over the window drawn on top.
    window->createWinId();
    QRect frame(QPoint(), window->frameGeometry().size());
    // A widget inside a window (a window of the main window's area) gives
    // its place on the screen, which its geometry does not.
    frame.moveCenter(owner->isWindow() ? owner->frameGeometry().center()
                                       : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()).center());
    if (const QScreen *screen = owner->screen()) {
        // Kept whole on the owner's screen, its title bar in reach.
        const QRect available = screen->availableGeometry();
        frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() - frame.width() + 1)));
        frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() - frame.height() + 1)));
    }
    window->move(frame.topLeft());
}

} // namespace zor::gui

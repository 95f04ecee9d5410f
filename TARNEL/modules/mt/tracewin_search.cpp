// The trace viewer's search: the next message of the shown view that meets
// the search dialog's conditions, forward and round to the start.

#include "tracewin.h"

#include "codepage.h"
#include "filtercontext.h"
#include "filteredtrace.h"
#include "formscroll.h"
#include "progresswindow.h"
#include "qvo_form_fit.h"
#include "searchandfilterdialog.h"
#include "tracesearchwalk.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "ui_tracewin.h"
#include "longwork.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>


using namespace tracewintext;

namespace {

// A widget's place on the screen.
QRect onScreen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QRect screenRoomOf(const QWidget *w)
{
    const QScreen *screen = w->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The window manager's frame round the dialog.  Before the manager has
// framed it, a guess: the manager then grows the frame outward round the
// window where the program put it.
QMargins frameMargins(const QWidget *dialog)
{
    const QRect frame = dialog->frameGeometry();
    const QRect inner = dialog->geometry();
    if (frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    const QSize guess = qvo::gui::windowFrameSize(dialog);
    const int side = guess.width() / 2;
    return QMargins(side, guess.height() - side, side, side);
}

// The dialog's frame on the screen, as far as it is known.
QRect frameOf(const QWidget *dialog)
{
    return dialog->geometry().marginsAdded(frameMargins(dialog));
}

const char kSearchButtonsKeeper[] = "searchButtonsKeeper";

// Scrolls the search dialog's form so that the buttons the operator presses
// again and again are in sight.
void showSearchButtons(QScrollArea *scroll)
{
    for (const char *button : {"bClose", "bNext"})
        if (auto *shown = scroll->findChild<QWidget *>(QLatin1String(button)); shown != nullptr)
            scroll->ensureWidgetVisible(shown);
}

// Brings the buttons back into sight whenever the scrolling form's view
// changes size.  The window manager gives the dialog the size the program
// asked for a moment later, at times after a size asked for before; a view
// that was as wide as the form for that moment scrolled back to its start,
// and the buttons stayed out of sight once the asked size came.  Queued, so
// that the scroll area has fitted its page and bars to the new size first.
class SearchButtonsInSight : public QObject
{
public:
    explicit SearchButtonsInSight(QScrollArea *scroll) : QObject(scroll), scroll_(scroll)
    {
        setObjectName(QLatin1String(kSearchButtonsKeeper));
        scroll_->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == scroll_->viewport())
            QMetaObject::invokeMethod(
                this, [this] { showSearchButtons(scroll_); }, Qt::QueuedConnection);
        return false;
    }

private:
    QScrollArea *scroll_;
};

// Gives the dialog that frame on the screen; narrower than the form, the
// form scrolls, with the buttons the operator presses again and again in
// sight.
void setSearchFrame(QDialog *dialog, const QRect &frame)
{
    const QRect inner = frame.marginsRemoved(frameMargins(dialog));
    if (inner == dialog->geometry())
        return;
    QScrollArea *scroll = inner.size() != dialog->size() ? zor::gui::scrollForm(dialog) : nullptr;
    if (scroll != nullptr
        && scroll->findChild<QObject *>(QLatin1String(kSearchButtonsKeeper), Qt::FindDirectChildrenOnly) == nullptr)
        new SearchButtonsInSight(scroll);
    dialog->setGeometry(inner);
    if (scroll != nullptr)
        showSearchButtons(scroll);
}

// Moves the search dialog off the current message's box of the page shown
// in area, where it covers it, as a find leaves it.
void keepOffCurrent(QDialog *dialog, const TracePager &pager, const QWidget *area)
{
    const TracePage &shown = pager.page();
    if (dialog == nullptr || !dialog->isVisible() || !shown.hasCurrent())
        return;
    const QRect page = onScreen(area);
    const QRect found = QRect(page.left(), page.top() + shown.currentTop, page.width(),
                              pager.boxHeight(shown.currentIndex))
                        & page;
    if (found.isEmpty())
        return;
    setSearchFrame(dialog, tracewinrules::searchDialogClearOf(frameOf(dialog), found, page, screenRoomOf(dialog)));
}

} // namespace

void Tracewin::search()
{
    if (view->count() == 0)
        return;
    // The first step looks at the current message itself.
    searchPosition = page.page().currentPosition;
    zor::gui::fitToScreen(searchDialog.data());
    placeSearchDialog();
    // Centred on a main window taller than the dialog's room, it would
    // stick out above the screen.
    zor::gui::fitToScreen(searchDialog.data());
    // Over the page, it would hide the messages it finds: beside the page
    // where it fits there; elsewhere each find keeps it off the found one.
    // Its frame is known once the window is made; createWinId, as placeOver
    // does, leaves the main window's widgets as they are.
    searchDialog->createWinId();
    setSearchFrame(searchDialog.data(),
                   tracewinrules::searchDialogBesidePage(frameOf(searchDialog.data()), onScreen(paintArea),
                                                         screenRoomOf(searchDialog.data())));
    searchDialog->exec();
}

void Tracewin::placeSearchDialog()
{
    SearchAndFilterDialog *dialog = searchDialog.data();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int d = tracewinrules::searchDialogShift(
        ui->wordview->mapToGlobal(QPoint(0, 0)).x(), dialog->mapToGlobal(dialog->rect().topLeft()).x(),
        dialog->mapToGlobal(dialog->rect().topRight()).x(), screen ? screen->geometry().width() : 0);
    if (d <= 0 || !screen)
        return;
    const QWidget *main = walkParent();
    dialog->move(dialog->x() + d, main->y() + main->height() / 2 - dialog->height() / 2);
}

void Tracewin::search_next()
{
    const quint64 count = view->count();
    if (count == 0)
        return;
    zor::gui::LongWork guard(this);
    if (!guard.admitted())
        return;
    // A view replaced since the search began (a new recording) starts over.
    if (searchPosition >= count)
        searchPosition = 0;

    zor::gui::ProgressWindow *progress = guard.progressWindow(fromCp1251(kSearchProgress), qint64(count - 1),
                                                              searchDialog.data());
    MtFilter condition;
    searchDialog->getFilter(condition);
    FilterContext context(traceFile, &condition);

    const QString title = fromCp1251(kSearchTitle);
    TraceSearchWalk walk(count, searchPosition);
    for (;;) {
        switch (walk.step([&](quint64 i) { return context.evaluate(view->messageAt(i)); })) {
        case TraceSearchWalk::Step::Found:
            showPage(walk.position(), -1);
            searchPosition = walk.resumeAt();
            keepOffCurrent(searchDialog.data(), page, paintArea);
            return;
        case TraceSearchWalk::Step::NoneMatches:
            QMessageBox::information(searchDialog.data(), title, fromCp1251(kSearchNotFound), QMessageBox::Ok);
            return;
        case TraceSearchWalk::Step::AtEnd:
            if (QMessageBox::question(searchDialog.data(), title, fromCp1251(kSearchWrap),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                    != QMessageBox::Yes
                || !guard.intact())
                return;
            walk.wrap();
            break;
        case TraceSearchWalk::Step::Moved:
            break;
        }
        // Past this point with the guard broken, the viewer may be gone:
        // touch nothing of it.
        if (!progress->setPosition(qint64(walk.examined())) || !guard.intact())
            return;
    }
}

// The trace viewer's search: the next message of the shown view that meets
// the search dialog's conditions, forward and round to the start.

#include "tracewin.h"

#include "codepage.h"
#include "filtercontext.h"
#include "filteredtrace.h"
#include "formscroll.h"
#include "progresswindow.h"
#include "searchandfilterdialog.h"
#include "tracesearchwalk.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "ui_tracewin.h"
#include "longwork.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>


using namespace tracewintext;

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

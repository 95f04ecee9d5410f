// The trace viewer's filter: the filter dialog, the walk over the whole
// trace under a progress window, and the view that results.

#include "tracewin.h"

#include "filefailurebox.h"

#include "MdiChild.h"
#include "codepage.h"
#include "filteredtrace.h"
#include "filterwalk.h"
#include "formscroll.h"
#include "progresswindow.h"
#include "searchandfilterdialog.h"
#include "tracefile.h"
#include "tracewinrules.h"
#include "tracewintexts.h"
#include "ui_tracewin.h"
#include "longwork.h"

#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>

using namespace tracewintext;

void Tracewin::filter()
{
    // Without a file there is nothing to walk (the viewer of a saved trace
    // that did not open has none).
    if (!traceFile) {
        updateFilterButton();
        return;
    }
    QPointer<Tracewin> self(this);
    filterDialog->setFilter(currentFilter);
    zor::gui::fitToScreen(filterDialog.data());
    const int answer = filterDialog->exec();
    if (!self)
        return;
    if (answer == QDialog::Accepted) {
        const quint64 current = view->messageAt(page.page().currentPosition);
        filterDialog->getFilter(currentFilter);

        std::unique_ptr<AbstractFilteredTrace> result;
        if (currentFilter.enable_filter) {
            FilterWalkResult walk;
            {
                zor::gui::LongWork guard(this);
                if (!guard.admitted()) {
                    updateFilterButton();
                    return;
                }
                zor::gui::ProgressWindow *progress = guard.progressWindow(
                    fromCp1251(kFilterProgress), qint64(traceFile->messageCount()) - 1, walkParent());
                progress->show();
                walk = filterTrace(traceFile, currentFilter, [&](quint64 message) {
                    return progress->setPosition(qint64(message)) && guard.intact();
                });
                if (!guard.intact())
                    return;
            }
            if (walk.status == FilterWalkResult::Status::Failed) {
                // The view the operator had stays: a half-built one would
                // pass for a filter's whole result.
                zor::core::showFileWriteFailure(this, tracewinrules::walkFolder());
                updateFilterButton();
                return;
            }
            result = std::move(walk.view);
        } else {
            result = std::make_unique<IdenticalFilteredTrace>(traceFile);
        }

        replaceView(std::move(result));
        const quint64 count = view->count();
        if (count > 0) {
            // The last message of the new view not after the one that was
            // current.
            showPage(tracewinrules::positionNotAfter(*view, current), -1);
        } else {
            updateButtons();
            updateWords();
            setSlider(0, view->count());
        }
        paintArea->update();
    }
    updateFilterButton();
}

void Tracewin::updateFilterButton()
{
    const bool filtered = !dynamic_cast<const IdenticalFilteredTrace *>(view.get());
    ui->filter->setChecked(filtered);
    ui->filter->setToolTip(fromCp1251(filtered ? kFilterApplied : kFilterTip));
}

QWidget *Tracewin::walkParent()
{
    if (zor::gui::sharedMdiArea)
        return zor::gui::sharedMdiArea->window();
    return window();
}

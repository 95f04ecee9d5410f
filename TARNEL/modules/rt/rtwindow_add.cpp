// Which responses a terminal has: adding one through the new-item dialog or
// every allowed one at once, deleting the selected one, and switching the
// separate mode-code set of subaddress 31 on and off.  The configuration's
// tables hold the responses (RtTerminalEditor changes them); the tree
// follows: an item is made for every response added and taken out with it.
#include "rtwindow.h"

#include "formscroll.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rtterminaleditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <memory>

using zor::device::RtResponse;
using zor::device::RtResponseTable;
using zor::device::wgword;

bool RtWindow::isResponseItem(const QTreeWidgetItem *item) const
{
    if (item == nullptr || item->childCount() > 0)
        return false;
    const QTreeWidgetItem *section = item->parent();
    return section != nullptr && section->parent() == rtItem && section->child(section->childCount() - 1) != item;
}

void RtWindow::freeWordBuffer(QTreeWidgetItem *item)
{
    if (he_data.value(item) == nullptr)
        return;
    // The editor reads the words at every paint: it lets go of them first.
    ui->hexEditor->setBuffer(nullptr, 0);
    he_data.remove(item);
    if (WordBuffer *shown = he_data.value(ui->treeWidget->currentItem(), nullptr))
        ui->hexEditor->setBuffer(shown->words.data(), uint(shown->words.size()));
}

void RtWindow::destroyResponseItem(QTreeWidgetItem *item)
{
    freeWordBuffer(item);
    QTreeWidgetItem *section = item->parent();
    // Taken out, the tree makes a neighbour current, which loads the editors.
    section->takeChild(section->indexOfChild(item));
    if (currentItem == item)
        currentItem = ui->treeWidget->currentItem();
    delete item;
}

void RtWindow::btnAddClicked()
{
    QTreeWidgetItem *start = nullptr;
    if (currentItem != nullptr && currentItem->childCount() == 0)
        start = currentItem;
    addNavItem(start, 0);
}

void RtWindow::btnConfAllClicked()
{
    if (QMessageBox::warning(this, tr("Внимание!"),
                             tr("В конфигурацию будут добавлены все допустимые ПА и КУ.\nПродолжить?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        != QMessageBox::Ok)
        return;
    std::printf("Configuring all elements...\n");
    addNavItem(nullptr, 1);
}

void RtWindow::addNavItem(QTreeWidgetItem *item, int column)
{
    const bool configureAllFlag = column != 0;
    if (item != nullptr) {
        QTreeWidgetItem *section = item->parent();
        if (section == nullptr || section->parent() == nullptr)
            return;
        std::printf("%s\n", section->text(0).toLocal8Bit().constData());
    }
    auto dlg = std::make_unique<DlgNewNavItem>(this);
    if (configureAllFlag) {
        configureAll(dlg.get());
        return;
    }
    dlg->selectSection(item != nullptr ? item->parent() : nullptr);
    // Over the window, as the other dialogs open: put at the add button, the
    // dialog would reach past the main window's edge.
    zor::gui::fitToScreen(dlg.get());
    zor::gui::placeOver(dlg.get(), this);
    if (dlg->exec() == QDialog::Accepted) {
        DlgNewNavItem::Status status = dlg->status();
        doAddNavItem(dlg.get(), &status);
    }
}

void RtWindow::configureAll(DlgNewNavItem *dlg)
{
    for (const RtTerminalEditor::NewResponse &c : terminal().configureAllCandidates(commonMcDis)) {
        DlgNewNavItem::Status status;
        status.setType(RtTerminalEditor::typeOfSection(c.section));
        status.setSa(c.sa);
        if (c.section >= 2)
            status.setCode(c.code);
        status.setTx(c.tx);
        if (!responseExists(dlg, &status, sectionItem(c.section), c.field(), c.shift()))
            doAddNavItem(dlg, &status);
    }
}

bool RtWindow::responseExists(DlgNewNavItem *dlg, DlgNewNavItem::Status *status, QTreeWidgetItem *section,
                              unsigned value, int shift)
{
    if (section == nullptr)
        return true;
    dlg->selectSection(section);
    return terminal().existsReported(rtItem->indexOfChild(section), value, shift, status->tx());
}

void RtWindow::doAddNavItem(DlgNewNavItem *dlg, DlgNewNavItem::Status *status)
{
    Q_UNUSED(dlg);
    // Words still only in the editor reach the response shown before the
    // editors let go of it.
    resetEditors();
    const RtResponse *response = terminal().addOfType(status->type(), status->tx(), status->sa(), status->code(),
                                                      responseGap());
    if (response == nullptr)
        return;
    // The section follows from the type, as the table does, so that item
    // and response never part.
    const int sectionIndex = RtResponseEditor::sectionOfType(status->type());
    QTreeWidgetItem *item = makeResponseItem(sectionIndex, response->entry_tag);
    currentItem = item;
    const int n = int(response->datawords.size());
    QTreeWidgetItem *section = sectionItem(sectionIndex);
    section->insertChild(section->childCount() - 1, item);

    WordBuffer *buffer = he_data.insert(item, n);
    ui->hexEditor->setBuffer(buffer->words.data(), uint(buffer->words.size()));
    if (n > 0)
        ui->hexEditor->setReadonly(false);

    sortSection(sectionIndex);

    // The count editor shows the words made; it writes nothing back here
    // (a mode command keeps a count field of 0), the selection below shows
    // the response as it stands.
    showing = true;
    ui->dw_cou_ne->setValue(n);
    ui->dw_cou_ne->setEnabled(false);
    ui->dw_cou_cb->setChecked(true);
    showing = false;

    ui->treeWidget->setCurrentItem(item);
    currentItem = item;

    ui->n_swb_sav_cb->setChecked(false);
    ui->editSW->setFocus();

    section->setExpanded(true);
    rtItem->setExpanded(true);
    rtConfig->set_modified(true);
}

void RtWindow::btnDeleteClicked()
{
    QTreeWidgetItem *item = currentItem;
    if (!isResponseItem(item))
        return;
    // The item's own table, by its whole tag: a subaddress response made
    // while mode commands were off shares its tag with a mode code's, and a
    // file may hold a subaddress-31 tag in the subaddress-0 set.
    terminal().remove(rtItem->indexOfChild(item->parent()), navItemTag(item));
    destroyResponseItem(item);
    rtConfig->set_modified(true);
}

void RtWindow::cbDiffer0031Toggled(bool on)
{
    mc31Section->setHidden(!on);
    if (on) {
        mc00Section->setText(0, tr("КУ для подадреса 0"));
        // The constructor's call comes before the tree shows any response: a
        // set the file holds stays as it is, none is copied.
        terminal().setSeparateSubaddress31(true, treeFilled);
        if (treeFilled && rtConfig->mc31responsies != nullptr) {
            int i = 0;
            for (const RtResponse *r : rtConfig->mc31responsies->data) {
                std::printf("dw_size = %u\n", unsigned(r->datawords.size()));
                QTreeWidgetItem *item = makeResponseItem(3, r->entry_tag);
                mc31Section->insertChild(i++, item);
                he_data.insert(item, *r);
                std::printf("LOADING DATA to item = %p\n", static_cast<void *>(item));
            }
        }
    } else {
        mc00Section->setText(0, tr("КУ для подадресов 0 и 31"));
        while (mc31Section->childCount() > 1)
            destroyResponseItem(mc31Section->child(0));
        terminal().setSeparateSubaddress31(false, false);
    }
    rtConfig->set_modified(true);
}

// The response tree of the terminal window: building it from the
// configuration, finding an item's response, sorting, renumbering the
// terminal and following the common settings; adding responses through the
// new-item dialog or every allowed one at once, deleting the selected one,
// and switching the separate mode-code set of subaddress 31 on and off.  The
// configuration's tables hold the responses (the model changes them); the
// tree follows: an item is made for every response added and taken out with it.
#include "rtwindow.h"

#include "formscroll.h"
#include "common_config.h"
#include "config.h"
#include "devicesession.h"
#include "navtreeitems.h"
#include "panelforms.h"
#include "rt_config.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <cstdio>
#include <memory>

using zor::device::RtResponse;
using zor::device::RtResponseTable;

void RtWindow::setCurrent(QTreeWidgetItem *item)
{
    const std::optional<RtSection> section = tree.sectionOf(item);
    model->setCurrent(item, RtTerminalModel::whereOf(item != nullptr, section), section,
                      item != nullptr ? navItemTag(item) : 0);
}

RtResponse *RtWindow::findResponse(std::uint16_t tag, QTreeWidgetItem *item)
{
    if (item == nullptr)
        item = currentItem();
    const std::optional<RtSection> section = tree.sectionOf(item);
    return &model->find(RtTerminalModel::whereOf(item != nullptr, section), section, tag);
}

void RtWindow::addResponseItems(RtSection section, const RtResponseTable &table)
{
    if (section == RtSection::ModeCodes31 && !rtConfig->differ00and31mc && !table.data.empty())
        tree.section(RtSection::ModeCodes31)->setHidden(true);
    for (const RtResponse *e : table.data) {
        const std::uint16_t tag = e->entry_tag;
        QTreeWidgetItem *item = tree.insertResponse(section, RtTerminalEditor::listedSection(section, tag), tag);
        RtTerminalEditor::printTag(tag);
        model->addWords(item, *e);
    }
    updateGUI();
}

void RtWindow::updateGUI()
{
    const zor::device::CommonConfig &common = currentConfig()->common;
    commonMcDis = common.mc_dis;
    ui->cbDiffer0031->setEnabled(!commonMcDis);
    commonBrcstDis = common.rt_brcst_dis;
    ui->min_pqnr_cb->setChecked(rtConfig->min_pqnr_common);
    ui->resp_tout_cb->setChecked(rtConfig->resp_tout_common);

    tree.followCommon(commonMcDis, rtConfig->differ00and31mc);

    // Num5BitEdit clamps its value to the maximum: terminal 31, made while
    // broadcasts were off, would show as 30.
    const int limit = rt_response::addressLimit(commonBrcstDis, rtConfig->rt_number());
    topUi->rtnr_edt->setMaxValue(limit);
    topUi->rtnr_edt->setValue(rtConfig->rt_number());
    model->followCommon(common);
}

void RtWindow::currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    Q_UNUSED(previous);
    setCurrent(current);
    if (current != nullptr) {
        std::printf(">>>>> modified = %s; loaded = %d, comboIndex = %d\n", rtConfig->is_modified() ? "true" : "false",
                    rtControl != nullptr ? int(rtControl->is_loaded()) : 0, -1);
        resetEditors();
    }
    // Only a response has editors; a section or an add item has none.
    const bool response = current != nullptr && current->childCount() == 0 && current->parent() != nullptr
                          && !RtResponseTree::isAddItem(current);
    ui->tabWidget->setEnabled(response);
    ui->btnDelete->setEnabled(response);
    if (!response)
        return;
    std::printf("\ncurrent item changed (entry_tag = %X)\n", unsigned(navItemTag(current)));
    // Loading the editors writes nothing, so the modified and loaded flags,
    // the state label and Load stay as they are.
    if (!model->show([&](RtResponse &r) { showResponse(current, r); }))
        return;
    // The word editors start on the status word.  A field that has the
    // focus already, or a window without it, reports no focus gain.
    ui->editSW->setFocus(Qt::OtherFocusReason);
    editSW_got_focus();
    std::printf("<<<<< modified = %s; loaded = %d\n", rtConfig->is_modified() ? "true" : "false",
                rtControl != nullptr ? int(rtControl->is_loaded()) : 0);
    const std::optional<RtSection> section = tree.sectionOf(current);
    ui->legal_table_gb->setEnabled((!section || isSubaddressSection(*section)) && !ui->com_illegal_cb->isChecked());
}

void RtWindow::navItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    if (RtResponseTree::isAddItem(item))
        addNavItem(item, 0);
}

void RtWindow::rtNumChanged(int n)
{
    const unsigned oldAddress = rtConfig->rt_number();
    if (unsigned(n) == oldAddress)
        return;
    if (DeviceSession::instance().rtNumberInUse(unsigned(n))) {
        QMessageBox::critical(this, QStringLiteral("Неудача"), QStringLiteral("ОУ с таким номером уже есть"),
                              QMessageBox::Ok);
        topUi->rtnr_edt->setValue(int(oldAddress));
        return;
    }
    const QString title = terminalTitle(unsigned(n));
    setWindowTitle(title);
    tree.setTitle(title);
    model->setAddress(unsigned(n));
    tree.renumber(unsigned(n));
    // Only a response has a descriptor to show; the sections' "add" rows
    // have none and would report a lookup failure.
    const RtResponse *r = tree.isResponseItem(currentItem()) ? model->response() : nullptr;
    if (r != nullptr && ui->editSW->isEnabled()) {
        ui->codDataEdit->setValue(r->statusword.co_da);
        ui->editSW->setValue(r->statusword.co_da & 0xFFFFu);
    }
}

void RtWindow::destroyResponseItem(QTreeWidgetItem *item)
{
    // The item is no longer the model's current one, nor its buffer shown.
    model->forgetItem(item);
    QTreeWidgetItem *section = item->parent();
    // Taken out, the tree makes a neighbour current, which loads the editors.
    section->takeChild(section->indexOfChild(item));
    if (currentItem() == nullptr && ui->treeWidget->currentItem() != nullptr)
        setCurrent(ui->treeWidget->currentItem());
    delete item;
}

void RtWindow::btnAddClicked()
{
    QTreeWidgetItem *start = nullptr;
    if (currentItem() != nullptr && currentItem()->childCount() == 0)
        start = currentItem();
    addNavItem(start, 0);
}

void RtWindow::btnConfAllClicked()
{
    if (QMessageBox::warning(this, QStringLiteral("Внимание!"),
                             QStringLiteral("В конфигурацию будут добавлены все допустимые ПА и КУ.\nПродолжить?"),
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
        const QTreeWidgetItem *section = item->parent();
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
    for (const RtTerminalEditor::NewResponse &c : model->terminal().configureAllCandidates(commonMcDis)) {
        DlgNewNavItem::Status status;
        status.setType(RtTerminalEditor::typeOfSection(c.section));
        status.setSa(c.sa);
        if (!isSubaddressSection(c.section))
            status.setCode(c.code);
        status.setTx(c.tx);
        QTreeWidgetItem *section = tree.section(c.section);
        dlg->selectSection(section);
        if (!responseExists(section, c.field(), c.shift(), c.tx, RtTerminalEditor::configureAllReport(c.field(), c.tx)))
            doAddNavItem(dlg, &status);
    }
}

bool RtWindow::responseExists(const QTreeWidgetItem *section, unsigned value, int shift, unsigned tx,
                              const RtTerminalEditor::Comparison &report)
{
    const std::optional<RtSection> named = tree.sectionNamed(section);
    return named && model->terminal().exists(*named, value, shift, tx, report);
}

void RtWindow::doAddNavItem(DlgNewNavItem *dlg, DlgNewNavItem::Status *status)
{
    Q_UNUSED(dlg);
    // Words still only in the editor reach the response shown before the
    // editors let go of it.
    resetEditors();
    const RtResponse *response = model->addResponse(status->type(), status->tx(), status->sa(), status->code());
    // The section follows from the type, as the table does, so that item
    // and response never part.
    const std::optional<RtSection> section = rt_response::sectionOfType(status->type());
    if (response == nullptr || !section)
        return;
    QTreeWidgetItem *item = tree.insertResponse(*section, response->entry_tag);
    setCurrent(item);
    const int n = int(response->datawords.size());
    // Its words are shown when it is selected, below.
    model->addWords(item, *response);
    tree.sortSection(*section);

    // The count editor shows the words made; it writes nothing back here
    // (a mode command keeps a count field of 0), the selection below shows
    // the response as it stands.
    showCount(n, true, !ui->dw_cou_cb->isEnabled());
    ui->treeWidget->setCurrentItem(item);
    setCurrent(item);

    ui->n_swb_sav_cb->setChecked(false);
    ui->editSW->setFocus();

    tree.section(*section)->setExpanded(true);
    tree.terminalItem()->setExpanded(true);
}

void RtWindow::btnDeleteClicked()
{
    QTreeWidgetItem *item = currentItem();
    if (!tree.isResponseItem(item))
        return;
    model->removeResponse(tree.sectionOf(item), navItemTag(item));
    destroyResponseItem(item);
}

void RtWindow::cbDiffer0031Toggled(bool on)
{
    tree.showSeparate31(on);
    if (on) {
        // The constructor's call comes before the tree shows any response: a
        // set the file holds stays as it is, none is copied.
        model->setSeparateSubaddress31(true, treeFilled);
        if (treeFilled && rtConfig->mc31responsies != nullptr) {
            for (const RtResponse *r : rtConfig->mc31responsies->data) {
                std::printf("dw_size = %u\n", unsigned(r->datawords.size()));
                QTreeWidgetItem *item = tree.insertResponse(RtSection::ModeCodes31, r->entry_tag);
                model->addWords(item, *r);
                std::printf("LOADING DATA to item = %p\n", static_cast<void *>(item));
            }
        }
    } else {
        QTreeWidgetItem *separate = tree.section(RtSection::ModeCodes31);
        while (separate->childCount() > 1)
            destroyResponseItem(separate->child(0));
        model->setSeparateSubaddress31(false, false);
    }
}

// The response tree of the terminal window: building it from the
// configuration, finding an item's response, sorting, renumbering the
// terminal and following the common settings.
#include "rtwindow.h"

#include "codepage.h"
#include "common_config.h"
#include "config.h"
#include "devicesession.h"
#include "navtreeitems.h"
#include "panelforms.h"
#include "rt_config.h"
#include "rt_timing.h"
#include "rtresponseeditor.h"
#include "rtterminaleditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <algorithm>
#include <cstdio>

using zor::device::RtResponse;
using zor::device::RtResponseTable;

QString RtWindow::modeCodeText(std::uint16_t tag)
{
    return QStringLiteral("%1-%2-%3-%4 %5")
        .arg(tagAddress(tag))
        .arg(tagTx(tag))
        .arg(tagSubaddress(tag))
        .arg(tagCode(tag))
        .arg(DlgNewNavItem::modeCodeName(tag));
}

RtResponseTable *RtWindow::sectionTable(int section) const
{
    return RtResponseEditor::sectionTable(*rtConfig, section);
}

RtTerminalEditor RtWindow::terminal() const
{
    return RtTerminalEditor(*rtConfig);
}

RtResponse *RtWindow::findResponse(std::uint16_t tag, QTreeWidgetItem *item)
{
    if (item == nullptr)
        item = currentItem;
    if (item == nullptr)
        throw rt_exception(QStringLiteral("no current item selected"));
    QTreeWidgetItem *parent = item->parent();
    if (parent == nullptr || parent == rtItem)
        throw rt_exception(QStringLiteral("no parent found"));
    if (RtResponse *r = terminal().find(rtItem->indexOfChild(parent), tag))
        return r;
    std::printf("ERROR: cannot find entry tag 0x%u\n", unsigned(tag));
    throw rt_exception(QStringLiteral("cannot find entry tag 0x%1").arg(tag, 4, 16, QLatin1Char(' ')));
}

QTreeWidgetItem *RtWindow::makeResponseItem(int section, std::uint16_t tag)
{
    QTreeWidgetItem *item = nullptr;
    if (section <= 1)
        item = new SATreeWidgetItem(nullptr, {tr("ПА %1").arg(tagSubaddress(tag))});
    else
        item = new MCTreeWidgetItem(nullptr, {modeCodeText(tag)});
    item->setToolTip(0, item->text(0));
    // The item keeps only what names its response: the tag.
    RtResponse named;
    named.entry_tag = tag;
    item->setData(0, Qt::UserRole, QVariant::fromValue(named));
    return item;
}

void RtWindow::addResponseItems(int section, const RtResponseTable &table)
{
    if (section == 3 && !rtConfig->differ00and31mc && !table.data.empty())
        mc31Section->setHidden(true);
    for (const RtResponse *e : table.data) {
        const std::uint16_t tag = e->entry_tag;
        QTreeWidgetItem *target = sectionItem(RtTerminalEditor::listedSection(section, tag));
        QTreeWidgetItem *item = makeResponseItem(section, tag);
        target->insertChild(target->childCount() - 1, item);
        RtTerminalEditor::printTag(tag);
        he_data.insert(item, *e);
    }
    updateGUI();
}

MCTreeWidgetItem *RtWindow::takeReservedItems(int section)
{
    auto *holder = new MCTreeWidgetItem;
    QTreeWidgetItem *endpoint = sectionItem(section);
    std::printf("endpoint->childCount() = %d\n", endpoint->childCount());
    int i = 0;
    while (i < endpoint->childCount()) {
        if (RtResponseEditor::isDefinedModeCode(navItemTag(endpoint->child(i))))
            ++i;
        else
            holder->addChild(endpoint->takeChild(i));
    }
    return holder;
}

void RtWindow::putBackReservedItems(int section, MCTreeWidgetItem *holder)
{
    QTreeWidgetItem *endpoint = sectionItem(section);
    std::printf("reserved->childCount() = %d\n", holder->childCount());
    while (holder->childCount() > 0) {
        QTreeWidgetItem *item = holder->takeChild(0);
        endpoint->addChild(item);
        std::printf("move back %d\n", int(tagCode(navItemTag(item))));
    }
    delete holder;
}

void RtWindow::sortSection(int section)
{
    QTreeWidgetItem *endpoint = sectionItem(section);
    QTreeWidgetItem *&addItem = section == 0   ? rxAddItem
                                : section == 1 ? txAddItem
                                : section == 2 ? mc00AddItem
                                               : mc31AddItem;
    delete addItem;
    endpoint->sortChildren(0, Qt::AscendingOrder);
    if (section >= 2) {
        MCTreeWidgetItem *holder = takeReservedItems(section);
        // The holder is in no tree, where sortChildren does nothing.
        QList<QTreeWidgetItem *> reserved = holder->takeChildren();
        std::stable_sort(reserved.begin(), reserved.end(),
                         [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return *a < *b; });
        holder->addChildren(reserved);
        putBackReservedItems(section, holder);
    }
    addItem = new QTreeWidgetItem(endpoint, {tr("Добавить...")});
}

void RtWindow::updateGUI()
{
    const zor::device::CommonConfig &common = currentConfig()->common;
    commonMcDis = common.mc_dis;
    ui->cbDiffer0031->setEnabled(!commonMcDis);
    commonBrcstDis = common.rt_brcst_dis;

    m_min_pqnr = rtEffectiveMinPause(*rtConfig, common);
    ui->min_pqnr_cb->setChecked(rtConfig->min_pqnr_common);
    respTout = rtEffectiveResponseTimeout(*rtConfig, common);
    ui->resp_tout_cb->setChecked(rtConfig->resp_tout_common);
    ui->min_pqnr_sb->setValue(double(m_min_pqnr) * 0.25);
    ui->resp_tout_sb->setValue(int(respTout));

    std::printf("mc_dis_state = %d\n", int(commonMcDis));
    mc00Section->setHidden(commonMcDis);
    if (rtConfig->differ00and31mc) {
        mc31Section->setHidden(commonMcDis);
        std::printf("DIFFER MC0n31\n");
    }
    for (QTreeWidgetItem *section :
         {static_cast<QTreeWidgetItem *>(rxSection), static_cast<QTreeWidgetItem *>(txSection)}) {
        for (int i = 0; i + 1 < section->childCount(); ++i) {
            QTreeWidgetItem *item = section->child(i);
            const std::uint16_t tag = navItemTag(item);
            const unsigned sa = tagSubaddress(tag);
            if (sa == 0 || sa == 31)
                item->setHidden(!commonMcDis);
            std::printf("entry_tagg = %X\n", unsigned(tag));
        }
    }
    std::printf("min_pqnr = %f\n", double(m_min_pqnr) * 0.25);
    std::printf("resp_tout = %u\n", unsigned(respTout));

    // Num5BitEdit clamps its value to the maximum: terminal 31, made while
    // broadcasts were off, would show as 30.
    const int limit = RtResponseEditor::addressLimit(commonBrcstDis, rtConfig->rt_number());
    topUi->rtnr_edt->setMaxValue(limit);
    topUi->rtnr_edt->setValue(rtConfig->rt_number());

    rtConfig->set_modified(true);
}

void RtWindow::currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    Q_UNUSED(previous);
    currentItem = current;
    if (current == nullptr) {
        ui->tabWidget->setEnabled(false);
        ui->btnDelete->setEnabled(false);
        return;
    }
    std::printf(">>>>> modified = %s; loaded = %d, comboIndex = %d\n", rtConfig->is_modified() ? "true" : "false",
                rtControl != nullptr ? int(rtControl->is_loaded()) : 0, -1);
    resetEditors();
    QTreeWidgetItem *parent = current->parent();
    if (current->childCount() > 0 || parent == nullptr || parent->child(parent->childCount() - 1) == current) {
        ui->tabWidget->setEnabled(false);
        ui->btnDelete->setEnabled(false);
        return;
    }
    ui->tabWidget->setEnabled(true);
    ui->btnDelete->setEnabled(true);
    const std::uint16_t tag = navItemTag(current);
    std::printf("\ncurrent item changed (entry_tag = %X)\n", unsigned(tag));
    RtResponse *response = nullptr;
    try {
        response = findResponse(tag, nullptr);
    } catch (const rt_exception &e) {
        showError(e);
        return;
    }
    // Loading the editors writes nothing, so the modified and loaded flags,
    // the state label and Load stay as they are.
    showResponse(current, response);
    std::printf("<<<<< modified = %s; loaded = %d\n", rtConfig->is_modified() ? "true" : "false",
                rtControl != nullptr ? int(rtControl->is_loaded()) : 0);
    ui->legal_table_gb->setEnabled(parent != mc00Section && parent != mc31Section && !ui->com_illegal_cb->isChecked());
}

void RtWindow::navItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    QTreeWidgetItem *parent = item->parent();
    if (item->childCount() == 0 && parent != nullptr && parent->child(parent->childCount() - 1) == item)
        addNavItem(item, 0);
}

void RtWindow::rtNumChanged(int n)
{
    const unsigned oldAddress = rtConfig->rt_number();
    if (unsigned(n) == oldAddress)
        return;
    if (DeviceSession::instance().rtNumberInUse(unsigned(n))) {
        QMessageBox::critical(this, tr("Неудача"), tr("ОУ с таким номером уже есть"), QMessageBox::Ok);
        topUi->rtnr_edt->setValue(int(oldAddress));
        return;
    }
    std::printf("selected RT #%d\n", n);
    const QString title = terminalTitle(unsigned(n));
    setWindowTitle(title);
    rtItem->setText(0, title);
    rtConfig->RT_Number = std::uint16_t(n);
    renumberResponses(oldAddress, unsigned(n));
    rtConfig->notifyRtNumberChanged();
    rtConfig->set_modified(true);
}

void RtWindow::renumberResponses(unsigned oldAddress, unsigned newAddress)
{
    for (int s = 0; s < rtItem->childCount(); ++s) {
        QTreeWidgetItem *section = rtItem->child(s);
        for (int i = 0; i + 1 < section->childCount(); ++i) {
            QTreeWidgetItem *item = section->child(i);
            std::printf("%s\n", item->text(0).toLocal8Bit().constData());
            RtResponse copy = item->data(0, Qt::UserRole).value<RtResponse>();
            copy.entry_tag = RtResponseEditor::retagged(copy.entry_tag, newAddress);
            item->setData(0, Qt::UserRole, QVariant::fromValue(copy));
            if (s >= 2) {
                item->setText(0, modeCodeText(copy.entry_tag));
                item->setToolTip(0, item->text(0));
            }
        }
    }
    RtResponseEditor::renumber(*rtConfig, oldAddress, newAddress);
    // Only a response has a descriptor to show; the sections' "add" rows
    // have none and would report a lookup failure.
    if (isResponseItem(currentItem)) {
        try {
            RtResponse *r = findResponse(navItemTag(currentItem), nullptr);
            if (ui->editSW->isEnabled()) {
                ui->codDataEdit->setValue(r->statusword.co_da);
                ui->editSW->setValue(r->statusword.co_da & 0xFFFFu);
            }
        } catch (const rt_exception &e) {
            showError(e);
        }
    }
}

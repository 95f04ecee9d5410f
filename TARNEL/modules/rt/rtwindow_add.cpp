// Which responses a terminal has: adding one through the new-item dialog or
// every allowed one at once, deleting the selected one, and switching the
// separate mode-code set of subaddress 31 on and off.  The tree and the
// configuration's tables change together: a response exists exactly when its
// item does.
#include "rtwindow.h"

#include "formscroll.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <memory>

using zor::device::RtResponse;
using zor::device::RtResponseTable;
using zor::device::wgword;

namespace {

// The mode codes the configure-all adds, with the terminal's direction.
struct ModeCodeDirection
{
    unsigned code;
    unsigned tx;
};
constexpr ModeCodeDirection kDefinedModeCodes[] = {{0, 1}, {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1},
                                                   {8, 1}, {16, 1}, {17, 0}, {18, 1}, {19, 1}, {20, 0}, {21, 0}};

} // namespace

bool RtWindow::isResponseItem(const QTreeWidgetItem *item) const
{
    if (item == nullptr || item->childCount() > 0)
        return false;
    const QTreeWidgetItem *section = item->parent();
    return section != nullptr && section->parent() == rtItem && section->child(section->childCount() - 1) != item;
}

void RtWindow::freeWordBuffer(QTreeWidgetItem *item)
{
    WordBuffer *buffer = he_data.take(item);
    if (buffer == nullptr)
        return;
    // The editor reads the words at every paint: it lets go of them first.
    ui->hexEditor->setBuffer(nullptr, 0);
    // So does the note of what the editor shows: an item or buffer made
    // later at the same address would be taken for this one.
    if (shownItem_ == item || shownBuffer_ == buffer) {
        shownItem_ = nullptr;
        shownBuffer_ = nullptr;
    }
    delete buffer;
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
    dlg->move(ui->btnAdd->parentWidget()->mapToGlobal(ui->btnAdd->pos()));
    zor::gui::fitToScreen(dlg.get());
    if (dlg->exec() == QDialog::Accepted) {
        DlgNewNavItem::Status status = dlg->status();
        doAddNavItem(dlg.get(), &status);
    }
}

void RtWindow::configureAll(DlgNewNavItem *dlg)
{
    const unsigned first = commonMcDis ? 0 : 1;
    const unsigned last = commonMcDis ? 31 : 30;
    for (unsigned sa = first; sa <= last; ++sa) {
        DlgNewNavItem::Status status;
        status.setType(DlgNewNavItem::RECV);
        status.setSa(sa);
        status.setTx(0);
        if (!responseExists(dlg, &status, rxSection, sa, 5))
            doAddNavItem(dlg, &status);
        status.setType(DlgNewNavItem::SEND);
        status.setTx(1);
        if (!responseExists(dlg, &status, txSection, sa, 5))
            doAddNavItem(dlg, &status);
    }
    if (commonMcDis)
        return;
    for (const ModeCodeDirection &mc : kDefinedModeCodes) {
        DlgNewNavItem::Status status;
        status.setType(DlgNewNavItem::MC00);
        status.setSa(0);
        status.setCode(mc.code);
        status.setTx(mc.tx);
        if (!responseExists(dlg, &status, mc00Section, mc.code, 0))
            doAddNavItem(dlg, &status);
        if (rtConfig->differ00and31mc) {
            status.setType(DlgNewNavItem::MC31);
            status.setSa(31);
            if (!responseExists(dlg, &status, mc31Section, mc.code, 0))
                doAddNavItem(dlg, &status);
        }
    }
}

bool RtWindow::responseExists(DlgNewNavItem *dlg, DlgNewNavItem::Status *status, QTreeWidgetItem *section,
                              unsigned value, int shift)
{
    if (section == nullptr)
        return true;
    dlg->selectSection(section);
    for (int i = 0; i + 1 < section->childCount(); ++i) {
        const std::uint16_t tag = navItemTag(section->child(i));
        const unsigned field = (unsigned(tag) >> shift) & 31u;
        std::printf("looking for (%d =? %d) && TX == 0x%x\n", int(value), int(field), tagTx(tag));
        if (RtResponseEditor::tagMatches(tag, value, shift, status->tx())) {
            std::printf("SA = %d with TX = %d is already exist\n", int(value), int(status->tx()));
            return true;
        }
        std::printf("OK, %d != %d, %d != %d\n", int(field), int(value), tagTx(tag), status->tx());
    }
    return false;
}

void RtWindow::doAddNavItem(DlgNewNavItem *dlg, DlgNewNavItem::Status *status)
{
    Q_UNUSED(dlg);
    // Words still only in the editor reach the response shown before the
    // editors let go of it.
    resetEditors();
    const unsigned type = status->type();
    const unsigned rt = rtConfig->rt_number();
    // The section follows from the type, as the table does, so that item
    // and response never part.
    const int sectionIndex = RtResponseEditor::sectionOfType(type);
    if (sectionIndex < 0) {
        std::printf("ERROR: unknown response type %u\n", type);
        return;
    }
    const bool subaddress = sectionIndex <= 1;

    auto response = std::make_unique<RtResponse>(
        RtResponseEditor::newResponse(rt, sectionIndex, status->tx(), status->sa(), status->code(), responseGap()));
    const std::uint16_t tag = response->entry_tag;
    QTreeWidgetItem *item = nullptr;
    if (subaddress) {
        item = new SATreeWidgetItem(nullptr, {tr("ПА %1").arg(status->sa())});
        std::printf("ADDED TAG TO DATA SEND/RECIEVE TAG = 0x%x; TYPE = %d\n", unsigned(tag), int(type));
    } else {
        item = new MCTreeWidgetItem(nullptr, {modeCodeText(tag)});
        std::printf("ADDED TAG TO DATA MC TAG = 0x%x; TYPE = %d\n", unsigned(tag), int(type));
    }

    currentItem = item;
    item->setToolTip(0, item->text(0));
    std::printf("itemStat->b.tx = %d\n", int(status->tx()));
    // The item keeps only what names it: the tag.
    RtResponse named;
    named.entry_tag = tag;
    item->setData(0, Qt::UserRole, QVariant::fromValue(named));

    std::printf("rtc->rtNumber = %d, sw = %X\n", int(rt), response->statusword.co_da);
    std::printf("\n\nSTATUSWORD = %X\n", unsigned(response->statusword.co_da));
    if (!subaddress)
        std::printf("n = %d\n", int(status->code()));

    const int n = int(response->datawords.size());
    auto *buffer = new WordBuffer;
    buffer->words.assign(std::size_t(n), 0);

    if (sectionIndex == 3 && rtConfig->mc31responsies == nullptr)
        rtConfig->mc31responsies = new RtResponseTable;
    sectionTable(sectionIndex)->data.push_back(response.release());

    QTreeWidgetItem *section = sectionItem(sectionIndex);
    section->insertChild(section->childCount() - 1, item);

    he_data.insert(item, buffer);
    ui->hexEditor->setBuffer(buffer->words.data(), uint(buffer->words.size()));
    if (n > 0)
        ui->hexEditor->setReadonly(false);

    sortSection(sectionIndex);

    // The count editor shows the words made; it writes nothing back here
    // (a mode command keeps a count field of 0), the selection below shows
    // the response as it stands.
    showing_ = true;
    ui->dw_cou_ne->setValue(n);
    ui->dw_cou_ne->setEnabled(false);
    ui->dw_cou_cb->setChecked(true);
    showing_ = false;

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
    const std::uint16_t tag = navItemTag(item);
    // The item's own table, by its whole tag: a subaddress response made
    // while mode commands were off shares its tag with a mode code's, and a
    // file may hold a subaddress-31 tag in the subaddress-0 set.
    if (RtResponseTable *table = sectionTable(rtItem->indexOfChild(item->parent()))) {
        auto found = std::find_if(table->data.begin(), table->data.end(),
                                  [tag](const RtResponse *r) { return r->entry_tag == tag; });
        if (found != table->data.end()) {
            delete *found;
            table->data.erase(found);
        }
    }
    destroyResponseItem(item);
    rtConfig->set_modified(true);
}

void RtWindow::cbDiffer0031Toggled(bool on)
{
    rtConfig->differ00and31mc = on;
    mc31Section->setHidden(!on);
    if (on) {
        mc00Section->setText(0, tr("КУ для подадреса 0"));
        for (int i = 0; i + 1 < mc00Section->childCount(); ++i) {
            QTreeWidgetItem *source = mc00Section->child(i);
            RtResponse *r = nullptr;
            try {
                r = findResponse(navItemTag(source), source);
            } catch (const rt_exception &e) {
                showError(e);
                return;
            }
            std::printf("dw_size = %u\n", unsigned(r->datawords.size()));
            const RtResponse copy = RtResponseEditor::subaddress31Copy(*r);
            auto *item = new MCTreeWidgetItem(nullptr, {modeCodeText(copy.entry_tag)});
            item->setToolTip(0, item->text(0));
            item->setData(0, Qt::UserRole, QVariant::fromValue(copy));
            mc31Section->insertChild(i, item);
            if (rtConfig->mc31responsies == nullptr)
                rtConfig->mc31responsies = new RtResponseTable;
            rtConfig->mc31responsies->data.push_back(new RtResponse(copy));
            he_data.insert(item, makeWordBuffer(copy));
            std::printf("LOADING DATA to item = %p\n", static_cast<void *>(item));
        }
    } else {
        mc00Section->setText(0, tr("КУ для подадресов 0 и 31"));
        while (mc31Section->childCount() > 1)
            destroyResponseItem(mc31Section->child(0));
        delete rtConfig->mc31responsies;
        rtConfig->mc31responsies = nullptr;
    }
    rtConfig->set_modified(true);
}

// The data-word count of the terminal window's current response and the
// counts it accepts (the legal table and its pad).
#include "rtwindow.h"

#include "BigNumPad.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <cstdio>

using zor::device::RtResponse;

BigNumPad *RtWindow::numPad() const
{
    return static_cast<BigNumPad *>(wcNumPad);
}

int RtWindow::defaultWordCount(std::uint32_t rtDes, int section, std::uint16_t tag)
{
    if (rtDes & (1u << 6))
        return 0;
    if (rtDes & (1u << 13))
        return 1;
    switch (section) {
    case 0:
        return 0;
    case 1:
        return 32;
    case 2:
    case 3:
        return (tag & 0x410u) == 0x410u ? 1 : 0;
    default:
        return 0;
    }
}

int RtWindow::defaultWordCount(QTreeWidgetItem *item)
{
    if (item == nullptr)
        return 0;
    const std::uint16_t tag = navItemTag(item);
    const RtResponse *r = nullptr;
    try {
        r = findResponse(tag, item);
    } catch (const rt_exception &) {
        return 0;
    }
    return defaultWordCount(r->rt_des, rtItem->indexOfChild(item->parent()), tag);
}

void RtWindow::showWordCount(QTreeWidgetItem *item, const RtResponse *r)
{
    const std::uint32_t field = r->rt_des & 63u;
    if (field == 63) {
        ui->dw_cou_ne->setValue(defaultWordCount(item));
        ui->dw_cou_cb->setChecked(true);
        ui->dw_cou_ne->setEnabled(false);
    } else {
        ui->dw_cou_ne->setValue(int(field));
        ui->dw_cou_cb->setChecked(false);
        ui->dw_cou_ne->setEnabled(true);
    }
    ui->dw_cou_cb->setEnabled(!(r->rt_des & ((1u << 13) | (1u << 6))));
}

void RtWindow::showLegalTable(const RtResponse *r)
{
    for (int i = 0; i < legalFlagCount; ++i)
        legalFlags[i] = true;
    // "Заданное" starts from the set the pad shows: all counts, unless the
    // response holds a set of its own.
    legalSetValue = 0;
    const std::uint32_t value = r->legal_table.bh;
    switch (r->legal_table.th) {
    case 0:
        ui->rb_WC_any->setChecked(true);
        break;
    case 1:
        ui->le_WC_exactly->setText(QString::number(value));
        ui->rb_WC_exactly->setChecked(true);
        break;
    case 2:
    case 3:
    case 4: {
        // Types 2 and 3 keep one bound; the open end is shown as the module
        // takes it (from 1, to 32).
        std::uint32_t from = (value >> 16) & 0xFFu;
        std::uint32_t to = value & 0xFFu;
        if (r->legal_table.th != 4 && from == 0)
            from = 1;
        if (r->legal_table.th != 4 && to == 0)
            to = 32;
        ui->le_WC_from->setText(QString::number(from));
        ui->le_WC_to->setText(QString::number(to));
        ui->rb_WC_from->setChecked(true);
        break;
    }
    case 5:
        legalSetValue = value;
        ui->rb_WC_given->setChecked(true);
        std::printf("------ legal_table SET  0x%x\n", value);
        for (int i = 0; i < legalFlagCount; ++i)
            legalFlags[i] = ((value >> i) & 1u) == 0;
        break;
    default:
        break;
    }
}

void RtWindow::dw_cou_cb_toggled(bool on)
{
    if (showing_)
        return;
    // Only a response item has a count and a buffer (an add item has neither).
    if (!hasWordBuffer(currentItem))
        return;
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    const int n = defaultWordCount(currentItem);
    if (on) {
        set_rtdes_val(DW_COU, 63);
        ui->dw_cou_ne->setValue(n);
        ui->dw_cou_ne->setEnabled(false);
    } else {
        set_rtdes_val(DW_COU, n);
        ui->dw_cou_ne->setValue(int(r->rt_des & 63u));
        ui->dw_cou_ne->setEnabled(true);
    }
    WordBuffer *buffer = he_data.value(currentItem);
    if (resizeWords(buffer, r, n))
        markModified();
    attachWords(buffer, r);
    shownBuffer_ = buffer;
    ui->hexEditor->setCursorAtHead();
    ui->codDataEdit->setEnabled(false);
    ui->wgPwEdit->setEnabled(false);
}

void RtWindow::dw_cou_ne_changed(int n)
{
    if (showing_)
        return;
    std::printf("dw_cou_ne_changed on %d\n", n);
    ui->codDataEdit->setEnabled(false);
    ui->wgPwEdit->setEnabled(false);
    ui->codDataEdit->setValue(0);
    ui->wgPwEdit->setValue(0);
    ui->wnr_lb->setText(QStringLiteral("N / A"));
    ui->btnResetCode->setEnabled(false);
    dwCountEdited = true;
    markModified();
}

void RtWindow::dw_cou_edFin()
{
    if (showing_)
        return;
    if (!hasWordBuffer(currentItem))
        return;
    WordBuffer *buffer = he_data.value(currentItem);
    const int oldSize = buffer->size();
    const int newSize = ui->dw_cou_ne->value();
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    if (!dwCountEdited)
        return;
    dwCountEdited = false;
    // A file may hold a count that is not the number of its words: the
    // typed count applies when it differs from either.
    if (newSize == oldSize && std::uint32_t(newSize) == (r->rt_des & 63u))
        return;
    std::printf("dw_cou_edFin:\n");
    std::printf("old size = %lu\n", static_cast<unsigned long>(oldSize));
    std::printf("new size = %lu\n", static_cast<unsigned long>(newSize));
    resizeWords(buffer, r, newSize);
    attachWords(buffer, r);
    shownBuffer_ = buffer;
    if (newSize != 0)
        ui->hexEditor->setCursorAtHead(); // reports word 0, which the word editors show
    set_rtdes_val(DW_COU, newSize);
    std::printf("set_rtdes_val(DW_COU, %lu)\n", static_cast<unsigned long>(newSize));
    markModified();
}

void RtWindow::restoreNPad()
{
    QWidget *button = ui->bt_WC_set;
    const QPoint below = button->pos() + QPoint(0, button->height());
    numPad()->move(button->parentWidget() != nullptr ? button->parentWidget()->mapToGlobal(below) : below);
    numPad()->restore(legalFlags);
}

void RtWindow::nPadChanged()
{
    std::uint32_t mask = 0;
    for (int i = 0; i < legalFlagCount; ++i)
        if (legalFlags[i])
            mask |= 1u << i;
    legalSetValue = ~mask;
    std::printf("RtWindow::nPadChanged(): legal_table = 0x%x\n", legalSetValue);
    if (updateLegalTable(5, legalSetValue))
        markModified();
}

void RtWindow::ltrb_toggled(bool on)
{
    if (on)
        applyLegalEdit(sender());
}

void RtWindow::applyLegalEdit(QObject *from)
{
    if (showing_)
        return;
    int type = -1;
    std::uint32_t value = 0;
    if (from == ui->le_WC_exactly || from == ui->rb_WC_exactly) {
        type = 1;
        value = ui->le_WC_exactly->text().toUInt();
    } else if (from == ui->le_WC_from || from == ui->le_WC_to || from == ui->rb_WC_from) {
        type = 4;
        value = (ui->le_WC_from->text().toUInt() << 16) | ui->le_WC_to->text().toUInt();
    } else if (from == ui->rb_WC_any) {
        type = 0;
    } else if (from == ui->rb_WC_given) {
        type = 5;
        value = legalSetValue;
    }
    std::printf("editing finished rb=%p le=%p\n", static_cast<void *>(qobject_cast<QRadioButton *>(from)),
                static_cast<void *>(qobject_cast<QLineEdit *>(from)));
    // Leaving a field without a change changes nothing: marked modified,
    // the terminal would count as no longer loaded.
    if (type >= 0 && updateLegalTable(type, value))
        markModified();
}

bool RtWindow::updateLegalTable(int type, std::uint32_t value)
{
    if (rtConfig == nullptr) {
        std::printf("ERROR: no config loaded\n");
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("no config loaded"));
        return false;
    }
    std::printf("something with legal_table; t = %d, v = %u\n", type, value);
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return false;
    const zor::device::legal_table before = r->legal_table;
    r->legal_table.set_value(std::uint32_t(type), value);
    const bool present = !(type == 0 || (type == 4 && value == 0x10020u) || (type == 5 && value == 0));
    set_rtdes_val(LEGAL_TABLE, present);
    return before.th != r->legal_table.th || before.bh != r->legal_table.bh;
}

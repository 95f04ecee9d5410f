// The data-word count of the terminal window's current response and the
// counts it accepts (the legal table and its pad).
#include "rtwindow.h"

#include "BigNumPad.h"
#include "formscroll.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rtlegalcounts.h"
#include "rtresponseeditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <cstdio>

using zor::device::RtResponse;

// Keeps the current response's data-word count, the size of its word buffer and the counts it
// accepts in step with the widgets. The show functions read the response into the widgets; the
// count slots and applyLegalEdit go the other way and return at once while showing is set, so that
// filling a widget edits nothing. A typed count takes two steps: dw_cou_ne_changed sets
// dwCountEdited, and dw_cou_edFin applies the number. The accepted set is held twice, as
// legalFlags for the pad and packed in legalSetValue, so a change to one has to be carried to the
// other.
BigNumPad *RtWindow::numPad() const
{
    return static_cast<BigNumPad *>(wcNumPad);
}

int RtWindow::defaultWordCount(QTreeWidgetItem *item)
{
    if (item == nullptr)
        return 0;
    const std::uint16_t tag = navItemTag(item);
    const RtResponse *r = nullptr;
    try {
        // The slots reach this lookup, and Qt does not support an exception leaving a slot, so an
        // rt_exception is turned into a count of 0.
        r = findResponse(tag, item);
    } catch (const rt_exception &) {
        return 0;
    }
    // The section is given by its position under rtItem, so the order of the sections in the tree
    // matters here.
    return RtResponseEditor::defaultWordCount(r->rt_des, rtItem->indexOfChild(item->parent()), tag);
}

void RtWindow::showWordCount(QTreeWidgetItem *item, const RtResponse *r)
{
    // The default is looked up only for a count that comes from the command; otherwise 0 stands in
    // for it.
    const bool fromCommand = RtResponseEditor::countFromCommand(r->rt_des);
    ui->dw_cou_ne->setValue(RtResponseEditor::shownWordCount(r->rt_des, fromCommand ? defaultWordCount(item) : 0));
    ui->dw_cou_cb->setChecked(fromCommand);
    ui->dw_cou_ne->setEnabled(!fromCommand);
    ui->dw_cou_cb->setEnabled(!RtResponseEditor::countLocked(r->rt_des));
}

void RtWindow::showLegalTable(const RtResponse *r)
{
    // "Заданное" starts from the set the pad shows: all counts, unless the
    // response holds a set of its own.
    const RtLegalCounts::View view = RtLegalCounts::view(r->legal_table);
    // Both forms of the set are refreshed before a button is checked, because applyLegalEdit,
    // which a checked button leads to, reads legalSetValue.
    legalSetValue = view.set;
    RtLegalCounts::allowedOfSet(view.set, legalFlags, legalFlagCount);
    switch (view.choice) {
    case RtLegalCounts::Any:
        ui->rb_WC_any->setChecked(true);
        break;
    case RtLegalCounts::Exactly:
        ui->le_WC_exactly->setText(QString::number(view.exactly));
        ui->rb_WC_exactly->setChecked(true);
        break;
    case RtLegalCounts::FromTo:
        ui->le_WC_from->setText(QString::number(view.from));
        ui->le_WC_to->setText(QString::number(view.to));
        ui->rb_WC_from->setChecked(true);
        break;
    case RtLegalCounts::Given:
        ui->rb_WC_given->setChecked(true);
        std::printf("------ legal_table SET  0x%x\n", view.set);
        break;
    default:
        break;
    }
}

void RtWindow::dw_cou_cb_toggled(bool on)
{
    if (showing)
        return;
    // Only a response item has a count and a buffer (an add item has neither).
    if (!hasWordBuffer(currentItem))
        return;
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    // Taken before DW_COU is written, because the default is worked out from rt_des, which holds
    // that field.
    const int n = defaultWordCount(currentItem);
    // Switching on stores the marker, switching off the default count itself; the buffer gets n
    // words either way. With n = 4, switching off writes 4 and keeps room for 4 words.
    set_rtdes_val(DW_COU, on ? int(RtResponseEditor::kCountFromCommand) : n);
    ui->dw_cou_ne->setValue(on ? n : int(r->rt_des & RtResponseEditor::kCountField));
    ui->dw_cou_ne->setEnabled(!on);
    WordBuffer *buffer = he_data.value(currentItem);
    if (resizeWords(buffer, r, n))
        markModified();
    // The editor reads the words through a pointer and resizing can move them, so the buffer is
    // attached again.
    attachWords(buffer, r);
    ui->hexEditor->setCursorAtHead();
    // This follows the cursor move, which reports word 0 to the word editors; they are to end up
    // disabled.
    ui->codDataEdit->setEnabled(false);
    ui->wgPwEdit->setEnabled(false);
}

void RtWindow::dw_cou_ne_changed(int n)
{
    if (showing)
        return;
    std::printf("dw_cou_ne_changed on %d\n", n);
    // The number is only noted here and the buffer keeps its size: typing 12 passes through 1,
    // which would cut the words to one if it were applied at once.
    showNoWord(true);
    dwCountEdited = true;
    markModified();
}

void RtWindow::dw_cou_edFin()
{
    if (showing)
        return;
    if (!hasWordBuffer(currentItem))
        return;
    WordBuffer *buffer = he_data.value(currentItem);
    const int oldSize = buffer->size();
    const int newSize = ui->dw_cou_ne->value();
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    // Editing also finishes when the box is merely left, and then there is nothing to apply.
    if (!dwCountEdited)
        return;
    // Cleared before the test below, so a number that is refused is not tried again the next time
    // the box is left.
    dwCountEdited = false;
    if (!RtResponseEditor::typedCountApplies(newSize, oldSize, r->rt_des))
        return;
    std::printf("dw_cou_edFin:\n");
    std::printf("old size = %lu\n", static_cast<unsigned long>(oldSize));
    std::printf("new size = %lu\n", static_cast<unsigned long>(newSize));
    resizeWords(buffer, r, newSize);
    attachWords(buffer, r);
    // With a count of 0 there is no word to put the cursor on.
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
    // Below a button low on a small screen the pad's lower rows would be off it.
    zor::gui::fitToScreen(numPad());
    // The pad gets the same flag array that nPadChanged reads afterwards.
    numPad()->restore(legalFlags);
}

void RtWindow::nPadChanged()
{
    // The flags are packed first, so that a later choice of rb_WC_given finds the new set in
    // legalSetValue. A change on the pad is stored as Given whichever button is checked.
    legalSetValue = RtLegalCounts::setOfAllowed(legalFlags, legalFlagCount);
    std::printf("RtWindow::nPadChanged(): legal_table = 0x%x\n", legalSetValue);
    if (updateLegalTable(RtLegalCounts::Given, legalSetValue))
        markModified();
}

void RtWindow::ltrb_toggled(bool on)
{
    // The button switched off reports too; only the one switched on counts as an edit.
    if (on)
        applyLegalEdit(sender());
}

void RtWindow::applyLegalEdit(QObject *from)
{
    if (showing)
        return;
    // A sender that matches no choice leaves -1, which goes to ruleOf as it is. A rule with a
    // negative type is not stored.
    int choice = -1;
    if (from == ui->le_WC_exactly || from == ui->rb_WC_exactly)
        choice = RtLegalCounts::Exactly;
    else if (from == ui->le_WC_from || from == ui->le_WC_to || from == ui->rb_WC_from)
        choice = RtLegalCounts::FromTo;
    else if (from == ui->rb_WC_any)
        choice = RtLegalCounts::Any;
    else if (from == ui->rb_WC_given)
        choice = RtLegalCounts::Given;
    const RtLegalCounts::Rule rule = RtLegalCounts::ruleOf(choice, ui->le_WC_exactly->text().toUInt(),
                                                           ui->le_WC_from->text().toUInt(),
                                                           ui->le_WC_to->text().toUInt(), legalSetValue);
    std::printf("editing finished rb=%p le=%p\n", static_cast<void *>(qobject_cast<QRadioButton *>(from)),
                static_cast<void *>(qobject_cast<QLineEdit *>(from)));
    // Leaving a field without a change changes nothing: marked modified,
    // the terminal would count as no longer loaded.
    if (rule.type >= 0 && updateLegalTable(rule.type, rule.value))
        markModified();
}

// The result tells whether the stored table changed, not whether the call worked: false also
// stands for no configuration and no current response. The callers mark the configuration modified
// only on true.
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
    const bool changed = RtLegalCounts::store(r->legal_table, std::uint32_t(type), value);
    // The flag is written even when the table stayed the same, so that it agrees with the type and
    // value just given.
    set_rtdes_val(LEGAL_TABLE, RtLegalCounts::restricts(std::uint32_t(type), value));
    return changed;
}

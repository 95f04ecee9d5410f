// The slots of the response editors: the response flags, the status word,
// the data-word count and the legal table, the editors' reset and the
// loading of a response into the editors.  Each edit is a call into the
// model (RtTerminalModel), which keeps the rules and marks the configuration
// modified; the window shows what the model signals.  Data words:
// rtwindow_words.cpp.
#include "rtwindow.h"

#include "BigNumPad.h"
#include "dlgeditsw.h"
#include "formscroll.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rt_legal.h"
#include "ui_rtwindow.h"

#include <QMessageBox>

#include <cstdio>
#include <initializer_list>
#include <optional>

using zor::device::RtResponse;

// Joins the response editors to the model in both directions: the slots turn an edit into a call
// on the model, and the handlers bound here bring what the model signals back into the widgets.
// Loading a response runs through showResponse, which sets count, legal table, words and status
// word inside model->showWhile, so that the widgets' own signals are not taken for edits.
// resetEditors resets the model first and then the widgets, whose slots clearEditors unbinds and
// connectEditors binds again. Which flag boxes are enabled is worked out from the boxes
// themselves, so they have to be set before enable_rt_des_widgets runs.
void RtWindow::connectModel()
{
    connect(model, &RtTerminalModel::failed, this,
            [this](const QString &message) { QMessageBox::critical(this, QStringLiteral("Error"), message); });
    // The response is asked for anew at each signal; with none current the boxes keep what they
    // show.
    connect(model, &RtTerminalModel::fieldsChanged, this, [this] {
        if (const RtResponse *r = model->response())
            showFlags(*r);
    });
    connect(model, &RtTerminalModel::countChanged, this, [this](int count, bool fromCommand, bool locked) {
        showCount(count, fromCommand, locked);
        // The word last shown may be gone once the count has shrunk, so both word editors are
        // disabled.
        ui->codDataEdit->setEnabled(false);
        ui->wgPwEdit->setEnabled(false);
    });
    // The one place the hexadecimal editor is given its words.
    connect(model, &RtTerminalModel::wordsShown, this,
            [this](WordBuffer *buffer, bool fromHead) { words->attach(buffer, fromHead); });
    connect(model, &RtTerminalModel::timingChanged, this, [this](std::uint32_t minPause, std::uint32_t timeout) {
        m_min_pqnr = minPause;
        // The box shows quarters of the stored number, so a minPause of 48 appears as 12.0, while
        // m_min_pqnr keeps the raw 48. The timeout is shown unscaled.
        ui->min_pqnr_sb->setValue(double(minPause) * 0.25);
        ui->resp_tout_sb->setValue(int(timeout));
    });
    connect(model, &RtTerminalModel::pauseChanged, this,
            [this](std::uint32_t ticks) { ui->pause_set_sb->setValue(double(ticks) * 0.25); });
}

// ---- response editors: flags ----------------------------------------------

void RtWindow::showFlags(const RtResponse &r)
{
    // Showing writes nothing: the boxes' slots stand still while they are
    // set, and the enabling rules run once at the end.  n_swb_sav shows
    // swb_sav inverted.
    RtResponseEditor editor(const_cast<RtResponse &>(r));
    // Each box is paired with the field it shows, so one loop serves them all. The editor takes a
    // response that is not const, hence the cast above; here it is used for reading fields.
    const std::pair<QCheckBox *, int> boxes[] = {{ui->sw_dis_cb, rt_response::SW_DIS},
                                                 {ui->dbca_cb, rt_response::DBCA},
                                                 {ui->dbca_bcstart_cb, rt_response::DBCA_BCSTART},
                                                 {ui->wa_cb, rt_response::WA},
                                                 {ui->n_swb_sav_cb, rt_response::SWB_SAV},
                                                 {ui->lcmd_dw_cb, rt_response::LCMD_DW},
                                                 {ui->wrong_ch_cb, rt_response::WRONG_CH},
                                                 {ui->com_illegal_cb, rt_response::COM_ILLEGAL},
                                                 {ui->brwarx_cb, rt_response::BRWARX}};
    // Comparing the box pointer flips the result for n_swb_sav_cb alone: SWB_SAV = 1 gives true !=
    // true, so the box is cleared, and 0 gives false != true, so it is checked. For the other
    // boxes the right side is false and a nonzero field checks the box.
    model->showWhile([&] {
        for (const auto &box : boxes)
            box.first->setChecked((editor.field(box.second) != 0) != (box.first == ui->n_swb_sav_cb));
    });
    enable_rt_des_widgets();
}

// The slot leaves the response alone and hands the new state to the model; the boxes are set again
// through showFlags when the model signals fieldsChanged.
void RtWindow::ci_toggled(bool on)
{
    model->editFlag(rt_response::COM_ILLEGAL, on);
    std::printf("set_rtdes_val(COM_ILLEGAL, %d)\n", int(on));
}

void RtWindow::sw_dis_toggled(bool on)
{
    std::printf("sw_dis_toggled(%d)\n", int(on));
    model->editFlag(rt_response::SW_DIS, on);
}

void RtWindow::dbca_bcstart_toggled(bool on)
{
    model->editFlag(rt_response::DBCA_BCSTART, on);
    std::printf("RtWindow::dbca_bcstart_toggled TOGGLED\n");
}

// Gathers the boxes' states and the kind of section into one input, lets rt_response::flagsState
// work out the outcome and applies it, so the rules between the flags stay out of the window. It
// reads the boxes and not the response: called before they are set, it would enable by the
// previous response's flags.
void RtWindow::enable_rt_des_widgets()
{
    const std::optional<RtSection> section = tree.sectionOf(currentItem());
    rt_response::FlagsInput in;
    in.swDis = ui->sw_dis_cb->isChecked();
    in.dbca = ui->dbca_cb->isChecked();
    in.comIllegal = ui->com_illegal_cb->isChecked();
    in.lcmdDw = ui->lcmd_dw_cb->isChecked();
    in.wa = ui->wa_cb->isChecked();
    // An item outside the sections gives an empty optional. Then modeCode is false through the
    // short circuit, and receive is false too, because an empty optional never equals a value.
    in.modeCode = section && !isSubaddressSection(*section);
    in.receive = section == RtSection::Receive;
    const rt_response::FlagsState s = rt_response::flagsState(in);
    ui->sw_dis_cb->setEnabled(true);
    ui->dbca_cb->setEnabled(s.dbcaEnabled);
    ui->dbca_bcstart_cb->setEnabled(s.dbcaBcstartEnabled);
    ui->com_illegal_cb->setEnabled(s.comIllegalEnabled);
    ui->lcmd_dw_cb->setEnabled(s.lcmdDwEnabled);
    ui->n_swb_sav_cb->setEnabled(s.nSwbSavEnabled);
    ui->wrong_ch_cb->setEnabled(s.wrongChEnabled);
    ui->legal_table_gb->setEnabled(s.legalTableEnabled);
    // These two boxes have visibility apart from enabling, so one can be in view and still be
    // grey.
    ui->wa_cb->setVisible(s.waVisible);
    ui->wa_cb->setEnabled(s.waEnabled);
    ui->brwarx_cb->setVisible(s.brwarxVisible);
    ui->brwarx_cb->setEnabled(s.brwarxEnabled);
}

// ---- response editors: status word ----------------------------------------

void RtWindow::editSW(bool)
{
    const RtResponse *r = model->response();
    if (r == nullptr)
        return;
    DlgEditSW dlg(this);
    // The dialog gets the low 16 bits of co_da: 0x12345 would open as 0x2345.
    dlg.setValue(ushort(r->statusword.co_da & 0xFFFFu));
    QWidget *button = ui->btnEditSW;
    // pos() is relative to the parent widget, while a dialog is moved in screen coordinates, so
    // the button's lower left corner is mapped through the parent.
    const QPoint corner = button->pos() + QPoint(0, button->height());
    dlg.move(button->parentWidget() != nullptr ? button->parentWidget()->mapToGlobal(corner) : corner);
    zor::gui::fitToScreen(&dlg);
    if (dlg.exec() == QDialog::Accepted) {
        const ushort v = dlg.value();
        // The field's textEdited signal reports typing, not a value set by the program. The slot
        // is therefore called by hand; without that the field would show the new value and the
        // model would keep the old one.
        ui->editSW->setValue(v);
        editSWvalueEdited(qlonglong(v));
    }
    // Gaining the focus normally leads to editSW_got_focus through the getFocus signal. Where the
    // field cannot take it, the direct call below still turns the word editors to the status word.
    ui->editSW->setFocus(Qt::OtherFocusReason);
    if (!ui->editSW->hasFocus())
        editSW_got_focus(); // a window without the focus keeps none for its fields
}

void RtWindow::editSW_got_focus()
{
    // An empty answer from the model leaves the label and the word editors as they are.
    if (const std::optional<RtTerminalModel::WordState> word = model->editStatusWord()) {
        ui->lbWord->setText(QStringLiteral("Ответное слово"));
        words->showWord(QString(), word->coDa, word->wgPw);
    }
}

void RtWindow::editSWvalueEdited(qlonglong value)
{
    // The value is cut to 16 bits, so 0x1ABCD is passed on as 0xABCD and -1 as 0xFFFF. What goes
    // to codDataEdit is the word the model returns, not the number typed; an empty answer changes
    // nothing.
    if (const std::optional<std::uint32_t> coDa = model->setStatusWordValue(std::uint16_t(quint64(value) & 0xFFFFu))) {
        ui->codDataEdit->setValue(*coDa);
        std::printf("RtWindow::editSWvalueEdited(%llu)\n", static_cast<unsigned long long>(value));
    }
}

void RtWindow::editSWvalueEdited(const QString &text)
{
    // Text that is empty or not hexadecimal clears ok and counts as 0: "1F" sends 31, an emptied
    // field sends 0.
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 16);
    editSWvalueEdited(qlonglong(ok ? v : 0));
}

// ---- the data-word count and the legal table ------------------------------

int RtWindow::defaultWordCount(QTreeWidgetItem *item)
{
    // The tag is read only after a section has been found for the item; without one the answer is
    // 0.
    const std::optional<RtSection> section = tree.sectionOf(item);
    return section ? model->defaultWordCount(section, navItemTag(item)) : 0;
}

void RtWindow::showCount(int count, bool fromCommand, bool locked)
{
    model->showWhile([&] {
        ui->dw_cou_ne->setValue(count);
        ui->dw_cou_cb->setChecked(fromCommand);
    });
    // The number can be typed only while it does not come from the command. The lock is separate
    // and greys the choice itself: with fromCommand set and locked clear, the number is grey but
    // the box can still be switched off.
    ui->dw_cou_ne->setEnabled(!fromCommand);
    ui->dw_cou_cb->setEnabled(!locked);
}

void RtWindow::showLegalTable(const RtResponse &r)
{
    // A view without a choice leaves the buttons and the number fields as they were.
    const rt_legal::View view = rt_legal::view(r.legal_table);
    if (!view.choice)
        return;
    switch (*view.choice) {
    case rt_legal::Any:
        ui->rb_WC_any->setChecked(true);
        break;
    case rt_legal::Exactly:
        // The fields are filled before the button is checked, here and for FromTo: checking fires
        // ltrb_toggled, and applyLegalEdit reads the fields, which would still hold the previous
        // response's numbers.
        ui->le_WC_exactly->setText(QString::number(view.exactly));
        ui->rb_WC_exactly->setChecked(true);
        break;
    case rt_legal::FromTo:
        ui->le_WC_from->setText(QString::number(view.from));
        ui->le_WC_to->setText(QString::number(view.to));
        ui->rb_WC_from->setChecked(true);
        break;
    case rt_legal::Given:
        ui->rb_WC_given->setChecked(true);
        std::printf("------ legal_table SET  0x%x\n", view.set);
        break;
    default:
        break;
    }
}

// Runs at each change of the number, before it is final. The word editors are emptied only if the
// model answers true.
void RtWindow::dw_cou_ne_changed(int n)
{
    if (model->typeCount(n))
        words->showNoWord(true);
}

void RtWindow::dw_cou_edFin()
{
    // The number is read from the box at the end of editing, so values passed on the way are not
    // applied: typing 12 passes through 1, yet 12 is what the model gets.
    model->applyTypedCount(ui->dw_cou_ne->value());
}

void RtWindow::restoreNPad()
{
    QWidget *button = ui->bt_WC_set;
    const QPoint below = button->pos() + QPoint(0, button->height());
    wcNumPad->move(button->parentWidget() != nullptr ? button->parentWidget()->mapToGlobal(below) : below);
    // Below a button low on a small screen the pad's lower rows would be off it.
    zor::gui::fitToScreen(wcNumPad);
    // The pad is filled from the model at each opening, so it does not depend on what it showed
    // before.
    wcNumPad->restore(model->allowedCounts());
}

void RtWindow::ltrb_toggled(bool on)
{
    // Choosing another button toggles two of them, the one left and the one entered. Acting only
    // on the one switched on makes a single edit of it.
    if (on)
        applyLegalEdit(sender());
}

void RtWindow::editingFinished()
{
    // The hexadecimal editor and the three legal-count fields share this slot, and sender() tells
    // them apart. It is null when the slot is called directly and not by a signal.
    QObject *from = sender();
    if (from == ui->hexEditor)
        hexEditingFinished();
    else
        applyLegalEdit(from);
}

void RtWindow::applyLegalEdit(QObject *from)
{
    // A field stands for its choice as much as its button does: finishing le_WC_to selects FromTo.
    // Another sender leaves the choice empty, and the model is given it that way.
    std::optional<rt_legal::Type> choice;
    if (from == ui->le_WC_exactly || from == ui->rb_WC_exactly)
        choice = rt_legal::Exactly;
    else if (from == ui->le_WC_from || from == ui->le_WC_to || from == ui->rb_WC_from)
        choice = rt_legal::FromTo;
    else if (from == ui->rb_WC_any)
        choice = rt_legal::Any;
    else if (from == ui->rb_WC_given)
        choice = rt_legal::Given;
    // All three numbers are passed whatever the choice, and toUInt gives 0 for text that is no
    // number. The trace appears only when the model answers true.
    if (model->editLegalCounts(choice, ui->le_WC_exactly->text().toUInt(), ui->le_WC_from->text().toUInt(),
                               ui->le_WC_to->text().toUInt()))
        std::printf("editing finished rb=%p le=%p\n", static_cast<void *>(qobject_cast<QRadioButton *>(from)),
                    static_cast<void *>(qobject_cast<QLineEdit *>(from)));
}

// ---- response editors: reset and loading ----------------------------------

void RtWindow::resetEditors()
{
    // The model is reset while the widgets still hold their contents; clearing them first would
    // replace those with defaults.
    model->resetEditors();
    model->showWhile([this] { clearEditors(); });
}

void RtWindow::clearEditors()
{
    // A null signal and slot cut every connection from the sender to this window, so the defaults
    // set below do not run these slots. Connections to other receivers stay.
    for (QObject *sender : std::initializer_list<QObject *>{
             ui->sw_dis_cb, ui->com_illegal_cb, ui->wrong_ch_cb, ui->dbca_bcstart_cb, ui->dbca_cb, ui->lcmd_dw_cb,
             ui->legal_table_gb, ui->wa_cb, ui->brwarx_cb, ui->rb_WC_any, ui->le_WC_exactly, ui->le_WC_from,
             ui->le_WC_to, ui->dw_cou_cb, ui->hexEditor, ui->codDataEdit, ui->wgPwEdit, ui->editSW})
        disconnect(sender, nullptr, this, nullptr);

    for (QCheckBox *box : {ui->sw_dis_cb, ui->com_illegal_cb, ui->wrong_ch_cb, ui->lcmd_dw_cb, ui->dbca_cb,
                           ui->dbca_bcstart_cb, ui->wa_cb, ui->brwarx_cb}) {
        box->setChecked(false);
        box->setEnabled(true);
    }
    // The loop has just enabled this box with the rest, so disabling it has to come afterwards.
    ui->dbca_bcstart_cb->setEnabled(false);
    ui->legal_table_gb->setEnabled(true);
    // The blank state accepts any count; 32 and the range 1 to 32 stand ready in the fields for
    // the other choices.
    ui->rb_WC_any->setChecked(true);
    ui->le_WC_exactly->setText(QStringLiteral("32"));
    ui->le_WC_from->setText(QStringLiteral("1"));
    ui->le_WC_to->setText(QStringLiteral("32"));
    ui->dw_cou_cb->setChecked(false);
    ui->hexEditor->setReadonly(true);
    ui->codDataEdit->setValue(0);
    ui->wgPwEdit->setValue(0);
    ui->editSW->setValue(0);
    // Binding comes last, once the defaults are in place; earlier, they would arrive in the slots
    // as edits.
    connectEditors();
}

void RtWindow::connectEditors()
{
    // Unique: the constructor binds them once, resetEditors again after
    // unbinding them (n_swb_sav_cb and three legal-count buttons it leaves bound).
    const auto unique = Qt::UniqueConnection;
    // Qt can recognise a duplicate only for member functions, so a slot bound here must not become
    // a lambda: the unique flag does not work with one.
    connect(ui->com_illegal_cb, &QCheckBox::toggled, this, &RtWindow::ci_toggled, unique);
    connect(ui->sw_dis_cb, &QCheckBox::toggled, this, &RtWindow::sw_dis_toggled, unique);
    connect(ui->wrong_ch_cb, &QCheckBox::toggled, this, &RtWindow::wrong_ch_toggled, unique);
    connect(ui->n_swb_sav_cb, &QCheckBox::toggled, this, &RtWindow::n_swb_sav_toggled, unique);
    connect(ui->dbca_cb, &QCheckBox::toggled, this, &RtWindow::dbca_toggled, unique);
    connect(ui->lcmd_dw_cb, &QCheckBox::toggled, this, &RtWindow::lcmd_dw_toggled, unique);
    connect(ui->dbca_bcstart_cb, &QCheckBox::toggled, this, &RtWindow::dbca_bcstart_toggled, unique);
    connect(ui->wa_cb, &QCheckBox::toggled, this, &RtWindow::wa_toggled, unique);
    connect(ui->brwarx_cb, &QCheckBox::toggled, this, &RtWindow::brwarx_toggled, unique);
    for (QRadioButton *rb : {ui->rb_WC_any, ui->rb_WC_exactly, ui->rb_WC_from, ui->rb_WC_given})
        connect(rb, &QRadioButton::toggled, this, &RtWindow::ltrb_toggled, unique);
    // editingFinished comes with Enter or the loss of focus and not with each key, so a half-typed
    // number is not applied.
    for (QLineEdit *le : {ui->le_WC_exactly, ui->le_WC_from, ui->le_WC_to})
        connect(le, &QLineEdit::editingFinished, this, &RtWindow::editingFinished, unique);
    connect(ui->dw_cou_cb, &QCheckBox::toggled, this, &RtWindow::dw_cou_cb_toggled, unique);
    connect(ui->hexEditor, &HexEditor::editingFinished, this, &RtWindow::editingFinished, unique);
    connect(ui->hexEditor, &HexEditor::wordClick, this, &RtWindow::wordClick, unique);
    connect(ui->hexEditor, &HexEditor::focusChanged, this, &RtWindow::he_focus_changed, unique);
    connect(ui->codDataEdit, &CodDataEdit::valueChanged, this, &RtWindow::codDataChanged, unique);
    connect(ui->wgPwEdit, &WgPwEdit::valueChanged, this, &RtWindow::wgPwChanged, unique);
    connect(ui->editSW, &HexWordEdit::getFocus, this, &RtWindow::editSW_got_focus, unique);
    connect(ui->editSW, &HexWordEdit::looseFocus, this, &RtWindow::editSW_loose_focus, unique);
    // editSWvalueEdited exists for a number and for text; qOverload picks the text form, without
    // which the name would be ambiguous.
    connect(ui->editSW, &QLineEdit::textEdited, this, qOverload<const QString &>(&RtWindow::editSWvalueEdited), unique);
}

void RtWindow::showResponse(QTreeWidgetItem *item, RtResponse &r)
{
    // Showing a response writes nothing to it (the model refuses what the
    // editors echo): a write would mark the configuration modified.
    showFlags(r);
    model->showWhile([&] {
        // The default count is looked up only when the count comes from the command; otherwise 0
        // is passed in its place.
        const bool fromCommand = rt_response::countFromCommand(r.rt_des);
        showCount(rt_response::shownWordCount(r.rt_des, fromCommand ? defaultWordCount(item) : 0), fromCommand,
                  rt_response::countLocked(r.rt_des));
        showLegalTable(r);
        showWords(item, r);
        ui->editSW->setValue(r.statusword.co_da & 0xFFFFu);
        // The status word is shown after the data words, so the word editors end on it. The field
        // above gets 16 bits of co_da, this call the whole of it. A check that gives no value
        // counts as not ok.
        words->showEdited({true, 0, r.statusword.co_da, r.statusword.wg_pw, model->wordOk(true, 0).value_or(false)},
                          false);
    });
}

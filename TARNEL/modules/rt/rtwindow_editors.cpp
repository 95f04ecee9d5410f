// The slots of the response editors.
//
// Here: the response flags, the status word, the editors' reset and the
// loading of a response into the editors.  Data words: rtwindow_words.cpp;
// word count and legal table: rtwindow_legal.cpp.
#include "rtwindow.h"

#include "formscroll.h"
#include "dlgeditsw.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rtwordeditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QMessageBox>

#include <cstdio>
#include <initializer_list>

using zor::device::RtResponse;

// ---- response editors: flags ----------------------------------------------

void RtWindow::markModified()
{
    rtConfig->set_modified(true);
}

RtResponse *RtWindow::currentResponse()
{
    try {
        return findResponse(navItemTag(currentItem), nullptr);
    } catch (const rt_exception &e) {
        showError(e);
        return nullptr;
    }
}

RtResponse *RtWindow::fieldResponse(int selector, bool writing)
{
    if (currentItem == nullptr || currentItem->parent() == nullptr || currentItem->parent() == rtItem) {
        std::printf("ERROR: no parent found\n");
        return nullptr;
    }
    RtResponse *r = currentResponse();
    if (r != nullptr && !RtResponseEditor::knownField(selector)) {
        std::printf("ERROR: unknown rt_des bit index %d\n", selector);
        QMessageBox::critical(this, QStringLiteral("Error"),
                              (writing ? QStringLiteral("ERROR: unknown rt_des bit index %1\n")
                                       : QStringLiteral("ERROR: unknown rt_des bit index %1"))
                                  .arg(selector));
        return nullptr;
    }
    return r;
}

void RtWindow::set_rtdes_val(int selector, int value)
{
    RtResponse *r = fieldResponse(selector, true);
    if (r == nullptr)
        return;
    std::printf("set_rtdes_val(%d, %d)\n", selector, value);
    if (RtResponseEditor(*r).setField(selector, value))
        markModified();
}

int RtWindow::get_rtdes_val(int selector)
{
    RtResponse *r = fieldResponse(selector, false);
    return r != nullptr ? RtResponseEditor(*r).field(selector) : -1;
}

void RtWindow::ci_toggled(bool on)
{
    if (showing)
        return;
    enable_rt_des_widgets();
    set_rtdes_val(COM_ILLEGAL, on);
    std::printf("set_rtdes_val(COM_ILLEGAL, %d)\n", int(on));
}

void RtWindow::sw_dis_toggled(bool on)
{
    if (showing)
        return;
    std::printf("sw_dis_toggled(%d)\n", int(on));
    set_rtdes_val(SW_DIS, on);
    enable_rt_des_widgets();
}

void RtWindow::wrong_ch_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(WRONG_CH, on);
}

void RtWindow::n_swb_sav_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(SWB_SAV, !on);
}

void RtWindow::dbca_bcstart_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(DBCA_BCSTART, on);
    std::printf("RtWindow::dbca_bcstart_toggled TOGGLED\n");
}

void RtWindow::dbca_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(DBCA, on);
    if (!on) {
        set_rtdes_val(DBCA_BCSTART, 0);
        ui->dbca_bcstart_cb->setChecked(false);
    }
    followCountLock(on, false);
}

void RtWindow::lcmd_dw_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(LCMD_DW, on);
    followCountLock(on, true);
}

void RtWindow::followCountLock(bool on, bool clearWa)
{
    // dbca and lcmd_dw fix the count: taken from the command, locked so.
    const bool forced = get_rtdes_val(LCMD_DW) > 0 || get_rtdes_val(DBCA) > 0;
    if (on || forced)
        ui->dw_cou_cb->setChecked(true);
    ui->dw_cou_cb->setEnabled(!forced);
    if (clearWa && (on || forced))
        ui->wa_cb->setChecked(false);
    dw_cou_cb_toggled(ui->dw_cou_cb->isChecked());
    enable_rt_des_widgets();
}

void RtWindow::wa_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(WA, on);
    enable_rt_des_widgets();
    // The broadcast variant exists for receive responses only; elsewhere it
    // is written off.
    const bool x = on && !ui->brwarx_cb->isHidden();
    set_rtdes_val(BRWARX, x);
    ui->brwarx_cb->setChecked(x);
}

void RtWindow::brwarx_toggled(bool on)
{
    if (showing)
        return;
    set_rtdes_val(BRWARX, on);
}

void RtWindow::enable_rt_des_widgets()
{
    const QTreeWidgetItem *parent = currentItem != nullptr ? currentItem->parent() : nullptr;
    RtResponseEditor::FlagsInput in;
    in.swDis = ui->sw_dis_cb->isChecked();
    in.dbca = ui->dbca_cb->isChecked();
    in.comIllegal = ui->com_illegal_cb->isChecked();
    in.lcmdDw = ui->lcmd_dw_cb->isChecked();
    in.wa = ui->wa_cb->isChecked();
    in.modeCode = parent != nullptr && (parent == mc00Section || parent == mc31Section);
    in.receive = parent != nullptr && parent == rxSection;
    const RtResponseEditor::FlagsState s = RtResponseEditor::flagsState(in);
    ui->sw_dis_cb->setEnabled(true);
    ui->dbca_cb->setEnabled(s.dbcaEnabled);
    ui->dbca_bcstart_cb->setEnabled(s.dbcaBcstartEnabled);
    ui->com_illegal_cb->setEnabled(s.comIllegalEnabled);
    ui->lcmd_dw_cb->setEnabled(s.lcmdDwEnabled);
    ui->n_swb_sav_cb->setEnabled(s.nSwbSavEnabled);
    ui->wrong_ch_cb->setEnabled(s.wrongChEnabled);
    ui->legal_table_gb->setEnabled(s.legalTableEnabled);
    ui->wa_cb->setVisible(s.waVisible);
    ui->wa_cb->setEnabled(s.waEnabled);
    ui->brwarx_cb->setVisible(s.brwarxVisible);
    ui->brwarx_cb->setEnabled(s.brwarxEnabled);
}

// ---- response editors: status word ----------------------------------------

void RtWindow::editSW(bool)
{
    auto *dlg = new DlgEditSW(this);
    try {
        RtResponse *r = findResponse(navItemTag(currentItem), nullptr);
        dlg->setValue(ushort(r->statusword.co_da & 0xFFFFu));
    } catch (const rt_exception &e) {
        showError(e);
        delete dlg;
        return;
    }
    QWidget *button = ui->btnEditSW;
    const QPoint corner = button->pos() + QPoint(0, button->height());
    dlg->move(button->parentWidget() != nullptr ? button->parentWidget()->mapToGlobal(corner) : corner);
    zor::gui::fitToScreen(dlg);
    if (dlg->exec() == QDialog::Accepted) {
        const ushort v = dlg->value();
        ui->editSW->setValue(v);
        editSWvalueEdited(qlonglong(v));
        markModified();
    }
    ui->editSW->setFocus(Qt::OtherFocusReason);
    if (!ui->editSW->hasFocus())
        editSW_got_focus(); // a window without the focus keeps none for its fields
    delete dlg;
}

void RtWindow::editSW_got_focus()
{
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    ui->lbWord->setText(tr("Ответное слово"));
    showWord(QString(), r->statusword);
    swEditing = true;
}

void RtWindow::editSW_loose_focus() {}

void RtWindow::editSWvalueEdited(qlonglong value)
{
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    RtResponseEditor(*r).setStatusWordValue(std::uint16_t(quint64(value) & 0xFFFFu));
    ui->codDataEdit->setValue(r->statusword.co_da);
    std::printf("RtWindow::editSWvalueEdited(%llu)\n", static_cast<unsigned long long>(value));
    markModified();
}

void RtWindow::editSWvalueEdited(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 16);
    editSWvalueEdited(qlonglong(ok ? v : 0));
}

// ---- response editors: reset and loading ----------------------------------

void RtWindow::resetEditors()
{
    // Digits typed for the response shown before are stored before the
    // editor lets its buffer go; else they would be lost at the next load.
    syncShownWords();
    const bool wasShowing = showing;
    showing = true;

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
    ui->dbca_bcstart_cb->setEnabled(false);
    ui->legal_table_gb->setEnabled(true);
    ui->rb_WC_any->setChecked(true);
    ui->le_WC_exactly->setText(QStringLiteral("32"));
    ui->le_WC_from->setText(QStringLiteral("1"));
    ui->le_WC_to->setText(QStringLiteral("32"));
    ui->dw_cou_cb->setChecked(false);
    dwCountEdited = false;

    ui->hexEditor->setBuffer(nullptr, 0);
    ui->hexEditor->setReadonly(true);
    he_data.hide();
    ui->codDataEdit->setValue(0);
    ui->wgPwEdit->setValue(0);
    ui->editSW->setValue(0);

    connectEditors();

    showing = wasShowing;
}

void RtWindow::connectEditors()
{
    // Unique: the constructor binds them once, resetEditors again after
    // unbinding them (n_swb_sav_cb and three legal-count buttons it leaves bound).
    const auto unique = Qt::UniqueConnection;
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
    connect(ui->editSW, &QLineEdit::textEdited, this, qOverload<const QString &>(&RtWindow::editSWvalueEdited), unique);
}

void RtWindow::showResponse(QTreeWidgetItem *item, RtResponse *r)
{
    // Showing a response writes nothing to it: the slots the boxes and
    // buttons drive stand still while they are set, and the enabling rules
    // run once at the end.  A write here would mark the configuration
    // modified, which unloads the terminal, and would rewrite what a file
    // holds (tables of types 2 and 3, counts, word lists).
    showing = true;
    const RtResponseEditor editor(*r);
    ui->sw_dis_cb->setChecked(editor.field(SW_DIS) != 0);
    ui->dbca_cb->setChecked(editor.field(DBCA) != 0);
    ui->dbca_bcstart_cb->setChecked(editor.field(DBCA_BCSTART) != 0);
    ui->wa_cb->setChecked(editor.field(WA) != 0);
    ui->n_swb_sav_cb->setChecked(editor.field(SWB_SAV) == 0);
    ui->lcmd_dw_cb->setChecked(editor.field(LCMD_DW) != 0);
    ui->wrong_ch_cb->setChecked(editor.field(WRONG_CH) != 0);
    ui->com_illegal_cb->setChecked(editor.field(COM_ILLEGAL) != 0);
    ui->brwarx_cb->setChecked(editor.field(BRWARX) != 0);
    enable_rt_des_widgets();
    showWordCount(item, r);
    showLegalTable(r);
    showWords(item, r);
    ui->editSW->setValue(r->statusword.co_da & 0xFFFFu);
    const RtWordEditor statusWord(*r, true, 0, nullptr);
    paintWord(statusWord, statusWord.check(wordChecker(), m_min_pqnr));
    showing = false;

    // The word editors start on the status word.  A field that has the
    // focus already, or a window without it, reports no focus gain.
    ui->editSW->setFocus(Qt::OtherFocusReason);
    editSW_got_focus();
}

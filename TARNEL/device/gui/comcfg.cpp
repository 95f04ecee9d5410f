/*
 * Moves the module-wide settings between the live CommonConfig, the working copy behind the
 * widgets, and the module's registers. reset() copies live to working and fills the widgets from
 * the live values. The edit slots identify their widget through sender(), change the working copy
 * and end in markEdited(), so they do nothing unless a connected widget's signal started them.
 * store() goes the other way: working copy to live configuration, then the file, then the
 * registers. apply() and pushToDevice() both commit through store() and differ only in how they
 * settle the window afterwards.
 */
#include "comcfg.h"

#include "devicesession.h"
#include "settingsboxes.h"
#include "ui_comcfg.h"

#include <libzor/karzor.h>

#include <QCloseEvent>
#include <QPushButton>

#include <exception>
#include <utility>
#include <vector>

using zor::device::CommonConfig;

namespace {

// The module's registers that this window writes.
constexpr ViUInt16 kComCfg = 0;
// Only the high half, ist1, is set from this window; store() writes the low 16 bits back as it
// read them.
constexpr ViUInt16 kWgBcPt = 8;
constexpr ViUInt16 kRtBmRules = 12;
constexpr ViUInt16 kBmMask = 15;

using BoolField = bool CommonConfig::*;

// The twelve configuration bits of com_cfg; every other bit keeps what the
// module holds, among them bits 0 and 1 of a running monitor and controller.
const std::pair<int, BoolField> kComCfgBits[] = {
    {2, &CommonConfig::tmta_dis},          {3, &CommonConfig::tmtb_dis},        {4, &CommonConfig::rcva_dis},
    {5, &CommonConfig::rcvb_dis},          {8, &CommonConfig::sync_in_1_ena},   {9, &CommonConfig::sync_in_2_ena},
    {10, &CommonConfig::sync_out_1_ena},   {11, &CommonConfig::sync_out_2_ena}, {12, &CommonConfig::rt_brcst_dis},
    {13, &CommonConfig::sync_in_1_intgen}, {14, &CommonConfig::err_inj_dis},    {29, &CommonConfig::sync_in_2_intgen},
};

// The unsigned 1u keeps a shift up to bit 31 defined, which a signed 1 would not.
std::uint32_t bit(bool on, int n)
{
    return on ? (1u << n) : 0u;
}

// Clears each listed bit before setting it, so a flag that is now false also removes a bit the
// module held. With read 0xB (bits 0, 1 and 3) and only tmta_dis true, bit 3 is cleared, bit 2 is
// set and bits 0 and 1 pass through: 0x7.
std::uint32_t comCfgValue(std::uint32_t read, const CommonConfig &c)
{
    std::uint32_t value = read;
    for (const auto &b : kComCfgBits)
        value = (value & ~(1u << b.first)) | bit(c.*b.second, b.first);
    return value;
}

// Builds the whole word from the configuration without a prior read, so bits 13 to 15 come out 0.
// The 0x1F mask keeps sync2_vrta inside bits 3 to 7. With mc_dis true, sync2_vrta 5, ist2 1 and
// the rest clear, the parts 0x1, 0x28 and 0x10000 give 0x10029.
std::uint32_t rtBmRulesValue(const CommonConfig &c)
{
    return bit(c.mc_dis, 0) | bit(c.btmt_dis, 1) | bit(c.brtf_dis, 2) | (std::uint32_t(c.sync2_vrta & 0x1F) << 3)
           | bit(c.sync1_c_d_, 8) | bit(c.sync1_err, 9) | bit(c.sync1_gapb, 10) | bit(c.sync1_ach, 11)
           | bit(c.sync1_b_a_, 12) | (std::uint32_t(c.ist2) << 16);
}

// The interval editors range over 1..65536: a field of 0 stands for 65536.
qlonglong intervalShown(std::uint16_t field)
{
    return field == 0 ? 65536 : field;
}

} // namespace

// Serves both directions: reset() fills the working copy with it and store() commits with it. A
// field added to the configuration needs a line here, or an edit to it would stay in the working
// copy.
CommonConfig &copySettings(CommonConfig &d, const CommonConfig &s)
{
    d.tmta_dis = s.tmta_dis;
    d.tmtb_dis = s.tmtb_dis;
    d.rcva_dis = s.rcva_dis;
    d.rcvb_dis = s.rcvb_dis;
    // int_ena and int_type have no widget in this window, so they travel to the working copy and
    // back unchanged.
    d.int_ena = s.int_ena;
    d.int_type = s.int_type;
    d.sync_in_1_ena = s.sync_in_1_ena;
    d.sync_in_2_ena = s.sync_in_2_ena;
    d.sync_out_1_ena = s.sync_out_1_ena;
    d.sync_out_2_ena = s.sync_out_2_ena;
    d.rt_brcst_dis = s.rt_brcst_dis;
    d.bc_brcst_dis = s.bc_brcst_dis;
    d.bm_brcst_dis = s.bm_brcst_dis;
    d.sync_in_1_intgen = s.sync_in_1_intgen;
    d.err_inj_dis = s.err_inj_dis;
    d.imem_acc_ena = s.imem_acc_ena;
    d.wm_pt_dacc_ena = s.wm_pt_dacc_ena;
    d.wg_pt_dacc_ena = s.wg_pt_dacc_ena;
    d.wm_3w_ena = s.wm_3w_ena;
    d.sync_in_2_intgen = s.sync_in_2_intgen;
    d.bm_sim = s.bm_sim;
    // reg_txa_rft, reg_txa_vpp, reg_txb_rft and reg_txb_vpp: the transmitter window's.
    d.mc_dis = s.mc_dis;
    d.btmt_dis = s.btmt_dis;
    d.brtf_dis = s.brtf_dis;
    d.sync2_vrta = s.sync2_vrta;
    d.sync1_c_d_ = s.sync1_c_d_;
    d.sync1_err = s.sync1_err;
    d.sync1_gapb = s.sync1_gapb;
    d.sync1_ach = s.sync1_ach;
    d.sync1_b_a_ = s.sync1_b_a_;
    d.ist2 = s.ist2;
    d.ist1 = s.ist1;
    d.bm_mask_th = s.bm_mask_th;
    d.bm_mask_bh = s.bm_mask_bh;
    d.resp_tout = s.resp_tout;
    d.min_pqnr = s.min_pqnr;
    d.min_pqnc = s.min_pqnc;
    return d;
}

namespace {

// The 19 check boxes and their fields, in the order the window connects them.
std::vector<std::pair<QCheckBox *, BoolField>> checkBoxBindings(Ui_ComCfgDlg *ui)
{
    // One table serves the constructor (connecting), reset() (showing) and checkBoxToggled()
    // (finding the field of the sender). A new check box needs its row here to take part in all
    // three.
    return {
        {ui->tmta_dis_cb, &CommonConfig::tmta_dis},
        {ui->tmtb_dis_cb, &CommonConfig::tmtb_dis},
        {ui->rcva_dis_cb, &CommonConfig::rcva_dis},
        {ui->rcvb_dis_cb, &CommonConfig::rcvb_dis},
        {ui->sync_in_1_ena_cb, &CommonConfig::sync_in_1_ena},
        {ui->sync_in_2_ena_cb, &CommonConfig::sync_in_2_ena},
        {ui->sync_out_1_ena_cb, &CommonConfig::sync_out_1_ena},
        {ui->sync_out_2_ena_cb, &CommonConfig::sync_out_2_ena},
        {ui->bc_brcst_dis_cb, &CommonConfig::bc_brcst_dis},
        {ui->rt_brcst_dis_cb, &CommonConfig::rt_brcst_dis},
        {ui->bm_brcst_dis_cb, &CommonConfig::bm_brcst_dis},
        {ui->sync_in_1_intgen_cb, &CommonConfig::sync_in_1_intgen},
        {ui->sync_in_2_intgen_cb, &CommonConfig::sync_in_2_intgen},
        {ui->err_inj_dis_cb, &CommonConfig::err_inj_dis},
        {ui->mc_dis_cb, &CommonConfig::mc_dis},
        {ui->btmt_dis_cb, &CommonConfig::btmt_dis},
        {ui->brtf_dis_cb, &CommonConfig::brtf_dis},
        {ui->sync1_err_cb, &CommonConfig::sync1_err},
        {ui->sync1_gapb_cb, &CommonConfig::sync1_gapb},
    };
}

} // namespace

// The order matters: setupUi() creates the widgets, reset() fills them, and the edit signals are
// connected after that, so opening the window does not count as an edit.
ComCfgDlg::ComCfgDlg(DeviceSession *session, CommonConfig *common, int /*unused*/)
    : SDWindow(nullptr), session_(session), common_(common), ui_(new Ui_ComCfgDlg)
{
    ui_->setupUi(this);
    // The form's minimum width of the sync_1_out group was drawn for a
    // smaller font; as an explicit minimum it would let the layout squeeze
    // the group below what its texts need.  It stays the floor.
    ui_->groupBox->setMinimumWidth(qMax(ui_->groupBox->minimumWidth(), ui_->groupBox->minimumSizeHint().width()));

    connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Apply and Reset raise neither accepted nor rejected in a QDialogButtonBox, so their clicks
    // are connected one by one. button() returns null for a standard button the form lacks; the
    // form must therefore hold Apply, Reset and Close.
    connect(ui_->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ComCfgDlg::apply);
    connect(ui_->buttonBox->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &ComCfgDlg::reset);

    // The widgets are not connected yet: filling them calls no slot.
    reset();

    for (const auto &b : checkBoxBindings(ui_))
        connect(b.first, &QCheckBox::toggled, this, &ComCfgDlg::checkBoxToggled);
    // editBoxEdited and spinIndexChanged each have two overloads, so qOverload has to name the one
    // whose argument matches the signal.
    connect(ui_->bm_maskth_edt, &MultiBaseIntEdit::valueEdited, this, qOverload<qlonglong>(&ComCfgDlg::editBoxEdited));
    connect(ui_->bm_maskbh_edt, &MultiBaseIntEdit::valueEdited, this, qOverload<qlonglong>(&ComCfgDlg::editBoxEdited));
    connect(ui_->sync2_vrta_edt, &Num5BitEdit::valueEdited, this, qOverload<int>(&ComCfgDlg::editBoxEdited));
    connect(ui_->ist1_edt, &IntEdit::valueEdited, this, qOverload<qlonglong>(&ComCfgDlg::editBoxEdited));
    connect(ui_->ist2_edt, &IntEdit::valueEdited, this, qOverload<qlonglong>(&ComCfgDlg::editBoxEdited));
    connect(ui_->sync1_b_a_cb, qOverload<int>(&QComboBox::currentIndexChanged), this, &ComCfgDlg::comboIndexChanged);
    connect(ui_->sync1_c_d_cb, qOverload<int>(&QComboBox::currentIndexChanged), this, &ComCfgDlg::comboIndexChanged);
    connect(ui_->min_pqnr_sb, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&ComCfgDlg::spinIndexChanged));
    connect(ui_->min_pqnc_sb, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&ComCfgDlg::spinIndexChanged));
    connect(ui_->resp_tout_sb, qOverload<int>(&QSpinBox::valueChanged), this,
            qOverload<int>(&ComCfgDlg::spinIndexChanged));

    ui_->buttonBox->button(QDialogButtonBox::Apply)->setText(QStringLiteral("Применить"));
    ui_->buttonBox->button(QDialogButtonBox::Reset)->setText(QStringLiteral("Сбросить"));
    ui_->buttonBox->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));

    setEditButtonsEnabled(false);
    ui_->buttonBox->button(QDialogButtonBox::Apply)->setDefault(true);
}

ComCfgDlg::~ComCfgDlg()
{
    // Frees only the holder of widget pointers; the widgets are children of this window and go
    // with it.
    delete ui_;
}

void ComCfgDlg::pushToDevice()
{
    // store() has to come first: reset() overwrites the working copy with the live values and
    // would drop edits not yet committed.
    store();
    reset();
}

void ComCfgDlg::checkBoxToggled(bool checked)
{
    for (const auto &b : checkBoxBindings(ui_)) {
        if (sender() == b.first) {
            working_.*b.second = checked;
            markEdited();
            return;
        }
    }
}

void ComCfgDlg::editBoxEdited(qlonglong value)
{
    const QObject *from = sender();
    // Serves the four 16-bit fields. For the interval editors the mask undoes intervalShown():
    // 65536 is 0x10000, whose low 16 bits are 0, and 0 is shown as 65536 again.
    const auto low16 = static_cast<std::uint16_t>(value & 0xFFFF);
    if (from == ui_->bm_maskth_edt)
        working_.bm_mask_th = low16;
    else if (from == ui_->bm_maskbh_edt)
        working_.bm_mask_bh = low16;
    else if (from == ui_->sync2_vrta_edt)
        working_.sync2_vrta = static_cast<std::uint8_t>(value & 0xFF);
    else if (from == ui_->ist1_edt)
        working_.ist1 = low16; // 65536 becomes 0
    else if (from == ui_->ist2_edt)
        working_.ist2 = low16;
    else
        return;
    markEdited();
}

void ComCfgDlg::editBoxEdited(int value)
{
    // A plain call inside a slot leaves sender() unchanged, so the other overload still recognises
    // the editor.
    editBoxEdited(static_cast<qlonglong>(value));
}

void ComCfgDlg::comboIndexChanged(int index)
{
    // The first combo box packs two flags into three choices: 0 and 1 clear sync1_ach and choose
    // sync1_b_a_, 2 sets sync1_ach. An index of -1, which Qt sends when nothing is selected,
    // changes nothing and does not mark the window edited.
    const QObject *from = sender();
    if (from == ui_->sync1_b_a_cb) {
        if (index == 0 || index == 1) {
            working_.sync1_ach = false;
            working_.sync1_b_a_ = index == 1;
        } else if (index == 2) {
            working_.sync1_ach = true; // the bus choice underneath stays
        } else {
            return;
        }
    } else if (from == ui_->sync1_c_d_cb) {
        if (index != 0 && index != 1)
            return;
        working_.sync1_c_d_ = index == 1;
    } else {
        return;
    }
    markEdited();
}

void ComCfgDlg::spinIndexChanged(double value)
{
    const QObject *from = sender();
    // Quarter microseconds and microseconds, truncated toward zero.
    if (from == ui_->min_pqnr_sb)
        working_.min_pqnr = static_cast<std::uint16_t>(static_cast<qint64>(value / 0.25));
    else if (from == ui_->min_pqnc_sb)
        working_.min_pqnc = static_cast<std::uint16_t>(static_cast<qint64>(value / 0.25));
    else if (from == ui_->resp_tout_sb)
        working_.resp_tout = static_cast<std::uint16_t>(static_cast<qint64>(value));
    else
        return;
    markEdited();
}

void ComCfgDlg::spinIndexChanged(int value)
{
    // A double holds every 32-bit int exactly, so the detour does not alter the value.
    spinIndexChanged(static_cast<double>(value));
}

void ComCfgDlg::apply()
{
    store();
    common_->set_modified(true);
    common_->set_saved();
    setEditButtonsEnabled(false);
    updateCaption(false);
}

void ComCfgDlg::reset()
{
    // Copied before the widgets are touched, because their signals can run the edit slots, which
    // write into working_. The widgets are filled from the live configuration, which those slots
    // leave alone.
    copySettings(working_, *common_);
    const CommonConfig &c = *common_;
    for (const auto &b : checkBoxBindings(ui_))
        b.first->setChecked(c.*b.second);
    ui_->bm_maskth_edt->setValue(c.bm_mask_th);
    ui_->bm_maskbh_edt->setValue(c.bm_mask_bh);
    // The register takes the address's low five bits: the editor shows the
    // terminal the module watches.  The field keeps what the file holds
    // until the operator picks an address.
    ui_->sync2_vrta_edt->setValue(c.sync2_vrta & 0x1F);
    // sync1_ach is tested first, so a sync1_b_a_ of true kept underneath it still shows as choice
    // 2, not 1.
    ui_->sync1_b_a_cb->setCurrentIndex(c.sync1_ach ? 2 : (c.sync1_b_a_ ? 1 : 0));
    ui_->sync1_c_d_cb->setCurrentIndex(c.sync1_c_d_ ? 1 : 0);
    ui_->ist1_edt->setValue(intervalShown(c.ist1));
    ui_->ist2_edt->setValue(intervalShown(c.ist2));
    ui_->min_pqnr_sb->setValue(c.min_pqnr * 0.25);
    ui_->min_pqnc_sb->setValue(c.min_pqnc * 0.25);
    ui_->resp_tout_sb->setValue(c.resp_tout);
    // Must stay after the last widget is filled. Once connected, a check box, combo box or spin
    // box whose value changes above calls its slot, and markEdited() then sets the modified
    // caption and enables the buttons; these two calls take that back.
    updateCaption(false);
    setEditButtonsEnabled(false);
}

void ComCfgDlg::closeEvent(QCloseEvent *event)
{
    emit visibilityChanged(false);
    SDWindow::closeEvent(event);
}

void ComCfgDlg::store()
{
    // Comes first because the register words below are built from the live configuration, not from
    // the working copy.
    copySettings(*common_, working_);

    // A failed save keeps the values in the configuration, which stays
    // modified; the operator hears of it once the registers are written.
    QByteArray saveError;
    // A separate flag decides whether the box opens, since an exception's text may be empty.
    bool saved = true;
    try {
        session_->saveConfig();
    } catch (const std::exception &e) {
        // The text what() points to may die with the exception, so it is copied for the box opened
        // at the end.
        saved = false;
        saveError = e.what();
    }

    const ViSession vi = session_->driverSession();
    RegisterFailures failures(session_);
    // A register whose read failed is not written: the bits it must keep
    // (a running monitor's and controller's among them) are unknown, and
    // writing them as 0 would stop what runs.
    std::uint32_t comCfg = 0;
    // check() returns true for a failure, hence the negation. Both reads are done before the first
    // write.
    const bool comCfgRead = !failures.check("com_cfg", karzor_reg_read(vi, kComCfg, &comCfg));
    std::uint32_t wgBcPt = 0;
    const bool wgBcPtRead = !failures.check("wg_bc_pt", karzor_reg_read(vi, kWgBcPt, &wgBcPt));

    const CommonConfig &c = *common_;
    if (comCfgRead)
        failures.check("com_cfg", karzor_reg_write(vi, kComCfg, comCfgValue(comCfg, c)));
    failures.check("rt_bm_rules", karzor_reg_write(vi, kRtBmRules, rtBmRulesValue(c)));
    // The cast comes before the shift because a 16-bit value would be promoted to signed int,
    // where 0x8000 << 16 overflows. Halves 0x1234 and 0xABCD give 0x1234ABCD.
    failures.check("bm_mask", karzor_reg_write(vi, kBmMask, (std::uint32_t(c.bm_mask_th) << 16) | c.bm_mask_bh));
    if (wgBcPtRead)
        failures.check("wg_bc_pt", karzor_reg_write(vi, kWgBcPt, (std::uint32_t(c.ist1) << 16) | (wgBcPt & 0xFFFF)));

    // The boxes wait until the writes are done; one store can open both.
    if (!saved)
        openSaveFailureBox(this, saveError.constData());
    if (!failures.isEmpty())
        openRegisterFailureBox(this, failures.lines());
}

void ComCfgDlg::updateCaption(bool m)
{
    // modified_ starts false, so the reset() in the constructor returns here and the form's own
    // title and label text stay until the first edit.
    if (m == modified_)
        return;
    modified_ = m;
    QString title = QStringLiteral("Параметры конфигурации ЗОР");
    QString text = QStringLiteral("Конфигурация регистра");
    if (m) {
        title = title + QStringLiteral(" *изменены*");
        text = QStringLiteral("<font color='red'> ") + text + QStringLiteral(" изменена</font>");
    }
    setWindowTitle(title);
    ui_->label->setText(text);
}

// Does not compare with the live settings: setting a value back by hand still counts as an edit
// until Apply or Reset.
void ComCfgDlg::markEdited()
{
    updateCaption(true);
    setEditButtonsEnabled(true);
}

// Close is left out, so the window can be closed with or without pending edits.
void ComCfgDlg::setEditButtonsEnabled(bool enabled)
{
    ui_->buttonBox->button(QDialogButtonBox::Reset)->setEnabled(enabled);
    ui_->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(enabled);
}

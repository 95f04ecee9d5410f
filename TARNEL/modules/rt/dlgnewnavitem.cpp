/*
 * Runs the form that picks what a new response answers and turns the choice into the packed Status
 * word. Switching on a radio button leads to RBactivated, which sets the section, the type and,
 * for mode commands, the subaddress, and enables the fields that apply. A change in the combo box
 * goes to gostIndexChanged, which keeps the direction box in step with the mode code. okBtnClicked
 * asks the window whether the section already holds such a response, and otherwise builds the
 * final word and accepts. section and itemStatus carry the state between these slots, so a button
 * must be on before OK.
 */
#include "dlgnewnavitem.h"

#include "codepage.h"
#include "gost/mode_codes.h"
#include "rt_config.h"
#include "rtwindow.h"
#include "ui_dlgnewnavitem.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <optional>

DlgNewNavItem::DlgNewNavItem(RtWindow *parent) : QDialog(parent), ui(new Ui::DlgNewNavItem), rtWindow(parent)
{
    ui->setupUi(this);

    // Only the defined mode codes stay; each item carries its code.
    for (int i = ui->gost_combo->count() - 1; i >= 1; --i) {
        // Counting down leaves the rows still to be visited in place when one is removed, so i is
        // still the code here. Afterwards row and code differ: with 9 to 15 gone, code 16 sits in
        // row 9.
        if ((i >= 9 && i <= 15) || i > 21)
            ui->gost_combo->removeItem(i);
        else
            ui->gost_combo->setItemData(i, i, Qt::UserRole);
    }
    ui->gost_combo->setMaxVisibleItems(ui->gost_combo->count());

    for (QRadioButton *rb : {ui->send_rb, ui->recv_rb, ui->mc00_rb, ui->mc31_rb, ui->mc00n31_rb})
        connect(rb, &QRadioButton::toggled, this, &DlgNewNavItem::RBactivated);
    // Connected after the rows were trimmed, so removing them does not run the slot.
    connect(ui->gost_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgNewNavItem::gostIndexChanged);
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &DlgNewNavItem::okBtnClicked);
    connect(ui->reserv_cb, &QCheckBox::toggled, ui->tx_cb, &QWidget::setEnabled);
    connect(ui->reserv_cb, &QCheckBox::toggled, ui->mc_ne, &QWidget::setEnabled);
    connect(ui->reserv_cb, &QCheckBox::toggled, ui->mcnr_lbl, &QWidget::setEnabled);
    connect(ui->reserv_cb, &QCheckBox::toggled, ui->mc_lbl, &QWidget::setDisabled);
    connect(ui->reserv_cb, &QCheckBox::toggled, ui->gost_combo, &QWidget::setDisabled);
    connect(ui->reserv_cb, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            txFromCombo();
    });

    const bool differ = rtWindow != nullptr && rtWindow->config()->differ00and31mc;
    if (differ) {
        // Only the buttons in use join mcWidgets: the setVisible loop below would show a hidden
        // one again.
        mcWidgets << ui->mc00_rb << ui->mc31_rb;
        ui->mc00n31_rb->hide();
    } else {
        mcWidgets << ui->mc00n31_rb;
        ui->mc00_rb->hide();
        ui->mc31_rb->hide();
    }
    mcWidgets << ui->tx_cb << ui->mc_lbl << ui->mc_ne << ui->mcnr_lbl << ui->gost_combo << ui->reserv_cb;

    const bool mcDis = rtWindow != nullptr && rtWindow->modeCommandsDisabled();
    for (QWidget *w : qAsConst(mcWidgets))
        w->setVisible(!mcDis);

    // Until a button is on there is neither a type nor a section to pack; RBactivated enables OK.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    // Without mode commands, 0 and 31 can be picked as subaddresses too; otherwise they are left
    // to the mode command buttons.
    if (mcDis)
        ui->sa_ne->setRange(0, 31, true);
    else
        ui->sa_ne->setRange(1, 30, true);
    ui->sa_ne->setValue(ui->sa_ne->minValue());
    ui->mc_ne->setRange(0, 31, true);
}

DlgNewNavItem::~DlgNewNavItem()
{
    delete ui;
}

void DlgNewNavItem::selectSection(QTreeWidgetItem *item)
{
    // Switching on a button below runs RBactivated at once, which replaces this with the window's
    // own item. The item given here stays when it names no section or its button was already on.
    section = item;
    const std::optional<RtSection> named = item != nullptr && rtWindow != nullptr ? rtWindow->sectionNamed(item)
                                                                                  : std::nullopt;
    if (!named)
        return;
    switch (*named) {
    case RtSection::Transmit:
        ui->send_rb->setChecked(true);
        break;
    case RtSection::Receive:
        ui->recv_rb->setChecked(true);
        break;
    case RtSection::ModeCodes0:
        (rtWindow->config()->differ00and31mc ? ui->mc00_rb : ui->mc00n31_rb)->setChecked(true);
        break;
    case RtSection::ModeCodes31:
        ui->mc31_rb->setChecked(true);
        break;
    }
}

QTreeWidgetItem *DlgNewNavItem::windowSection(RtSection s) const
{
    return rtWindow != nullptr ? rtWindow->sectionItem(s) : nullptr;
}

QString DlgNewNavItem::modeCodeName(std::uint16_t word)
{
    // Bits 0-4 are the code and bit 10 the direction: 0x0402 asks for code 2 and gets its name
    // only if the table has tr 1 for it.
    const gost::ModeCodeInfo *info = gost::find_mode_code(word & 31u);
    if (info != nullptr && info->tr == ((word >> 10) & 1u))
        return fromCp1251(info->name_ru);
    return QStringLiteral("Резерв");
}

unsigned DlgNewNavItem::comboCode() const
{
    // The first item carries no data: it is mode code 0.
    return ui->gost_combo->currentData(Qt::UserRole).toUInt();
}

void DlgNewNavItem::txFromCombo()
{
    const gost::ModeCodeInfo *info = gost::find_mode_code(comboCode());
    ui->tx_cb->setChecked(info != nullptr && info->tr != 0);
}

void DlgNewNavItem::RBactivated(bool on)
{
    // The button that goes off emits toggled as well; only the one going on counts.
    if (!on)
        return;
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    // sender() is set only while a signal runs this slot; called directly, no branch below would
    // match.
    QObject *emitter = sender();
    if (emitter == ui->send_rb || emitter == ui->recv_rb) {
        const bool send = emitter == ui->send_rb;
        ui->sa_ne->setEnabled(true);
        ui->pa_lbl->setEnabled(true);
        // The radio buttons stay enabled, so that the choice can still move to a mode command.
        for (QWidget *w : qAsConst(mcWidgets))
            if (w != ui->mc00_rb && w != ui->mc31_rb && w != ui->mc00n31_rb)
                w->setEnabled(false);
        section = windowSection(send ? RtSection::Transmit : RtSection::Receive);
        itemStatus.setType(send ? SEND : RECV);
        ui->tx_cb->setChecked(send);
        std::printf(send ? "\n\nemmiter = SEND\n\n" : "\n\nemmiter = RECV\n\n");
    } else if (emitter == ui->mc00n31_rb || emitter == ui->mc00_rb) {
        ui->mc_lbl->setEnabled(true);
        section = windowSection(RtSection::ModeCodes0);
        itemStatus.setType(emitter == ui->mc00_rb ? MC00 : MC00N31);
        itemStatus.setSa(0);
        std::printf(emitter == ui->mc00_rb ? "\n\nemmiter = MC00\n\n" : "\n\nemmiter = MC00N31\n\n");
    } else if (emitter == ui->mc31_rb) {
        ui->mc_lbl->setEnabled(true);
        section = windowSection(RtSection::ModeCodes31);
        itemStatus.setType(MC31);
        itemStatus.setSa(31);
        std::printf("\n\nemmiter = MC31\n\n");
    }
    // The label's state tells which kind of button came: the subaddress branch has just disabled
    // it with the rest of mcWidgets, the mode branches have enabled it.
    if (ui->mc_lbl->isEnabled()) {
        ui->sa_ne->setEnabled(false);
        ui->pa_lbl->setEnabled(false);
        ui->gost_combo->setEnabled(true);
        ui->reserv_cb->setEnabled(true);
        // reserv_cb's own connections act only when it toggles, so a box that was already checked
        // has its field states applied again here.
        if (ui->reserv_cb->isChecked()) {
            ui->tx_cb->setEnabled(true);
            ui->mcnr_lbl->setEnabled(true);
            ui->mc_ne->setEnabled(true);
            ui->gost_combo->setEnabled(false);
            ui->mc_lbl->setEnabled(false);
        } else {
            // The box may still carry a subaddress button's direction: code 0
            // would be packed as a receive command, a "Резерв" item.
            txFromCombo();
        }
    }
}

void DlgNewNavItem::gostIndexChanged(int index)
{
    // The code comes from the item's data, not from index, which no longer equals the code after
    // the trimming.
    txFromCombo();
    std::printf("%d - %d\n", index, int(ui->tx_cb->isChecked()));
}

void DlgNewNavItem::okBtnClicked()
{
    const bool subaddress = ui->send_rb->isChecked() || ui->recv_rb->isChecked();
    const bool reserved = ui->reserv_cb->isChecked();
    unsigned sought = 0;
    unsigned shift = 0;
    QString duplicate;
    if (subaddress) {
        sought = unsigned(ui->sa_ne->value());
        // The shift selects the field of the entry tag to compare: 5 for the subaddress, 0 for the
        // mode code.
        shift = 5;
        duplicate = QStringLiteral("Такой ПА");
        std::printf("Добавляется ПА = %d\n", int(sought));
    } else {
        // Must come before tx is read below, so that a code from the combo box is checked and
        // packed with its own direction.
        if (!reserved)
            txFromCombo();
        sought = reserved ? unsigned(ui->mc_ne->value()) : comboCode();
        duplicate = QStringLiteral("Такая КУ");
        std::printf("Добавляется КУ = %d, type = %d\n", int(sought), int(itemStatus.type()));
    }
    const unsigned tx = ui->tx_cb->isChecked() ? 1u : 0u;
    // The terminal's own rule decides; the lines say what it compared.
    const auto report = [&](unsigned field, unsigned tagTx, bool match) {
        if (!match)
            std::printf("%d != %d, %d != %d\n", int(field), int(sought), int(tagTx), int(tx));
    };
    if (rtWindow != nullptr && rtWindow->responseExists(section, sought, int(shift), tx, report)) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), duplicate + QStringLiteral(" в разделе уже есть"),
                              QMessageBox::Ok);
        return;
    }
    // Type and subaddress come from RBactivated and are read before the word is rebuilt from zero.
    // Transmit subaddress 5 with combo code 0 gives 5 << 3 plus 1 << 8, 0x128; reserved code 5,
    // transmit, on subaddress 31 gives 0x4BFB.
    const unsigned type = itemStatus.type();
    const unsigned sa = itemStatus.sa();
    Status s;
    s.setType(type);
    s.setSa(type == SEND || type == RECV ? unsigned(ui->sa_ne->value()) : sa);
    s.setReserved(reserved ? 1u : 0u);
    // SEND is 0 and RECV 1, the reverse of the tx bit, so the type cannot be copied into it.
    if (reserved || (type != SEND && type != RECV))
        s.setTx(tx);
    else
        s.setTx(type == SEND ? 1u : 0u);
    s.setCode(reserved ? unsigned(ui->mc_ne->value()) : comboCode());
    itemStatus = s;
    accept();
}

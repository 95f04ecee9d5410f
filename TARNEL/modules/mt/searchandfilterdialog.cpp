/*
 * Carries a filter between an MtFilter and the dialog's widgets. setFilter() and getFilter() walk
 * the same two box arrays, whose order ties a box to its format number or status bit. setMode()
 * reduces the dialog to searching or filtering, and cbEnableToggled() derives from that mode and
 * the enable box whether the criteria can be edited.
 */
#include "searchandfilterdialog.h"

#include "conditionpanel.h"
#include "mtfilter.h"
#include "syshelpers.h"
#include "ui_searchandfilterdialog.h"

#include <QCheckBox>
#include <QLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// "Поиск сообщений"
constexpr char kSearchTitle[] = "\xCF\xEE\xE8\xF1\xEA \xF1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE9";
// "Фильтрация сообщений"
constexpr char kFilterTitle[] = "\xD4\xE8\xEB\xFC\xF2\xF0\xE0\xF6\xE8\xFF \xF1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE9";

// The spin box holds 0..99; a larger count is shown as the most it can hold
// (converting the unsigned count to int first would show 2^31 and above as
// negative, and they would come back as 0).
constexpr quint32 kMostAdditional = 99;

} // namespace

SearchAndFilterDialog::SearchAndFilterDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags()), ui(new Ui_SearchAndFilterDialog)
{
    ui->setupUi(this);
    conditionPanel = new ConditionPanel(ui->groupBoxCW);
    conditionPanel->move(4, 4);

    connect(ui->bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->bNext, &QPushButton::clicked, this, &SearchAndFilterDialog::findNext);
    connect(ui->cbEnable, &QCheckBox::toggled, this, &SearchAndFilterDialog::cbEnableToggled);
    // toggled is sent only when the box changes, so the initial state has to be applied by hand.
    cbEnableToggled(ui->cbEnable->isChecked());
    for (QPushButton *b : {ui->allSWF, ui->noneSWF, ui->allFMT, ui->noneFMT})
        connect(b, &QPushButton::clicked, this, &SearchAndFilterDialog::all_none_clicked);
}

SearchAndFilterDialog::~SearchAndFilterDialog()
{
    delete ui;
}

// Widgets are hidden and never shown again, so a second call with the other mode would leave
// neither set of buttons.
void SearchAndFilterDialog::setMode(Mode mode)
{
    if (mode == Mode::Search) {
        ui->cbEnable->hide();
        ui->panelAddMsgs->hide();
        ui->bOK->hide();
        ui->bCancel->hide();
        setWindowTitle(fromCp1251(kSearchTitle));
        searchMode = true;
    } else if (mode == Mode::Filter) {
        ui->bNext->hide();
        ui->bClose->hide();
        setWindowTitle(fromCp1251(kFilterTitle));
        searchMode = false;
    }
    // The layout must first take account of the hidden widgets, or the smallest size would still
    // include them.
    layout()->activate();
    resize(QLayout::closestAcceptableSize(this, QSize(0, 0)));
    // searchMode has an influence on the enabling: in a search the criteria become editable
    // although the enable box is clear.
    cbEnableToggled(ui->cbEnable->isChecked());
}

void SearchAndFilterDialog::cbEnableToggled(bool on)
{
    // Disabled boxes keep their check marks, so switching the filter off and on again loses no
    // criteria.
    const bool enabled = on || searchMode;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbErrors, ui->groupBoxCH, ui->groupBoxFormat, ui->groupBoxCW,
                                                       ui->groupBoxSW, ui->edAdditional})
        w->setEnabled(enabled);
}

void SearchAndFilterDialog::all_none_clicked(bool)
{
    // sender() is null when the slot is called directly rather than by a signal; no branch matches
    // then and nothing changes.
    const QObject *from = sender();
    if (from == ui->allSWF || from == ui->noneSWF) {
        for (QCheckBox *box : statusFlagBoxes())
            box->setChecked(from == ui->allSWF);
    } else if (from == ui->allFMT || from == ui->noneFMT) {
        for (QCheckBox *box : formatBoxes())
            box->setChecked(from == ui->allFMT);
    }
}

void SearchAndFilterDialog::setFilter(const MtFilter &filter)
{
    ui->cbEnable->setChecked(filter.enable_filter);
    // Also when the check box did not change and so sent nothing.
    cbEnableToggled(filter.enable_filter);

    ui->cbErrors->setChecked(filter.errors_only);
    ui->groupBoxCH->setChecked(filter.check_channel);
    ui->chA->setChecked(filter.chA);
    ui->chB->setChecked(filter.chB);
    ui->groupBoxFormat->setChecked(filter.check_format);
    const auto formats = formatBoxes();
    for (std::size_t i = 0; i < formats.size(); ++i)
        formats[i]->setChecked(filter.accept_formats[i]);

    ui->groupBoxCW->setChecked(filter.check_command_word);
    // An empty vector accepts every command word: shown as the condition
    // that accepts every field value, which means the same (reading element
    // 0 of it would read past its end).
    conditionPanel->setFilter(filter.command_word_filter.empty() ? CommandWordFilter()
                                                                 : filter.command_word_filter.front());

    ui->groupBoxSW->setChecked(filter.check_status_bits);
    const auto flags = statusFlagBoxes();
    // Bit n goes to box n: 0x0401 checks the first box and the last. Bits above 10 have no box and
    // are not shown.
    for (std::size_t bit = 0; bit < flags.size(); ++bit)
        flags[bit]->setChecked((filter.status_bits >> bit) & 1u);

    ui->edAdditional->setValue(int(std::min(filter.additional, kMostAdditional)));
}

void SearchAndFilterDialog::getFilter(MtFilter &filter)
{
    filter.enable_filter = ui->cbEnable->isChecked();
    filter.errors_only = ui->cbErrors->isChecked();
    filter.check_channel = ui->groupBoxCH->isChecked();
    filter.chA = ui->chA->isChecked();
    filter.chB = ui->chB->isChecked();
    filter.check_format = ui->groupBoxFormat->isChecked();
    const auto formats = formatBoxes();
    for (std::size_t i = 0; i < formats.size(); ++i)
        filter.accept_formats[i] = formats[i]->isChecked();

    filter.check_command_word = ui->groupBoxCW->isChecked();
    // Element 0 is written, so there must be one (writing into an empty
    // vector would write past its end).  Further elements stay as they are.
    if (filter.command_word_filter.empty())
        filter.command_word_filter.emplace_back();
    conditionPanel->getFilter(filter.command_word_filter.front());

    filter.check_status_bits = ui->groupBoxSW->isChecked();
    // Built from zero, so bits 11 to 15 always come out clear; the first and last boxes checked
    // give 0x0001 | 0x0400 = 0x0401.
    quint16 bits = 0;
    const auto flags = statusFlagBoxes();
    for (std::size_t bit = 0; bit < flags.size(); ++bit)
        if (flags[bit]->isChecked())
            bits |= quint16(1u << bit);
    filter.status_bits = bits;

    // The box holds no more than 99, so a filter that came in with 500 goes back with 99 even if
    // the operator touched nothing.
    filter.additional = quint32(ui->edAdditional->value());
}

// The index is the entry in accept_formats, so the order must not change.
std::array<QCheckBox *, 11> SearchAndFilterDialog::formatBoxes() const
{
    return {ui->F0, ui->F1, ui->F2, ui->F3, ui->F4, ui->F5, ui->F6, ui->F7, ui->F8, ui->F9, ui->F10};
}

// The index is the bit in status_bits: servreq at index 8 stands for 0x0100. Moving a box would
// change the meaning of a mask without an error.
std::array<QCheckBox *, 11> SearchAndFilterDialog::statusFlagBoxes() const
{
    return {ui->rtfail, ui->dbca,  ui->abfail,  ui->abbusy, ui->bcca,  ui->rsv14,
            ui->rsv13,  ui->rsv12, ui->servreq, ui->zero,   ui->merror};
}

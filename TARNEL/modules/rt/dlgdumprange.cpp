/*
 * Lets the user choose a dump of the current terminal or of an address range. Each end of the
 * range lives in dump_from or dump_to and can be set from a combo box of regions or a hexadecimal
 * edit: picking a region writes the edit, typing clears the combo. The check box drives
 * currentRtChanged, which sets overall and shows or hides the range rows. After the dialog ends,
 * the caller reads isOverall and getRange.
 */
#include "dlgdumprange.h"

#include "ui_dlgdumprange.h"

#include <libzor/karzor_memmap.h>

#include <QPushButton>
#include <QSpacerItem>

#include <cstdio>

namespace {

// The regions offered, in the order of the combo boxes' items.
constexpr std::uint32_t kRegionStarts[] = {KARZOR_RAM_START,    KARZOR_IRAM_START,     KARZOR_BC_DATA_START,
                                           KARZOR_RT_SW_START,  KARZOR_RT_SW_MC_START, KARZOR_RT_DATA_START,
                                           KARZOR_MT_DATA_START};
// Entry i is the end of the region at kRegionStarts[i]. The constructor indexes both arrays by
// combo item, so the form's items must keep this order and not outnumber the entries.
constexpr std::uint32_t kRegionEnds[] = {KARZOR_RAM_END,      KARZOR_IRAM_END,    KARZOR_BC_DATA_END, KARZOR_RT_SW_END,
                                         KARZOR_RT_SW_MC_END, KARZOR_RT_DATA_END, KARZOR_MT_DATA_END};

// The host copy of module memory ends here; typed addresses stop at it.
constexpr std::uint32_t kFirstBeyondCopy = 0x600000;
constexpr std::uint32_t kLastCopied = 0x5FFFFF;

QString hex(std::uint32_t value)
{
    return QString::number(value, 16);
}

// When no item carries the address the selection stays as it was, which in the constructor means
// none.
void selectItemWithAddress(QComboBox *combo, std::uint32_t address)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toUInt() == address) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

DlgDumpRange::DlgDumpRange(QWidget *parent, std::uint32_t start, std::uint32_t end)
    : QDialog(parent), ui(new Ui::DlgDumpRange), dump_from(start), dump_to(end)
{
    ui->setupUi(this);
    // Room for six hexadecimal digits: squeezed by the region names beside
    // them, the edits would show only the last digits of an address.
    for (QLineEdit *edit : {ui->dump_from_we, ui->dump_to_we})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDDD")) + 12);
    for (int i = 0; i < ui->dump_from_combo->count(); ++i)
        ui->dump_from_combo->setItemData(i, kRegionStarts[i]);
    for (int i = 0; i < ui->dump_to_combo->count(); ++i)
        ui->dump_to_combo->setItemData(i, kRegionEnds[i]);
    // currentIndexChanged fires on a change alone: were item 0 already selected, picking it below
    // would not fill the edit.
    ui->dump_from_combo->setCurrentIndex(-1);
    ui->dump_to_combo->setCurrentIndex(-1);

    connect(ui->dump_from_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgDumpRange::setFromWE);
    connect(ui->dump_to_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgDumpRange::setToWE);
    // The slots are connected by now, so a match also writes the address into the edit.
    selectItemWithAddress(ui->dump_from_combo, start);
    selectItemWithAddress(ui->dump_to_combo, end);

    // textEdited reports typing but not setText, so addresses written by the slots do not come
    // back as edits.
    connect(ui->dump_from_we, &QLineEdit::textEdited, this, &DlgDumpRange::fromEdited);
    connect(ui->dump_to_we, &QLineEdit::textEdited, this, &DlgDumpRange::toEdited);
    connect(ui->currentRt_cb, &QCheckBox::stateChanged, this, &DlgDumpRange::currentRtChanged);
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &DlgDumpRange::okBtnClicked);

    // The terminal window has no class of its own to cast to here; its
    // class name tells it apart from other parents.
    if (parent != nullptr && parent->inherits("RtWindow"))
        rtwindow = parent;

    // Set after the connect, because the change of state is what hides the range rows.
    ui->currentRt_cb->setChecked(true);
}

DlgDumpRange::~DlgDumpRange()
{
    delete ui;
}

void DlgDumpRange::getRange(std::uint32_t &start, std::uint32_t &end) const
{
    start = dump_from;
    end = dump_to;
}

bool DlgDumpRange::isOverall() const
{
    std::printf("OVERALL = %d\n", int(overall));
    return overall;
}

void DlgDumpRange::okBtnClicked()
{
    std::printf("[%06X:%06X]\n", dump_from, dump_to);
    if (rtwindow != nullptr)
        accept();
    else
        std::printf("ERROR: rtwindow == nullptr\n");
}

void DlgDumpRange::setFromWE(int index)
{
    // Index -1 arrives when fromEdited clears the combo; ignoring it keeps the address and text
    // just typed.
    if (index < 0)
        return;
    dump_from = ui->dump_from_combo->itemData(index).toUInt();
    ui->dump_from_we->setText(hex(dump_from));
}

void DlgDumpRange::setToWE(int index)
{
    if (index < 0)
        return;
    dump_to = ui->dump_to_combo->itemData(index).toUInt();
    ui->dump_to_we->setText(hex(dump_to));
}

// Empty text, or text that is no 32-bit hexadecimal number, counts as 0. Typing 40 stores 0x40 and
// clears the combo; typing 600000 stores 0x5FFFFF and rewrites the edit.
void DlgDumpRange::fromEdited(const QString &text)
{
    bool ok = false;
    dump_from = text.trimmed().toUInt(&ok, 16);
    if (!ok)
        dump_from = 0;
    if (dump_from < kFirstBeyondCopy) {
        ui->dump_from_combo->setCurrentIndex(-1);
        return;
    }
    dump_from = kLastCopied;
    ui->dump_from_we->setText(hex(dump_from));
}

// Follows the same rules as fromEdited, for the end address.
void DlgDumpRange::toEdited(const QString &text)
{
    bool ok = false;
    dump_to = text.trimmed().toUInt(&ok, 16);
    if (!ok)
        dump_to = 0;
    if (dump_to < kFirstBeyondCopy) {
        ui->dump_to_combo->setCurrentIndex(-1);
        return;
    }
    dump_to = kLastCopied;
    ui->dump_to_we->setText(hex(dump_to));
}

void DlgDumpRange::currentRtChanged(int state)
{
    overall = state == Qt::Unchecked;
    std::printf("overall = %d\n", int(overall));
    QLayout *rows = ui->genDump_layout;
    // The trailing stretch exists while the range rows are hidden and must go before they show.
    // The spacer test keeps a real row from being removed, and takeAt passes ownership, hence the
    // delete.
    if (overall && rows->count() > 0 && rows->itemAt(rows->count() - 1)->spacerItem() != nullptr)
        delete rows->takeAt(rows->count() - 1);
    // Hiding a layout means hiding its widgets one by one; items that hold no widget are skipped.
    for (QLayout *row : {static_cast<QLayout *>(ui->horizontalLayout), static_cast<QLayout *>(ui->horizontalLayout_2)})
        for (int i = 0; i < row->count(); ++i)
            if (QWidget *w = row->itemAt(i)->widget())
                w->setVisible(overall);
    // Fills the space the hidden rows leave, so the remaining contents stay at the top.
    if (!overall)
        ui->genDump_layout->addStretch();
}

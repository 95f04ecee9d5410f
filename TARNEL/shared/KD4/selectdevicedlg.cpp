#include "selectdevicedlg.h"

#include "codepage.h"
#include "ui_selectdevicedlg.h"

#include <platform/karbase.h>

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

// The dialog's texts, Windows-1251 like the driver's status texts it shows.
// "Отказ менеджера ресурсов"
constexpr char kManagerFailure[] =
    "\xCE\xF2\xEA\xE0\xE7 \xEC\xE5\xED\xE5\xE4\xE6\xE5\xF0\xE0 \xF0\xE5\xF1\xF3\xF0\xF1\xEE\xE2";
// "Инструменты не найдены"
constexpr char kNoInstruments[] = "\xC8\xED\xF1\xF2\xF0\xF3\xEC\xE5\xED\xF2\xFB \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xFB";
// "Отказ открытия устройства %1"
constexpr char kOpenFailure[] =
    "\xCE\xF2\xEA\xE0\xE7 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0 %1";
// "Ошибка извлечения атрибутов %1"
constexpr char kAttributeFailure[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE8\xE7\xE2\xEB\xE5\xF7\xE5\xED\xE8\xFF \xE0\xF2\xF0\xE8\xE1\xF3\xF2\xEE\xE2 %1";
// "Ошибка при закрытии устройства %1"
constexpr char kCloseFailure[] = "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xF0\xE8 \xE7\xE0\xEA\xF0\xFB\xF2\xE8\xE8 "
                                 "\xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0 %1";
// "Отказ перечисления устройств"
constexpr char kListFailure[] =
    "\xCE\xF2\xEA\xE0\xE7 \xEF\xE5\xF0\xE5\xF7\xE8\xF1\xEB\xE5\xED\xE8\xFF \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2";
// "Ошибка менеджера ресурсов"
constexpr char kManagerError[] =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xEC\xE5\xED\xE5\xE4\xE6\xE5\xF0\xE0 \xF0\xE5\xF1\xF3\xF0\xF1\xEE\xE2";
// "Ошибка"
constexpr char kErrorTitle[] = "\xCE\xF8\xE8\xE1\xEA\xE0";

// Model codes of the carriers that hold this module.
constexpr ViUInt16 kModelCodes[] = {0x10D, 0x155, 0x177};
// Resources whose name begins with this letter answer no VXI attributes;
// they are taken for carriers of the module's model code.
constexpr char kNonVxiPrefix = 'T';
constexpr ViUInt16 kNonVxiModelCode = 0x155;

// The attributes of a row, in the order they are read.
enum Attribute { Interface, LogicalAddress, Manufacturer, ModelCode, Crate, Slot, AttributeCount };
constexpr ViAttr kAttributes[AttributeCount] = {
    VI_ATTR_INTF_NUM, VI_ATTR_VXI_LA, VI_ATTR_MANF_ID, VI_ATTR_MODEL_CODE, VI_ATTR_MAINFRAME_LA, VI_ATTR_SLOT,
};

struct Column
{
    Attribute attribute;
    int digits;
};
// Columns 0..5; column 6 is the mezzanine type, which the carrier does not
// tell.
constexpr Column kColumns[] = {
    {Interface, 2}, {Crate, 2}, {Slot, 2}, {LogicalAddress, 2}, {Manufacturer, 4}, {ModelCode, 4},
};
constexpr int kColumnCount = 7;

bool listed(ViUInt16 modelCode)
{
    for (ViUInt16 code : kModelCodes)
        if (code == modelCode)
            return true;
    return false;
}

QString hex(ViUInt16 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

SelectDeviceDlg::SelectDeviceDlg(QWidget *parent) : QDialog(parent), ui_(new Ui_SelectDeviceDlg)
{
    ui_->setupUi(this);
    // The form's fixed places suit a small system font; with a larger one
    // the label would be cut off.
    ui_->label->adjustSize();
    // Headers stay in the plain font, so that the columns can be fitted to
    // their texts (see fitColumns); the row numbers give way to them.
    ui_->table->verticalHeader()->hide();
    ui_->table->horizontalHeader()->setHighlightSections(false);
    ui_->table->horizontalHeader()->setStretchLastSection(true);
    fitColumns();
    ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(ui_->table, &QTableWidget::itemSelectionChanged, this, &SelectDeviceDlg::tableItemSelectionChanged);
}

SelectDeviceDlg::~SelectDeviceDlg() = default;

void SelectDeviceDlg::scan()
{
    ViSession manager = VI_NULL;
    ViStatus status = viOpenDefaultRM(&manager);
    if (status < VI_SUCCESS) {
        showVisaError(fromCp1251(kManagerFailure), VI_NULL, status);
        return;
    }

    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char descriptor[VI_FIND_BUFLEN] = {};
    status = viFindRsrc(manager, "?*::INSTR", &list, &count, descriptor);
    if (status < VI_SUCCESS) {
        showVisaError(fromCp1251(kNoInstruments), manager, status);
        viClose(manager);
        return;
    }

    while (count > 0) {
        // The library's buffer is outside input: never read past it.
        descriptor[VI_FIND_BUFLEN - 1] = '\0';
        const QString name = QString::fromLatin1(descriptor);
        ViSession instrument = VI_NULL;
        status = viOpen(manager, descriptor, VI_NULL, 0, &instrument);
        if (status < VI_SUCCESS) {
            showVisaError(fromCp1251(kOpenFailure).arg(name), manager, status);
        } else {
            ViUInt16 values[AttributeCount] = {};
            ViStatus firstFailure = VI_SUCCESS;
            const auto read = [&](Attribute a) {
                const ViStatus s = viGetAttribute(instrument, kAttributes[a], &values[a]);
                if (firstFailure == VI_SUCCESS)
                    firstFailure = s;
            };
            if (descriptor[0] == kNonVxiPrefix) {
                values[ModelCode] = kNonVxiModelCode;
                read(Interface);
            } else {
                for (int a = 0; a < AttributeCount; ++a)
                    read(Attribute(a));
            }
            if (firstFailure != VI_SUCCESS)
                showVisaError(fromCp1251(kAttributeFailure).arg(name), instrument, firstFailure);
            if (listed(values[ModelCode]))
                addRow(name, values);
            status = viClose(instrument);
            if (status < VI_SUCCESS)
                showVisaError(fromCp1251(kCloseFailure).arg(name), VI_NULL, status);
        }

        if (--count == 0)
            break;
        status = viFindNext(list, descriptor);
        if (status < VI_SUCCESS) {
            showVisaError(fromCp1251(kListFailure), VI_NULL, status);
            break;
        }
    }

    status = viClose(list);
    if (status < VI_SUCCESS)
        showVisaError(fromCp1251(kManagerError), VI_NULL, status);
    status = viClose(manager);
    if (status < VI_SUCCESS)
        showVisaError(fromCp1251(kManagerError), VI_NULL, status);
}

void SelectDeviceDlg::addRow(const QString &name, const ViUInt16 values[])
{
    names_.push_back(name);
    QTableWidget *table = ui_->table;
    table->setRowCount(int(names_.size()));
    const int row = table->rowCount() - 1;
    for (int column = 0; column < kColumnCount; ++column) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, item);
    }
    int column = 0;
    for (const Column &c : kColumns)
        table->item(row, column++)->setText(hex(values[c.attribute], c.digits));
    table->item(row, column)->setText(QStringLiteral("Not Avail"));
    fitColumns();
}

void SelectDeviceDlg::fitColumns()
{
    // Each column as wide as its header text or its widest cell; Qt's own
    // fitting reserves room for a bold header and would need a scroll bar.
    QTableWidget *table = ui_->table;
    QHeaderView *header = table->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    const QFontMetrics cellMetrics(table->font());
    const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    const int cellMargin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *title = table->horizontalHeaderItem(column);
        int width = title ? headerMetrics.horizontalAdvance(title->text()) + headerMargin : 0;
        for (int row = 0; row < table->rowCount(); ++row)
            if (const QTableWidgetItem *cell = table->item(row, column))
                width = std::max(width, cellMetrics.horizontalAdvance(cell->text()) + cellMargin);
        header->resizeSection(column, width);
    }
}

void SelectDeviceDlg::tableItemSelectionChanged()
{
    // The current row outlives a cleared selection; only a selected row
    // may be opened.
    const QModelIndexList rows = ui_->table->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    const bool valid = row >= 0 && row < int(names_.size());
    ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(valid);
    resource_ = valid ? names_[size_t(row)] : QString();
}

void SelectDeviceDlg::showVisaError(const QString &text, ViSession session, ViStatus status)
{
    char statusText[256] = {};
    QString message = text;
    if (karbase_error_message(session, status, statusText) == VI_SUCCESS) {
        statusText[sizeof statusText - 1] = '\0'; // the driver's text is outside input
        message += QLatin1Char('\n') + fromCp1251(statusText);
    }
    QMessageBox box(QMessageBox::Critical, fromCp1251(kErrorTitle), message, QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

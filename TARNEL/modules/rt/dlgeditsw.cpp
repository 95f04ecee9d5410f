#include "dlgeditsw.h"

#include "ui_dlgeditsw.h"

DlgEditSW::DlgEditSW(QWidget *parent) : QDialog(parent), ui(new Ui_DlgEditSW)
{
    ui->setupUi(this);
    // The form places its editors on a widget of fixed geometry, which no
    // layout grows: fitted to what the editors need, no flag text is cut off.
    QWidget *page = ui->verticalLayoutWidget;
    // The binary field asks for less than its 16 digits take, and the form
    // puts the editors flush with the dialog's edge, where the combo box's
    // arrow is cut off.
    const QFontMetrics digits(ui->hexWordEdit_2->font());
    ui->hexWordEdit_2->setMinimumWidth(digits.horizontalAdvance(QString(16, QLatin1Char('0')))
                                       + 4 * digits.averageCharWidth());
    ui->verticalLayout->setContentsMargins(6, 6, 6, 6);
    page->resize(page->size().expandedTo(page->sizeHint()));
    resize(size().expandedTo(page->size() + QSize(0, 3)));
    setMinimumSize(size());
    connect(ui->statWordEdit, &StatWordFieldsEdit::valueModified, this, &DlgEditSW::mod);
    connect(ui->hexWordEdit, &IntEdit::valueEdited, this, qOverload<qlonglong>(&DlgEditSW::mode));
    connect(ui->hexWordEdit_2, &IntEdit::valueEdited, this, qOverload<qlonglong>(&DlgEditSW::mode));
}

DlgEditSW::~DlgEditSW()
{
    delete ui;
}

void DlgEditSW::setValue(ushort value)
{
    // Each editor is set only when it shows another word, so the three never
    // feed one another in a loop.
    if (ui->statWordEdit->value() != value)
        ui->statWordEdit->setValue(value);
    if (ui->hexWordEdit->value() != value)
        ui->hexWordEdit->setValue(value);
    if (ui->hexWordEdit_2->value() != value)
        ui->hexWordEdit_2->setValue(value);
}

ushort DlgEditSW::value() const
{
    return ui->statWordEdit->value();
}

void DlgEditSW::mod(ushort value)
{
    setValue(value);
}

void DlgEditSW::mode(qulonglong value)
{
    setValue(ushort(value & 0xFFFFu));
}

void DlgEditSW::mode(qlonglong value)
{
    setValue(ushort(quint64(value) & 0xFFFFu));
}

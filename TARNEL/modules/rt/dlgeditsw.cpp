#include "dlgeditsw.h"

#include "ui_dlgeditsw.h"

DlgEditSW::DlgEditSW(QWidget *parent) : QDialog(parent), ui_(new Ui_DlgEditSW)
{
    ui_->setupUi(this);
    // The form places its editors on a widget of fixed geometry, which no
    // layout grows: fitted to what the editors need, no flag text is cut off.
    QWidget *page = ui_->verticalLayoutWidget;
    // The binary field asks for less than its 16 digits take, and the form
    // puts the editors flush with the dialog's edge, where the combo box's
    // arrow is cut off.
    const QFontMetrics digits(ui_->hexWordEdit_2->font());
    ui_->hexWordEdit_2->setMinimumWidth(digits.horizontalAdvance(QString(16, QLatin1Char('0')))
                                        + 4 * digits.averageCharWidth());
    ui_->verticalLayout->setContentsMargins(6, 6, 6, 6);
    page->resize(page->size().expandedTo(page->sizeHint()));
    resize(size().expandedTo(page->size() + QSize(0, 3)));
    setMinimumSize(size());
    connect(ui_->statWordEdit, &StatWordFieldsEdit::valueModified, this, &DlgEditSW::mod);
    connect(ui_->hexWordEdit, &IntEdit::valueEdited, this, qOverload<qlonglong>(&DlgEditSW::mode));
    connect(ui_->hexWordEdit_2, &IntEdit::valueEdited, this, qOverload<qlonglong>(&DlgEditSW::mode));
}

DlgEditSW::~DlgEditSW()
{
    delete ui_;
}

void DlgEditSW::setValue(ushort value)
{
    // Each editor is set only when it shows another word, so the three never
    // feed one another in a loop.
    if (ui_->statWordEdit->value() != value)
        ui_->statWordEdit->setValue(value);
    if (ui_->hexWordEdit->value() != value)
        ui_->hexWordEdit->setValue(value);
    if (ui_->hexWordEdit_2->value() != value)
        ui_->hexWordEdit_2->setValue(value);
}

ushort DlgEditSW::value() const
{
    return ui_->statWordEdit->value();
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

#include "pausesetdialog.h"

#include "ui_pausesetdialog.h"

#include <algorithm>

PauseSetDialog::PauseSetDialog(QWidget *parent) : QDialog(parent), ui(new Ui::PauseSetDialog)
{
    ui->setupUi(this);
    pause_set_sb = ui->pause_set_sb;
    fitToFont();
}

PauseSetDialog::~PauseSetDialog()
{
    delete ui;
}

void PauseSetDialog::fitToFont()
{
    // The form places its widgets at fixed points drawn for a small system
    // font; with a larger one the label, the value and the warning would be
    // cut off.  Each grows to what its text needs and what follows moves
    // along, the places as drawn otherwise.
    QLabel *label = ui->label;
    label->resize(label->size().expandedTo(label->sizeHint()));

    QDoubleSpinBox *value = ui->pause_set_sb;
    const QSize valueSize = value->size().expandedTo(value->sizeHint());
    value->setGeometry(std::max(value->x(), label->geometry().right() + 13), value->y(), valueSize.width(),
                       valueSize.height());
    label->move(label->x(), value->y() + (value->height() - label->height()) / 2);

    QLabel *warning = ui->label_2;
    const int warningWidth = std::max(warning->width(), value->geometry().right() - warning->x());
    const int warningTop = std::max(warning->y(), value->geometry().bottom() + 10);
    warning->setGeometry(warning->x(), warningTop, warningWidth,
                         std::max(warning->height(), warning->heightForWidth(warningWidth)));

    QDialogButtonBox *buttons = ui->buttonBox;
    const QSize buttonsSize = buttons->size().expandedTo(buttons->sizeHint());
    buttons->setGeometry(buttons->x(), std::max(buttons->y(), warning->geometry().bottom() + 9), buttonsSize.width(),
                         buttonsSize.height());

    const int right = std::max({warning->geometry().right(), buttons->geometry().right(), value->geometry().right()});
    resize(size().expandedTo(QSize(right + 22, buttons->geometry().bottom() + 6)));
}

/*
 * Limits the form's number field from the session's configuration, so the device session must be
 * usable before the dialog is constructed.
 */
#include "newrtdlg.h"

#include "devicesession.h"
#include "ui_newrtdlg.h"

namespace zor::gui {

NewRtDlg::NewRtDlg(QWidget *parent) : QDialog(parent, Qt::WindowFlags()), ui(new Ui_NewRtDlg)
{
    ui->setupUi(this);
    ui->numEdit->setMaxValue(DeviceSession::instance().config()->common.rt_brcst_dis ? 31 : 30);
}

NewRtDlg::~NewRtDlg()
{
    delete ui;
}

int NewRtDlg::value() const
{
    return ui->numEdit->value();
}

} // namespace zor::gui

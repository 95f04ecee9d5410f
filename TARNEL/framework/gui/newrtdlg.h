#pragma once

#include <QDialog>

class Ui_NewRtDlg;

namespace zor::gui {

// Asks for the address of a simulated remote terminal about to be added.
// Addresses run from 0 to 30, or to 31 when the common configuration has
// broadcast to remote terminals switched off (31 is then an ordinary
// address); the flag is read once, when the dialog is built.  The dialog
// does not check whether the address is free; the caller does, and may run
// the same dialog again, which keeps the last choice.
class NewRtDlg : public QDialog
{
    Q_OBJECT

public:
    explicit NewRtDlg(QWidget *parent = nullptr);
    ~NewRtDlg() override;

    // The chosen address; meaningful after the dialog was accepted.
    int value() const;

private:
    Ui_NewRtDlg *ui;
};

} // namespace zor::gui

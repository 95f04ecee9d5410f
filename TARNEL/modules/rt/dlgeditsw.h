#pragma once

#include <QDialog>

class Ui_DlgEditSW;

// A status word shown three ways at once, in hexadecimal, in binary and
// field by field; an edit in any of them reaches the other two.  The caller
// stores value() only after the dialog was accepted.
class DlgEditSW : public QDialog
{
    Q_OBJECT
public:
    explicit DlgEditSW(QWidget *parent = nullptr);
    ~DlgEditSW() override;

    void setValue(ushort value);
    ushort value() const;
    Ui_DlgEditSW *form() const { return ui_; }

public slots:
    void mod(ushort value);
    void mode(qulonglong value);
    void mode(qlonglong value);

private:
    Ui_DlgEditSW *ui_ = nullptr;
};

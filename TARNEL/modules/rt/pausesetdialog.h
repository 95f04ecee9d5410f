#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace Ui {
class PauseSetDialog;
}

// Asks for a terminal's new pause before its status word, in microseconds,
// warning that every response's gap is rewritten with it.  The caller sets
// and reads the spin box directly.
class PauseSetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PauseSetDialog(QWidget *parent = nullptr);
    ~PauseSetDialog() override;

    Ui::PauseSetDialog *form() const { return ui; }

    QDoubleSpinBox *pause_set_sb = nullptr;

private:
    void fitToFont();

    Ui::PauseSetDialog *ui;
};

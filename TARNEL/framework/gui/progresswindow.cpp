#include "progresswindow.h"

#include "syshelpers.h"
#include "ui_progresswindow.h"

#include <QApplication>
#include <QMessageBox>

namespace zor::gui {

ProgressWindow::ProgressWindow(const QString &description, const QString &title, qint64 total, QWidget *parent)
    : QWidget(parent), form_(new Ui_ProgressWindow), total_(total)
{
    setWindowFlags(Qt::Dialog);
    form_->setupUi(this);
    if (!title.isEmpty())
        setWindowTitle(title);
    if (!description.isEmpty())
        form_->lbDescr->setText(description);
    connect(form_->btnCancel, &QPushButton::clicked, this, &ProgressWindow::btnCancelClicked);
    form_->progressBar->setValue(0);
}

ProgressWindow::~ProgressWindow()
{
    delete form_;
}

bool ProgressWindow::setPosition(qint64 position)
{
    int percent;
    if (total_ == 0) {
        // The monitor passes message count - 1, so a one-message trace gives
        // 0 here; dividing would crash the program.  Nothing is left to do.
        percent = 100;
    } else {
        // Unsigned on purpose: a negative total reads as a huge one (0 %).
        percent = int(quint64(position) * 100u / quint64(total_));
    }
    if (percent != lastPercent_) {
        form_->progressBar->setValue(percent);
        lastPercent_ = percent;
        showAndProcessEvents();
    } else if (quint64(position) % 100u == 0) {
        showAndProcessEvents();
    }
    return !cancelled_;
}

void ProgressWindow::setBarValue(int value)
{
    form_->progressBar->setValue(value);
}

void ProgressWindow::btnCancelClicked(bool)
{
    // "Подтверждение", "Прервать операцию, Вы уверены"
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, fromCp1251("\xCF\xEE\xE4\xF2\xE2\xE5\xF0\xE6\xE4\xE5\xED\xE8\xE5"),
        fromCp1251(
            "\xCF\xF0\xE5\xF0\xE2\xE0\xF2\xFC \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xFE, \xC2\xFB \xF3\xE2\xE5\xF0\xE5\xED\xFB"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        cancelled_ = true;
}

void ProgressWindow::showAndProcessEvents()
{
    if (!isVisible())
        show();
    QApplication::processEvents();
}

} // namespace zor::gui

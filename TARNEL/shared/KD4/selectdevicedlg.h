#pragma once

#include <platform/visa.h>

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class Ui_SelectDeviceDlg;

// The modal dialog in which the operator chooses the module at program
// start: it lists the VISA instruments that are carriers of the module and
// hands back the chosen one's resource name.
class SelectDeviceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SelectDeviceDlg(QWidget *parent = nullptr);
    ~SelectDeviceDlg() override;

    // Fills the table from the VISA instruments; run once, before the
    // dialog is shown.  Failures are shown in boxes; the instruments found
    // before and after a failing one are still listed.
    void scan();
    // The resource name of the selected row; empty while no row is
    // selected.
    QString resource() const { return resource_; }

private slots:
    void tableItemSelectionChanged();

private:
    // Shows text, a line feed and the carrier driver's text of the status
    // (the text alone when the driver has none) in a critical box.
    void showVisaError(const QString &text, ViSession session, ViStatus status);
    void addRow(const QString &name, const ViUInt16 values[6]);
    void fitColumns();

    QString resource_;
    std::unique_ptr<Ui_SelectDeviceDlg> ui_;
    // The resource name of every row, in row order.
    std::vector<QString> names_;
};

#pragma once

#include <QDialog>

#include <cstdint>

namespace Ui {
class DlgDumpRange;
}

// Asks what the terminal dump covers: the current terminal's tables only
// (the check box, checked when the dialog opens, hides the range rows), or a
// word range typed in hexadecimal or picked from the module's regions.
// Addresses of 0x600000 and more typed into an edit become 0x5FFFFF, the last
// word of the host copy of module memory.
class DlgDumpRange : public QDialog
{
    Q_OBJECT
public:
    DlgDumpRange(QWidget *parent, std::uint32_t start, std::uint32_t end);
    ~DlgDumpRange() override;

    void getRange(std::uint32_t &start, std::uint32_t &end) const;
    // True for a range dump, false for the current terminal only.
    bool isOverall() const;

public slots:
    void okBtnClicked();
    void setFromWE(int index);
    void setToWE(int index);

private:
    void fromEdited(const QString &text);
    void toEdited(const QString &text);
    void currentRtChanged(int state);

    Ui::DlgDumpRange *ui;
    std::uint32_t dump_from = 0;
    std::uint32_t dump_to = 0;
    // The terminal window the dialog belongs to; null when the parent is none.
    QWidget *rtwindow = nullptr;
    bool overall = false;
};

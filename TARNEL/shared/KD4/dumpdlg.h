#pragma once

#include <QDialog>
#include <QString>

class Kd4Device;
class Ui_DumpDlg;

// The viewer's small modal dialog that dumps a range of module words into a
// text file (mode 0) or writes one value over a range (mode 1).  The caller
// fills in the start word address and the word count; the operator may
// change them and picks the words per line (dump) or the filler (fill).  OK
// runs the work before exec() returns.
//
// A range that would run past word address 0xFFFFFFFF is refused before
// anything is asked or written.  A run of more than half a second shows a
// modal progress window whose Cancel stops it after the current line (the
// file keeps whole lines) or word.  A file write error stops the dump; fill
// writes that fail are counted and reported in one box at the end.
class DumpDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Dump = 0, Fill = 1 };

    DumpDlg(int mode, quint32 address, quint32 count, Kd4Device *device, QWidget *parent = nullptr);
    ~DumpDlg() override;

    // Eight upper-case hexadecimal digits, zero-filled.
    static QString to_hex(quint32 value);

public slots:
    void process_dump();
    void process_clear();

private:
    static QString from_cp1251(const char *text);
    // The field's text as hexadecimal; 0 when it does not convert.
    static quint32 fieldValue(const QString &text);
    void showError(const QString &text);
    bool refuseRange(quint32 start, quint32 count);

    Ui_DumpDlg *ui_;
    Kd4Device *device_;
    int mode_;
};

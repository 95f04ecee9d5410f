#pragma once

#include <QWidget>

class Kd4Device;
class QPushButton;
class Ui_RamView;

// One memory page of the viewer: 64 consecutive 32-bit module words in an
// 8 x 8 grid (cell (i, j) is the word at base + 8 i + j), edited in place,
// moved by 32 words (buttons, Page Up/Down, wheel), and jumped to an address
// typed into the address field or to the start of one of ten regions.  The
// page asks its window for a dump or fill through `dump()` and `clear()`.
//
// Addresses wrap modulo 2^32; no alignment is applied.  A cell whose read
// fails shows "XXXXXXXX".  A refresh leaves the cell being edited alone, and
// a change of base discards an open cell editor, so a typed value is never
// overwritten by a refresh nor written to a word that was not chosen.
class RamView : public QWidget
{
    Q_OBJECT

public:
    // `device` is the window's and outlives the page.  Reads nothing yet:
    // every cell shows "UNDEF" until the first refresh.
    RamView(Kd4Device *device, QWidget *parent = nullptr);
    ~RamView() override;

    // Reads the 64 words shown, row by row, and puts their texts into the grid.
    void refresh();
    // The word address of the top-left cell.
    quint32 address() const { return base_; }
    void setBase(quint32 address);
    void scroll(qint32 delta);

signals:
    void dump();
    void clear();

public slots:
    void onCellChanged(int i, int j);
    void PgDn(bool);
    void PgUp(bool);
    void PgDn();
    void PgUp();
    // x: the sending field's register address (ignored); y: the address typed.
    void setAddress(int x, int y);
    void onButtonPressed(bool);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    class Delegate;

    void updateHeaders();
    void addRegionButton(QPushButton *button, quint32 address);
    void initRegionButtons();

    Kd4Device *device_;
    quint32 base_ = 0x400000;
    bool updating_ = false; // keeps a refresh's own cell changes from being written back
    Ui_RamView *ui_;
    Delegate *delegate_;
};

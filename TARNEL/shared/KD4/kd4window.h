#pragma once

#include "kd4device.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class RamView;
class SmartyLineEdit16;
class SmartyLineEdit32;
class Ui_Kd4Window;

// The register and memory viewer: the 16-bit register words, the 32-bit
// registers and four memory pages of one module.  While a device is present
// and the window is visible, the page in view is read every 250 ms; Enter in
// a register edit writes its value at once; the dump button and the memory
// pages' buttons open the dump and fill dialog.
//
// The workbench attaches it to its device session's open sessions (the
// window never closes them); the standalone viewer opens the module by its
// VISA resource and closes it when the window is destroyed.
class Kd4Window : public QWidget
{
    Q_OBJECT

public:
    explicit Kd4Window(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Kd4Window() override;

    // Opens the module itself.  A failure shows one error box and leaves the
    // window without device, titled with the resource name.
    void open_device(const QString &resource);
    // Takes over sessions opened elsewhere.
    void attach_device(ViSession carrier, ViSession driver);
    // Stops the refresh and closes (or forgets) the device.
    void close_device();

    // Whether the 250 ms refresh timer runs (it does once a device is present).
    bool isPolling() const { return timer_.isActive(); }

signals:
    void visibleChanged(bool visible);

public slots:
    void refresh();
    void update_value16(int addr, int value);
    void update_value32(int addr, int value);
    void dump();
    void clear();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QString from_cp1251(const char *text);
    void add_ram_view(RamView *&view, QWidget *page);
    void reportOpen(ViStatus status);

    Kd4Device device_;
    QTimer timer_;
    RamView *ramViews_[4] = {nullptr, nullptr, nullptr, nullptr};
    QList<SmartyLineEdit16 *> edits16_;
    QList<SmartyLineEdit32 *> edits32_;
    Ui_Kd4Window *ui_;
};

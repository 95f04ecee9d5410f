#pragma once

#include "SDWindow.h"
#include "common_config.h"

#include <cstdint>

class DeviceSession;
class QAbstractButton;
class HexWordEdit;
class QCloseEvent;
class QLabel;
class QSlider;
class Ui_TxCfg;

// The window in which the operator sets both bus transmitters: amplitude
// code (14..511) and edge-time index (0..50) of A and B.  There is no apply
// step: every change is clamped, stored in the common configuration (marked
// modified), shown, and written at once into tx_cntrl_a (register 6) or
// tx_cntrl_b (register 7).  Every 5 s the configuration file is saved while
// the common configuration is modified, quietly: a failed save is tried
// again at the next tick.  Closing only hides the window.
class TxCfg : public zor::core::SDWindow
{
    Q_OBJECT
public:
    TxCfg(DeviceSession *session, zor::device::CommonConfig *common);
    ~TxCfg() override;

    // Shows the configuration's four values (clamped and stored back) and
    // writes both control registers.
    void load_from_config();

signals:
    void visibilityChanged(bool visible);

public slots:
    void txab_default(bool);
    void set_txa_vpp(int n);
    void set_txb_vpp(int n);
    void set_txa_rft(int n);
    void set_txb_rft(int n);
    void checkSave();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The widgets and the field of one of the four values.
    struct Row
    {
        QSlider *slider;
        HexWordEdit *code;
        QLabel *text;
        std::uint16_t zor::device::CommonConfig::*field;
    };

    using Writer = void (TxCfg::*)();
    void setAmplitude(const Row &row, int n, Writer write);
    void setEdge(const Row &row, int n, Writer write);
    void show(const Row &row, int n, const QString &text);
    void write_tx_cntrl_a();
    void write_tx_cntrl_b();
    void writeControl(std::uint16_t reg, const char *name, std::uint16_t rft, std::uint16_t vpp);
    void connectStep(QAbstractButton *button, void (TxCfg::*setter)(int),
                     std::uint16_t zor::device::CommonConfig::*field, int step);

    Ui_TxCfg *ui_;
    DeviceSession *session_;
    zor::device::CommonConfig *common_;
    Row txaVpp_, txaRft_, txbVpp_, txbRft_;

    // A failed register write is reported once; the next write that
    // succeeds makes the next failure worth a box again.
    bool writeFailureReported_ = false;
};

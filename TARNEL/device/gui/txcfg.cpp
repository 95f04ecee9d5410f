#include "txcfg.h"

#include "codepage.h"
#include "devicesession.h"
#include "settingsboxes.h"
#include "ui_txcfg.h"

#include <libzor/karzor.h>

#include <QCloseEvent>
#include <QTimer>

#include <algorithm>
#include <exception>

using zor::device::CommonConfig;

namespace {

constexpr ViUInt16 kTxCntrlA = 6;
constexpr ViUInt16 kTxCntrlB = 7;

constexpr int kVppMin = 14, kVppMax = 511; // 511 is full scale
constexpr int kRftMin = 0, kRftMax = 50;   // 50 is a sine
constexpr int kVppDefault = 310, kRftDefault = 24;
constexpr int kSaveCheckMs = 5000;

// The edge-time label's texts, in Windows-1251.
// "СИНУС"
constexpr char kSineText[] = "\xD1\xC8\xCD\xD3\xD1";
// "%1 нс"
constexpr char kNanosecondsText[] = "%1 \xED\xF1";

// Edge times in nanoseconds by edge-time index.
const int rft_ns_table[kRftMax + 1] = {
    60,  60,  60,  60,  65,  65,  75,  75,  85,  85,  95,  95,  110, 110, 120, 120, 135,
    135, 150, 150, 165, 165, 180, 180, 195, 195, 210, 210, 225, 225, 240, 240, 255, 255,
    270, 270, 285, 285, 300, 300, 315, 315, 330, 330, 350, 350, 365, 365, 370, 370, 370,
};

} // namespace

TxCfg::TxCfg(DeviceSession *session, CommonConfig *common)
    : SDWindow(nullptr), ui_(new Ui_TxCfg), session_(session), common_(common)
{
    ui_->setupUi(this);
    txaVpp_ = {ui_->txa_vpp_sld, ui_->txa_vpp_edt, ui_->txa_vpp_cents, &CommonConfig::reg_txa_vpp};
    txaRft_ = {ui_->txa_rft_sld, ui_->txa_rft_edt, ui_->txa_rft_ns, &CommonConfig::reg_txa_rft};
    txbVpp_ = {ui_->txb_vpp_sld, ui_->txb_vpp_edt, ui_->txb_vpp_cents, &CommonConfig::reg_txb_vpp};
    txbRft_ = {ui_->txb_rft_sld, ui_->txb_rft_edt, ui_->txb_rft_ns, &CommonConfig::reg_txb_rft};

    connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::close);

    // The sliders are not connected yet: every setter runs once.
    load_from_config();

    connect(ui_->txa_vpp_sld, &QSlider::valueChanged, this, &TxCfg::set_txa_vpp);
    connect(ui_->txb_vpp_sld, &QSlider::valueChanged, this, &TxCfg::set_txb_vpp);
    connect(ui_->txa_rft_sld, &QSlider::valueChanged, this, &TxCfg::set_txa_rft);
    connect(ui_->txb_rft_sld, &QSlider::valueChanged, this, &TxCfg::set_txb_rft);

    connectStep(ui_->tb1_va, &TxCfg::set_txa_vpp, &CommonConfig::reg_txa_vpp, +1);
    connectStep(ui_->tb10_va, &TxCfg::set_txa_vpp, &CommonConfig::reg_txa_vpp, +10);
    connectStep(ui_->tb2_va, &TxCfg::set_txa_vpp, &CommonConfig::reg_txa_vpp, -1);
    connectStep(ui_->tb20_va, &TxCfg::set_txa_vpp, &CommonConfig::reg_txa_vpp, -10);
    connectStep(ui_->tb1_vb, &TxCfg::set_txb_vpp, &CommonConfig::reg_txb_vpp, +1);
    connectStep(ui_->tb10_vb, &TxCfg::set_txb_vpp, &CommonConfig::reg_txb_vpp, +10);
    connectStep(ui_->tb2_vb, &TxCfg::set_txb_vpp, &CommonConfig::reg_txb_vpp, -1);
    connectStep(ui_->tb20_vb, &TxCfg::set_txb_vpp, &CommonConfig::reg_txb_vpp, -10);
    connectStep(ui_->tb1_ra, &TxCfg::set_txa_rft, &CommonConfig::reg_txa_rft, +1);
    connectStep(ui_->tb10_ra, &TxCfg::set_txa_rft, &CommonConfig::reg_txa_rft, +10);
    connectStep(ui_->tb2_ra, &TxCfg::set_txa_rft, &CommonConfig::reg_txa_rft, -1);
    connectStep(ui_->tb20_ra, &TxCfg::set_txa_rft, &CommonConfig::reg_txa_rft, -10);
    connectStep(ui_->tb1_rb, &TxCfg::set_txb_rft, &CommonConfig::reg_txb_rft, +1);
    connectStep(ui_->tb10_rb, &TxCfg::set_txb_rft, &CommonConfig::reg_txb_rft, +10);
    connectStep(ui_->tb2_rb, &TxCfg::set_txb_rft, &CommonConfig::reg_txb_rft, -1);
    connectStep(ui_->tb20_rb, &TxCfg::set_txb_rft, &CommonConfig::reg_txb_rft, -10);

    connect(ui_->txab_default, &QPushButton::clicked, this, &TxCfg::txab_default);

    auto *saveTimer = new QTimer(this);
    connect(saveTimer, &QTimer::timeout, this, &TxCfg::checkSave);
    saveTimer->start(kSaveCheckMs);
}

TxCfg::~TxCfg()
{
    delete ui_;
}

void TxCfg::load_from_config()
{
    set_txa_vpp(common_->reg_txa_vpp);
    set_txb_vpp(common_->reg_txb_vpp);
    set_txa_rft(common_->reg_txa_rft);
    set_txb_rft(common_->reg_txb_rft);
}

void TxCfg::txab_default(bool)
{
    set_txa_vpp(kVppDefault);
    set_txb_vpp(kVppDefault);
    set_txa_rft(kRftDefault);
    set_txb_rft(kRftDefault);
}

void TxCfg::set_txa_vpp(int n)
{
    setAmplitude(txaVpp_, n, &TxCfg::write_tx_cntrl_a);
}

void TxCfg::set_txb_vpp(int n)
{
    setAmplitude(txbVpp_, n, &TxCfg::write_tx_cntrl_b);
}

void TxCfg::set_txa_rft(int n)
{
    setEdge(txaRft_, n, &TxCfg::write_tx_cntrl_a);
}

void TxCfg::set_txb_rft(int n)
{
    setEdge(txbRft_, n, &TxCfg::write_tx_cntrl_b);
}

void TxCfg::setAmplitude(const Row &row, int n, Writer write)
{
    n = std::clamp(n, kVppMin, kVppMax);
    // Moving the slider calls this setter again at once with the same n; that
    // inner call finds the slider in place and does the rest.
    if (row.slider->value() != n)
        row.slider->setValue(n);
    show(row, n, QStringLiteral("%1 %").arg(n * 100 / kVppMax, 5));
    (this->*write)();
}

void TxCfg::setEdge(const Row &row, int n, Writer write)
{
    n = std::clamp(n, kRftMin, kRftMax);
    if (row.slider->value() != n)
        row.slider->setValue(n);
    show(row, n, n == kRftMax ? fromCp1251(kSineText) : fromCp1251(kNanosecondsText).arg(rft_ns_table[n], 3));
    (this->*write)();
}

void TxCfg::show(const Row &row, int n, const QString &text)
{
    common_->*row.field = static_cast<std::uint16_t>(n);
    common_->set_modified(true);
    row.code->setValue(n);
    row.text->setText(text);
}

void TxCfg::write_tx_cntrl_a()
{
    writeControl(kTxCntrlA, "tx_cntrl_a", common_->reg_txa_rft, common_->reg_txa_vpp);
}

void TxCfg::write_tx_cntrl_b()
{
    writeControl(kTxCntrlB, "tx_cntrl_b", common_->reg_txb_rft, common_->reg_txb_vpp);
}

void TxCfg::writeControl(std::uint16_t reg, const char *name, std::uint16_t rft, std::uint16_t vpp)
{
    const ViStatus status = karzor_reg_write(session_->driverSession(), reg, (std::uint32_t(rft) << 16) | vpp);
    RegisterFailures failures(session_);
    if (!failures.check(name, status)) {
        writeFailureReported_ = false;
        return;
    }
    // The configuration keeps the value all the same; one box for a run of
    // failures, not one per step of a drag.
    if (writeFailureReported_)
        return;
    writeFailureReported_ = true;
    openRegisterFailureBox(this, failures.lines());
}

void TxCfg::connectStep(QAbstractButton *button, void (TxCfg::*setter)(int), std::uint16_t CommonConfig::*field,
                        int step)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, setter, field, step] { (this->*setter)(static_cast<int>(common_->*field) + step); });
}

void TxCfg::checkSave()
{
    if (!common_->is_modified())
        return;
    // Nobody asked for this save: it opens no box and no event loop (a box
    // every 5 s would bury the operator, and a loop would let a close
    // destroy this window under its own tick), and it replaces no file
    // another program changed.  The configuration stays modified, so the
    // next tick tries again; the operator's own save and the close report.
    try {
        session_->saveConfig(DeviceSession::Ask::Never);
    } catch (const std::exception &) {}
}

void TxCfg::closeEvent(QCloseEvent *event)
{
    emit visibilityChanged(false);
    SDWindow::closeEvent(event);
}

#include "kd4window.h"

#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "codepage.h"
#include "dumpdlg.h"
#include "ramview.h"
#include "ui_kd4window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>

#include <memory>

namespace {

constexpr int kRefreshMs = 250;
constexpr int kRegisterPage16 = 0;
constexpr int kRegisterPage32 = 1;
constexpr int kFirstMemoryPage = 2;
constexpr int kMemoryPages = 4;

// Register 1 is never read whole: its halves, mez_id and mez_cmd, are read
// on the 16-bit page.
constexpr int kSkippedRegister = 1;

constexpr quint32 kRegisterDumpWords = 16;
constexpr quint32 kPageDumpWords = 64;
constexpr quint32 kPageFillWords = 0x2000;

// A box centred on its screen, for a window that is not shown yet: centred
// over that window, as Qt places a box, it would stand in the screen's
// top-left corner, where nothing else is.  Placed once the box has taken its
// size and before it appears.
class ScreenCentredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QScreen *shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (shownOn == nullptr)
            return;
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(shownOn->availableGeometry().center());
        move(frame.topLeft());
    }
};

} // namespace

Kd4Window::Kd4Window(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags), ui_(new Ui_Kd4Window)
{
    ui_->setupUi(this);
    connect(&timer_, &QTimer::timeout, this, &Kd4Window::refresh);

    edits16_ = findChildren<SmartyLineEdit16 *>();
    for (SmartyLineEdit16 *edit : qAsConst(edits16_)) {
        connect(edit, &SmartyLineEdit16::update_value16, this, &Kd4Window::update_value16);
        edit->recv(edit->addr(), 1);
    }
    edits32_ = findChildren<SmartyLineEdit32 *>();
    for (SmartyLineEdit32 *edit : qAsConst(edits32_)) {
        connect(edit, &SmartyLineEdit32::update_value32, this, &Kd4Window::update_value32);
        edit->recv(edit->addr(), 1);
    }

    QWidget *pages[kMemoryPages] = {ui_->tabRAM1, ui_->tabRAM2, ui_->tabRAM3, ui_->tabRAM4};
    for (int k = 0; k < kMemoryPages; ++k)
        add_ram_view(ramViews_[k], pages[k]);

    // The window starts fitted to memory page 1 (the size its form gives it)
    // and can never be made wider than that; it may be made a little higher.
    // Where the style's tab bar and margins need more room around the page
    // than that allows, the window takes it: a smaller one would cut off the
    // grid's last row and columns.
    updateGeometry();
    const QSize view = ramViews_[0]->size();
    const QMargins margins = layout()->contentsMargins();
    const QSize needed = ui_->tabs->minimumSizeHint()
                         + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int width = qMax(view.width() + 16, needed.width());
    const int height = qMax(view.height() + 10, needed.height());
    resize(width, height);
    setMaximumSize(width, height + 10);
    updateGeometry();

    connect(ui_->bDump, &QPushButton::clicked, this, &Kd4Window::dump);
}

Kd4Window::~Kd4Window()
{
    delete ui_;
}

QString Kd4Window::from_cp1251(const char *text)
{
    return fromCp1251(text);
}

void Kd4Window::add_ram_view(RamView *&view, QWidget *page)
{
    view = new RamView(&device_, page);
    auto *box = new QHBoxLayout(page);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(view);
    connect(view, &RamView::dump, this, &Kd4Window::dump);
    connect(view, &RamView::clear, this, &Kd4Window::clear);
}

void Kd4Window::open_device(const QString &resource)
{
    setWindowTitle(resource);
    reportOpen(device_.open(resource.toLatin1().constData()));
}

void Kd4Window::attach_device(ViSession carrier, ViSession driver)
{
    reportOpen(device_.attach(carrier, driver));
}

void Kd4Window::reportOpen(ViStatus status)
{
    if (status < VI_SUCCESS) {
        char text[256];
        device_.errorText(status, text);
        // "Ошибка", "Ошибка открытия устройства"
        const QString title = from_cp1251("\xCE\xF8\xE8\xE1\xEA\xE0");
        const QString message = from_cp1251("\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF "
                                            "\xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0")
                                + QLatin1Char('\n') + from_cp1251(text);
        std::unique_ptr<QMessageBox> box;
        if (isVisible())
            box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, message, QMessageBox::Ok, this);
        else
            box = std::make_unique<ScreenCentredBox>(QMessageBox::Critical, title, message, QMessageBox::Ok, this);
        box->setDefaultButton(QMessageBox::Ok);
        box->exec();
    } else {
        // "Крейт %1 Слот %2"
        setWindowTitle(
            from_cp1251("\xCA\xF0\xE5\xE9\xF2 %1 \xD1\xEB\xEE\xF2 %2").arg(device_.crate()).arg(device_.slot()));
    }
    if (device_.carrierSession() != VI_NULL)
        timer_.start(kRefreshMs);
}

void Kd4Window::close_device()
{
    timer_.stop();
    device_.close();
}

void Kd4Window::refresh()
{
    if (!isVisible())
        return;
    const int page = ui_->tabs->currentIndex();
    if (page == kRegisterPage16) {
        for (SmartyLineEdit16 *edit : qAsConst(edits16_)) {
            const int a = edit->addr();
            ViUInt16 word = 0;
            // A failed read gives the edit no value: it keeps what it shows.
            if (device_.read16(a, &word) == VI_SUCCESS)
                edit->set_value16(a, word);
        }
    } else if (page == kRegisterPage32) {
        for (SmartyLineEdit32 *edit : qAsConst(edits32_)) {
            const int a = edit->addr();
            if (a == kSkippedRegister)
                continue;
            ViUInt32 value = 0;
            if (device_.read32(a, &value) == VI_SUCCESS)
                edit->set_value32(a, int(value));
        }
    } else if (page >= kFirstMemoryPage && page < kFirstMemoryPage + kMemoryPages) {
        ramViews_[page - kFirstMemoryPage]->refresh();
    }
}

void Kd4Window::update_value16(int addr, int value)
{
    device_.write16(addr, ViUInt16(value & 0xFFFF));
}

void Kd4Window::update_value32(int addr, int value)
{
    device_.write32(addr, ViUInt32(value));
}

void Kd4Window::dump()
{
    const int page = ui_->tabs->currentIndex();
    quint32 start = 0, count = 0;
    if (page == kRegisterPage32) {
        count = kRegisterDumpWords;
    } else if (page >= kFirstMemoryPage && page < kFirstMemoryPage + kMemoryPages) {
        start = ramViews_[page - kFirstMemoryPage]->address();
        count = kPageDumpWords;
    } else {
        return;
    }
    DumpDlg dialog(DumpDlg::Dump, start, count, &device_, this);
    dialog.exec();
}

void Kd4Window::clear()
{
    const int page = ui_->tabs->currentIndex();
    if (page < kFirstMemoryPage || page >= kFirstMemoryPage + kMemoryPages)
        return;
    DumpDlg dialog(DumpDlg::Fill, ramViews_[page - kFirstMemoryPage]->address(), kPageFillWords, &device_, this);
    dialog.exec();
}

void Kd4Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit visibleChanged(isVisible());
}

void Kd4Window::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibleChanged(isVisible());
}

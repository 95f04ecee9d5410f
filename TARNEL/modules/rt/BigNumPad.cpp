/*
 * Shows a pad of numbered toggle buttons and turns their checked states into a 32-bit set. restore
 * loads the flags into the buttons, asks for the pad to be placed and shows it; apply reads the
 * buttons back and emits the set, while cancel and a close just hide the pad. Each miniButton
 * takes its look from a picture table shared by all buttons, filled on demand by applyLook and
 * emptied when the application object goes.
 */
#include "BigNumPad.h"

#include "qvo_pad.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <array>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE must not be used inside one; the
// static makes the registration run once.
static void initBigNumPadResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(BigNumPad);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Pictures by state * 3 + (busy for states 1 and 2, else 2), loaded on first
// use.  They go before the application object: a pixmap outliving it crashes.
std::array<QPixmap *, 12> &pictures()
{
    static std::array<QPixmap *, 12> table{};
    static const bool cleanup = [] {
        qAddPostRoutine([] {
            for (QPixmap *&p : pictures()) {
                // A null slot means "not loaded" to applyLook, so no deleted picture can be
                // reached through the table.
                delete p;
                p = nullptr;
            }
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return table;
}

const char *pictureName(int state, int busy)
{
    switch (state) {
    case 1:
        return busy != 0 ? ":/images/sa_enabled_busy.png" : ":/images/sa_enabled.png";
    case 2:
        return busy != 0 ? ":/images/sa_semienabled_busy.png" : ":/images/sa_semienabled.png";
    case 3:
        return ":/images/sa_disabled.png";
    default:
        return ":/images/sa_none.png";
    }
}

int pictureIndex(int state, int busy)
{
    // State 1 uses slot 3 when idle and 4 when busy; state 3 ignores busy and uses slot 11, the
    // last one.
    return state * 3 + ((state == 1 || state == 2) ? (busy != 0 ? 1 : 0) : 2);
}

} // namespace

// The state is clamped to 0..3 because pictureIndex turns it into an index of the 12-slot table.
miniButton::miniButton(int number, int size, int state, int busy, QWidget *parent)
    : QPushButton(parent), number_(number), state_(qBound(0, state, 3)), busy_(busy != 0 ? 1 : 0)
{
    initBigNumPadResources();
    setCheckable(true);
    setFlat(true);
    setFixedSize(size, size);
    setText(QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    // Two digits in the window's font fill a small button edge to edge.
    QFont small = font();
    // A 20 pixel button gets digits 11 pixels high; 8 is the floor for smaller ones.
    small.setPixelSize(qMax(8, size * 11 / 20));
    setFont(small);
    setAutoFillBackground(true);
    if (state_ != 0)
        applyLook();
}

// Changes the picture state, not the widget's enabled property, so a button that looks disabled
// can still be pressed.
void miniButton::setSEnabled(bool on)
{
    state_ = on ? 1 : 3;
    applyLook();
}

void miniButton::applyLook()
{
    if (state_ == 0)
        return;
    // A reference into the shared table: the first button to need a picture loads it at its own
    // size, and later ones reuse it. The pad makes all its buttons 20 pixels, so one size serves
    // them.
    QPixmap *&picture = pictures()[size_t(pictureIndex(state_, busy_))];
    if (picture == nullptr) {
        picture = new QPixmap(QPixmap(QString::fromLatin1(pictureName(state_, busy_)))
                                  .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Bits left clear become transparent, which gives the picture the same rounded corners
        // that paintEvent draws.
        QBitmap mask(size());
        mask.clear();
        QPainter p(&mask);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(QRect(QPoint(0, 0), size()), 25, 25, Qt::RelativeSize);
        p.end();
        picture->setMask(mask);
    }
    QPalette pal = palette();
    pal.setBrush(backgroundRole(), QBrush(*picture));
    pal.setBrush(QPalette::Button, QBrush(*picture));
    pal.setBrush(QPalette::Mid, QBrush(*picture));
    setPalette(pal);
    update();
}

void miniButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    if (busy_ != 0 && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        emit gotFocus();
}

void miniButton::paintEvent(QPaintEvent *event)
{
    if (state_ == 0) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().brush(QPalette::Button));
    p.drawRoundedRect(rect(), 25, 25, Qt::RelativeSize);
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    // drawText fills this with the rectangle the digits really take, so the dashed focus frame
    // hugs them instead of the button's edge.
    QRect textBox;
    p.drawText(rect(), Qt::AlignCenter, text(), &textBox);
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DashLine));
        p.drawRect(textBox);
    }
}

BigNumPad::BigNumPad(QAbstractButton *button, int count, int columns, QWidget *parent)
    : QWidget(parent, qvo::gui::kPadWindowFlags), button_(button), count_(count)
{
    // A pad like the number editor's: Escape and a click outside close it,
    // and the close event below makes that a cancel.  As a frameless tool
    // window it ignored both, and Cancel was the only way out.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Допустимое количество слов"));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *row = new QHBoxLayout;
    apply_ = new QPushButton(QStringLiteral("Применить"), this);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    // The two buttons share the width of the number rows: a smaller font
    // keeps their texts whole in it.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    for (QPushButton *b : {apply_, cancel_}) {
        b->setMaximumHeight(15);
        b->setFont(small);
    }
    row->addWidget(apply_);
    row->addWidget(cancel_);
    outer->addLayout(row);
    connect(apply_, &QPushButton::clicked, this, &BigNumPad::apply);
    connect(cancel_, &QPushButton::clicked, this, &BigNumPad::cancel);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Plain);
    auto *grid = new QGridLayout(frame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    group_ = new QButtonGroup(this);
    // Several counts may be allowed at once, so pressing one button must not release another.
    group_->setExclusive(false);
    // At least one column, since the loop divides by it.
    const int perRow = qMax(1, columns);
    for (int i = 0; i < count_; ++i) {
        // Buttons start unchecked with the disabled picture, and toggled keeps picture and check
        // state together. The group id i is the bit number, the text shows i + 1: with 8 columns,
        // i = 9 is button 10 in row 1, column 1.
        auto *b = new miniButton(i + 1, 20, 3, 0, frame);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QAbstractButton::toggled, b, &miniButton::setSEnabled);
        group_->addButton(b, i);
        grid->addWidget(b, i / perRow, i % perRow);
    }
    outer->addWidget(frame);
}

void BigNumPad::restore(const std::bitset<32> &flags)
{
    restored_ = true;
    // Each button is set either way, so edits left from a cancelled session vanish. setChecked
    // emits toggled on a change, which updates the picture; buttons past bit 31 are released.
    for (int i = 0; i < count_; ++i)
        group_->button(i)->setChecked(i < int(flags.size()) && flags[std::size_t(i)]);
    // Emitted before show so that a directly connected owner can place the pad while it is still
    // hidden.
    emit needMoveWCNumPad();
    show();
}

void BigNumPad::apply()
{
    // Without a restore there is nothing to hand over.
    if (restored_) {
        // Starts all clear, so bits from count_ up stay 0 even if restore was given them.
        std::bitset<32> allowed;
        for (int i = 0; i < count_ && i < int(allowed.size()); ++i)
            allowed[std::size_t(i)] = group_->button(i)->isChecked();
        emit flagsChanged(allowed);
    }
    hide();
}

void BigNumPad::cancel()
{
    hide();
}

void BigNumPad::closeEvent(QCloseEvent *event)
{
    // Refusing the close and hiding instead keeps the pad alive for the next restore.
    event->ignore();
    hide();
}

#include "CWNumPad.h"
#include "qvo_form_fit.h"
#include "qvo_pad.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QPointer>
#include <QSignalMapper>
#include <QToolButton>
#include <QtDebug>

#include <cstdio>

namespace qvo {
namespace gui {

namespace {
constexpr int StartAtOne = 1;
constexpr int PageMask = 14;
constexpr int With31 = 2;
constexpr int With32 = 4;
constexpr int WithOthers = 8;
constexpr int Margin = 2;
} // namespace

CWNumPad::DisplayMode CWNumPad::modeForRange(int min, int max)
{
    // The flags are bits of one mask: they are combined, never added, so the
    // second page (32..62) gives 9 and not a page that does not exist.
    DisplayMode mode = (min > 0) ? StartAtOne : 0;
    if (max <= 30)
        ;
    else if (max == 31)
        mode |= With31;
    else if (max == 62 && min == 32)
        mode |= WithOthers;
    else
        mode |= With32;
    if (max > 32)
        mode |= WithOthers;
    return mode;
}

int CWNumPad::ask_number_in_range(const QPoint &position, int min, int max, int current)
{
    return ask_number(position, modeForRange(min, max), current);
}

int CWNumPad::ask_number(const QPoint &position, DisplayMode mode, int current)
{
    static const char *const where = "qvo::gui::CWNumPad::ask_number";
    QPointer<QEventLoop> ev = new QEventLoop(qApp);
    QPointer<CWNumPad> pad = new CWNumPad(QApplication::activeWindow(), mode, current);
    pad->move(position);
    // Below an editor near the screen's bottom edge the pad's last rows
    // would be out of reach.
    keepOnScreen(pad);
    pad->setFocusPolicy(Qt::StrongFocus);
    // The loop is known to the pad before it can be hidden, so an early
    // hide still ends the wait.
    pad->loop = ev;
    pad->show();
    pad->setFocus(Qt::PopupFocusReason);

    qDebug("%s: start event loop", where);
    if (pad && pad->isVisible())
        ev->exec();
    qDebug("%s: start event loop finished", where);

    int result = -1;
    if (pad) {
        pad->loop = nullptr;
        delete ev;
        QCoreApplication::processEvents();
        qDebug("%s: end", where);
        // The pad may have gone with its parent window while events ran.
        if (pad)
            result = pad->accepted ? pad->m_number : -1;
        delete pad;
    } else {
        // The pad went with its parent window while it was open.
        delete ev;
    }
    return result;
}

CWNumPad::CWNumPad(QWidget *parent, DisplayMode mode, int initial_value) : QFrame(parent, kPadWindowFlags)
{
    setFrameStyle(QFrame::Box);
    low = (mode & StartAtOne) ? 1 : 0;
    switch (mode & PageMask) {
    case 0:
        high = 30;
        break;
    case With32:
        high = 32;
        break;
    case WithOthers:
        high = 62;
        low = 32;
        break;
    default:
        high = 31;
        break;
    }
    hasOthers = (low == 32) ? false : (mode & WithOthers) != 0;
    m_number = (initial_value >= 0 && initial_value <= high) ? initial_value : -1;

    mapper = new QSignalMapper(this);
    createButtons();
    QSize drawn;
    if (high == 32) {
        setMinimumSize(74, 100);
        drawn = QSize(94, 180);
    } else {
        setMinimumSize(74, 90);
        drawn = QSize(94, 162);
    }
    // The pad was drawn for a small font; a larger one gets a larger pad, so
    // that two digits and the row texts still fit their buttons.
    const QFontMetrics fm = fontMetrics();
    const int rows = (high == 32 ? 10 : 9) + (hasOthers ? 1 : 0);
    const QSize needed(4 * (fm.horizontalAdvance(QStringLiteral("00")) + 5) + 2 * Margin,
                       rows * (fm.tightBoundingRect(QStringLiteral("0123456789")).height() + 4) + 2 * Margin);
    resize(drawn.expandedTo(needed));
    setWindowTitle(QStringLiteral(" "));
    std::printf("initial_value = %d; low = %d; high = %d; m_number = %d\n", initial_value, low, high, m_number);
    std::fflush(stdout);
}

CWNumPad::~CWNumPad()
{
    if (loop)
        loop->exit(0);
}

QToolButton *CWNumPad::addButton(const QString &text)
{
    auto *b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setText(text);
    buttons[buttonCount++] = b;
    return b;
}

void CWNumPad::createButtons()
{
    QToolButton *cancel = addButton(QStringLiteral("Отмена"));
    connect(cancel, &QToolButton::clicked, this, &CWNumPad::reject);
    for (int n = low; n <= high; ++n) {
        QToolButton *b = addButton(QString::number(n));
        if (n == m_number)
            b->setDown(true);
        connect(b, &QToolButton::clicked, mapper, QOverload<>::of(&QSignalMapper::map));
        mapper->setMapping(b, n);
    }
    if (hasOthers) {
        QToolButton *others = addButton(QStringLiteral("Другие"));
        connect(others, &QToolButton::clicked, this, &CWNumPad::other_clicked);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &CWNumPad::accept_clicked);
}

void CWNumPad::accept_clicked(int n)
{
    m_number = n;
    accepted = true;
    hide();
}

void CWNumPad::other_clicked()
{
    m_number = -2;
    accepted = true;
    hide();
}

void CWNumPad::accept()
{
    accepted = true;
    hide();
}

void CWNumPad::reject()
{
    qDebug("%s: begin", "qvo::gui::CWNumPad::reject");
    hide();
}

void CWNumPad::focusOutEvent(QFocusEvent *event)
{
    event->accept();
    reject();
}

void CWNumPad::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    qDebug("%s: begin", "qvo::gui::CWNumPad::hideEvent");
    if (loop)
        loop->exit(0);
    QCoreApplication::processEvents();
}

void CWNumPad::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);

    const int W = width() - 2 * Margin;
    const int H = height() - 2 * Margin;
    const int R = (high == 32 ? 10 : 9) + (hasOthers ? 1 : 0);
    const int cw = W / 4;
    const int rh = H / R;
    const int ex = 2 * (W - 4 * cw);
    const int ey = 2 * (H - R * rh);

    // Spread the pixels that do not divide evenly over the rows and columns.
    int next = 0;
    buttons[next++]->setGeometry(Margin, Margin, W, rh);

    int y = Margin + rh;
    int ay = ey;
    for (int r = 1; r <= 8; ++r) {
        int h = rh;
        ay += ey;
        if (ay > R) {
            h += 1;
            ay -= 2 * R;
        }
        int x = Margin;
        int ax = 0;
        for (int k = 0; k < 4; ++k) {
            int w = cw;
            ax += ex;
            if (ax > 4) {
                w += 1;
                ax -= 8;
            }
            const bool empty = (r == 1 && k == 0 && low > 0) || (r == 8 && k == 3 && high < 31);
            if (!empty && next < buttonCount)
                buttons[next++]->setGeometry(x, y, w, h);
            x += w;
        }
        y += h;
    }

    const int lastHeight = H + Margin - y;
    int x = Margin;
    if (high == 32 && next < buttonCount) {
        buttons[next++]->setGeometry(x, y, cw, lastHeight);
        x += cw;
    }
    if (hasOthers && next < buttonCount)
        buttons[next++]->setGeometry(x, y, W + Margin - x, lastHeight);
}

} // namespace gui
} // namespace qvo

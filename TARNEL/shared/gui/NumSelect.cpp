/*
 * Lets the user choose a number from a pad of labels by mouse or keyboard. The panel handles the
 * mouse itself: it finds the label under the pointer, makes it current, stores its number and
 * emits valueSelected, and a release over a label ends the selection. Arrow keys go through
 * setValue, which applies range and wrapping; setters called from code emit no signal. A panel may
 * postpone creating its labels, holding their visibility and the current number in plain members
 * until makeItems applies them.
 */
#include "NumSelect.h"
#include "qvodesignerdomxml.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <iterator>
#include <utility>

// ---- NumSelectItem ----------------------------------------------------------

NumSelectItem::NumSelectItem(int value, NumSelectAbstractPanel *parent)
    : QLabel(QString::number(value), parent, Qt::SubWindow), m_value(value)
{
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setForegroundRole(QPalette::Text);
    setBackgroundRole(QPalette::Base);
    // A click on a label must not take the focus off the panel, because the panel's focusOutEvent
    // would cancel the selection.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setAcceptDrops(false);
}

NumSelectAbstractPanel *NumSelectItem::getParent() const
{
    auto *res = qobject_cast<NumSelectAbstractPanel *>(parentWidget());
    // Q_ASSERT_X is empty in release builds, so makeCurrent still tests the result for null.
    Q_ASSERT_X(res != nullptr, "NumSelectItem::getParent", "res != nullptr");
    return res;
}

// Moves the highlight but leaves the panel's m_value alone; callers keep the two in step. The old
// label's frame goes back to width 1 because pickItemAt may have left it at 2.
void NumSelectItem::makeCurrent()
{
    NumSelectAbstractPanel *panel = getParent();
    if (!panel)
        return;
    NumSelectItem *old = panel->m_current;
    if (old == this)
        return;
    if (old) {
        old->setForegroundRole(QPalette::Text);
        old->setBackgroundRole(QPalette::Base);
        old->setLineWidth(1);
        old->update();
    }
    panel->m_current = this;
    setForegroundRole(QPalette::HighlightedText);
    setBackgroundRole(QPalette::Highlight);
    update();
}

void NumSelectItem::enterEvent(QEvent *event)
{
    event->accept();
    setLineWidth(2);
    update();
}

void NumSelectItem::leaveEvent(QEvent *event)
{
    event->accept();
    setLineWidth(1);
    update();
}

void NumSelectItem::focusInEvent(QFocusEvent *event)
{
    event->accept();
    makeCurrent();
}

QSize NumSelectItem::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(12, 4);
}

// ---- NumSelectAbstractPanel ---------------------------------------------------

NumSelectAbstractPanel::NumSelectAbstractPanel(int value, QWidget *parent) : QWidget(parent), m_value(value)
{
    setFocusPolicy(Qt::ClickFocus);
}

// childAt skips hidden children, so numbers outside the shown range cannot be picked. Null means
// no label lies at that point.
NumSelectItem *NumSelectAbstractPanel::itemChildAt(const QPoint &pos) const
{
    return qobject_cast<NumSelectItem *>(childAt(pos));
}

// Writes m_value directly, without setValue's range check, since the label found is a visible one.
// Dragging within one label emits valueSelected again for the same number.
void NumSelectAbstractPanel::pickItemAt(const QPoint &pos)
{
    NumSelectItem *item = itemChildAt(pos);
    if (!item)
        return;
    item->makeCurrent();
    m_value = item->value();
    item->setLineWidth(2);
    emit valueSelected(m_value);
}

// A press beside the labels gives up the focus; if the panel had it, focusOutEvent then reports a
// cancelled selection.
void NumSelectAbstractPanel::mousePressEvent(QMouseEvent *event)
{
    if (itemChildAt(event->pos()))
        pickItemAt(event->pos());
    else
        clearFocus();
}

void NumSelectAbstractPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Without a held button there are no move events: the panel does not
    // track the mouse.
    pickItemAt(event->pos());
}

// The label under the pointer at release decides, not the one pressed. A release elsewhere leaves
// the selection open.
void NumSelectAbstractPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (itemChildAt(event->pos()))
        emit selectingFinished();
}

void NumSelectAbstractPanel::focusOutEvent(QFocusEvent *event)
{
    event->accept();
    emit selectingCanceled();
}

// ---- Num5BitSelectPanel -------------------------------------------------------

Num5BitSelectPanel::Num5BitSelectPanel(int value, int minValue, int maxValue, QWidget *parent)
    : NumSelectAbstractPanel(value, parent), m_min(minValue), m_max(maxValue)
{
    init();
}

Num5BitSelectPanel::Num5BitSelectPanel(QWidget *parent) : Num5BitSelectPanel(0, 0, 62, parent) {}

// Calls sync without makeItems, so the range and the current number are only recorded. This leaves
// m_currentNumber at 0 or above, which tells makeItems later that it has recorded state to apply.
Num5BitSelectPanel::Num5BitSelectPanel(int value, int minValue, int maxValue, QWidget *parent, DeferItems)
    : NumSelectAbstractPanel(value, parent), m_min(minValue), m_max(maxValue)
{
    std::fill(std::begin(m_itemShown), std::end(m_itemShown), true);
    setWindowFlags(Qt::SubWindow);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    sync();
}

NumSelectItem *Num5BitSelectPanel::item(int number) const
{
    if (number < 0 || number >= ItemCount)
        return nullptr;
    // Asking for one label creates all 64, hence the cast in a const method.
    const_cast<Num5BitSelectPanel *>(this)->makeItems();
    return m_items[number];
}

void Num5BitSelectPanel::setVisible(bool visible)
{
    // The labels must exist before the base class shows the panel, or a deferred panel would open
    // empty.
    if (visible)
        makeItems();
    NumSelectAbstractPanel::setVisible(visible);
}

void Num5BitSelectPanel::init()
{
    makeItems();
    setWindowFlags(Qt::SubWindow);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    sync();
}

void Num5BitSelectPanel::makeItems()
{
    if (m_itemsMade)
        return;
    m_itemsMade = true;
    auto *grid = new QGridLayout;
    for (int n = 0; n < ItemCount; ++n) {
        m_items[n] = new NumSelectItem(n, this);
        // Four to a row: 13 lands in row 3, column 1. The Up and Down keys rely on this width when
        // they step by 4.
        grid->addWidget(m_items[n], n / 4, n % 4);
    }
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    setLayout(grid);
    if (m_currentNumber < 0)
        return; // made from the start: sync shows them
    // Made late: as the calls so far would have left them.
    for (int n = 0; n < ItemCount; ++n)
        m_items[n]->setVisible(m_itemShown[n]);
    m_items[m_currentNumber]->makeCurrent();
}

// The index is not checked here; callers pass 0..63. Once the labels exist, m_itemShown is no
// longer updated.
void Num5BitSelectPanel::showItem(int number, bool shown)
{
    if (m_itemsMade)
        m_items[number]->setVisible(shown);
    else
        m_itemShown[number] = shown;
}

void Num5BitSelectPanel::makeItemCurrent(int number)
{
    if (m_itemsMade)
        m_items[number]->makeCurrent();
    else
        m_currentNumber = number;
}

// Brings range, labels and value into agreement. The swap comes before the clamping: 40..5 becomes
// 5..40, and a value of 50 is then pulled down to 40.
void Num5BitSelectPanel::sync()
{
    if (m_max < m_min)
        std::swap(m_min, m_max);
    if (m_min < 0)
        m_min = 0;
    if (m_max > ItemCount - 1)
        m_max = ItemCount - 1;
    for (int n = 0; n < ItemCount; ++n)
        showItem(n, n >= m_min && n <= m_max);
    m_value = qBound(m_min, m_value, m_max);
    makeItemCurrent(m_value);
}

// With wrapping on, a value past one end jumps to the other end, whatever the distance: in 0..31,
// both 32 and 40 give 0. Without wrapping, 40 gives 31.
void Num5BitSelectPanel::setValue(int value_)
{
    int v = value_;
    if (v < m_min)
        v = m_wrapping ? m_max : m_min;
    else if (v > m_max)
        v = m_wrapping ? m_min : m_max;
    m_value = v;
    // An unsynchronised range may still lie outside 0..63.
    if (m_value >= 0 && m_value < ItemCount)
        makeItemCurrent(m_value);
}

// With need_sync false the limits are stored as given, and neither labels nor value follow until a
// later sync.
void Num5BitSelectPanel::setRange(int minValue_, int maxValue_, bool need_sync)
{
    m_min = minValue_;
    m_max = maxValue_;
    if (need_sync)
        sync();
}

// The new minimum stops at the current maximum instead of pushing it: in 0..31, asking for 40
// gives 31. The value is raised if it falls below.
void Num5BitSelectPanel::setMinValue(int minValue_)
{
    int v = qMax(0, minValue_);
    if (v > m_max)
        v = m_max;
    m_min = v;
    // The label of m_max is passed over because it is already shown in a synchronised range.
    for (int n = 0; n < ItemCount; ++n) {
        if (n < m_min)
            showItem(n, false);
        else if (n < m_max)
            showItem(n, true);
    }
    if (m_value < m_min) {
        m_value = m_min;
        makeItemCurrent(m_value);
    }
}

// Mirror of setMinValue: the maximum stops at the current minimum, and a value above it is
// lowered.
void Num5BitSelectPanel::setMaxValue(int maxValue_)
{
    int v = qMin(ItemCount - 1, maxValue_);
    if (v < m_min)
        v = m_min;
    m_max = v;
    for (int n = 0; n < ItemCount; ++n) {
        if (n > m_max)
            showItem(n, false);
        else if (n > m_min)
            showItem(n, true);
    }
    if (m_value > m_max) {
        m_value = m_max;
        makeItemCurrent(m_value);
    }
}

void Num5BitSelectPanel::setWrapping(bool wrapping_)
{
    m_wrapping = wrapping_;
}

void Num5BitSelectPanel::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is not a held modifier: Enter on the keypad still ends
    // the selection.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier) {
        event->ignore();
        return;
    }
    bool moved = false;
    switch (event->key()) {
    case Qt::Key_Escape:
        emit selectingCanceled();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit selectingFinished();
        return;
    // At the end of the range setValue clamps or wraps, and valueSelected is emitted even if the
    // number stays the same.
    case Qt::Key_Left:
        setValue(m_value - 1);
        moved = true;
        break;
    case Qt::Key_Right:
        setValue(m_value + 1);
        moved = true;
        break;
    case Qt::Key_Up: {
        int t = m_value - 4;
        if (t >= m_min) {
            setValue(t);
            moved = true;
        } else if (m_wrapping) {
            // Wraps to the lowest row that has a number in the same column: in 0..31, Up from 2
            // gives t = -2, then 31 - (33 % 4) = 30.
            t = m_max - ((m_max - t) % 4);
            if (t >= m_min) {
                setValue(t);
                moved = true;
            }
        }
        break;
    }
    case Qt::Key_Down: {
        int t = m_value + 4;
        if (t <= m_max) {
            setValue(t);
            moved = true;
        } else if (m_wrapping) {
            // Wraps to the first number of the same column: in 0..31, Down from 30 gives t = 34,
            // then 0 + (34 % 4) = 2.
            t = m_min + ((t - m_min) % 4);
            if (t <= m_max) {
                setValue(t);
                moved = true;
            }
        }
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
    if (moved)
        emit valueSelected(m_value);
}

const char *designerDomXml(DesignerTag<Num5BitSelectPanel>)
{
    return QVO_DESIGNER_DOM_XML("Num5BitSelectPanel", "selectNum", 112, 126, "Widget to select in numbers",
                                "numeric select panel");
}

const char *designerIncludeFile(DesignerTag<Num5BitSelectPanel>)
{
    return "NumSelect.h";
}

/*
 * Draws a grid of numbered toggle buttons and reports clicks on them by number. A click first runs
 * nextCheckState(), which decides the new check state, then reaches the table's private
 * clicked(bool) slot; that clears the click counts of the other buttons and emits selected() and
 * clicked() with the number. The check states live in the buttons alone, and setState() and
 * getState() copy them from and to an array the caller provides.
 */
#include "selnumtable.h"
#include "qvodesignerdomxml.h"

#include <QGridLayout>

// ---- SelNumBtn -------------------------------------------------------------

SelNumBtn::SelNumBtn(QWidget *parent, int val, CheckedStrategy strategy)
    : QPushButton(parent), m_val(val), m_strategy(strategy)
{
    // A flat button normally paints no background of its own; filling it is what makes the colour
    // from setBackgroundBtnColor() visible.
    setAutoFillBackground(true);
    setFlat(true);
    setText(QStringLiteral("%1").arg(val, 2, 10, QLatin1Char('0')));
    setCheckable(true);
}

QSize SelNumBtn::sizeHint() const
{
    // Two digits and a small border: 32 of them must fit a narrow panel, so
    // the usual minimum width of push buttons does not apply.
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(QStringLiteral("00")) + 10, fm.height() + 10);
}

QSize SelNumBtn::minimumSizeHint() const
{
    return sizeHint();
}

// With two clicks, a checked button whose count is 0 only counts the first click and stays
// checked; the next click unchecks it. Checking it by a click counts as that first click. Example:
// 03 is checked, a click on 07 resets its count, so 03 then needs two clicks to go off.
void SelNumBtn::nextCheckState()
{
    if (m_strategy == enSetCheckedOneClick) {
        setChecked(!isChecked());
        return;
    }
    if (!isChecked()) {
        m_clickCount = 1;
        setChecked(true);
    } else if (m_clickCount == 1) {
        setChecked(false);
        m_clickCount = 0;
    } else {
        m_clickCount = 1;
    }
}

// ---- SelNumTable -------------------------------------------------------------

SelNumTable::SelNumTable(QWidget *parent) : QFrame(parent)
{
    // An exclusive group would allow just one checked button; here each number is marked on its
    // own.
    m_group.setExclusive(false);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(2);
    for (int n = 0; n < Count; ++n) {
        auto *btn = new SelNumBtn(this, n, SelNumBtn::enSetCheckedOneClick);
        // The id equals the number, which button() relies on to find it.
        m_group.addButton(btn, n);
        // Four to a row: 13 goes to row 3, column 1.
        grid->addWidget(btn, n / 4, n % 4, Qt::AlignJustify);
        if (n == 0)
            btn->setFocus(Qt::OtherFocusReason);
        // clicked() comes from the user's click and not from setChecked(), so setState() does not
        // set off the table's signals.
        connect(btn, &SelNumBtn::clicked, this, QOverload<bool>::of(&SelNumTable::clicked));
    }
    setLayout(grid);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SelNumBtn *SelNumTable::button(int number) const
{
    // Null for a number outside 0 to 31; the cast holds because the constructor puts only
    // SelNumBtn objects in the group.
    return static_cast<SelNumBtn *>(m_group.button(number));
}

void SelNumTable::setState(const bool state[Count])
{
    for (int n = 0; n < Count; ++n)
        button(n)->setChecked(state[n]);
}

void SelNumTable::getState(bool state[Count]) const
{
    for (int n = 0; n < Count; ++n)
        state[n] = button(n)->isChecked();
}

void SelNumTable::choose(int number)
{
    if (SelNumBtn *btn = button(number))
        btn->setFocus(Qt::OtherFocusReason);
}

SelNumBtn::CheckedStrategy SelNumTable::checkedStrategy() const
{
    // Button 0 answers for the table, since setCheckedStrategy() gives all buttons the same
    // strategy.
    return button(0)->checkedStrategy();
}

void SelNumTable::setCheckedStrategy(SelNumBtn::CheckedStrategy strategy)
{
    for (int n = 0; n < Count; ++n)
        button(n)->setCheckedStrategy(strategy);
}

void SelNumTable::setBackgroundBtnColor(int number, const QColor &color)
{
    SelNumBtn *btn = button(number);
    if (!btn)
        return;
    QPalette pal = btn->palette();
    pal.setColor(btn->backgroundRole(), color);
    btn->setPalette(pal);
}

void SelNumTable::clicked(bool checked)
{
    // Null when the slot is not run by a button's signal; then nothing is emitted.
    auto *btn = qobject_cast<SelNumBtn *>(sender());
    if (!btn)
        return;
    const int n = btn->val();
    for (int i = 0; i < Count; ++i) {
        if (button(i) != btn)
            button(i)->unSelect();
    }
    // Sent first so that a listener can switch to the new number before it handles the change of
    // its check state.
    emit selected(n);
    emit clicked(n, checked);
}

const char *designerDomXml(DesignerTag<SelNumTable>)
{
    return QVO_DESIGNER_DOM_XML("SelNumTable", "hexEditor", 100, 100, "Select Number Table", "Number choose table.");
}

const char *designerIncludeFile(DesignerTag<SelNumTable>)
{
    return "selnumtable.h";
}

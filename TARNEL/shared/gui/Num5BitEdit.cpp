#include "Num5BitEdit.h"
#include "qvodesignerdomxml.h"

#include "CWNumPad.h"
#include "NumSelect.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <cstdio>

Num5BitEdit::Num5BitEdit(int value, int minValue, int maxValue, QWidget *parent) : QWidget(parent)
{
    // The panel is never shown here (the pad asks for the number): it keeps
    // the value and the range, without its labels.
    selectPanel = new Num5BitSelectPanel(value, minValue, maxValue, this, Num5BitSelectPanel::DeferItems());
    currentValue = selectPanel->value();
    selectPanel->setWindowFlags(Qt::Popup);
    selectPanel->setFocusPolicy(Qt::ClickFocus);
    selectPanel->setWindowModality(Qt::NonModal);
    selectPanel->hide();

    numValidator = new QIntValidator(selectPanel->minValue(), selectPanel->maxValue(), this);
    numEdit = new QLineEdit(QString::number(currentValue), this);
    numEdit->setMaxLength(2);
    numEdit->setValidator(numValidator);

    const QSize s = numEdit->minimumSizeHint();
    numEdit->setMinimumSize(s);
    numEdit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    numEdit->resize(s);

    popupButton = new QToolButton(this);
    popupButton->setArrowType(Qt::DownArrow);
    popupButton->setPopupMode(QToolButton::DelayedPopup);
    const QRect buttonRect(s.width(), 0, popupButton->minimumSizeHint().width() / 2, s.height());
    popupButton->setGeometry(buttonRect);
    popupButton->setMinimumSize(buttonRect.size());

    numEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    popupButton->setFocusPolicy(Qt::NoFocus);

    setGeometry(childrenRect());
    setMinimumSize(size());
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFocusProxy(numEdit);
    numEdit->installEventFilter(this);

    connect(numEdit, &QLineEdit::textEdited, this, &Num5BitEdit::numEdited);
    connect(numEdit, &QLineEdit::editingFinished, this, &Num5BitEdit::numEditingFinished);
    connect(popupButton, &QToolButton::pressed, this, &Num5BitEdit::numSelectPopup);
    connect(selectPanel, &Num5BitSelectPanel::valueSelected, this, &Num5BitEdit::numSelected);
    connect(selectPanel, &Num5BitSelectPanel::selectingFinished, this, &Num5BitEdit::numSelectingFinished);
    connect(selectPanel, &Num5BitSelectPanel::selectingCanceled, this, &Num5BitEdit::numSelectingCanceled);
}

Num5BitEdit::Num5BitEdit(QWidget *parent) : Num5BitEdit(0, 0, 62, parent) {}

Num5BitEdit::~Num5BitEdit()
{
    // The line edit is the focus proxy: ~QWidget clears the focus, the line
    // edit finishes its editing, and numEditingFinished would run on a
    // half-destroyed editor and emit to its listeners.  The children say
    // nothing to it from here on.
    numEdit->removeEventFilter(this);
    numEdit->disconnect(this);
    popupButton->disconnect(this);
    selectPanel->disconnect(this);
}

QSize Num5BitEdit::sizeHint() const
{
    return QSize(numEdit->minimumWidth() + popupButton->minimumWidth(),
                 qMax(numEdit->minimumHeight(), popupButton->minimumHeight()));
}

int Num5BitEdit::minValue() const
{
    return selectPanel->minValue();
}

int Num5BitEdit::maxValue() const
{
    return selectPanel->maxValue();
}

bool Num5BitEdit::wrapping() const
{
    return selectPanel->wrapping();
}

void Num5BitEdit::setValue(int num)
{
    selectPanel->setValue(num);
    currentValue = selectPanel->value();
    numEdit->setText(QString::number(currentValue));
    std::printf("    num_val = %d; currentValue = %d\n", num, currentValue);
    std::fflush(stdout);
}

void Num5BitEdit::syncFromPanel()
{
    numValidator->setRange(selectPanel->minValue(), selectPanel->maxValue());
    numEdit->setValidator(numValidator);
    currentValue = selectPanel->value();
    numEdit->setText(QString::number(currentValue));
}

void Num5BitEdit::setRange(int minValue, int maxValue, bool need_sync)
{
    selectPanel->setRange(minValue, maxValue, need_sync);
    syncFromPanel();
}

void Num5BitEdit::setMinValue(int minValue)
{
    selectPanel->setMinValue(minValue);
    syncFromPanel();
}

void Num5BitEdit::setMaxValue(int maxValue)
{
    selectPanel->setMaxValue(maxValue);
    syncFromPanel();
}

void Num5BitEdit::setWrapping(bool wrapping)
{
    selectPanel->setWrapping(wrapping);
}

void Num5BitEdit::setEditable(bool editable)
{
    isEditable = editable;
    numEdit->setReadOnly(!editable);
}

void Num5BitEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A form may hold the editor lower than the line edit's own least height
    // (a maximum size of its own): held at their least, the children's
    // bottom edges would be cut off.
    numEdit->setMinimumHeight(qMin(numEdit->minimumSizeHint().height(), height()));
    popupButton->setMinimumHeight(numEdit->minimumHeight());
    QRect b = popupButton->geometry();
    b.moveRight(width() - 1);
    b.setTop(0);
    b.setHeight(height());
    popupButton->setGeometry(b);
    QRect e = numEdit->geometry();
    e.setRight(b.left() - 1);
    e.setTop(0);
    e.setHeight(height());
    numEdit->setGeometry(e);
}

bool Num5BitEdit::isPadKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Down && (mods == Qt::ShiftModifier || mods == Qt::ControlModifier);
}

bool Num5BitEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Some platforms bind Control+Down to a cursor move in line edits; the
    // pad key must reach the editor all the same.
    if (watched == numEdit && event->type() == QEvent::KeyPress && isPadKey(static_cast<QKeyEvent *>(event))) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Num5BitEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        if (isPadKey(event)) {
            event->accept();
            popupButton->setDown(true);
            numSelectPopup();
            return;
        }
        event->ignore();
        return;
    }
    int step = 0;
    if (event->key() == Qt::Key_Up)
        step = 1;
    else if (event->key() == Qt::Key_Down)
        step = -1;
    if (step == 0) {
        event->ignore();
        return;
    }
    event->accept();
    setValue(currentValue + step);
    emit valueEdited(currentValue);
}

void Num5BitEdit::numSelectPopup()
{
    // The pad waits in a nested event loop: this editor may be destroyed
    // while it is open, so every step after a wait checks that it still exists.
    QPointer<Num5BitEdit> self(this);
    const QPoint where = mapToGlobal(QPoint(0, height()));
    int r = qvo::gui::CWNumPad::ask_number_in_range(where, selectPanel->minValue(), selectPanel->maxValue(),
                                                    currentValue);
    if (!self)
        return;
    if (r == -2 && selectPanel->minValue() == 0 && selectPanel->maxValue() == 62) {
        const int remembered = currentValue;
        setRange(32, 62, false);
        r = qvo::gui::CWNumPad::ask_number_in_range(where, 32, 62, remembered);
        if (!self)
            return;
        setRange(0, 62, true);
    }
    if (r < 0) {
        popupButton->setDown(false);
        numEdit->setFocus();
        return;
    }
    selectPanel->setValue(r);
    numSelectingFinished();
}

void Num5BitEdit::numSelectingFinished()
{
    if (!isEditable)
        numEdit->setReadOnly(false);
    currentValue = selectPanel->value();
    numEdit->setText(QString::number(currentValue));
    popupButton->setDown(false);
    selectPanel->hide();
    numEdit->setFocus();
    if (!isEditable)
        numEdit->setReadOnly(true);
    emit valueEdited(currentValue);
    emit editingFinished();
}

void Num5BitEdit::numSelectingCanceled()
{
    if (!selectPanel->isVisible())
        return;
    selectPanel->setValue(currentValue);
    popupButton->setDown(false);
    selectPanel->hide();
    numEdit->setFocus();
}

void Num5BitEdit::numSelected(int num)
{
    emit highlighted(num);
}

void Num5BitEdit::numEdited(QString str)
{
    bool ok = false;
    int n = str.toInt(&ok, 10);
    if (!ok)
        n = 0;
    selectPanel->setValue(n);
    currentValue = selectPanel->value();
    emit valueEdited(currentValue);
}

void Num5BitEdit::numEditingFinished()
{
    numEdit->setText(QString::number(currentValue));
    emit editingFinished();
}

const char *designerDomXml(DesignerTag<Num5BitEdit>)
{
    return QVO_DESIGNER_DOM_XML_EX("Num5BitEdit", "numEdit", 28, 21, "5-bit number editor", "5-bit number editor", "",
                                   " <property name=\"editable\">\n"
                                   "  <bool>true</bool>\n"
                                   " </property>\n");
}

const char *designerIncludeFile(DesignerTag<Num5BitEdit>)
{
    return "Num5BitEdit.h";
}

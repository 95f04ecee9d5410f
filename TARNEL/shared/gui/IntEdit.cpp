#include "IntEdit.h"
#include "qvodesignerdomxml.h"

#include <QKeyEvent>
#include <QLocale>
#include <QtDebug>

#include <limits>

IntEdit::IntEdit(QWidget *parent) : AbstractNumEdit(parent)
{
    init();
}

IntEdit::IntEdit(int value, int minValue, int maxValue, bool spin, bool wrapping, QWidget *parent)
    : AbstractNumEdit(parent), value_(value), minValue_(minValue), maxValue_(maxValue), spin_(spin), wrapping_(wrapping)
{}

IntEdit::~IntEdit() = default;

qlonglong IntEdit::value() const
{
    return value_;
}

qlonglong IntEdit::minValue() const
{
    return minValue_;
}

qlonglong IntEdit::maxValue() const
{
    return maxValue_;
}

bool IntEdit::spin() const
{
    return spin_;
}

bool IntEdit::wrapping() const
{
    return wrapping_;
}

qlonglong IntEdit::mask_from_bits_num(unsigned bits_num)
{
    Q_ASSERT_X(bits_num <= 32 && bits_num > 0, "IntEdit::mask_from_bits_num", "bits_num <= 32 && bits_num > 0");
    if (bits_num == 0)
        return 0;
    if (bits_num > 32)
        bits_num = 32;
    return (qlonglong(1) << bits_num) - 1;
}

void IntEdit::setValue(qlonglong num)
{
    if (num < minValue_)
        num = wrapping_ ? maxValue_ : minValue_;
    else if (num > maxValue_)
        num = wrapping_ ? minValue_ : maxValue_;
    value_ = num;
    if (!valueUndefined_)
        editReset();
}

void IntEdit::clampValueToRange()
{
    const qlonglong clamped = qBound(minValue_, value_, maxValue_);
    if (clamped != value_) {
        value_ = clamped;
        if (!valueUndefined_)
            editReset();
    }
}

void IntEdit::setMinValue(qlonglong minNum)
{
    if (minNum > maxValue_)
        return;
    minValue_ = minNum;
    rangeFlush();
    clampValueToRange();
}

void IntEdit::setMaxValue(qlonglong maxNum)
{
    if (maxNum < minValue_)
        return;
    maxValue_ = maxNum;
    rangeFlush();
    clampValueToRange();
}

void IntEdit::setRange(qlonglong minNum, qlonglong maxNum)
{
    if (maxNum < minNum)
        return;
    minValue_ = minNum;
    maxValue_ = maxNum;
    rangeFlush();
    clampValueToRange();
}

void IntEdit::setSpin(bool val)
{
    spin_ = val;
}

void IntEdit::setWrapping(bool val)
{
    wrapping_ = val;
}

void IntEdit::textReset()
{
    setText(QLocale().toString(value_));
}

void IntEdit::textFlush()
{
    bool ok = false;
    const qlonglong n = QLocale().toLongLong(text(), &ok);
    if (ok)
        value_ = n;
    else
        qWarning() << "IntEdit::textFlush: unreadable text" << text();
}

void IntEdit::signalEdit()
{
    emit valueEdited(value_);
}

void IntEdit::rangeFlush()
{
    setIntFormat(minValue_, maxValue_);
    sizeHintAdjust();
    updateGeometry();
}

void IntEdit::formatReset()
{
    setIntFormat(minValue_, maxValue_);
    sizeHintAdjust();
    updateGeometry();
}

void IntEdit::stepBy(int step)
{
    // One step past either end of qlonglong counts as leaving the range.
    qlonglong next;
    if (step > 0 && value_ == std::numeric_limits<qlonglong>::max())
        next = wrapping_ ? minValue_ : maxValue_;
    else if (step < 0 && value_ == std::numeric_limits<qlonglong>::min())
        next = wrapping_ ? maxValue_ : minValue_;
    else
        next = value_ + step;
    setValue(next);
}

void IntEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && spin_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        emit valueEdited(value_);
        event->accept();
        return;
    }
    AbstractNumEdit::keyPressEvent(event);
}

const char *designerDomXml(DesignerTag<IntEdit>)
{
    return QVO_DESIGNER_DOM_XML("IntEdit", "hexWordEdit", 72, 16, "hex word editor", "Widget to edit hex word");
}

const char *designerIncludeFile(DesignerTag<IntEdit>)
{
    return "IntEdit.h";
}

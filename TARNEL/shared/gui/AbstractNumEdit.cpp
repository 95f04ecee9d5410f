/*
 * Keeps a number and its text in step while the operator types. After init() a changed text is
 * checked by textAcceptable(); it is then either read into the value by textFlush() and remembered
 * as accepted, or replaced by the last accepted text and cursor. The undefined state bypasses
 * this: a fixed text is shown and not read as a value. The format functions turn a range into
 * validator, length limit and digit count, from which the size hint is measured.
 */
#include "AbstractNumEdit.h"

#include "NumEditInt64Validator.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>
#include <limits>

const int AbstractNumEdit::horizontalMargin;
const int AbstractNumEdit::verticalMargin;

namespace {

// Room for any undefined-value text: the number format's length limit would
// otherwise cut it; the next formatReset() puts the limit back.
const int kUnlimitedLength = 32767;

// Counts everything the default locale writes, including a minus sign and any group separators:
// -100 gives 4.
int localeLength(qlonglong n)
{
    return QLocale().toString(n).length();
}

} // namespace

AbstractNumEdit::AbstractNumEdit(QWidget *parent) : QLineEdit(parent), digits_(QStringLiteral("0123456789"))
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignJustify);
}

AbstractNumEdit::~AbstractNumEdit() = default;

int AbstractNumEdit::digitsAmount() const
{
    return digitsNum_;
}

bool AbstractNumEdit::valueUndefined() const
{
    return valueUndefined_;
}

QString AbstractNumEdit::undefValueText() const
{
    return undefValueText_;
}

// The signals are connected after the first editReset(), so the initial text does not pass through
// the slots. Later, editingFinished rewrites the text from the value.
void AbstractNumEdit::init()
{
    formatReset();
    rangeFlush();
    editReset();
    sizeHintAdjust();
    setCursorPosition(0);

    connect(this, &QLineEdit::editingFinished, this, &AbstractNumEdit::editReset);
    connect(this, &QLineEdit::textEdited, this, &AbstractNumEdit::whenTextEdited);
    connect(this, &QLineEdit::textChanged, this, &AbstractNumEdit::whenTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &AbstractNumEdit::whenCurPosChange);
}

void AbstractNumEdit::editReset()
{
    textReset();
    acceptedText_ = text();
    savedCursor_ = cursorPosition();
}

// An Intermediate result counts as refused, so with a QIntValidator even emptying the field is
// undone.
bool AbstractNumEdit::textAcceptable(const QString &txt) const
{
    const QValidator *v = validator();
    if (!v)
        return true;
    QString copy = txt;
    int pos = cursorPosition();
    return v->validate(copy, pos) == QValidator::Acceptable;
}

void AbstractNumEdit::restoreAccepted()
{
    // setText() moves the cursor and, through textChanged, refreshes the
    // saved cursor; keep the one that belongs to the accepted text.
    const int cursor = savedCursor_;
    setText(acceptedText_);
    setCursorPosition(cursor);
    savedCursor_ = cursor;
}

void AbstractNumEdit::acceptCurrentText()
{
    textFlush();
    acceptedText_ = text();
    savedCursor_ = cursorPosition();
}

void AbstractNumEdit::whenTextEdited(const QString &txt)
{
    if (valueUndefined_)
        return;
    if (!textAcceptable(txt)) {
        restoreAccepted();
        return;
    }
    // The value is read before signalEdit(), so listeners find it up to date. A change made by the
    // program arrives through textChanged alone and is not reported as an edit.
    acceptCurrentText();
    signalEdit();
}

void AbstractNumEdit::whenTextChanged(const QString &txt)
{
    if (valueUndefined_) {
        if (txt != undefValueText_)
            setText(undefValueText_);
        return;
    }
    if (!textAcceptable(txt)) {
        restoreAccepted();
        return;
    }
    acceptCurrentText();
}

// While a refused edit is still in the field, its cursor must not overwrite the one
// restoreAccepted() will put back, so only positions within the accepted text are saved.
void AbstractNumEdit::whenCurPosChange(int, int CurPos)
{
    if (!valueUndefined_ && text() == acceptedText_)
        savedCursor_ = CurPos;
}

void AbstractNumEdit::installValidator(QValidator *validator, int length)
{
    // Each format change brings a new validator; the one it replaces was made
    // by this editor for the previous format and is of no further use.
    QValidator *old = const_cast<QValidator *>(this->validator());
    setValidator(validator);
    if (old && old != validator && old->parent() == this)
        delete old;
    setMaxLength(length);
}

// The longer bound sets the length. For -100..50 the lengths are 4 and 2, so the minus gets its
// own place, digitsNum_ becomes 3 and the limit 4. For -5..100 the upper bound is longer, and its
// 3 places also hold the -5.
void AbstractNumEdit::setIntFormat(qlonglong min, qlonglong max)
{
    const int lenLo = localeLength(min);
    const int lenHi = localeLength(max);
    signPlace_ = false;
    decimals_ = 0;
    int length;
    if (lenLo < lenHi) {
        digitsNum_ = lenHi;
        length = lenHi;
    } else {
        digitsNum_ = lenLo;
        length = lenLo;
        if (lenHi < lenLo) {
            signPlace_ = true;
            digitsNum_ = lenLo - 1;
        }
    }

    // QIntValidator only holds 32-bit bounds; cutting wider bounds to their
    // low bits would refuse every text of the range, so wider ranges get a
    // validator that holds them whole.
    QValidator *v;
    if (min >= std::numeric_limits<int>::min() && max <= std::numeric_limits<int>::max())
        v = new QIntValidator(static_cast<int>(min), static_cast<int>(max), this);
    else
        v = new NumEditInt64Validator(min, max, this);
    installValidator(v, length);
}

// decimals_ is read here, not set, so it must be right before the call.
void AbstractNumEdit::setDoubletFormat(double bottom, double top)
{
    const int lenLo = localeLength(static_cast<qlonglong>(std::trunc(bottom)));
    const int lenHi = localeLength(static_cast<qlonglong>(std::trunc(top)));
    signPlace_ = false;
    int length;
    if (lenLo < lenHi) {
        digitsNum_ = lenHi;
        length = lenHi;
    } else {
        digitsNum_ = lenLo;
        length = lenLo;
        if (lenHi < lenLo) {
            signPlace_ = true;
            digitsNum_ = lenLo - 1;
        }
    }
    if (decimals_ > 0)
        length += decimals_ + 1;
    // Truncation can lose the minus: -0.5 becomes 0, with length 1. With two decimals the limit is
    // then 1 + 3 + 1 = 5, just enough for -0.50.
    if (bottom < 0.0)
        length += 1;
    installValidator(new QDoubleValidator(bottom, top, decimals_, this), length);
}

void AbstractNumEdit::sizeHintAdjust()
{
    const QFontMetrics fm = fontMetrics();
    int width = fm.horizontalAdvance(undefValueText_);
    int left = 0;
    int right = 0;
    if (!undefValueText_.isEmpty()) {
        left = qAbs(fm.leftBearing(undefValueText_.front()));
        right = qAbs(fm.rightBearing(undefValueText_.back()));
    }
    const QChar minus = QLatin1Char('-');
    if (signPlace_)
        left = qMax(left, qAbs(fm.leftBearing(minus)));

    // Digits may differ in width, so a number made of each digit in turn is measured, such as
    // -000.00 for three digits, two decimals and a sign place.
    for (const QChar d : qAsConst(digits_)) {
        QString sample;
        if (signPlace_)
            sample += minus;
        sample += QString(digitsNum_, d);
        if (decimals_ > 0) {
            sample += QLatin1Char('.');
            sample += QString(decimals_, d);
        }
        width = qMax(width, fm.boundingRect(sample).width());
        left = qMax(left, qAbs(fm.leftBearing(d)));
        right = qMax(right, qAbs(fm.rightBearing(d)));
    }
    hintWidth_ = width + left + right;
    hintHeight_ = fm.lineSpacing() + fm.leading();
}

QSize AbstractNumEdit::sizeHint() const
{
    return QSize(hintWidth_ + 2 * horizontalMargin, hintHeight_ + 2 * verticalMargin);
}

QSize AbstractNumEdit::minimumSizeHint() const
{
    return sizeHint();
}

// Left at the start, and Space or Right at the end, are reported by a signal instead of being
// passed on. Setting the cursor where it already stands drops a selection. Keys with a modifier go
// to QLineEdit.
void AbstractNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier) {
        const int key = event->key();
        if (key == Qt::Key_Left && cursorPosition() == 0) {
            event->accept();
            setCursorPosition(0);
            emit firstDigitPassed();
            return;
        }
        if ((key == Qt::Key_Space || key == Qt::Key_Right) && cursorPosition() == text().length()) {
            event->accept();
            setCursorPosition(text().length());
            emit lastDigitPassed();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void AbstractNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setCursorPosition(savedCursor_);
    emit getFocus();
}

void AbstractNumEdit::focusOutEvent(QFocusEvent *event)
{
    savedCursor_ = cursorPosition();
    QLineEdit::focusOutEvent(event);
    emit looseFocus();
}

void AbstractNumEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        sizeHintAdjust();
        updateGeometry();
    }
}

void AbstractNumEdit::setValueUndefined(bool valueUndef)
{
    if (valueUndef == valueUndefined_)
        return;
    if (valueUndef) {
        valueUndefined_ = true;
        setReadOnly(true);
        // QLineEdit ignores setMaxLength() while it has an input mask, so the mask goes first. The
        // flag is already set, so text changes on the way are not read as a value.
        setInputMask(QString());
        setMaxLength(kUnlimitedLength);
        setText(undefValueText_);
    } else {
        // The flag is cleared first, or whenTextChanged() would put the undefined text back. The
        // value's text is written before the format returns, because a mask laid over the
        // undefined text could leave remains that are read as the value.
        valueUndefined_ = false;
        editReset();
        formatReset();
        setReadOnly(false);
    }
}

void AbstractNumEdit::setUndefValueText(const QString &str)
{
    undefValueText_ = str;
    sizeHintAdjust();
    updateGeometry();
    if (valueUndefined_)
        setText(undefValueText_);
}

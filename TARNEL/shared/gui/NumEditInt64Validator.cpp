#include "NumEditInt64Validator.h"

#include <QLocale>

NumEditInt64Validator::NumEditInt64Validator(qlonglong bottom, qlonglong top, QObject *parent)
    : QValidator(parent), bottom_(bottom), top_(top)
{}

QValidator::State NumEditInt64Validator::validate(QString &input, int &) const
{
    const QString txt = input.trimmed();
    if (txt.isEmpty())
        return Intermediate;

    const QLocale loc = locale();
    const QString minus = loc.negativeSign();
    const QString plus = loc.positiveSign();
    if (txt == minus)
        return bottom_ < 0 ? Intermediate : Invalid;
    if (txt == plus)
        return top_ >= 0 ? Intermediate : Invalid;

    bool ok = false;
    const qlonglong entered = loc.toLongLong(txt, &ok);
    if (!ok) {
        // Still digits (and at most a leading sign) but too big for 64 bits,
        // or not a number at all: no completion can make it acceptable.
        return Invalid;
    }
    if (entered < 0 && bottom_ >= 0)
        return Invalid;
    if (entered >= bottom_ && entered <= top_)
        return Acceptable;
    return Intermediate;
}

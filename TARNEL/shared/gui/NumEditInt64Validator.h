#pragma once

#include <QValidator>

// Decimal validator for integer ranges that do not fit into 32 bits, which
// QIntValidator cannot hold.  Behaves like QIntValidator otherwise: texts of
// the locale's integer form inside the range are Acceptable, an empty text or
// a lone sign is Intermediate.
class NumEditInt64Validator : public QValidator
{
public:
    NumEditInt64Validator(qlonglong bottom, qlonglong top, QObject *parent = nullptr);

    qlonglong bottom() const { return bottom_; }
    qlonglong top() const { return top_; }

    State validate(QString &input, int &pos) const override;

private:
    qlonglong bottom_;
    qlonglong top_;
};

#pragma once

#include "qvodesignertag.h"
#include "IntEdit.h"

// An unsigned word of 4 to 32 bits (a multiple of 4) shown as a fixed number
// of lower-case hexadecimal digits.  The range is always 0..2^bits - 1; an
// input mask instead of a validator lets it carry full 32-bit values.
class QVOWIDGETS_EXPORT HexWordEdit : public IntEdit
{
    Q_OBJECT

public:
    explicit HexWordEdit(QWidget *parent = nullptr);
    HexWordEdit(unsigned value, QWidget *parent);
    HexWordEdit(unsigned bits, unsigned value, QWidget *parent);
    ~HexWordEdit() override;

protected slots:
    void textReset() override;
    void textFlush() override;
    void rangeFlush() override;
    void formatReset() override;

private:
    void setup(unsigned bits, unsigned value);
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<HexWordEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<HexWordEdit>);

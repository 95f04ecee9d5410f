#pragma once

#include "qvodesignertag.h"
#include "IntEdit.h"

// An unsigned word of 1 to 32 bits shown as a fixed number of binary digits.
// The range is always 0..2^bits - 1; an input mask instead of a validator lets
// it carry full 32-bit values.
class QVOWIDGETS_EXPORT BinWordEdit : public IntEdit
{
    Q_OBJECT

public:
    explicit BinWordEdit(QWidget *parent = nullptr);
    BinWordEdit(unsigned value, QWidget *parent);
    BinWordEdit(unsigned bits, unsigned value, QWidget *parent);
    ~BinWordEdit() override;

    void setBitsNumber(unsigned bits);

protected slots:
    void textReset() override;
    void textFlush() override;
    void rangeFlush() override;
    void formatReset() override;

private:
    void setup(unsigned bits, unsigned value);
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<BinWordEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<BinWordEdit>);

#pragma once

#include "qvodesignertag.h"
#include "AbstractNumEdit.h"

// Integer editor: a 64-bit signed value with a range, optional stepping with
// the Up and Down keys and optional wrap-around at the range ends.  Setters
// never signal; valueEdited() reports the operator's changes only.
class QVOWIDGETS_EXPORT IntEdit : public AbstractNumEdit
{
    Q_OBJECT
    Q_PROPERTY(qlonglong value READ value WRITE setValue)
    Q_PROPERTY(qlonglong minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(qlonglong maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool spin READ spin WRITE setSpin)
    Q_PROPERTY(bool wrapping READ wrapping WRITE setWrapping)

public:
    explicit IntEdit(QWidget *parent = nullptr);
    ~IntEdit() override;

    qlonglong value() const;
    qlonglong minValue() const;
    qlonglong maxValue() const;
    bool spin() const;
    bool wrapping() const;

    // 2^bits_num - 1; bits_num must lie in 1..32.
    static qlonglong mask_from_bits_num(unsigned bits_num);

public slots:
    void setValue(qlonglong num);
    void setMinValue(qlonglong minNum);
    void setMaxValue(qlonglong maxNum);
    void setRange(qlonglong minNum, qlonglong maxNum);
    void setSpin(bool val);
    void setWrapping(bool val);

signals:
    void valueEdited(qlonglong n);

protected:
    // For subclasses, which call init() themselves once their members are set.
    IntEdit(int value, int minValue, int maxValue, bool spin, bool wrapping, QWidget *parent);

    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void textReset() override;
    void textFlush() override;
    void signalEdit() override;
    void rangeFlush() override;
    void formatReset() override;

protected:
    qlonglong value_ = 0;
    qlonglong minValue_ = 0;
    qlonglong maxValue_ = 99;
    bool spin_ = false;
    bool wrapping_ = false;

private:
    void stepBy(int step);
    void clampValueToRange();
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<IntEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<IntEdit>);

#pragma once

#include "qvodesignertag.h"
#include "IntEdit.h"

// An integer shown and typed as a scaled decimal number (value x factor with a
// fixed number of decimals), for quantities counted in fixed steps.  Value and
// range stay integers; only text and validator are scaled.
class QVOWIDGETS_EXPORT DoubleByIntEdit : public IntEdit
{
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)
    Q_PROPERTY(int floatingDecimals READ floatingDecimals WRITE setFloatingDecimals)

public:
    explicit DoubleByIntEdit(QWidget *parent = nullptr);
    ~DoubleByIntEdit() override;

    double factor() const;
    void setFactor(double f);

    int floatingDecimals() const;
    void setFloatingDecimals(int k);

protected slots:
    void textReset() override;
    void textFlush() override;
    void rangeFlush() override;
    void formatReset() override;

private:
    double factor_ = 1.0;
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<DoubleByIntEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<DoubleByIntEdit>);

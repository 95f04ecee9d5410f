/*
 * Declares the four-digit variant of the register field, adding its own value signal and the slots
 * that feed it.
 */
#pragma once

#include "SmartyLineEdit.h"
#include "qvodesignertag.h"

// Register field that shows its value as 4 hexadecimal digits.
class QVOWIDGETS_EXPORT SmartyLineEdit16 : public SmartyLineEdit
{
    Q_OBJECT

public:
    explicit SmartyLineEdit16(QWidget *parent = nullptr);

signals:
    void update_value16(int addr, int value);

protected slots:
    // Hides the non-virtual base slot of the same name, so connections must name this class.
    void returnPressedSlot();

public slots:
    void set_value16(int addr, int value);
    void recv(int addr, int code);
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<SmartyLineEdit16>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<SmartyLineEdit16>);

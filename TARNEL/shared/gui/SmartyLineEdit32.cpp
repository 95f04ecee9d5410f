/*
 * Sends and shows a 32-bit register value. Return or a recv code 3 emits the text as a number
 * through update_value32, while set_value32 feeds refreshes to the shared display logic.
 */
#include "SmartyLineEdit32.h"
#include "qvodesignerdomxml.h"

SmartyLineEdit32::SmartyLineEdit32(QWidget *parent) : SmartyLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &SmartyLineEdit32::returnPressedSlot);
}

void SmartyLineEdit32::returnPressedSlot()
{
    const quint32 value = hexValue(text());
    unlock();
    // The signal carries an int, so FFFFFFFF arrives as -1; showValue casts back to unsigned,
    // which keeps the bits.
    if (isAddrValid())
        emit update_value32(addr(), int(value));
}

void SmartyLineEdit32::set_value32(int addr, int value)
{
    showValue(addr, value, 8);
}

void SmartyLineEdit32::recv(int addr, int code)
{
    if (handleRecv(addr, code, 8))
        emit update_value32(this->addr(), int(hexValue(text())));
}

// The input mask comes from this Designer XML, not from the constructor.
const char *designerDomXml(DesignerTag<SmartyLineEdit32>)
{
    return QVO_DESIGNER_DOM_XML_EX("SmartyLineEdit32", "SmartyLEdit32", 80, 20, "line edit",
                                   "The smarty line edit widget  for pretty edit memory blocks.", "",
                                   " <property name=\"inputMask\" >\n"
                                   "  <string>HHHHHHHH;_</string>\n"
                                   " </property>\n");
}

const char *designerIncludeFile(DesignerTag<SmartyLineEdit32>)
{
    return "SmartyLineEdit32.h";
}

/*
 * Sends and shows a 16-bit register value. Return or a recv code 3 emits the text as a number
 * through update_value16, while set_value16 feeds refreshes to the shared display logic.
 */
#include "SmartyLineEdit16.h"
#include "qvodesignerdomxml.h"

SmartyLineEdit16::SmartyLineEdit16(QWidget *parent) : SmartyLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &SmartyLineEdit16::returnPressedSlot);
}

void SmartyLineEdit16::returnPressedSlot()
{
    const quint32 value = hexValue(text());
    // Unlocked before the emit, so that a listener answering through set_value16 can update the
    // text. An invalid address still unlocks but sends nothing.
    unlock();
    if (isAddrValid())
        emit update_value16(addr(), int(value & 0xFFFF));
}

void SmartyLineEdit16::set_value16(int addr, int value)
{
    showValue(addr, value, 4);
}

void SmartyLineEdit16::recv(int addr, int code)
{
    if (handleRecv(addr, code, 4))
        emit update_value16(this->addr(), int(hexValue(text())));
}

// The input mask comes from this Designer XML, not from the constructor.
const char *designerDomXml(DesignerTag<SmartyLineEdit16>)
{
    return QVO_DESIGNER_DOM_XML_EX("SmartyLineEdit16", "SmartyLEdit16", 40, 20, "line edit",
                                   "The smarty line edit widget  for pretty edit memory blocks.", "",
                                   " <property name=\"inputMask\" >\n"
                                   "  <string>HHHH;_</string>\n"
                                   " </property>\n");
}

const char *designerIncludeFile(DesignerTag<SmartyLineEdit16>)
{
    return "SmartyLineEdit16.h";
}

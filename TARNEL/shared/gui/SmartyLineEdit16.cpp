#include "SmartyLineEdit16.h"

namespace {

// The field's text as a hexadecimal number, 0 when it does not read.
int textValue(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 16);
    return ok ? v : 0;
}

} // namespace

SmartyLineEdit16::SmartyLineEdit16(QWidget *parent)
    : SmartyLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &SmartyLineEdit16::returnPressedSlot);
}

void SmartyLineEdit16::returnPressedSlot()
{
    const int value = textValue(text());
    unlock();
    if (isAddrValid())
        emit update_value16(addr(), value & 0xFFFF);
}

void SmartyLineEdit16::set_value16(int addr, int value)
{
    if (addr != this->addr() || isLocked())
        return;
    bool ok = false;
    const int shown = text().trimmed().toInt(&ok, 16);
    if (ok && shown == value)
        return; // leave the text, and the text cursor, alone
    setText(QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
}

void SmartyLineEdit16::recv(int addr, int code)
{
    if (addr != -1 && addr != this->addr())
        return;
    switch (code) {
    case 0:
        setText(QStringLiteral("F0F0"));
        break;
    case 1:
        unlock();
        break;
    case 2:
        if (!isLocked())
            emit send(this->addr(), 1);
        break;
    case 3:
        emit update_value16(this->addr(), textValue(text()));
        break;
    default:
        break;
    }
}

const char *designerDomXml(DesignerTag<SmartyLineEdit16>)
{
    return "<widget class=\"SmartyLineEdit16\" name=\"SmartyLEdit16\">\n"
           " <property name=\"geometry\">\n"
           "  <rect>\n"
           "   <x>0</x>\n"
           "   <y>0</y>\n"
           "   <width>40</width>\n"
           "   <height>20</height>\n"
           "  </rect>\n"
           " </property>\n"
           " <property name=\"toolTip\" >\n"
           "  <string>line edit</string>\n"
           " </property>\n"
           " <property name=\"inputMask\" >\n"
           "  <string>HHHH;_</string>\n"
           " </property>\n"
           " <property name=\"whatsThis\" >\n"
           "  <string>The smarty line edit widget  for pretty edit memory blocks.</string>\n"
           " </property>\n"
           "</widget>\n";
}

const char *designerIncludeFile(DesignerTag<SmartyLineEdit16>)
{
    return "SmartyLineEdit16.h";
}

#include "SmartyLineEdit32.h"

namespace {

// The field's text as an unsigned 32-bit hexadecimal number, 0 when it does
// not read.
quint32 textValue(const QString &text)
{
    bool ok = false;
    const quint32 v = text.trimmed().toUInt(&ok, 16);
    return ok ? v : 0;
}

} // namespace

SmartyLineEdit32::SmartyLineEdit32(QWidget *parent)
    : SmartyLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &SmartyLineEdit32::returnPressedSlot);
}

void SmartyLineEdit32::returnPressedSlot()
{
    const quint32 value = textValue(text());
    unlock();
    if (isAddrValid())
        emit update_value32(addr(), int(value));
}

void SmartyLineEdit32::set_value32(int addr, int value)
{
    if (addr != this->addr() || isLocked())
        return;
    bool ok = false;
    const quint32 shown = text().trimmed().toUInt(&ok, 16);
    if (ok && shown == quint32(value))
        return; // leave the text, and the text cursor, alone
    setText(QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper());
}

void SmartyLineEdit32::recv(int addr, int code)
{
    if (addr != -1 && addr != this->addr())
        return;
    switch (code) {
    case 0:
        setText(QStringLiteral("F0F0F0F0"));
        break;
    case 1:
        unlock();
        break;
    case 2:
        if (!isLocked())
            emit send(this->addr(), 1);
        break;
    case 3:
        emit update_value32(this->addr(), int(textValue(text())));
        break;
    default:
        break;
    }
}

const char *designerDomXml(DesignerTag<SmartyLineEdit32>)
{
    return "<widget class=\"SmartyLineEdit32\" name=\"SmartyLEdit32\">\n"
           " <property name=\"geometry\">\n"
           "  <rect>\n"
           "   <x>0</x>\n"
           "   <y>0</y>\n"
           "   <width>80</width>\n"
           "   <height>20</height>\n"
           "  </rect>\n"
           " </property>\n"
           " <property name=\"toolTip\" >\n"
           "  <string>line edit</string>\n"
           " </property>\n"
           " <property name=\"inputMask\" >\n"
           "  <string>HHHHHHHH;_</string>\n"
           " </property>\n"
           " <property name=\"whatsThis\" >\n"
           "  <string>The smarty line edit widget  for pretty edit memory blocks.</string>\n"
           " </property>\n"
           "</widget>\n";
}

const char *designerIncludeFile(DesignerTag<SmartyLineEdit32>)
{
    return "SmartyLineEdit32.h";
}

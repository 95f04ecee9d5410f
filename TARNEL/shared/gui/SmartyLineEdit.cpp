/*
 * Implements the locking, address and hexadecimal display logic that the register fields share.
 * User typing locks the field, and showValue then drops refreshes until unlock is called. Incoming
 * codes pass through handleRecv, which acts on them or tells the derived field to send its value.
 */
#include "SmartyLineEdit.h"

#include <QKeyEvent>
#include <QPalette>

SmartyLineEdit::SmartyLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires for user edits but not for setText, so a refresh does not lock the field.
    connect(this, &QLineEdit::textEdited, this, &SmartyLineEdit::TextEditToLock);
    unlock();
}

int SmartyLineEdit::addr() const
{
    return addr_;
}

// Text that does not parse leaves address 0 and clears addrValid_, which keeps the derived fields
// from sending on Return. In base 16, "1F" gives 31.
void SmartyLineEdit::storeAddr(const QString &text, int base)
{
    addrText_ = text;
    bool ok = false;
    const int value = text.toInt(&ok, base);
    addrValid_ = ok;
    addr_ = ok ? value : 0;
}

void SmartyLineEdit::setAddrValue(QString addr)
{
    storeAddr(addr, 10);
}

void SmartyLineEdit::setAddrValue16(QString addr)
{
    storeAddr(addr, 16);
}

QString SmartyLineEdit::AddrValue() const
{
    return QString::number(addr_);
}

QString SmartyLineEdit::AddrValue16() const
{
    return QString::number(addr_, 16);
}

void SmartyLineEdit::setTextColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

void SmartyLineEdit::lock()
{
    locked_ = true;
    setTextColor(Qt::red);
}

void SmartyLineEdit::unlock()
{
    locked_ = false;
    setTextColor(Qt::blue);
}

bool SmartyLineEdit::isLocked() const
{
    return locked_;
}

bool SmartyLineEdit::isAddrValid() const
{
    return addrValid_;
}

void SmartyLineEdit::TextEditToLock()
{
    lock();
}

void SmartyLineEdit::returnPressedSlot() {}

void SmartyLineEdit::test() {}

void SmartyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Unlock before sending: a reply delivered during the emit would otherwise be dropped by
        // showValue.
        unlock();
        emit send(addr_, 1);
        event->accept(); // keep Escape from closing the dialog the field sits in
        return;
    }
    QLineEdit::keyPressEvent(event);
}

quint32 SmartyLineEdit::hexValue(const QString &text)
{
    bool ok = false;
    const quint32 v = text.trimmed().toUInt(&ok, 16);
    return ok ? v : 0;
}

void SmartyLineEdit::showValue(int addr, int value, int digits)
{
    if (addr != this->addr() || isLocked())
        return;
    bool ok = false;
    const quint32 shown = text().trimmed().toUInt(&ok, 16);
    if (ok && shown == quint32(value))
        return;
    // Eight digits are a special case because shifting a 32-bit value by 32 is undefined. With 4
    // digits the mask is 0xFFFF, so -1 shows as FFFF and 10 as 000A.
    const quint32 mask = digits >= 8 ? 0xFFFFFFFFu : ((1u << (4 * digits)) - 1);
    setText(QStringLiteral("%1").arg(quint32(value) & mask, digits, 16, QLatin1Char('0')).toUpper());
}

bool SmartyLineEdit::handleRecv(int addr, int code, int digits)
{
    // Address -1 is accepted by any field, whatever its own address.
    if (addr != -1 && addr != this->addr())
        return false;
    switch (code) {
    case 0:
        setText(QStringLiteral("F0").repeated(digits / 2));
        return false;
    case 1:
        unlock();
        return false;
    case 2:
        if (!isLocked())
            emit send(this->addr(), 1);
        return false;
    case 3:
        return true;
    default:
        return false;
    }
}

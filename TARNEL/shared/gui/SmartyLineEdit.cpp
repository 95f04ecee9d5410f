#include "SmartyLineEdit.h"

#include <QKeyEvent>
#include <QPalette>

SmartyLineEdit::SmartyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &SmartyLineEdit::TextEditToLock);
    unlock();
}

int SmartyLineEdit::addr() const
{
    return addr_;
}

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

void SmartyLineEdit::returnPressedSlot()
{
}

void SmartyLineEdit::test()
{
}

void SmartyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        unlock();
        emit send(addr_, 1);
        event->accept(); // keep Escape from closing the dialog the field sits in
        return;
    }
    QLineEdit::keyPressEvent(event);
}

#pragma once

#include <QLineEdit>
#include <QString>

#include "qvowidgets_global.h"

// A one-line field bound to one register address.  The operator's first
// keystroke locks the field (red text) so that periodic refreshes leave the
// half-typed value alone; Return (in the derived fields) or Escape unlocks it.
class QVOWIDGETS_EXPORT SmartyLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString AddrValue READ AddrValue WRITE setAddrValue)
    Q_PROPERTY(QString AddrValue16 READ AddrValue16 WRITE setAddrValue16)

public:
    explicit SmartyLineEdit(QWidget *parent = nullptr);

    int addr() const;
    QString AddrValue() const;
    QString AddrValue16() const;

signals:
    void send(int addr, int code);

protected slots:
    void returnPressedSlot();
    void TextEditToLock();

public slots:
    void setAddrValue(QString addr);
    void setAddrValue16(QString addr);
    void test();

protected:
    void lock();
    void unlock();
    bool isLocked() const;
    bool isAddrValid() const;

    // The field's text as an unsigned hexadecimal number, 0 when it does not read.
    static quint32 hexValue(const QString &text);
    // Shows a refreshed register value with `digits` hexadecimal digits, unless
    // the field belongs to another address, is locked, or already shows that
    // number (then the text and its cursor are left alone).
    void showValue(int addr, int value, int digits);
    // The part of recv() the fields share: code 0 shows the failure pattern
    // (F0 repeated over `digits`), 1 unlocks, 2 asks for the value when not
    // locked.  Returns true for code 3, where the caller sends its value.
    bool handleRecv(int addr, int code, int digits);

    void keyPressEvent(QKeyEvent *event) override;

private:
    void setTextColor(const QColor &c);
    void storeAddr(const QString &text, int base);

    QString addrText_;
    bool addrValid_ = true;
    bool locked_ = false;
    int addr_ = 0;
};

#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"
#include "ui_StatWordFieldsEdit.h"

#include <QWidget>

// A remote terminal's status word shown field by field: the address as a
// number and each of the eleven flag bits as a check box.  Every edit is
// packed into the word at once and reported as the whole new word.
class QVOWIDGETS_EXPORT StatWordFieldsEdit : public QWidget, private Ui_StatWordFieldsEdit
{
    Q_OBJECT
    Q_PROPERTY(ushort value READ value WRITE setValue DESIGNABLE true SCRIPTABLE true STORED false)
public:
    StatWordFieldsEdit(ushort value, QWidget *parent);
    explicit StatWordFieldsEdit(QWidget *parent = nullptr);
    ~StatWordFieldsEdit() override;

    ushort value() const { return m_value; }

signals:
    void valueModified(ushort x);

private slots:
    void rtAddressModified(int num);
    void errorChBox_clicked(bool checked_);
    void instrChBox_clicked(bool checked_);
    void srvReqChBox_clicked(bool checked_);
    void reserv1ChBox_clicked(bool checked_);
    void reserv2ChBox_clicked(bool checked_);
    void reserv3ChBox_clicked(bool checked_);
    void broadcastChBox_clicked(bool checked_);
    void busyChBox_clicked(bool checked_);
    void subsysChBox_clicked(bool checked_);
    void dynBCAcceptChBox_clicked(bool checked_);
    void terminalChBox_clicked(bool checked_);

public slots:
    void setValue(ushort value_);

private:
    void init(ushort value);
    void setBit(int bit, bool on);
    QCheckBox *boxOfBit(int bit) const;

    ushort m_value = 0;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<StatWordFieldsEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<StatWordFieldsEdit>);

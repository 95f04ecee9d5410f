#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"
#include "ui_CmdWordFieldsEdit.h"

#include <QWidget>

// A bus command word shown field by field: terminal address, direction,
// subaddress (0 and 31 make it a mode command) and word count or mode code.
// Every edit is packed into the word at once and reported as the whole word.
class QVOWIDGETS_EXPORT CmdWordFieldsEdit : public QWidget, private Ui_CmdWordFieldsEdit
{
    Q_OBJECT
    Q_PROPERTY(ushort value READ value WRITE setValue DESIGNABLE true SCRIPTABLE true STORED false)
public:
    CmdWordFieldsEdit(ushort value, QWidget *parent);
    explicit CmdWordFieldsEdit(QWidget *parent = nullptr);
    ~CmdWordFieldsEdit() override;

    ushort value() const { return m_value; }

signals:
    void valueModified(ushort x);

private slots:
    void rtAddressModified(int num);
    void trCmBox_activated(int index);
    void subAddressModified(int num);
    void modeCmdChBox_clicked(bool checked);
    void dataCntModified(int num);
    void modeCmdWithDataChBox_clicked(bool checked);
    void modeCmdCmBox_activated(int index);

public slots:
    void setValue(ushort value_);

private:
    void init(ushort value);
    void showModeCmdState(int subAddress);
    void showCountAndCode(int n);

    ushort m_value = 0;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<CmdWordFieldsEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<CmdWordFieldsEdit>);

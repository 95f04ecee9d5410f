#pragma once

#include "edit_struct_data.h"

#include <QList>

// Editor of wg_pw, the transmission control word of every transmitted word:
// the bus, the pause before the word and the event it is counted from, and a
// timeout.  Bit 0 (word_pause) is always 1.  rt_mode() locks the fields that
// a remote terminal cannot use.
class QVOWIDGETS_EXPORT WgPwEdit : public EditStructData
{
    Q_OBJECT

public:
    explicit WgPwEdit(QWidget *parent = nullptr);
    ~WgPwEdit() override;

    void setValue(uint v) override;

    // Disables the editors of ch_b_a, cou_aact, cou_alt_same_, cou_esync and
    // gap_lim for good; the main editor stays editable.
    void rt_mode();

protected:
    bool validateValue(qint64 &v) override;
    void setupLayout(QLayout *layout) override;

private:
    QList<QObject *> rtModeObjects_;
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<WgPwEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<WgPwEdit>);

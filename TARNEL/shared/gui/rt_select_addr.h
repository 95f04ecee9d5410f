#pragma once

#include "mt_addr_mask_model.h"
#include "qvodesignertag.h"
#include "qvowidgets_global.h"
#include "ui_rt_select_addr.h"

#include <QWidget>

// Address filter panel: marks terminal addresses and, for the current
// terminal, its receive and transmit subaddresses, straight into an
// mt::AddrMaskModel.  Terminals are coloured by their subaddress marks:
// green all, yellow some, gray none or terminal not marked.
class QVOWIDGETS_EXPORT RtSelectAddr : public QWidget, private Ui::RtSelectAddrForm
{
    Q_OBJECT
public:
    explicit RtSelectAddr(QWidget *parent = nullptr);
    ~RtSelectAddr() override;

    // Edits the given model from now on.  The widget does not own it: the
    // caller keeps it alive while the widget uses it and frees it itself.
    // Null selects the process-wide default model, which every widget
    // without a model of its own shares.  Shows the model's marks; the
    // subaddress tables keep showing the current terminal.  Emits nothing.
    void setModel(mt::AddrMaskModel *model);
    mt::AddrMaskModel *model() const { return model_; }
    int currentRt() const { return currentRt_; }

signals:
    void dataChanged();

private slots:
    void rt_selected(int id);
    void rt_clicked(int id, bool checked);
    void sub_in_clicked(int id, bool checked);
    void sub_out_clicked(int id, bool checked);

private:
    static mt::AddrMaskModel *defaultModel();
    void showSelectState(int rt);
    void showCurrentRt();
    void rt_select_all(bool on);
    void sa_select_all(bool transmit, bool on);

    mt::AddrMaskModel *model_ = nullptr;
    int currentRt_ = 0;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<RtSelectAddr>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<RtSelectAddr>);

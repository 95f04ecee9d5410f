/*
 * Shows a command-word condition in number tables and check boxes and reads it back. setFilter and
 * getFilter move whole tables of flags between the condition and the widgets, while the button and
 * menu handlers change the widgets alone, so an edit reaches a condition only at the next
 * getFilter.
 */
#include "conditionpanel.h"

#include "mode_codes.h"
#include "mtfilter.h"
#include "mtwidgeticons.h"
#include "syshelpers.h"
#include "ui_conditionpanel.h"

#include <QAction>
#include <QMap>
#include <QMenu>

#include <algorithm>
#include <iterator>

ConditionPanel::ConditionPanel(QWidget *parent) : QWidget(parent), ui(new Ui_ConditionPanel)
{
    initMtWidgetIcons();
    ui->setupUi(this);
    connect(ui->tbMCode, &QToolButton::clicked, this, &ConditionPanel::tbMCodeClicked);
    for (QPushButton *b : {ui->allRT, ui->allSA, ui->allNDW, ui->noneRT, ui->noneSA, ui->noneNDW})
        connect(b, &QPushButton::clicked, this, &ConditionPanel::all_none_clicked);
    // The panel edits exactly one condition; the buttons for more stay out
    // of sight.
    ui->tbAdd->hide();
    ui->tbDel->hide();
}

ConditionPanel::~ConditionPanel()
{
    // Frees only the struct of pointers; the widgets are children of the panel and go with it.
    delete ui;
}

void ConditionPanel::setFilter(const CommandWordFilter &filter)
{
    ui->selRT->setState(filter.rt);
    ui->selSA->setState(filter.sa);
    ui->selNDW->setState(filter.wc);
    // tx is indexed by the T/R bit: 0 is receive, 1 is transmit.
    ui->cbRX->setChecked(filter.tx[0]);
    ui->cbTX->setChecked(filter.tx[1]);
}

void ConditionPanel::getFilter(CommandWordFilter &filter)
{
    ui->selRT->getState(filter.rt);
    ui->selSA->getState(filter.sa);
    ui->selNDW->getState(filter.wc);
    filter.tx[0] = ui->cbRX->isChecked();
    filter.tx[1] = ui->cbTX->isChecked();
}

void ConditionPanel::all_none_clicked(bool)
{
    // One slot serves six buttons, so the sender picks the table; a call from elsewhere matches
    // none and changes nothing.
    const QObject *from = sender();
    SelNumTable *table = nullptr;
    if (from == ui->allRT || from == ui->noneRT)
        table = ui->selRT;
    else if (from == ui->allSA || from == ui->noneSA)
        table = ui->selSA;
    else if (from == ui->allNDW || from == ui->noneNDW)
        table = ui->selNDW;
    if (!table)
        return;
    const bool on = from == ui->allRT || from == ui->allSA || from == ui->allNDW;
    bool flags[SelNumTable::Count];
    std::fill(std::begin(flags), std::end(flags), on);
    table->setState(flags);
}

void ConditionPanel::tbMCodeClicked(bool)
{
    QMenu menu;
    QMap<QAction *, const gost::ModeCodeInfo *> codes;
    for (const gost::ModeCodeInfo &info : gost::mode_code_table)
        codes.insert(menu.addAction(fromCp1251(info.name_ru)), &info);

    QAction *chosen = menu.exec(ui->tbMCode->mapToGlobal(ui->tbMCode->rect().bottomLeft()));
    const auto found = codes.constFind(chosen);
    // A menu closed without a choice returns null.
    if (chosen == nullptr || found == codes.constEnd())
        return;
    bool flags[SelNumTable::Count];
    ui->selNDW->getState(flags);
    // Flips one flag and writes all back, keeping the other numbers. The direction boxes stay as
    // they are, whatever direction the chosen code has.
    flags[found.value()->code] = !flags[found.value()->code];
    ui->selNDW->setState(flags);
}

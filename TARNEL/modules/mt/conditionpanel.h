#pragma once

#include <QWidget>

class CommandWordFilter;
class Ui_ConditionPanel;

// Edits one command-word condition of a trace filter or search: the
// accepted terminal addresses, directions, subaddresses and word counts or
// mode codes, each address, subaddress and count picked on a table of 32
// number buttons.  The condition lives in the widgets; the panel keeps no
// copy of its own.
class ConditionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ConditionPanel(QWidget *parent = nullptr);
    ~ConditionPanel() override;

    // Shows the condition in the widgets.
    void setFilter(const CommandWordFilter &filter);
    // Writes the widgets' state into the condition's four tables.
    void getFilter(CommandWordFilter &filter);

public slots:
    // Opens the menu of the defined mode codes by name; the chosen one is
    // toggled in the word-count table.
    void tbMCodeClicked(bool checked);
    // "все" and "ни один" under a table select all or none of its numbers.
    void all_none_clicked(bool checked);

private:
    Ui_ConditionPanel *ui;
};

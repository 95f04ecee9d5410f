#pragma once

#include <QDialog>

#include <array>

class ConditionPanel;
class QCheckBox;
class MtFilter;
class Ui_SearchAndFilterDialog;

// The one dialog in which the operator states which monitored messages of a
// trace are wanted: by bus, format, command-word fields, status-word flags,
// errors and neighbouring messages.  Chosen once after construction, it
// either searches ("Найти далее" asks for the next match, the dialog stays
// open) or edits a filter (OK / Cancel).  It edits an MtFilter and keeps
// none of its own: its state is the widgets' state.
class SearchAndFilterDialog : public QDialog
{
    Q_OBJECT

public:
    // The values are those the viewer has always passed: 0 search, 1 filter.
    enum class Mode { Search = 0, Filter = 1 };
    Q_ENUM(Mode)

    explicit SearchAndFilterDialog(QWidget *parent = nullptr);
    ~SearchAndFilterDialog() override;

    // Called once: hides the other mode's widgets, sets the title and
    // shrinks the dialog to its smallest acceptable size.
    void setMode(Mode mode);
    // Shows the filter in the widgets.
    void setFilter(const MtFilter &filter);
    // Overwrites every field the dialog edits with the widgets' state,
    // hidden and disabled widgets included.
    void getFilter(MtFilter &filter);

signals:
    void findNext();

public slots:
    // The criteria are editable while the filter is switched on, and always
    // when searching.
    void cbEnableToggled(bool on);
    // "все" and "ни один" of the format and status-flag groups.
    void all_none_clicked(bool checked);

private:
    // F0 .. F10, by gost::MessageFormat.
    std::array<QCheckBox *, 11> formatBoxes() const;
    // The status-word flag boxes by bit, bit 0 ("НОУ") first.
    std::array<QCheckBox *, 11> statusFlagBoxes() const;

    Ui_SearchAndFilterDialog *ui;
    ConditionPanel *conditionPanel;
    bool searchMode = false;
};

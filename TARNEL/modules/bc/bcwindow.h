#pragma once

// The bus controller's window: the frame as a list, the current message's
// editor, the frame settings and the two status strips.  A view over the
// frame editor (frameeditor.h), which owns the frame's state and rules, and
// the message editor (messageeditor.h), which fills the editor's fields: the
// window shows what they leave in the configuration and hands every edit to
// them at once, so that the next load takes the edited frame.

#include "SDWindow.h"
#include "messagelayout.h"

#include <QModelIndex>

#include <optional>

class Ui_BcWindow;
class Ui_TopPanel;
class Ui_BottomPanel;
class StdSlots;
class BcControl;
class FrameModel;
class FrameEditor;
class FrameSettings;
class MessageEditor;
class FrameItemDelegate;

namespace zor::device {
class BcConfig;
class BcMessage;
} // namespace zor::device

class BcWindow : public zor::core::SDWindow
{
    Q_OBJECT

public:
    explicit BcWindow(zor::core::ISDEquip *equip);
    ~BcWindow() override;

    // The window follows its form (MdiChild::fitSubWindow), and the width
    // buttons the room it leaves.
    void fitSubWindow() override;

    // For tests and the main window: the list's model and current message.
    FrameModel *frameModel() const { return model; }
    int current() const;
    const Ui_BcWindow *form() const { return ui; }
    const Ui_BottomPanel *bottomForm() const { return bottomUi; }
    // The list's width from which a width mode applies.
    int modeListWidth(msglayout::WidthMode mode) const { return modeWidths[int(mode)]; }

public slots:
    void common_start_changed(bool cs);
    void msg_format_changed(int index);
    void current_msg_changed(const QModelIndex &current, const QModelIndex &previous);
    void selChnClicked(bool);
    void edGapEdited(qlonglong);
    void correctGap(bool);
    void cbOverlayClicked(bool);
    void cbWaitResponseClicked(bool);
    void RtSaEdited(int);
    void grpClicked(bool);
    void servModeSelected(int);
    void wcEdited(int);
    void dw_cou_neEdited(int);
    void dw_cou_cbClicked(bool);
    void cmdWordEdited(const QString &);
    void hexEditingFinished();
    void hexWordClick(size_t word_idx, int x, int y);
    void srvCmd_bCkicked(bool);
    void focusChanged(QWidget *, QWidget *);
    void wgPwChanged(uint);
    void codDataChanged(uint);
    void common_config_modified();
    void minPause_cbClicked(bool);
    void timeout_cbClicked(bool);
    void minPauseValueChanged(double);
    void timeoutValueChanged(int);
    void detailsModeChanged(bool);
    void New();
    void Delete();
    void copy();
    void paste();
    void moveup();
    void movedown();
    void expand();
    void shrink();
    void frameCountClicked(bool);
    void frameCountValueEdited(qlonglong);
    void framePeriodValueEdited(qlonglong);
    void deferredStartClicked(bool);
    void bStopFrameClicked(bool);

    // The whole frame, as the list shows it, into a web page or a plain-text
    // file of the operator's choice (the main window's frame-export action).
    void exportFrame();

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The message editor's widgets as MessageEditor addresses them.
    class FormView;

    // Shows message i (-1: none) in the editor, as the frame editor made it
    // current.
    void setCurrentMessage(int i);
    // The same, with row i made the list's current and selected row.
    void selectMessage(int i);
    // On every showing: the message the editor shows (the first one when it
    // shows none) is the list's current and selected row.
    void showFirstMessage();
    // The list buttons after a change of the current message, the clipboard,
    // the rows or the width mode.
    void updateButtons();
    void lockUpdates(bool release);
    void pumpEvents();
    void showMinPause();
    void showTimeout();
    void setupTiming();
    int modeWidth(int k) const;
    // The list width a press of "Шире" or "Уже" gives for the mode: the
    // mode's own width where the window lets the list have it in view; none
    // where it cannot have a width of that mode.
    std::optional<int> widthFor(msglayout::WidthMode mode) const;
    // The width mode the list's width gives, and the buttons for it.
    void followListWidth();
    // The current row seen whole where the form scrolls inside the window.
    void showCurrentInForm();
    // The current row the operator saw whole in view again after the list
    // or the form's view was resized (wholeInForm), or only back in the
    // list's view.
    void keepCurrentInView(bool wholeInForm);
    // Queues keepCurrentInView where the operator saw the current row.
    void askCurrentInView();
    void resizeToMode(msglayout::WidthMode mode);
    // The message editor over the form (bcwindow_editor.cpp).
    void setupEditor();
    void destroyEditor();

    Ui_BcWindow *ui = nullptr;
    Ui_TopPanel *topUi = nullptr;
    Ui_BottomPanel *bottomUi = nullptr;
    StdSlots *stdSlots = nullptr;
    zor::device::BcConfig *config = nullptr;
    BcControl *control = nullptr;
    FrameModel *model = nullptr;
    FrameItemDelegate *delegate = nullptr;
    // The frame's state and rules: the current message, the clipboard and
    // its neighbour state, the state of the message after the current one,
    // the common settings' copies and the re-check.
    FrameEditor *editor = nullptr;
    // The frame's own settings: period, repetition, starts, pause, timeout.
    FrameSettings *settings = nullptr;
    // The current message's editor: its fields, the current word and the
    // data words the hex editor shows.
    FormView *formView = nullptr;
    MessageEditor *messageEditor = nullptr;
    // The window itself sets the list's current row, or shows the row the
    // list chose: the list's change notification and the editor's
    // currentMessageChanged do not select again.
    bool selecting = false;
    int updateLock = 0;
    // By WidthMode.
    int modeWidths[3] = {0, 0, 0};
    // The current row was in the list's view as the operator last saw it.
    bool currentSeen = false;
    // Set while a width press gives the list its width.
    bool givingWidth = false;
};

// The role window factory of the bus controller's equipment.
void createBcWindow(zor::core::SDWindow *&out, zor::core::ISDEquip *equip);
void destroyBcWindow(zor::core::SDWindow *window);

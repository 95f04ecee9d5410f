#pragma once

// The bus controller's window: the frame as a list, the current message's
// editor, the frame settings and the two status strips.  A view over the
// frame editor (frameeditor.h), which owns the frame's state and rules: the
// window shows what the editor leaves in the configuration and hands every
// edit to it at once, so that the next load takes the edited frame.

#include "SDWindow.h"
#include "bcmessagerules.h"
#include "gost/command_word.h"

#include <QModelIndex>

class Ui_BcWindow;
class Ui_TopPanel;
class Ui_BottomPanel;
class StdSlots;
class BcControl;
class FrameModel;
class FrameEditor;
class FrameItemDelegate;
class QMenu;

namespace zor::device {
class BcConfig;
class BcMessage;
class wgword;
} // namespace zor::device

class BcWindow : public zor::core::SDWindow
{
    Q_OBJECT

public:
    explicit BcWindow(zor::core::ISDEquip *equip);
    ~BcWindow() override;

    // Height shrinks to the content, width never shrinks; nothing while the
    // sub-window is minimised.
    void fitSubWindow() override;

    // For tests and the main window: the list's model and current message.
    FrameModel *frameModel() const { return model; }
    int current() const { return currentIndex(); }
    const Ui_BcWindow *form() const { return ui; }
    const Ui_BottomPanel *bottomForm() const { return bottomUi; }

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The editor's state under the names the window's operations use.
    int currentIndex() const;
    bool renormalizing() const;
    zor::device::BcMessage *currentMessage() const;
    int count() const;

    void setCurrentMessage(int i);
    void selectMessage(int i);
    void updateButtons();
    // Selects the row a list operation left current (-2: it did nothing).
    void afterListOperation(int row);
    // Every edit of the current message: its row, the mark and, with
    // propagate, the neighbour rules of the next message (the editor's).
    void refreshCurrent(bool propagate);
    void lockUpdates(bool release);
    void pumpEvents();
    void showMinPause();
    void showTimeout();
    void setupTiming();
    int modeWidth(int k) const;
    void markModified();
    void resizeToMode(int mode);

    // Message editor
    // Shows the current message as the editor normalised it, and writes
    // every edit back at once (bcwindow_editor*.cpp).
    BcMessageRules rules() const;
    void fillEditor();
    // The page of class cls; the wait box as the editor's normalisation
    // found the message (shown after a terminal-to-terminal message, usable
    // when the first word counts from the response).
    void setFormatPage(int cls, bool waitShownNow = false, bool waitEnabled = false);
    // The widgets of the class's page shown, the others hidden.
    void showFormatPage(int cls);
    void convertFormat(int cls);
    void showCommandWords();
    void showDataWords(int expected);
    int expectedDataWords(const zor::device::BcMessage *m) const;
    void setRawCodeMode(bool raw);
    void updateGrpEnabled();
    void selectWord(int section, int index);
    void colourWords(int index, int section);
    void takeHexWords();
    void checkOverlay();
    // The editors of one class, showing the normalised message m.
    void showClass(zor::device::BcMessage *m, int cls, int shownAddress);
    // The broadcast box and the receiver's address editor for broadcast b.
    void showBroadcast(bool b, gost::CommandWord cw);
    // The receiver's address and subaddress (and its count and word).
    void showReceiver(gost::CommandWord cw);
    void showTransmitter(gost::CommandWord cw);
    void showCount(gost::CommandWord cw);
    void showDataCount(zor::device::BcMessage *m);
    // The editor's data-word area and raw command word as the re-check's
    // last showing of a message left them.
    void showRecheckedWords(int rawMode);
    // Lets the layout settle (only when the data-word area changed its
    // height), then fits the window.
    void settleDataArea();
    // The word the word editors show, null for none.
    zor::device::wgword *currentWord() const;
    // The mode-code menu of srvCmd_b (the caller owns it) and a choice in it.
    QMenu *modeCodeMenu();
    void chooseModeCode(int tableIndex);

    // A list operation, an editor fill or the re-check of every message is
    // running: the list buttons are refused until it ends, since the
    // editor's pause delivers clicks whose index would name a message that
    // moved or went.
    bool busy() const { return busyDepth > 0; }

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
    int hexCount = 0;
    bool filling = false;
    bool selecting = false;
    bool rawCodeMode = false;
    int wordSection = 0;
    int wordIndex = -1;
    int updateLock = 0;
    int modeWidths[3] = {0, 0, 0};
    ushort hexBuffer[64] = {};
    bool waitTouched = false;
    int busyDepth = 0;
    // cbWaitResponse shown for the current message (the page's decision,
    // also while the window is hidden), the rows the data-word area had at
    // its last showing, and a pause for the layout owed by a fill that ran
    // with the window's updates off.
    bool waitShown = false;
    int dataRows = -1;
    bool settlePending = false;
};

// The role window factory of the bus controller's equipment.
void createBcWindow(zor::core::SDWindow *&out, zor::core::ISDEquip *equip);
void destroyBcWindow(zor::core::SDWindow *window);

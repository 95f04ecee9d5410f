#pragma once

// The bus controller's window: the frame as a list, the current message's
// editor, the frame settings and the two status strips.  It edits the
// equipment's configuration in place and marks it modified on every change,
// so that the next load takes the edited frame.

#include "SDWindow.h"
#include "bcmessagerules.h"
#include "gost/command_word.h"

#include <QModelIndex>

#include <cstdint>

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
    int current() const { return currentIndex; }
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

    // Frame export
    // The whole frame, as the list shows it, into a web page or a plain-text
    // file of the operator's choice (the main window's frame-export action).
    void exportFrame();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    zor::device::BcMessage *currentMessage() const;
    int count() const;
    void setCurrentMessage(int i);
    void selectMessage(int i);
    void updateButtons();
    void insertMessage(zor::device::BcMessage *m, const NeighbourState &s, bool selectNext);
    NeighbourState captureState(int i) const;
    void applyState(int i, const NeighbourState &s);
    void refreshCurrent(bool propagate);
    void lockUpdates(bool release);
    void pumpEvents();
    void showMinPause();
    void showTimeout();
    void setupTiming();
    int modeWidth(int k) const;
    std::uint64_t idleCredit(int i) const;
    void markModified();
    void resizeToMode(int mode);

    // Message editor
    // Shows the current message, normalised under the module's rules, and
    // writes every edit back at once (bcwindow_editor*.cpp).
    // The message rules under the window's copies of the common settings
    // (bcmessagerules.h).
    BcMessageRules rules() const;
    void fillEditor();
    void setFormatPage(int cls);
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
    void correctTiming(int index);
    void checkOverlay();
    void clearOverlayChain(int from);
    // The fill's normalisation of one class; true when the message became
    // another class and the fill starts again.
    // Shows the broadcast box and the first command word's terminal and
    // subaddress as the receiver's; the word shown.
    gost::CommandWord showReceiver(zor::device::BcMessage *m);
    bool normaliseBcToRt(zor::device::BcMessage *m);
    bool normaliseRtToBc(zor::device::BcMessage *m);
    bool normaliseRtToRt(zor::device::BcMessage *m);
    bool normaliseMode(zor::device::BcMessage *m);
    void showDataCount(zor::device::BcMessage *m);
    // Lets the layout settle (only when the data-word area changed its
    // height), then fits the window.
    void settleDataArea();
    // The word the word editors show, null for none.
    zor::device::wgword *currentWord() const;
    // The mode-code menu of srvCmd_b (the caller owns it) and a choice in it.
    QMenu *modeCodeMenu();
    void chooseModeCode(int tableIndex);
    // The previous message of i: i - 1, or the last one for message 0.
    int previousIndex(int i) const;
    // Every message is being checked again after the common settings
    // changed (the editor's re-check).
    bool renormalizing() const;
    // The editor's widgets as the re-check's last showing left them.
    void showRecheckedWords(int rawMode);

    // A list operation, an editor fill or the re-check of every message is
    // running: the list buttons are refused until it ends, since the
    // editor's pause delivers clicks whose index would name a message that
    // moved or went.
    bool busy() const { return busyDepth_ > 0; }

    Ui_BcWindow *ui = nullptr;
    Ui_TopPanel *topUi = nullptr;
    Ui_BottomPanel *bottomUi = nullptr;
    StdSlots *stdSlots = nullptr;
    zor::device::BcConfig *config = nullptr;
    BcControl *control = nullptr;
    FrameModel *model = nullptr;
    // The frame's state and rules (the re-check of every message included).
    FrameEditor *editor = nullptr;
    FrameItemDelegate *delegate = nullptr;
    int currentIndex = -1;
    int hexCount = 0;
    bool filling = false;
    bool selecting = false;
    bool rawCodeMode = false;
    zor::device::BcMessage *clipboard = nullptr;
    int wordSection = 0;
    int wordIndex = -1;
    bool bcBrcstDis = false;
    bool mcDis = false;
    int updateLock = 0;
    int modeWidths[3] = {0, 0, 0};
    ushort hexBuffer[64] = {};
    NeighbourState nextState;
    NeighbourState clipboardState;
    bool waitTouched = false;
    int busyDepth_ = 0;
    // Message editor: cbWaitResponse shown for the current message (the
    // page's decision, also while the window is hidden), the rows the
    // data-word area had at its last showing, and a pause for the layout
    // owed by a fill that ran with the window's updates off.
    bool waitShown_ = false;
    int dataRows_ = -1;
    bool settlePending_ = false;
};

// The role window factory of the bus controller's equipment.
void createBcWindow(zor::core::SDWindow *&out, zor::core::ISDEquip *equip);
void destroyBcWindow(zor::core::SDWindow *window);

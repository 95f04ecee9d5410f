#pragma once

// The bus controller's message editor apart from its widgets: what each
// field of the editor shows for the current message, the class pages, the
// current word, and every edit of a field written back into the message at
// once.  It speaks to the form only through MessageEditorView, which the
// window implements over its widgets; the frame's state and the neighbour
// rules are the frame editor's (frameeditor.h).

#include "frameeditor.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zor::device {
class wgword;
} // namespace zor::device

// The editor's widgets as the message editor addresses them, what it tells
// the window of its showing (pages, the data-word area, fills), and the box
// it asks for.
class MessageEditorView
{
public:
    // Named after the form's object names.
    enum class Field {
        cbxFormat,
        selChnA,
        selChnB,
        edGap,
        cbOverlay,
        cbWaitResponse,
        rxRt,
        rxSa,
        txRt,
        txSa,
        grp,
        srvModeSelect,
        wc,
        wcc,
        cw1,
        cw2,
        srvCmd,
        dw_cou_ne,
        dw_cou_cb,
        xCurrentWord,
        wgPwEdit,
        codDataEdit,
        hexEditor,
        xRxRt,
        xRxSa,
        rxFrame,
        xTxRt,
        txFrame,
        srvFrame,
        wcFrame,
        cwFrame,
        dwFrame,
    };
    static constexpr int kFieldCount = int(Field::dwFrame) + 1;
    // Each field with the object name of its widget in the form, which the
    // window looks up by it.
    struct FieldName
    {
        Field field;
        const char *objectName;
    };
    static const std::array<FieldName, kFieldCount> &fieldNames();

    virtual ~MessageEditorView();

    // A combo box's index, a number editor's value, a word editor's word.
    virtual void setValue(Field f, qint64 v) = 0;
    // A number editor's value, its range widened to take it.
    virtual void showNumber(Field f, int v) = 0;
    virtual void setRange(Field f, int min, int max) = 0;
    // A line edit's or a label's text.
    virtual void setText(Field f, const QString &text) = 0;
    // A command word in cw1 or cw2.
    virtual void showWord(Field f, std::uint16_t word) = 0;
    virtual void setChecked(Field f, bool on) = 0;
    virtual void setEnabled(Field f, bool on) = 0;
    virtual void setVisible(Field f, bool on) = 0;
    virtual void setReadOnly(Field f, bool on) = 0;
    virtual void setFocus(Field f) = 0;
    // Command word `index` (cw1, cw2) or data word `index` (hexEditor)
    // marked as one the frame checks reject, or not.
    virtual void markWord(Field f, int index, bool bad) = 0;
    // The hex editor shows the first `count` words of the editor's buffer
    // (none: hidden); repaintDataWords after marks or a changed value.
    virtual void setDataWords(int count) = 0;
    virtual void repaintDataWords() = 0;
    virtual bool isChecked(Field f) const = 0;
    // A combo box's current index.
    virtual int index(Field f) const = 0;
    // Shown within its frame (cw2 within cwFrame).
    virtual bool isShown(Field f) const = 0;
    // The hex editor's last clicked word, counted from 1.
    virtual int clickedWord() const = 0;

    // What changed, for the window to settle its layout as it sees fit: a
    // class page shown; the data-word area shown again, resized when its
    // rows changed; a fill of every field begun and ended (fills nest).
    virtual void pageShown() = 0;
    virtual void dataAreaShown(bool resized) = 0;
    virtual void fillBegun() = 0;
    virtual void fillEnded() = 0;
    // "КУ" chosen while mode commands are off.
    virtual void showModeCommandsRefused() = 0;
};

class MessageEditor
{
public:
    using BcMessage = zor::device::BcMessage;
    using Field = MessageEditorView::Field;
    // The frame checks' flags of word `index` of a message (BcControl::checkWord).
    using CheckWord = std::function<std::uint8_t(const BcMessage *, bool isData, int index)>;

    // An entry of the mode-code menu: a table index, or kReservedEntry.
    struct ModeCodeEntry
    {
        QString name;
        int data;
        bool enabled;
        bool checked;
    };
    static constexpr int kReservedEntry = -1;

    // Neither frame nor view is owned.
    MessageEditor(FrameEditor *frame, MessageEditorView *view, CheckWord checkWord);

    // The data-word values the hex editor shows (its external buffer, 64
    // words) and how many of them it shows.
    std::uint16_t *hexBuffer() { return hexBuffer_; }
    int hexCount() const { return hexCount_; }
    FrameEditor::ShownWords shownWords() { return {hexBuffer_, &hexCount_}; }
    bool filling() const { return filling_; }
    bool rawCodeMode() const { return rawCodeMode_; }
    bceditor::WordSection wordSection() const { return wordSection_; }
    int wordIndex() const { return wordIndex_; }

    // Showing ----------------------------------------------------------------
    // Shows the current message as the frame editor normalised it.
    void fillEditor();
    // The page of class cls; the wait box as the normalisation found the
    // message (shown after a terminal-to-terminal message, usable when the
    // first word counts from the response).
    void setFormatPage(gost::TransferClass cls, bool waitShownNow = false, bool waitEnabled = false);
    // The current word (index -1: none, in the command words).
    void selectWord(bceditor::WordSection section, int index);
    // The data-word area and the raw command word as the re-check's last
    // showing of a message left them.
    void showRecheckedWords(int rawMode);
    // A neighbour rule rewrote message i.
    void messageRewritten(int i);
    void checkOverlay();

    // Edits of the fields ------------------------------------------------------
    // A class chosen in cbxFormat.
    void formatChosen(gost::TransferClass cls);
    void busClicked();
    void gapEdited(qint64 v);
    void correctGap();
    void overlayClicked(bool b);
    void waitClicked(bool b);
    // An address or subaddress editor (rxRt, rxSa, txRt, txSa).
    void addressEdited(Field f, int v);
    void broadcastClicked(bool b);
    void modeSelected(int i);
    void countEdited(int n);
    void commandTextEdited(const QString &text);
    void dataCountEdited(int n);
    void dataCountAutoClicked(bool b);
    // False without a current message.
    bool dataWordsEdited();
    void dataWordClicked(std::size_t index);
    std::vector<ModeCodeEntry> modeCodeEntries() const;
    void chooseModeCode(int tableIndex);
    void controlWordChanged(std::uint32_t v);
    void wordValueChanged(std::uint32_t v);

private:
    BcMessage *currentMessage() const { return frame_->currentMessage(); }
    zor::device::wgword *currentWord() const;
    void refreshCurrent(bool propagate) { frame_->currentChanged(propagate); }
    void showFormatPage(gost::TransferClass cls);
    void convertFormat(gost::TransferClass cls);
    // The editors of one class, showing the normalised message m.
    void showClass(BcMessage *m, gost::TransferClass cls, int shownAddress);
    void showBroadcast(bool b, gost::CommandWord cw);
    void showReceiver(gost::CommandWord cw);
    void showTransmitter(gost::CommandWord cw);
    void showCount(gost::CommandWord cw);
    void showDataCount(const BcMessage *m);
    void showCommandWords();
    void showDataWords(int expected);
    // The data-word count follows the expected count while dw_cou_cb holds.
    void followExpectedCount(const BcMessage *m);
    // Tells the view the data-word area was shown, and whether its height
    // changed.
    void settleDataArea();
    void setRawCodeMode(bool raw);
    void updateGrpEnabled();
    // The frame checks' marks: of every command word, then every data word;
    // of the current word (nothing without one); of one word.
    void colourAllWords();
    void colourCurrentWord();
    void colourWord(bceditor::WordSection section, int index);
    void takeHexWords();

    FrameEditor *frame_;
    MessageEditorView *view_;
    CheckWord checkWord_;
    std::uint16_t hexBuffer_[bceditor::kMaxShownWords] = {};
    // 1: the hex editor is bound with one word before any message shows.
    int hexCount_ = 1;
    bool filling_ = false;
    bool rawCodeMode_ = false;
    bceditor::WordSection wordSection_ = bceditor::WordSection::Command;
    int wordIndex_ = -1;
    bool waitTouched_ = false;
    // cbWaitResponse shown for the current message (the page's decision,
    // also while the window is hidden), and the rows the data-word area had
    // at its last showing.
    bool waitShown_ = false;
    int dataRows_ = -1;
};

/*
 * Carries the frame's current message to the controls that edit it, and the operator's edits back.
 * fillEditor does the first: the frame editor normalises the message, showClass fills the page of
 * its class, then a word is selected and the words are coloured. The edit handlers do the second:
 * they change the message, directly or through the frame editor and its rules, refresh its row and
 * show again the controls that depend on it. The shown data words are also kept in hexBuffer_,
 * hexCount_ of them, which is handed over when the message's word count changes.
 */
#include "messageeditor.h"

#include "bc_config.h"
#include "bcwords.h"
#include "codepage.h"
#include "mode_codes.h"

#include <algorithm>

using zor::device::BcMessage;
using zor::device::wgword;
using namespace bceditor;
using Field = MessageEditorView::Field;

namespace {

// The count field as two decimal digits ("(Код: 05)").
QString countText(gost::CommandWord cw)
{
    return QStringLiteral("%1").arg(cw.count_field(), 2, 10, QLatin1Char('0'));
}

QString reservedText()
{
    return QStringLiteral("Резерв");
}

// The mode code's name, "Резерв" for a code without a table entry.
QString modeCodeName(gost::CommandWord cw)
{
    const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code());
    return mc != nullptr ? fromCp1251(mc->name_ru) : reservedText();
}

} // namespace

MessageEditorView::~MessageEditorView() = default;

const std::array<MessageEditorView::FieldName, MessageEditorView::kFieldCount> &MessageEditorView::fieldNames()
{
    // Built on the first call and kept, so the returned reference stays valid. A field added to
    // the count without a row here still compiles: the missing entries at the end are merely
    // value-initialised.
    static const std::array<FieldName, kFieldCount> names = {{
        {Field::cbxFormat, "cbxFormat"},
        {Field::selChnA, "selChnA"},
        {Field::selChnB, "selChnB"},
        {Field::edGap, "edGap"},
        {Field::cbOverlay, "cbOverlay"},
        {Field::cbWaitResponse, "cbWaitResponse"},
        {Field::rxRt, "rxRt"},
        {Field::rxSa, "rxSa"},
        {Field::txRt, "txRt"},
        {Field::txSa, "txSa"},
        {Field::grp, "grp"},
        {Field::srvModeSelect, "srvModeSelect"},
        {Field::wc, "wc"},
        {Field::wcc, "wcc"},
        {Field::cw1, "cw1"},
        {Field::cw2, "cw2"},
        {Field::srvCmd, "srvCmd"},
        {Field::dw_cou_ne, "dw_cou_ne"},
        {Field::dw_cou_cb, "dw_cou_cb"},
        {Field::xCurrentWord, "xCurrentWord"},
        {Field::wgPwEdit, "wgPwEdit"},
        {Field::codDataEdit, "codDataEdit"},
        {Field::hexEditor, "hexEditor"},
        {Field::xRxRt, "xRxRt"},
        {Field::xRxSa, "xRxSa"},
        {Field::rxFrame, "rxFrame"},
        {Field::xTxRt, "xTxRt"},
        {Field::txFrame, "txFrame"},
        {Field::srvFrame, "srvFrame"},
        {Field::wcFrame, "wcFrame"},
        {Field::cwFrame, "cwFrame"},
        {Field::dwFrame, "dwFrame"},
    }};
    return names;
}

MessageEditor::MessageEditor(FrameEditor *frame, MessageEditorView *view, CheckWord checkWord)
    : frame_(frame), view_(view), checkWord_(std::move(checkWord))
{}

// Fill ------------------------------------------------------------------------

void MessageEditor::fillEditor()
{
    // Shows the current message from scratch. The message itself may change on the way: by the
    // normalisation, by the data-word count of a known mode code, by leaving the broadcast address
    // or by losing its overlay.
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    FrameEditor::Busy busy(*frame_);
    // While this is set, formatChosen and modeSelected return at once, so putting the message's
    // own format and mode subaddress into the controls does not count as the operator's choice.
    filling_ = true;
    view_->fillBegun();
    // Taken before the normalisation: a rewrite of this message must keep
    // the rules its successor satisfied against it as it was loaded, not
    // those of whichever message was shown before.
    frame_->captureNextState();
    FrameEditor::ShownWords shown = shownWords();
    // At least one page must come back, since the last one is read with back() below.
    const FrameEditor::Showing showing = frame_->normaliseCurrent(shown);
    // Each page the message passed through is shown in turn, as it fitted
    // the window then.
    for (const FrameEditor::Showing::Page &page : showing.pages) {
        view_->setValue(Field::cbxFormat, page.cls);
        // The page comes before the values, as it decides the visibility and the ranges of the
        // controls they go into.
        setFormatPage(page.cls, page.waitShown, page.waitEnabled);
        view_->setChecked(Field::selChnA, !m->chn);
        view_->setChecked(Field::selChnB, m->chn);
        view_->setValue(Field::edGap, m->gap);
        view_->setChecked(Field::cbOverlay, m->overlay);
    }
    // The words are filled in for the last page alone: that is the class the message ended up
    // with.
    showClass(m, showing.pages.back().cls, showing.shownAddress);

    if (!m->commandwords.empty())
        selectWord(WordSection::Command, 0);
    else if (!m->datawords.empty())
        selectWord(WordSection::Data, 0);
    else
        selectWord(WordSection::Command, -1);
    // Ticked when the box is shown, enabled and the message's flag is set. A flag set in a message
    // whose box is disabled therefore shows unticked, and is not changed here.
    view_->setChecked(Field::cbWaitResponse, waitShown_ && showing.pages.back().waitEnabled && m->wait_1rt);
    // From here on controlWordChanged may tick the box by itself, until waitClicked records a
    // choice of the operator's.
    waitTouched_ = false;
    colourAllWords();
    updateGrpEnabled();
    checkOverlay();
    view_->fillEnded();
    // Taken a second time because the steps since the first may have rewritten the message; later
    // edits start from the message as it is now shown.
    frame_->captureNextState();
    filling_ = false;
}

void MessageEditor::showClass(BcMessage *m, gost::TransferClass cls, int shownAddress)
{
    switch (cls) {
    case gost::TC_BC_RT: {
        const gost::CommandWord cw = commandAt(m, 0);
        showBroadcast(isBroadcast(m), cw);
        showReceiver(cw);
        showCount(cw);
        // The words the count announces, 0 meaning 32: the bare field would
        // mark a correct 32-word message as wrong.
        showDataWords(BcMessageRules::expectedDataWords(m));
        break;
    }
    case gost::TC_RT_BC:
        // In this class the transmitter's command is the message's first word; between two
        // terminals it is the second, after the receiver's.
        showTransmitter(commandAt(m, 0));
        showCount(commandAt(m, 0));
        showDataCount(m);
        break;
    case gost::TC_RT_RT: {
        const gost::CommandWord cw1 = commandAt(m, 0);
        showBroadcast(isBroadcast(m), cw1);
        showReceiver(cw1);
        showTransmitter(commandAt(m, 1));
        showCount(cw1);
        view_->showWord(Field::cw2, commandAt(m, 1).word());
        showDataCount(m);
        break;
    }
    case gost::TC_MODE: {
        const gost::CommandWord cw = commandAt(m, 0);
        showBroadcast(isBroadcast(m), cw);
        // A shown address of 30 from the normalisation wins over the address in the word: with 30
        // given and 31 in the word, the control reads 30.
        view_->showNumber(Field::rxRt, shownAddress == 30 ? 30 : int(cw.address()));
        // Entry 1 stands for subaddress 31 and entry 0 for the other one, 0; modeSelected writes
        // them back by the same rule.
        view_->setValue(Field::srvModeSelect, cw.subaddress() == 31 ? 1 : 0);
        view_->showWord(Field::cw1, cw.word());
        const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code());
        view_->setText(Field::srvCmd, modeCodeName(cw));
        // A code without a table entry has no expected count, given as -1; a known one expects one
        // data word or none.
        showDataWords(mc == nullptr ? -1 : mc->data_word != 0 ? 1 : 0);
        // Must follow showDataWords: for a known code it sets the expected count, which can resize
        // the message's data words, and the resize is handed the buffer that showDataWords has
        // just loaded with this message's words.
        setRawCodeMode(mc == nullptr);
        break;
    }
    default:
        // With no count expected, the automatic count is unticked and disabled, and the number of
        // data words is free to edit.
        showDataWords(-1);
        break;
    }
}

void MessageEditor::showBroadcast(bool b, gost::CommandWord cw)
{
    view_->setChecked(Field::grp, b);
    const bool off = frame_->broadcastsOff();
    if (b && !off) {
        // A range of one value, set first so that 31 lies within it when it is written; the
        // control is then locked until the broadcast is switched off.
        view_->setRange(Field::rxRt, 31, 31);
        view_->setValue(Field::rxRt, 31);
        view_->setEnabled(Field::rxRt, false);
        return;
    }
    if (off) {
        // With broadcasts off, 31 is an ordinary terminal address. The value is not written in
        // this case; the callers that show an address do it themselves.
        view_->setRange(Field::rxRt, 0, 31);
    } else {
        // The re-check keeps a terminal at the broadcast address.
        const bool keep31 = frame_->renormalizing() && cw.address() == gost::kBroadcastAddress;
        view_->setRange(Field::rxRt, 0, keep31 ? 31 : 30);
        view_->setValue(Field::rxRt, int(cw.address()));
    }
    view_->setEnabled(Field::rxRt, true);
}

void MessageEditor::showReceiver(gost::CommandWord cw)
{
    view_->showNumber(Field::rxRt, int(cw.address()));
    view_->showNumber(Field::rxSa, int(cw.subaddress()));
}

void MessageEditor::showTransmitter(gost::CommandWord cw)
{
    // setFormatPage ends the range at 30 while broadcasts are on. A transmitter that nevertheless
    // holds address 31 needs the wider range to be shown as it is.
    if (cw.address() == gost::kBroadcastAddress)
        view_->setRange(Field::txRt, 0, 31);
    view_->showNumber(Field::txRt, int(cw.address()));
    view_->showNumber(Field::txSa, int(cw.subaddress()));
}

void MessageEditor::showCount(gost::CommandWord cw)
{
    view_->setValue(Field::wc, int(cw.word_count()));
    // The digits come from the bare field, so a command for 32 words, whose field is 0, reads 00
    // here.
    view_->setText(Field::wcc, countText(cw));
    view_->showWord(Field::cw1, cw.word());
}

// The data-word count of the classes whose data words are the terminal's.
void MessageEditor::showDataCount(const BcMessage *m)
{
    const int n = int(m->datawords.size());
    view_->setValue(Field::dw_cou_ne, n);
    // Compares the message's word count with the number of words in the buffer: where they agree
    // the automatic count is ticked and the number locked, where they differ the number can be
    // edited.
    view_->setChecked(Field::dw_cou_cb, n == hexCount_);
    view_->setEnabled(Field::dw_cou_ne, n != hexCount_);
}

// Format page -----------------------------------------------------------------

void MessageEditor::setFormatPage(gost::TransferClass cls, bool waitShownNow, bool waitEnabled)
{
    const bool bcBrcstDis = frame_->broadcastsOff();
    const bool mcDis = frame_->modeCommandsOff();
    // Hides the wait box among others, so the box's own visibility has to be set after this call.
    showFormatPage(cls);
    view_->setVisible(Field::grp, !bcBrcstDis);
    // Stays false without a message, and the box then stays hidden.
    waitShown_ = false;
    if (currentMessage() != nullptr) {
        waitShown_ = waitShownNow;
        view_->setVisible(Field::cbWaitResponse, waitShown_);
        view_->setEnabled(Field::cbWaitResponse, waitEnabled);
    }
    view_->pageShown();
    // Address 31 means broadcast while broadcasts are on, so a terminal can then be given 0 to 30.
    const int rtMax = bcBrcstDis ? 31 : 30;
    view_->setRange(Field::rxRt, 0, rtMax);
    view_->setRange(Field::txRt, 0, rtMax);
    // Subaddresses 0 and 31 mark a mode command, so they are left out unless mode commands are
    // off: 1 to 30 with them, 0 to 31 without.
    view_->setRange(Field::rxSa, mcDis ? 0 : 1, mcDis ? 31 : 30);
    view_->setRange(Field::txSa, mcDis ? 0 : 1, mcDis ? 31 : 30);
    view_->setRange(Field::wc, 1, 32);
    view_->setRange(Field::dw_cou_ne, 0, 62);
}

void MessageEditor::showFormatPage(gost::TransferClass cls)
{
    // Hidden first, so that -1 in the table means hidden for cw2, which is in this list, and
    // unchanged for rxSa, xRxSa and dw_cou_cb, which are not.
    for (Field f : {Field::xRxRt, Field::rxFrame, Field::xTxRt, Field::txFrame, Field::srvFrame, Field::wcFrame,
                    Field::cwFrame, Field::cw2, Field::dwFrame, Field::cbWaitResponse})
        view_->setVisible(f, false);
    // The class value is used as the row number, so the rows must keep the order of the class
    // values, 0 to 4. A value out of range takes row 0.
    const int k = cls >= gost::TC_NONE && cls <= gost::TC_MODE ? int(cls) : 0;
    // Per class, in the order of `parts`: 1 shown, 0 hidden, -1 untouched.
    static const Field parts[12] = {Field::xRxRt,   Field::rxSa,    Field::xRxSa,    Field::rxFrame,
                                    Field::xTxRt,   Field::txFrame, Field::srvFrame, Field::wcFrame,
                                    Field::cwFrame, Field::cw2,     Field::dwFrame,  Field::dw_cou_cb};
    // For example, row 3, between two terminals, shows the receiver, the transmitter and the
    // second command word, hides the mode and data frames and leaves dw_cou_cb as it was. Row 4,
    // mode commands, shows the receiver's frame without its subaddress.
    static const int page[5][12] = {
        {0, -1, -1, 0, 0, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1},
        {0, -1, -1, 0, 0, 1, 0, 1, 1, 0, 0, -1}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, -1},
        {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1},
    };
    for (int part = 0; part < 12; ++part) {
        if (page[k][part] >= 0)
            view_->setVisible(parts[part], page[k][part] == 1);
    }
}

// Class change ------------------------------------------------------------------

void MessageEditor::formatChosen(gost::TransferClass cls)
{
    if (filling_)
        return;
    FrameEditor::Busy busy(*frame_);
    if (cls == gost::TC_MODE && frame_->modeCommandsOff()) {
        view_->showModeCommandsRefused();
        // The control already stands at the refused class; filling the editor again puts it back
        // to the message's own.
        if (currentMessage() != nullptr)
            fillEditor();
        return;
    }
    if (currentMessage() == nullptr) {
        // Without a message the page is switched and nothing else, so the operator sees the
        // controls of the chosen class.
        setFormatPage(cls);
        selectWord(WordSection::Command, -1);
        return;
    }
    convertFormat(cls);
    // Runs whether or not the conversion was made, so the controls end up showing the class the
    // message really has.
    fillEditor();
}

void MessageEditor::convertFormat(gost::TransferClass cls)
{
    BcMessage *m = currentMessage();
    // The last argument asks for subaddress 31, taken from the control as it stands, since the
    // message may not be a mode command yet.
    if (m == nullptr || !frame_->rules().convert(m, cls, view_->index(Field::srvModeSelect) == 1))
        return;
    if (cls == gost::TC_MODE)
        setRawCodeMode(false);
    updateGrpEnabled();
    // The words may have been replaced, so the old selection is dropped; formatChosen fills the
    // editor next, which selects the first word again.
    selectWord(WordSection::Command, -1);
    refreshCurrent(true);
}

// Words -----------------------------------------------------------------------

void MessageEditor::showCommandWords()
{
    const BcMessage *m = currentMessage();
    const auto word = [m](std::size_t k) {
        // A word the message does not have reads as 0, so the fields can be shown for a message
        // without words.
        return std::uint16_t(m != nullptr && m->commandwords.size() > k ? m->commandwords[k].co_da : 0);
    };
    view_->showWord(Field::cw1, word(0));
    if (view_->isShown(Field::cw2))
        view_->showWord(Field::cw2, word(1));
    // The value control shows the same word as cw1 or cw2 when a command word is selected, and has
    // to follow it.
    if (wordSection_ == WordSection::Command) {
        if (const wgword *w = currentWord())
            view_->setValue(Field::codDataEdit, w->co_da);
    }
}

void MessageEditor::showDataWords(int expected)
{
    const BcMessage *m = currentMessage();
    const std::size_t words = m != nullptr ? m->datawords.size() : 0;
    // The editor's buffer holds 64 words; words beyond (a file may hold
    // more) are neither shown nor written back, and stay as they are.
    const int shown = int(std::min<std::size_t>(words, kMaxShownWords));
    for (int i = 0; i < shown; ++i)
        hexBuffer_[i] = std::uint16_t(m->datawords[std::size_t(i)].co_da & bcword::WORD_MASK);
    hexCount_ = shown;
    view_->setDataWords(hexCount_);
    // With 4 words expected and 4 present the box is ticked and the number locked; with 3 present
    // it is unticked and the number can be edited. An expected -1 matches no count.
    view_->setChecked(Field::dw_cou_cb, expected == hexCount_);
    view_->setEnabled(Field::dw_cou_cb, expected != -1);
    view_->setEnabled(Field::dw_cou_ne, !view_->isChecked(Field::dw_cou_cb));
    view_->setValue(Field::dw_cou_ne, hexCount_);
    settleDataArea();
}

void MessageEditor::settleDataArea()
{
    // Four words to a row, rounded up: 5 words give (5 + 3) / 4 = 2 rows. The view is told whether
    // the number of rows changed.
    const int rows = hexCount_ > 0 ? (hexCount_ + 3) / 4 : 0;
    const bool resized = rows != dataRows_;
    dataRows_ = rows;
    view_->dataAreaShown(resized);
}

void MessageEditor::showRecheckedWords(int rawMode)
{
    // The current message's showing then sets what its page shows.
    view_->setDataWords(hexCount_);
    dataRows_ = hexCount_ > 0 ? (hexCount_ + 3) / 4 : 0;
    // Negative leaves the raw mode as it is, 0 ends it, a positive value starts it. Unlike
    // setRawCodeMode this does not apply the expected count, so the message's data words stay
    // untouched.
    if (rawMode >= 0) {
        rawCodeMode_ = rawMode != 0;
        view_->setReadOnly(Field::cw1, !rawCodeMode_);
        view_->setChecked(Field::dw_cou_cb, !rawCodeMode_);
        view_->setEnabled(Field::dw_cou_ne, rawCodeMode_);
    }
}

void MessageEditor::messageRewritten(int i)
{
    if (i != frame_->current())
        return;
    // Selecting the same word again reloads its controls from the rewritten message, and drops the
    // selection if the word is no longer there.
    selectWord(wordSection_, wordIndex_);
    view_->setValue(Field::edGap, frame_->message(i)->gap);
}

void MessageEditor::setRawCodeMode(bool raw)
{
    // In raw mode the command word is typed by hand and the data-word count is free. Leaving it,
    // even when it was not on, ticks the automatic count and sets the expected number, which may
    // add or remove data words of the message.
    rawCodeMode_ = raw;
    view_->setReadOnly(Field::cw1, !raw);
    view_->setChecked(Field::dw_cou_cb, !raw);
    dataCountAutoClicked(!raw);
}

void MessageEditor::updateGrpEnabled()
{
    if (frame_->broadcastsOff()) {
        view_->setEnabled(Field::grp, false);
        return;
    }
    BcMessage *m = currentMessage();
    const BcMessageRules r = frame_->rules();
    view_->setEnabled(Field::grp, r.broadcastAllowed(m));
    // True asks for the command words and the row to be shown again, as the rules have then taken
    // the message off the broadcast address.
    if (r.leaveBroadcastAddress(m)) {
        showCommandWords();
        refreshCurrent(true);
    }
}

wgword *MessageEditor::currentWord() const
{
    // The pointer leads into the message's own vector: a change in the number of words may
    // invalidate it, so it is fetched anew after such a change and not kept. Null without a
    // message, without a selection, or for an index past the end.
    BcMessage *m = currentMessage();
    if (m == nullptr || wordIndex_ < 0)
        return nullptr;
    std::vector<wgword> &words = wordSection_ == WordSection::Data ? m->datawords : m->commandwords;
    return std::size_t(wordIndex_) < words.size() ? &words[std::size_t(wordIndex_)] : nullptr;
}

void MessageEditor::selectWord(WordSection section, int index)
{
    const BcMessage *m = currentMessage();
    if (m == nullptr)
        index = -1;
    // An index past the end counts as no selection, so callers may pass the old index after the
    // message has changed.
    if (index >= 0) {
        const std::size_t size = section == WordSection::Data ? m->datawords.size() : m->commandwords.size();
        if (std::size_t(index) >= size)
            index = -1;
    }
    // No selection is stored as the command section with index -1, so the data section goes with
    // an existing word at the time of selection.
    if (index < 0)
        section = WordSection::Command;
    wordSection_ = section;
    wordIndex_ = index;
    const wgword *w = currentWord();
    view_->setEnabled(Field::wgPwEdit, w != nullptr);
    view_->setEnabled(Field::codDataEdit, w != nullptr);
    if (w != nullptr) {
        view_->setValue(Field::wgPwEdit, w->wg_pw);
        view_->setValue(Field::codDataEdit, w->co_da);
    }
    const QString command = QStringLiteral("Командное слово");
    // Data words are numbered from 0. A command word gets its number when the message has two or
    // more; a single one is named without it.
    if (section == WordSection::Data)
        view_->setText(Field::xCurrentWord, QStringLiteral("Слово данных %1").arg(index));
    else if (m != nullptr && m->commandwords.size() >= 2 && index >= 0)
        view_->setText(Field::xCurrentWord, command + QLatin1Char(' ') + QString::number(index));
    else
        view_->setText(Field::xCurrentWord, command);
}

void MessageEditor::colourWord(WordSection section, int index)
{
    const BcMessage *m = currentMessage();
    if (m == nullptr || index < 0)
        return;
    if (section == WordSection::Data) {
        // Data words past the buffer are not on the screen and get no mark.
        if (index < hexCount_)
            view_->markWord(Field::hexEditor, index, checkWord_(m, true, index) != 0);
    } else if (index <= 1) {
        // A missing second command word counts as good, which clears a mark that the previous
        // message left on cw2.
        const bool bad = std::size_t(index) < m->commandwords.size() && checkWord_(m, false, index) != 0;
        view_->markWord(index == 0 ? Field::cw1 : Field::cw2, index, bad);
    }
}

void MessageEditor::colourAllWords()
{
    if (currentMessage() == nullptr)
        return;
    for (int k = 0; k < 2; ++k)
        colourWord(WordSection::Command, k);
    for (int k = 0; k < hexCount_; ++k)
        colourWord(WordSection::Data, k);
    // Once, after the marks are set, and not per word.
    view_->repaintDataWords();
}

void MessageEditor::colourCurrentWord()
{
    if (currentMessage() == nullptr || wordIndex_ < 0)
        return;
    colourWord(wordSection_, wordIndex_);
    view_->repaintDataWords();
}

void MessageEditor::takeHexWords()
{
    // At least one word is taken, even when the view reports word 0.
    const int n = std::max(1, view_->clickedWord());
    if (frame_->takeClickedWords(hexBuffer_, hexCount_, n)) {
        refreshCurrent(true);
        if (wordSection_ == WordSection::Data)
            if (const wgword *w = currentWord())
                view_->setValue(Field::codDataEdit, w->co_da);
    }
}

void MessageEditor::checkOverlay()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const bool allowed = BcMessageRules::overlayAllowed(frame_->messages(), frame_->current());
    view_->setEnabled(Field::cbOverlay, allowed);
    // The box is looked at as well as the message, as either may still show an overlay that is no
    // longer allowed. If neither does, the row is not refreshed.
    if (!allowed && (m->overlay || view_->isChecked(Field::cbOverlay))) {
        m->overlay = false;
        view_->setChecked(Field::cbOverlay, false);
        refreshCurrent(true);
    }
}

// Bus, gap, overlay, wait -------------------------------------------------------------

void MessageEditor::busClicked()
{
    // When the frame editor reports no change of bus, the words, the overlay and the row are left
    // alone.
    if (currentMessage() == nullptr || !frame_->setBus(view_->isChecked(Field::selChnB)))
        return;
    if (const wgword *w = currentWord())
        view_->setValue(Field::wgPwEdit, w->wg_pw);
    refreshCurrent(true);
    // The message's own overlay is settled before the chain of overlays from it is cleared.
    checkOverlay();
    frame_->clearOverlayChain(frame_->current());
    colourAllWords();
}

void MessageEditor::gapEdited(qint64 v)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    frame_->setGap(std::uint32_t(v));
    // The gap edit can reach the control word of the message's first word, so the control is
    // reloaded if that word is the selected one.
    if (wgword *first = m->first_word(); first != nullptr && first == currentWord())
        view_->setValue(Field::wgPwEdit, first->wg_pw);
    refreshCurrent(false);
}

void MessageEditor::correctGap()
{
    if (currentMessage() == nullptr)
        return;
    frame_->correctTiming(frame_->current());
    refreshCurrent(true);
    fillEditor();
}

void MessageEditor::overlayClicked(bool b)
{
    if (currentMessage() == nullptr)
        return;
    if (!frame_->setOverlay(b)) {
        // The overlay was refused: the box, already ticked by the click, is put back.
        view_->setChecked(Field::cbOverlay, false);
        return;
    }
    // Corrects the timing for the new overlay state and fills the editor again, so the gap shown
    // is the corrected one.
    correctGap();
    refreshCurrent(true);
}

void MessageEditor::waitClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    m->wait_1rt = b;
    // Keeps controlWordChanged from ticking the box over the operator's choice until the editor is
    // next filled.
    waitTouched_ = true;
    refreshCurrent(true);
}

// Address, subaddress, count -------------------------------------------------------------

void MessageEditor::addressEdited(Field f, int v)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const bool tx = f == Field::txRt || f == Field::txSa;
    // The transmitter has the second command word only between two terminals. In a transfer from a
    // terminal to the controller the same controls edit word 0.
    const std::size_t k = view_->index(Field::cbxFormat) == gost::TC_RT_RT && tx ? 1 : 0;
    if (k >= m->commandwords.size())
        return;
    gost::CommandWord cw = commandAt(m, k);
    if (f == Field::rxSa || f == Field::txSa)
        cw = withSubaddress(cw, unsigned(v));
    else
        cw = withAddress(cw, unsigned(v));
    writeCommand(m, k, cw);
    showCommandWords();
    refreshCurrent(false);
    colourAllWords();
}

void MessageEditor::broadcastClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    const bool written = frame_->setBroadcast(m, b);
    // Shown even if nothing was written, so the address control's range and lock match the box.
    showBroadcast(b, commandAt(m, 0));
    if (!written)
        return;
    showCommandWords();
    refreshCurrent(true);
}

void MessageEditor::modeSelected(int i)
{
    if (filling_)
        return;
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    // Both values mark a mode command, so the choice moves the word between the two subaddresses
    // without changing the class.
    writeCommand(m, 0, withSubaddress(commandAt(m, 0), i != 0 ? 31 : 0));
    refreshCurrent(true);
    showCommandWords();
}

void MessageEditor::followExpectedCount(const BcMessage *m)
{
    // An unticked box means the operator sets the number of data words, which then must not follow
    // the command.
    if (!view_->isChecked(Field::dw_cou_cb))
        return;
    const int k = BcMessageRules::expectedDataWords(m);
    view_->setValue(Field::dw_cou_ne, k);
    // Returns at once if the message already has that many words, so it does not matter if setting
    // the control has reported the change too.
    dataCountEdited(k);
}

void MessageEditor::countEdited(int n)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    BcMessageRules::setCount(m, n);
    refreshCurrent(true);
    showCommandWords();
    view_->setText(Field::wcc, countText(commandAt(m, 0)));
    // With the box ticked, going from 5 to 6 words in a message to a terminal also gives the
    // message a sixth data word.
    followExpectedCount(m);
    colourAllWords();
}

void MessageEditor::commandTextEdited(const QString &text)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    bool ok = false;
    // Read as hexadecimal and cut to 16 bits: "1F" gives 31, "12345" gives 0x2345. Empty or
    // unreadable text gives 0.
    std::uint16_t v = std::uint16_t(text.toUInt(&ok, 16));
    if (!ok)
        v = 0;
    BcMessageRules::setRawCommand(m, v);
    refreshCurrent(true);
    showCommandWords();
    colourAllWords();
}

// Data-word count and values -------------------------------------------------------------

void MessageEditor::dataCountEdited(int n)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    // A negative number becomes 0, and more than the buffer holds becomes its size.
    n = std::clamp(n, 0, int(kMaxShownWords));
    const std::size_t size = m->datawords.size();
    if (std::size_t(n) == size)
        return;
    hexCount_ = n;
    view_->setDataWords(n);
    BcMessageRules::resizeDataWords(m, std::size_t(n), hexBuffer_);
    // The selected data word may be among those removed, so the last command word is selected
    // instead; without command words the index is -1 and nothing is selected.
    if (std::size_t(n) < size)
        selectWord(WordSection::Command, int(m->commandwords.size()) - 1);
    refreshCurrent(true);
    colourAllWords();
    settleDataArea();
}

void MessageEditor::dataCountAutoClicked(bool b)
{
    // The number is locked while it is automatic, and set to the expected one at once.
    view_->setEnabled(Field::dw_cou_ne, !b);
    if (!b)
        return;
    const int k = BcMessageRules::expectedDataWords(currentMessage());
    view_->setValue(Field::dw_cou_ne, k);
    dataCountEdited(k);
}

bool MessageEditor::dataWordsEdited()
{
    if (currentMessage() == nullptr)
        return false;
    // Writes the edited buffer into the message; the value control is then reloaded, as the
    // selected word may be one of those edited.
    frame_->takeShownWords(hexBuffer_, hexCount_);
    refreshCurrent(false);
    if (wordSection_ == WordSection::Data)
        if (const wgword *w = currentWord())
            view_->setValue(Field::codDataEdit, w->co_da);
    colourAllWords();
    return true;
}

void MessageEditor::dataWordClicked(std::size_t index)
{
    // A click past the message's last word, say word 10 of 4, ends up as no selection in
    // selectWord.
    selectWord(WordSection::Data, int(std::min<std::size_t>(index, kMaxShownWords)));
    takeHexWords();
}

// Mode codes ------------------------------------------------------------------------------

std::vector<MessageEditor::ModeCodeEntry> MessageEditor::modeCodeEntries() const
{
    const BcMessage *m = currentMessage();
    // Without a command word the code is -1, which matches no table entry, so the reserved entry
    // is the ticked one.
    const int code = m != nullptr && !m->commandwords.empty() ? int(commandAt(m, 0).mode_code()) : -1;
    const bool broadcast = view_->isChecked(Field::grp);
    std::vector<ModeCodeEntry> entries;
    bool anyChecked = false;
    for (std::size_t i = 0; i < gost::kModeCodeCount; ++i) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[i];
        // Under a broadcast, codes that do not allow it are listed but cannot be chosen.
        entries.push_back({fromCp1251(e.name_ru), int(i), e.broadcast != 0 || !broadcast, e.code == code});
        anyChecked |= e.code == code;
    }
    entries.push_back({reservedText(), kReservedEntry, true, !anyChecked});
    return entries;
}

void MessageEditor::chooseModeCode(int tableIndex)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    // An index outside the table, the reserved entry's included, takes the other branch: raw mode
    // is switched on and the focus moves to cw1 for typing the code.
    if (tableIndex >= 0 && tableIndex < int(gost::kModeCodeCount)) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[tableIndex];
        frame_->rules().chooseModeCode(m, tableIndex);
        showCommandWords();
        followExpectedCount(m);
        setRawCodeMode(false);
        refreshCurrent(true);
        view_->setText(Field::srvCmd, fromCp1251(e.name_ru));
    } else {
        view_->setText(Field::srvCmd, reservedText());
        frame_->rules().chooseModeCode(m, tableIndex);
        showCommandWords();
        refreshCurrent(true);
        setRawCodeMode(true);
        view_->setFocus(Field::cw1);
    }
    updateGrpEnabled();
    colourAllWords();
}

// The current word's controls ----------------------------------------------------------------

void MessageEditor::controlWordChanged(std::uint32_t v)
{
    BcMessage *m = currentMessage();
    wgword *w = currentWord();
    if (m == nullptr || w == nullptr)
        return;
    // Kept because setControlWord changes the word: the test below needs to know whether the
    // external pulse bit was newly set.
    const std::uint32_t old = w->wg_pw;
    if (!frame_->setControlWord(w, v, waitTouched_)) {
        refreshCurrent(true);
    } else {
        // Counted from the external pulse: the editor shows the pause gone.
        if ((v & bcword::COU_ESYNC) != 0 && (old & bcword::COU_ESYNC) == 0)
            view_->setValue(Field::wgPwEdit, w->wg_pw);
        view_->setValue(Field::edGap, m->gap);
        const bool aact = (w->wg_pw & bcword::COU_AACT) != 0;
        // Waiting can be chosen while the word has this bit; the box is then ticked by itself
        // unless the operator has clicked it.
        view_->setEnabled(Field::cbWaitResponse, aact);
        if (aact && !waitTouched_)
            view_->setChecked(Field::cbWaitResponse, true);
        refreshCurrent(false);
    }
    colourCurrentWord();
}

void MessageEditor::wordValueChanged(std::uint32_t v)
{
    BcMessage *m = currentMessage();
    wgword *w = currentWord();
    if (m == nullptr || w == nullptr)
        return;
    if (wordSection_ == WordSection::Data) {
        // The message takes the value whole, while the buffer takes its 16 data bits; a word past
        // the buffer has no place on the screen to update.
        w->co_da = v;
        if (wordIndex_ < hexCount_) {
            hexBuffer_[wordIndex_] = std::uint16_t(v & bcword::WORD_MASK);
            view_->repaintDataWords();
        }
    } else {
        // Taken before the value is stored, to tell a change of the count from any other. It is
        // read from word 0, so editing the second command word leaves it equal.
        const unsigned oldCount = commandAt(m, 0).count_field();
        w->co_da = v;
        showCommandWords();
        const gost::CommandWord cw1 = commandAt(m, 0);
        const gost::TransferClass cls = classOf(m);
        if (cls == gost::TC_RT_RT && m->commandwords.size() > 1) {
            const gost::CommandWord cw2 = commandAt(m, 1);
            view_->showNumber(Field::txRt, int(cw2.address()));
            view_->showNumber(Field::txSa, int(cw2.subaddress()));
        }
        if (cls == gost::TC_MODE) {
            view_->setText(Field::srvCmd, modeCodeName(cw1));
            setRawCodeMode(gost::find_mode_code(cw1.mode_code()) == nullptr);
        } else {
            showReceiver(cw1);
            view_->setValue(Field::wc, int(cw1.word_count()));
            view_->setText(Field::wcc, countText(cw1));
            // One command word serves both directions here, so its address goes into the
            // transmitter's controls as well as the receiver's; the page shows the pair that fits
            // the class.
            if (cls != gost::TC_RT_RT) {
                view_->showNumber(Field::txRt, int(cw1.address()));
                view_->showNumber(Field::txSa, int(cw1.subaddress()));
            }
            // In these formats the controller sends the data words, so they follow the count: from
            // 4 to 6 with the box ticked, two words are added. In the others they are the
            // terminal's.
            const bool toTerminal = m->format == gost::MF_BC_RT || m->format == gost::MF_BRCST_BC_RT;
            if (cw1.count_field() != oldCount && toTerminal)
                followExpectedCount(m);
        }
    }
    refreshCurrent(false);
    colourCurrentWord();
}

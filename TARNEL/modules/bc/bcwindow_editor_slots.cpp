// The message editor's slots: every edit of the operator written back into
// the current message at once.
#include "bcwindow.h"
#include "bcwindow_editor_words.h"

#include "bc_config.h"
#include "bccontrol.h"
#include "bcwindowform.h"
#include "bcwords.h"
#include "codepage.h"
#include "fieldtexts.h"
#include "framemodel.h"
#include "mode_codes.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

using zor::device::BcMessage;
using zor::device::wgword;
using namespace bceditor;

namespace {

// Lies outside the table's indexes, so chooseModeCode takes its reserved branch for it. It must
// also differ from the -2 that srvCmd_bCkicked uses for a menu closed without a choice.
constexpr int kReservedEntry = -1;

} // namespace

// Class ---------------------------------------------------------------------------

void BcWindow::msg_format_changed(int cls)
{
    // A class set while the editor is being filled is no edit of the operator; converting here
    // would rewrite the message being shown.
    if (filling)
        return;
    // Held until the slot returns, so it also spans the message box below, whose exec runs a
    // nested event loop.
    EditorScope scope(busyDepth);
    if (cls == gost::TC_MODE && editor->modeCommandsOff()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Команды управления запрещены"),
                              QMessageBox::Ok);
        // The combo box already shows the refused class, while the message is still unconverted:
        // filling from it brings the editor back to what the message holds.
        if (currentMessage() != nullptr)
            fillEditor();
        return;
    }
    // Without a message there is nothing to convert, and only the form's page follows the chosen
    // class.
    if (currentMessage() == nullptr) {
        setFormatPage(cls);
        selectWord(0, -1);
        return;
    }
    convertFormat(cls);
    fillEditor();
}

// Bus, gap, overlay, wait -------------------------------------------------------------

void BcWindow::selChnClicked(bool)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || !editor->setBus(ui->selChnB->isChecked()))
        return;
    // The current word's control word is shown again after the bus change, so that the
    // control-word editor does not keep the earlier value.
    if (const wgword *w = currentWord())
        ui->wgPwEdit->setValue(w->wg_pw);
    refreshCurrent(true);
    checkOverlay();
    editor->clearOverlayChain(currentIndex());
    colourWords(-2, 0);
}

void BcWindow::edGapEdited(qlonglong v)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    editor->setGap(std::uint32_t(v));
    // The control-word editor is reloaded only when the message's first word is the current one;
    // with another word selected it shows a word this reload does not concern.
    if (wgword *first = m->first_word(); first != nullptr && first == currentWord())
        ui->wgPwEdit->setValue(first->wg_pw);
    refreshCurrent(false);
}

// Also called by cbOverlayClicked, so the argument carries nothing. The whole editor is filled
// again because the correction is made in the message, not in the fields.
void BcWindow::correctGap(bool)
{
    if (currentMessage() == nullptr)
        return;
    editor->correctTiming(currentIndex());
    refreshCurrent(true);
    fillEditor();
}

void BcWindow::cbOverlayClicked(bool b)
{
    if (currentMessage() == nullptr)
        return;
    // The click has already changed the box, so a refusal has to clear it by hand; the timing is
    // then left alone.
    if (!editor->setOverlay(b)) {
        ui->cbOverlay->setChecked(false);
        return;
    }
    correctGap(true);
    refreshCurrent(true);
}

void BcWindow::cbWaitResponseClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    m->wait_1rt = b;
    // From here on the choice is the operator's: wgPwChanged stops ticking the box by itself and
    // passes this flag on to setControlWord.
    waitTouched = true;
    refreshCurrent(true);
}

// Address, subaddress, count -------------------------------------------------------------

void BcWindow::RtSaEdited(int v)
{
    BcMessage *m = currentMessage();
    QObject *s = sender();
    if (m == nullptr)
        return;
    const bool tx = s == ui->txRt || s == ui->txSa;
    // Only a terminal-to-terminal message has a second command word for the transmitter. There an
    // edit of txRt or txSa goes to word 1 and one of rxRt or rxSa to word 0; in the other classes
    // all four fields edit word 0.
    const std::size_t k = ui->cbxFormat->currentIndex() == gost::TC_RT_RT && tx ? 1 : 0;
    if (k >= m->commandwords.size())
        return;
    // The word is read, changed in one field and written back, so the parts of the command not
    // being edited keep their values.
    gost::CommandWord cw = commandAt(m, k);
    if (s == ui->rxSa || s == ui->txSa)
        cw = withSubaddress(cw, unsigned(v));
    else
        cw = withAddress(cw, unsigned(v));
    writeCommand(m, k, cw);
    showCommandWords();
    refreshCurrent(false);
    colourWords(-2, 0);
}

void BcWindow::grpClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    const bool written = editor->setBroadcast(m, b);
    // Shown before the result is looked at, so the form follows the box even when the message was
    // not rewritten.
    showBroadcast(b, commandAt(m, 0));
    if (!written)
        return;
    showCommandWords();
    refreshCurrent(true);
}

void BcWindow::servModeSelected(int i)
{
    if (filling)
        return;
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    // Subaddresses 0 and 31 both mark a mode command: the first entry gives 0, another gives 31.
    writeCommand(m, 0, withSubaddress(commandAt(m, 0), i != 0 ? 31 : 0));
    refreshCurrent(true);
    showCommandWords();
}

void BcWindow::wcEdited(int n)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    BcMessageRules::setCount(m, n);
    refreshCurrent(true);
    showCommandWords();
    ui->wcc->setText(countText(commandAt(m, 0)));
    // With the automatic count on, the data words follow the command's count. The slot is called
    // directly after the field is set; should it run twice for one value, the second run finds the
    // size already equal and returns.
    if (ui->dw_cou_cb->isChecked()) {
        const int k = expectedDataWords(m);
        ui->dw_cou_ne->setValue(k);
        dw_cou_neEdited(k);
    }
    colourWords(-2, 0);
}

void BcWindow::cmdWordEdited(const QString &text)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    bool ok = false;
    // Read as hexadecimal and cut to 16 bits, so "12345" gives 0x2345. Text that does not parse,
    // an emptied field included, writes the word 0.
    std::uint16_t v = std::uint16_t(text.toUInt(&ok, 16));
    if (!ok)
        v = 0;
    BcMessageRules::setRawCommand(m, v);
    refreshCurrent(true);
    showCommandWords();
    colourWords(-2, 0);
}

// Data-word count and values -------------------------------------------------------------

void BcWindow::dw_cou_neEdited(int n)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    n = std::clamp(n, 0, int(kMaxShownWords));
    const std::size_t size = m->datawords.size();
    // An unchanged count ends here, which makes repeated calls from the other slots harmless.
    if (std::size_t(n) == size)
        return;
    // The widget's length, hexCount and the message's data words change together: codDataChanged
    // and hexEditingFinished use hexCount as the number of valid words in hexBuffer.
    ui->hexEditor->setBuffer(hexBuffer, uint(n));
    hexCount = n;
    ui->hexEditor->setVisible(n > 0);
    BcMessageRules::resizeDataWords(m, std::size_t(n), hexBuffer);
    // Shrinking may remove the current data word, so the selection moves to the last command word:
    // index 1 when there are two. Growing keeps the selection.
    if (std::size_t(n) < size)
        selectWord(0, int(m->commandwords.size()) - 1);
    refreshCurrent(true);
    colourWords(-2, 0);
    settleDataArea();
}

void BcWindow::dw_cou_cbClicked(bool b)
{
    ui->dw_cou_ne->setEnabled(!b);
    // Unticking only frees the field for typing; the present count stays until it is edited.
    if (!b)
        return;
    const int k = expectedDataWords(currentMessage());
    ui->dw_cou_ne->setValue(k);
    dw_cou_neEdited(k);
}

void BcWindow::hexEditingFinished()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    // The typed words reach the message first, since the word editor below is reloaded from the
    // message and not from the buffer.
    editor->takeShownWords(hexBuffer, hexCount);
    refreshCurrent(false);
    if (wordSection == 1)
        if (const wgword *w = currentWord())
            ui->codDataEdit->setValue(w->co_da);
    ui->hexEditor->setModified(false);
    colourWords(-2, 0);
}

void BcWindow::hexWordClick(size_t word_idx, int, int)
{
    // Section 1 is the data words and section 0 the command words.
    selectWord(1, int(std::min<size_t>(word_idx, size_t(kMaxShownWords))));
    takeHexWords();
}

// Mode-code menu ---------------------------------------------------------------------------

QMenu *BcWindow::modeCodeMenu()
{
    // The caller deletes the menu after use; the window is its parent only as long as it lives.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("modeCodeMenu"));
    const BcMessage *m = currentMessage();
    const int code = m != nullptr && !m->commandwords.empty() ? int(commandAt(m, 0).mode_code()) : -1;
    bool anyChecked = false;
    for (std::size_t i = 0; i < gost::MODE_CODE_COUNT; ++i) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[i];
        QAction *a = menu->addAction(fromCp1251(e.name_ru));
        // The action carries the table index, not the mode code, because chooseModeCode looks its
        // entry up by index.
        a->setData(int(i));
        a->setCheckable(true);
        // While broadcast is ticked, codes the table does not allow for broadcast stay visible but
        // cannot be chosen.
        a->setEnabled(e.broadcast != 0 || !ui->grp->isChecked());
        if (e.code == code) {
            a->setChecked(true);
            anyChecked = true;
        }
    }
    QAction *reserved = menu->addAction(reservedText());
    reserved->setData(kReservedEntry);
    reserved->setCheckable(true);
    // Checked when no table entry has the message's code, so a code without a name still shows as
    // a choice.
    reserved->setChecked(!anyChecked);
    return menu;
}

void BcWindow::srvCmd_bCkicked(bool)
{
    if (currentMessage() == nullptr)
        return;
    EditorScope scope(busyDepth);
    QMenu *menu = modeCodeMenu();
    QAction *chosen = menu->exec(ui->srvCmd_b->mapToGlobal(ui->srvCmd_b->rect().bottomLeft()));
    // Read before the menu is deleted, because the chosen action belongs to the menu and goes with
    // it.
    const int entry = chosen != nullptr ? chosen->data().toInt() : -2;
    delete menu;
    if (entry != -2)
        chooseModeCode(entry);
}

void BcWindow::chooseModeCode(int tableIndex)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
    // A named code is shown by its name with raw entry off, and the automatic data count follows
    // it. Any other index means the reserved entry: the data count is left alone, raw entry is
    // switched on and the focus goes to the first command word, where the code can be typed.
    if (tableIndex >= 0 && tableIndex < int(gost::MODE_CODE_COUNT)) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[tableIndex];
        rules().chooseModeCode(m, tableIndex);
        showCommandWords();
        if (ui->dw_cou_cb->isChecked()) {
            const int k = expectedDataWords(m);
            ui->dw_cou_ne->setValue(k);
            dw_cou_neEdited(k);
        }
        setRawCodeMode(false);
        refreshCurrent(true);
        ui->srvCmd->setPlainText(fromCp1251(e.name_ru));
    } else {
        ui->srvCmd->setPlainText(reservedText());
        rules().chooseModeCode(m, tableIndex);
        showCommandWords();
        refreshCurrent(true);
        setRawCodeMode(true);
        ui->cw1->setFocus();
    }
    updateGrpEnabled();
    colourWords(-2, 0);
}

// Current word and its controls ----------------------------------------------------------------

void BcWindow::focusChanged(QWidget *, QWidget *now)
{
    // Qt reports a null widget when the application loses focus; the current word is then kept.
    if (currentMessage() == nullptr || now == nullptr)
        return;
    if (now == ui->cw1)
        selectWord(0, 0);
    else if (now == ui->cw2)
        selectWord(0, 1);
}

void BcWindow::wgPwChanged(uint v)
{
    BcMessage *m = currentMessage();
    wgword *w = currentWord();
    if (m == nullptr || w == nullptr)
        return;
    // Taken before setControlWord changes the word, so that the test below sees the external-pulse
    // bit going from clear to set. If it was set already, the editor is not reloaded.
    const std::uint32_t old = w->wg_pw;
    if (!editor->setControlWord(w, v, waitTouched)) {
        refreshCurrent(true);
    } else {
        // Counted from the external pulse: the editor shows the pause gone.
        if ((v & bcword::COU_ESYNC) != 0 && (old & bcword::COU_ESYNC) == 0)
            ui->wgPwEdit->setValue(w->wg_pw);
        ui->edGap->setValue(m->gap);
        const bool aact = (w->wg_pw & bcword::COU_AACT) != 0;
        ui->cbWaitResponse->setEnabled(aact);
        // Ticked automatically with the answer bit only until the operator has used the box in
        // this editor.
        if (aact && !waitTouched)
            ui->cbWaitResponse->setChecked(true);
        refreshCurrent(false);
    }
    colourWords(-1, 0);
}

void BcWindow::codDataChanged(uint v)
{
    BcMessage *m = currentMessage();
    wgword *w = currentWord();
    if (m == nullptr || w == nullptr)
        return;
    if (wordSection == 1) {
        w->co_da = v;
        // A data word beyond the shown ones has no place in the buffer. For a shown one the buffer
        // is changed behind the widget's back, hence the explicit repaint.
        if (wordIndex < hexCount) {
            hexBuffer[wordIndex] = ushort(v & bcword::WORD_MASK);
            ui->hexEditor->update();
        }
    } else {
        // Must be read before the word is overwritten. If the second command word is being edited,
        // the first one's count stays equal and the data words are not resized.
        const unsigned oldCount = commandAt(m, 0).count_field();
        w->co_da = v;
        showCommandWords();
        const gost::CommandWord cw1 = commandAt(m, 0);
        const int cls = classOf(m);
        if (cls == gost::TC_RT_RT && m->commandwords.size() > 1) {
            const gost::CommandWord cw2 = commandAt(m, 1);
            showNumber(ui->txRt, int(cw2.address()));
            showNumber(ui->txSa, int(cw2.subaddress()));
        }
        if (cls == gost::TC_MODE) {
            const gost::ModeCodeInfo *mc = gost::find_mode_code(cw1.mode_code());
            ui->srvCmd->setPlainText(mc != nullptr ? fromCp1251(mc->name_ru) : reservedText());
            setRawCodeMode(mc == nullptr);
        } else {
            showNumber(ui->rxRt, int(cw1.address()));
            showNumber(ui->rxSa, int(cw1.subaddress()));
            ui->wc->setValue(int(cw1.word_count()));
            ui->wcc->setText(countText(cw1));
            // With a single command word the transmitter fields repeat its address and subaddress,
            // matching RtSaEdited, which writes either pair into word 0.
            if (cls != gost::TC_RT_RT) {
                showNumber(ui->txRt, int(cw1.address()));
                showNumber(ui->txSa, int(cw1.subaddress()));
            }
            const bool toTerminal = m->format == gost::MF_BC_RT || m->format == gost::MF_BRCST_BC_RT;
            // Only a changed count in a message that sends data to terminals resizes the data
            // words; editing just the address leaves them as they are.
            if (cw1.count_field() != oldCount && toTerminal && ui->dw_cou_cb->isChecked()) {
                const int k = expectedDataWords(m);
                ui->dw_cou_ne->setValue(k);
                dw_cou_neEdited(k);
            }
        }
    }
    refreshCurrent(false);
    colourWords(-1, 0);
}

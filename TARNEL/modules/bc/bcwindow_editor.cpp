// The message editor's own operations: filling the editor from the current
// message (normalising it under the module's current rules on the way),
// converting a message to another class, and showing its words.
#include "bcwindow.h"
#include "bcwindow_editor_words.h"

#include "bc_config.h"
#include "bccontrol.h"
#include "bcwindowform.h"
#include "bcwords.h"
#include "codepage.h"
#include "fieldtexts.h"
#include "frameeditor.h"
#include "framemodel.h"
#include "mode_codes.h"

#include <Num5BitEdit.h>

#include <QPalette>

#include <algorithm>

using zor::device::BcMessage;
using zor::device::wgword;
using namespace bceditor;

void bceditor::showNumber(Num5BitEdit *edit, int v)
{
    if (v < edit->minValue() || v > edit->maxValue())
        edit->setRange(std::min(v, edit->minValue()), std::max(v, edit->maxValue()), true);
    edit->setValue(v);
}

BcMessageRules BcWindow::rules() const
{
    return editor->rules();
}

// Fill ------------------------------------------------------------------------

void BcWindow::fillEditor()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    EditorScope scope(busyDepth);
    filling = true;
    lockUpdates(false);
    // Taken before the normalisation: a rewrite of this message must keep
    // the rules its successor satisfied against it as it was loaded, not
    // those of whichever message was shown before.
    editor->captureNextState();
    FrameEditor::ShownWords shown{hexBuffer, &hexCount};
    const FrameEditor::Showing showing = editor->normaliseCurrent(shown);
    // Each page the message passed through is shown in turn, as it fitted
    // the window then.
    for (const FrameEditor::Showing::Page &page : showing.pages) {
        ui->cbxFormat->setCurrentIndex(page.cls);
        setFormatPage(page.cls, page.waitShown, page.waitEnabled);
        ui->selChnA->setChecked(!m->chn);
        ui->selChnB->setChecked(m->chn);
        ui->edGap->setValue(m->gap);
        ui->cbOverlay->setChecked(m->overlay);
    }
    showClass(m, showing.pages.back().cls, showing.shownAddress);

    if (!m->commandwords.empty())
        selectWord(0, 0);
    else if (!m->datawords.empty())
        selectWord(1, 0);
    else
        selectWord(0, -1);
    ui->cbWaitResponse->setChecked(waitShown && showing.pages.back().waitEnabled && m->wait_1rt);
    waitTouched = false;
    colourWords(-2, 0);
    updateGrpEnabled();
    checkOverlay();
    lockUpdates(true);
    if (settlePending && updateLock == 0) {
        settlePending = false;
        pumpEvents();
        fitSubWindow();
    }
    editor->captureNextState();
    filling = false;
}

void BcWindow::showClass(BcMessage *m, int cls, int shownAddress)
{
    switch (cls) {
    case gost::TC_BC_RT: {
        const gost::CommandWord cw = commandAt(m, 0);
        showBroadcast(isBroadcast(m), cw);
        showReceiver(cw);
        showCount(cw);
        // The words the count announces, 0 meaning 32: the bare field would
        // mark a correct 32-word message as wrong.
        showDataWords(expectedDataWords(m));
        break;
    }
    case gost::TC_RT_BC:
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
        ui->cw2->setText(hex16Text(commandAt(m, 1).word()));
        showDataCount(m);
        break;
    }
    case gost::TC_MODE: {
        const gost::CommandWord cw = commandAt(m, 0);
        showBroadcast(isBroadcast(m), cw);
        showNumber(ui->rxRt, shownAddress == 30 ? 30 : int(cw.address()));
        ui->srvModeSelect->setCurrentIndex(cw.subaddress() == 31 ? 1 : 0);
        ui->cw1->setText(hex16Text(cw.word()));
        const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code());
        ui->srvCmd->setPlainText(mc != nullptr ? fromCp1251(mc->name_ru) : reservedText());
        showDataWords(mc == nullptr ? -1 : mc->data_word != 0 ? 1 : 0);
        setRawCodeMode(mc == nullptr);
        break;
    }
    default:
        showDataWords(-1);
        break;
    }
}

void BcWindow::showBroadcast(bool b, gost::CommandWord cw)
{
    ui->grp->setChecked(b);
    const bool off = editor->broadcastsOff();
    if (b && !off) {
        ui->rxRt->setRange(31, 31, true);
        ui->rxRt->setValue(31);
        ui->rxRt->setEnabled(false);
        return;
    }
    if (off) {
        ui->rxRt->setRange(0, 31, true);
    } else {
        // The re-check keeps a terminal at the broadcast address.
        const bool keep31 = renormalizing() && cw.address() == gost::BROADCAST_ADDRESS;
        ui->rxRt->setRange(0, keep31 ? 31 : 30, true);
        ui->rxRt->setValue(int(cw.address()));
    }
    ui->rxRt->setEnabled(true);
}

void BcWindow::showReceiver(gost::CommandWord cw)
{
    showNumber(ui->rxRt, int(cw.address()));
    showNumber(ui->rxSa, int(cw.subaddress()));
}

void BcWindow::showTransmitter(gost::CommandWord cw)
{
    if (cw.address() == gost::BROADCAST_ADDRESS)
        ui->txRt->setRange(0, 31, true);
    showNumber(ui->txRt, int(cw.address()));
    showNumber(ui->txSa, int(cw.subaddress()));
}

void BcWindow::showCount(gost::CommandWord cw)
{
    ui->wc->setValue(int(cw.word_count()));
    ui->wcc->setText(countText(cw));
    ui->cw1->setText(hex16Text(cw.word()));
}

// The data-word count of the classes whose data words are the terminal's.
void BcWindow::showDataCount(BcMessage *m)
{
    const int n = int(m->datawords.size());
    ui->dw_cou_ne->setValue(n);
    ui->dw_cou_cb->setChecked(n == hexCount);
    ui->dw_cou_ne->setEnabled(n != hexCount);
}

// Format page -----------------------------------------------------------------

void BcWindow::setFormatPage(int cls, bool waitShownNow, bool waitEnabled)
{
    const bool bcBrcstDis = editor->broadcastsOff();
    const bool mcDis = editor->modeCommandsOff();
    showFormatPage(cls);
    ui->grp->setVisible(!bcBrcstDis);
    waitShown = false;
    if (currentMessage() != nullptr) {
        waitShown = waitShownNow;
        ui->cbWaitResponse->setVisible(waitShown);
        ui->cbWaitResponse->setEnabled(waitEnabled);
    }
    // The re-check of every message fits once at its end: a layout pass
    // per message makes it take seconds.
    if (!renormalizing())
        fitSubWindow();
    const int rtMax = bcBrcstDis ? 31 : 30;
    ui->rxRt->setRange(0, rtMax, true);
    ui->txRt->setRange(0, rtMax, true);
    ui->rxSa->setRange(mcDis ? 0 : 1, mcDis ? 31 : 30, true);
    ui->txSa->setRange(mcDis ? 0 : 1, mcDis ? 31 : 30, true);
    ui->wc->setRange(1, 32, true);
    ui->dw_cou_ne->setRange(0, 62, true);
}

void BcWindow::showFormatPage(int cls)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->xRxRt), static_cast<QWidget *>(ui->rxFrame), static_cast<QWidget *>(ui->xTxRt),
          static_cast<QWidget *>(ui->txFrame), static_cast<QWidget *>(ui->srvFrame),
          static_cast<QWidget *>(ui->wcFrame), static_cast<QWidget *>(ui->cwFrame), static_cast<QWidget *>(ui->cw2),
          static_cast<QWidget *>(ui->dwFrame), static_cast<QWidget *>(ui->cbWaitResponse)})
        w->setVisible(false);
    if (cls < 0 || cls > 4)
        cls = 0;
    // Per class: xRxRt, rxSa/xRxSa (-1 untouched), rxFrame, xTxRt, txFrame,
    // srvFrame, wcFrame, cwFrame, cw2, dwFrame, dw_cou_cb.
    static const int page[5][11] = {
        {0, -1, 0, 0, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1}, {0, -1, 0, 0, 1, 0, 1, 1, 0, 0, -1},
        {1, 1, 1, 1, 1, 0, 1, 1, 1, 0, -1},  {0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1},
    };
    const int *p = page[cls];
    ui->xRxRt->setVisible(p[0] == 1);
    if (p[1] >= 0) {
        ui->rxSa->setVisible(p[1] == 1);
        ui->xRxSa->setVisible(p[1] == 1);
    }
    ui->rxFrame->setVisible(p[2] == 1);
    ui->xTxRt->setVisible(p[3] == 1);
    ui->txFrame->setVisible(p[4] == 1);
    ui->srvFrame->setVisible(p[5] == 1);
    ui->wcFrame->setVisible(p[6] == 1);
    ui->cwFrame->setVisible(p[7] == 1);
    if (p[8] >= 0)
        ui->cw2->setVisible(p[8] == 1);
    ui->dwFrame->setVisible(p[9] == 1);
    if (p[10] >= 0)
        ui->dw_cou_cb->setVisible(p[10] == 1);
}

// Class change ------------------------------------------------------------------

void BcWindow::convertFormat(int cls)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || !rules().convert(m, cls, ui->srvModeSelect->currentIndex() == 1))
        return;
    if (cls == gost::TC_MODE)
        setRawCodeMode(false);
    updateGrpEnabled();
    selectWord(0, -1);
    refreshCurrent(true);
}

// Words -----------------------------------------------------------------------

void BcWindow::showCommandWords()
{
    const BcMessage *m = currentMessage();
    const auto text = [m](std::size_t k) {
        return m != nullptr && m->commandwords.size() > k ? hex16Text(quint16(m->commandwords[k].co_da)) : hex16Text(0);
    };
    ui->cw1->setText(text(0));
    if (ui->cw2->isVisibleTo(ui->cwFrame))
        ui->cw2->setText(text(1));
    if (wordSection == 0) {
        if (const wgword *w = currentWord())
            ui->codDataEdit->setValue(w->co_da);
    }
}

void BcWindow::showDataWords(int expected)
{
    const BcMessage *m = currentMessage();
    const std::size_t words = m != nullptr ? m->datawords.size() : 0;
    // The editor's buffer holds 64 words; words beyond (a file may hold
    // more) are neither shown nor written back, and stay as they are.
    const int shown = int(std::min<std::size_t>(words, kMaxShownWords));
    for (int i = 0; i < shown; ++i)
        hexBuffer[i] = ushort(m->datawords[std::size_t(i)].co_da & bcword::WORD_MASK);
    hexCount = shown;
    ui->hexEditor->setBuffer(hexBuffer, uint(hexCount));
    ui->hexEditor->setVisible(hexCount > 0);
    ui->dw_cou_cb->setChecked(expected == hexCount);
    ui->dw_cou_cb->setEnabled(expected != -1);
    ui->dw_cou_ne->setEnabled(!ui->dw_cou_cb->isChecked());
    ui->dw_cou_ne->setValue(hexCount);
    settleDataArea();
}

// Pauses for the layout only when the data-word area changed its height.
void BcWindow::settleDataArea()
{
    const int rows = hexCount > 0 ? (hexCount + 3) / 4 : 0;
    if (rows != dataRows) {
        dataRows = rows;
        // Not while the window's updates are off (a fill): a pause then
        // leaves the window unpainted for good.  The fill pauses once it
        // lets them on again.
        if (updateLock > 0)
            settlePending = !renormalizing();
        else
            pumpEvents();
    }
    if (!renormalizing())
        fitSubWindow();
}

void BcWindow::showRecheckedWords(int rawMode)
{
    // The data-word area and the raw command word as the re-check's last
    // showing of a message left them; the current message's showing then
    // sets what its page shows.
    ui->hexEditor->setBuffer(hexBuffer, uint(hexCount));
    ui->hexEditor->setVisible(hexCount > 0);
    dataRows = hexCount > 0 ? (hexCount + 3) / 4 : 0;
    if (rawMode >= 0) {
        rawCodeMode = rawMode != 0;
        ui->cw1->setReadOnly(!rawCodeMode);
        ui->dw_cou_cb->setChecked(!rawCodeMode);
        ui->dw_cou_ne->setEnabled(rawCodeMode);
    }
}

int BcWindow::expectedDataWords(const BcMessage *m) const
{
    return BcMessageRules::expectedDataWords(m);
}

void BcWindow::setRawCodeMode(bool raw)
{
    rawCodeMode = raw;
    ui->cw1->setReadOnly(!raw);
    ui->dw_cou_cb->setChecked(!raw);
    dw_cou_cbClicked(!raw);
}

void BcWindow::updateGrpEnabled()
{
    if (editor->broadcastsOff()) {
        ui->grp->setEnabled(false);
        return;
    }
    BcMessage *m = currentMessage();
    const BcMessageRules r = rules();
    ui->grp->setEnabled(r.broadcastAllowed(m));
    if (r.leaveBroadcastAddress(m)) {
        showCommandWords();
        refreshCurrent(true);
    }
}

wgword *BcWindow::currentWord() const
{
    BcMessage *m = currentMessage();
    if (m == nullptr || wordIndex < 0)
        return nullptr;
    std::vector<wgword> &words = wordSection == 1 ? m->datawords : m->commandwords;
    return std::size_t(wordIndex) < words.size() ? &words[std::size_t(wordIndex)] : nullptr;
}

void BcWindow::selectWord(int section, int index)
{
    const BcMessage *m = currentMessage();
    if (m == nullptr)
        index = -1;
    if (index >= 0) {
        const std::size_t size = section == 1 ? m->datawords.size() : m->commandwords.size();
        if (std::size_t(index) >= size)
            index = -1;
    }
    if (index < 0)
        section = 0;
    wordSection = section;
    wordIndex = index;
    const wgword *w = currentWord();
    ui->wgPwEdit->setEnabled(w != nullptr);
    ui->codDataEdit->setEnabled(w != nullptr);
    if (w != nullptr) {
        ui->wgPwEdit->setValue(w->wg_pw);
        ui->codDataEdit->setValue(w->co_da);
    }
    if (section == 1)
        ui->xCurrentWord->setText(dataWordText().arg(index));
    else if (m != nullptr && m->commandwords.size() >= 2 && index >= 0)
        ui->xCurrentWord->setText(commandWordText() + QLatin1Char(' ') + QString::number(index));
    else
        ui->xCurrentWord->setText(commandWordText());
}

void BcWindow::colourWords(int index, int section)
{
    const BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const auto colourCommand = [this, m](int k) {
        QLineEdit *edit = k == 0 ? ui->cw1 : k == 1 ? ui->cw2 : nullptr;
        if (edit == nullptr)
            return;
        const bool bad = std::size_t(k) < m->commandwords.size() && control->checkWord(m, false, k) != 0;
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, bad ? Qt::red : Qt::black);
        edit->setPalette(pal);
    };
    const auto colourData = [this, m](int k) {
        if (k >= hexCount)
            return;
        if (control->checkWord(m, true, k) != 0)
            ui->hexEditor->selectWordWithColor(uint(k), Qt::red);
        else
            ui->hexEditor->setDefaultColorForWord(uint(k));
    };
    if (index == -2) {
        for (int k = 0; k < 2; ++k)
            colourCommand(k);
        for (int k = 0; k < hexCount; ++k)
            colourData(k);
    } else {
        if (index == -1) {
            index = wordIndex;
            section = wordSection;
        }
        if (index < 0)
            return;
        if (section == 1)
            colourData(index);
        else
            colourCommand(index);
    }
    ui->hexEditor->update();
}

void BcWindow::takeHexWords()
{
    const int n = std::max(1, int(ui->hexEditor->lastClickedWordNR()));
    if (editor->takeClickedWords(hexBuffer, hexCount, n)) {
        refreshCurrent(true);
        if (wordSection == 1)
            if (const wgword *w = currentWord())
                ui->codDataEdit->setValue(w->co_da);
    }
}

// Overlay ------------------------------------------------------------------------

void BcWindow::checkOverlay()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const bool allowed = BcMessageRules::overlayAllowed(config->messages, currentIndex());
    ui->cbOverlay->setEnabled(allowed);
    if (!allowed && (m->overlay || ui->cbOverlay->isChecked())) {
        m->overlay = false;
        ui->cbOverlay->setChecked(false);
        refreshCurrent(true);
    }
}

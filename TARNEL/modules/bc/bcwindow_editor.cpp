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
    return BcMessageRules(bcBrcstDis, mcDis, renormalizing());
}

// Fill ------------------------------------------------------------------------

void BcWindow::fillEditor()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    EditorScope scope(busyDepth_);
    filling = true;
    lockUpdates(false);
    // Taken before the normalisation below: a rewrite of this message must
    // keep the rules its successor satisfied against it as it was loaded,
    // not those of whichever message was shown before.
    nextState = captureState((currentIndex + 1) % count());

    for (;;) {
        const int cls = classOf(m);
        ui->cbxFormat->setCurrentIndex(cls);
        setFormatPage(cls);
        ui->selChnA->setChecked(!m->chn);
        ui->selChnB->setChecked(m->chn);
        ui->edGap->setValue(m->gap);
        ui->cbOverlay->setChecked(m->overlay);
        bool again = false;
        switch (cls) {
        case gost::TC_BC_RT:
            again = normaliseBcToRt(m);
            break;
        case gost::TC_RT_BC:
            again = normaliseRtToBc(m);
            break;
        case gost::TC_RT_RT:
            again = normaliseRtToRt(m);
            break;
        case gost::TC_MODE:
            again = normaliseMode(m);
            break;
        default:
            showDataWords(-1);
            break;
        }
        if (!again)
            break;
    }

    if (!m->commandwords.empty())
        selectWord(0, 0);
    else if (!m->datawords.empty())
        selectWord(1, 0);
    else
        selectWord(0, -1);

    const bool waits = waitShown_ && ui->cbWaitResponse->isEnabled() && m->wait_1rt;
    ui->cbWaitResponse->setChecked(waits);
    if (!waits && m->wait_1rt) {
        m->wait_1rt = false;
        refreshCurrent(true);
    }

    waitTouched = false;
    colourWords(-2, 0);
    updateGrpEnabled();
    checkOverlay();
    lockUpdates(true);
    if (settlePending_ && updateLock == 0) {
        settlePending_ = false;
        pumpEvents();
        fitSubWindow();
    }
    nextState = captureState((currentIndex + 1) % count());
    filling = false;
}

gost::CommandWord BcWindow::showReceiver(BcMessage *m)
{
    const bool bc = isBroadcast(m);
    ui->grp->setChecked(bc);
    grpClicked(bc);
    const gost::CommandWord cw = commandAt(m, 0);
    showNumber(ui->rxRt, int(cw.address()));
    showNumber(ui->rxSa, int(cw.subaddress()));
    return cw;
}

bool BcWindow::normaliseBcToRt(BcMessage *m)
{
    const BcRuleOutcome o = rules().normaliseBcToRt(m);
    if (o.changed || o.reclassed)
        refreshCurrent(true);
    if (o.reclassed)
        return true;
    const gost::CommandWord cw = showReceiver(m);
    ui->wc->setValue(int(cw.word_count()));
    ui->wcc->setText(countText(cw));
    ui->cw1->setText(hex16Text(cw.word()));
    // The words the count announces, 0 meaning 32: the bare field would
    // mark a correct 32-word message as wrong.
    showDataWords(expectedDataWords(m));
    return false;
}

bool BcWindow::normaliseRtToBc(BcMessage *m)
{
    const BcRuleOutcome o = rules().normaliseRtToBc(m);
    if (o.changed || o.reclassed)
        refreshCurrent(true);
    if (o.reclassed)
        return true;
    const gost::CommandWord cw = commandAt(m, 0);
    if (cw.address() == gost::BROADCAST_ADDRESS)
        ui->txRt->setRange(0, 31, true);
    showNumber(ui->txRt, int(cw.address()));
    showNumber(ui->txSa, int(cw.subaddress()));
    ui->wc->setValue(int(cw.word_count()));
    ui->wcc->setText(countText(cw));
    ui->cw1->setText(hex16Text(cw.word()));
    showDataCount(m);
    return false;
}

bool BcWindow::normaliseRtToRt(BcMessage *m)
{
    if (rules().normaliseRtToRt(m).changed)
        refreshCurrent(true);
    const gost::CommandWord cw2 = commandAt(m, 1);
    const gost::CommandWord cw1 = showReceiver(m);
    if (cw2.address() == gost::BROADCAST_ADDRESS)
        ui->txRt->setRange(0, 31, true);
    showNumber(ui->txRt, int(cw2.address()));
    showNumber(ui->txSa, int(cw2.subaddress()));
    ui->wc->setValue(int(cw1.word_count()));
    ui->wcc->setText(countText(cw1));
    ui->cw1->setText(hex16Text(cw1.word()));
    ui->cw2->setText(hex16Text(cw2.word()));
    showDataCount(m);
    return false;
}

bool BcWindow::normaliseMode(BcMessage *m)
{
    // The list learns of an added word before the rules run on.
    if (addCommand(m, 0, true, 0, 1))
        refreshCurrent(true);
    const BcRuleOutcome o = rules().normaliseMode(m);
    if (o.changed || o.reclassed)
        refreshCurrent(true);
    if (o.reclassed)
        return true;
    const bool bc = isBroadcast(m);
    ui->grp->setChecked(bc);
    grpClicked(bc);
    const gost::CommandWord cw = commandAt(m, 0);
    int shownRt = o.shownAddress;
    if (shownRt != 30)
        shownRt = int(cw.address());
    showNumber(ui->rxRt, shownRt);
    ui->srvModeSelect->setCurrentIndex(cw.subaddress() == 31 ? 1 : 0);
    ui->cw1->setText(hex16Text(cw.word()));
    if (const gost::ModeCodeInfo *mc = gost::find_mode_code(cw.mode_code())) {
        ui->srvCmd->setPlainText(fromCp1251(mc->name_ru));
        showDataWords(mc->data_word != 0 ? 1 : 0);
        setRawCodeMode(false);
    } else {
        ui->srvCmd->setPlainText(reservedText());
        showDataWords(-1);
        setRawCodeMode(true);
    }
    return false;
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

void BcWindow::setFormatPage(int cls)
{
    showFormatPage(cls);
    ui->grp->setVisible(!bcBrcstDis);
    waitShown_ = false;
    if (BcMessage *m = currentMessage()) {
        const BcMessage *prev = config->messages[std::size_t(previousIndex(currentIndex))];
        waitShown_ = prev->format == gost::MF_RT_RT;
        ui->cbWaitResponse->setVisible(waitShown_);
        // A message without words has no first word to wait with.
        const wgword *first = m->first_word();
        ui->cbWaitResponse->setEnabled(first != nullptr && (first->wg_pw & bcword::COU_AACT) != 0);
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
    if (rows != dataRows_) {
        dataRows_ = rows;
        // Not while the window's updates are off (a fill): a pause then
        // leaves the window unpainted for good.  The fill pauses once it
        // lets them on again.
        if (updateLock > 0)
            settlePending_ = !renormalizing();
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
    dataRows_ = hexCount > 0 ? (hexCount + 3) / 4 : 0;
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
    if (bcBrcstDis) {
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
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const int n = std::max(1, int(ui->hexEditor->lastClickedWordNR()));
    const int limit = int(std::min<std::size_t>(std::size_t(hexCount), m->datawords.size()));
    bool changed = false;
    for (int i : {n - 1, n - 2}) {
        if (i < 0 || i >= limit || (i == n - 2 && n - 1 == 0))
            continue;
        std::uint32_t &co_da = m->datawords[std::size_t(i)].co_da;
        if ((co_da & bcword::WORD_MASK) != hexBuffer[i]) {
            co_da = (co_da & ~bcword::WORD_MASK) | hexBuffer[i];
            changed = true;
        }
    }
    if (changed) {
        refreshCurrent(true);
        if (wordSection == 1)
            if (const wgword *w = currentWord())
                ui->codDataEdit->setValue(w->co_da);
    }
}

// Timing and overlay ------------------------------------------------------------

int BcWindow::previousIndex(int i) const
{
    return i == 0 ? count() - 1 : i - 1;
}

void BcWindow::correctTiming(int index)
{
    if (index < 0 || index >= count())
        return;
    BcMessage *m = config->messages[std::size_t(index)];
    const BcMessage *prev = config->messages[std::size_t(previousIndex(index))];
    if (BcMessageRules::prepareTiming(m, prev) == nullptr)
        return;
    // Taken after the first word's counting bits are set: the minimum
    // depends on them.
    const std::uint32_t minimum = control->minimumGap(index, true);
    const std::uint64_t credit = index == 0 ? idleCredit(0) : 0;
    BcMessageRules::storeGap(m, BcMessageRules::correctedGap(m, prev, index == 0, minimum, credit));
}

void BcWindow::checkOverlay()
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    const bool allowed = BcMessageRules::overlayAllowed(config->messages, currentIndex);
    ui->cbOverlay->setEnabled(allowed);
    if (!allowed && (m->overlay || ui->cbOverlay->isChecked())) {
        m->overlay = false;
        ui->cbOverlay->setChecked(false);
        refreshCurrent(true);
    }
}

void BcWindow::clearOverlayChain(int from)
{
    const std::vector<int> rows = BcMessageRules::clearOverlayChain(config->messages, from);
    for (int j : rows)
        model->refreshRow(j);
    if (!rows.empty())
        markModified();
}

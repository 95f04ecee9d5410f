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

constexpr int kReservedEntry = -1;

} // namespace

// Class ---------------------------------------------------------------------------

void BcWindow::msg_format_changed(int cls)
{
    if (filling)
        return;
    EditorScope scope(busyDepth_);
    if (cls == gost::TC_MODE && mcDis) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Команды управления запрещены"),
                              QMessageBox::Ok);
        if (currentMessage() != nullptr)
            fillEditor();
        return;
    }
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
    if (m == nullptr)
        return;
    const bool b = ui->selChnB->isChecked();
    if (b == m->chn)
        return;
    // A bus-change bit that followed the buses follows the new bus; one the
    // operator set against them stays.  A message without words has none.
    const int p = previousIndex(currentIndex);
    if (p != currentIndex)
        BcMessageRules::followBusChange(m, config->messages[std::size_t(p)]);
    const int n = (currentIndex + 1) % count();
    if (n != currentIndex && BcMessageRules::followBusChange(config->messages[std::size_t(n)], m)) {
        model->refreshRow(n);
        markModified();
    }
    BcMessageRules::setBus(m, b);
    if (const wgword *w = currentWord())
        ui->wgPwEdit->setValue(w->wg_pw);
    refreshCurrent(true);
    checkOverlay();
    clearOverlayChain(currentIndex);
    colourWords(-2, 0);
}

void BcWindow::edGapEdited(qlonglong v)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    m->gap = std::uint32_t(v);
    // Without words only the message's gap is stored.
    if (wgword *first = m->first_word()) {
        first->wg_pw = (first->wg_pw & ~bcword::GAP_MASK) | ((std::uint32_t(v) & 0xFFFFu) << bcword::GAP_SHIFT);
        if (first == currentWord())
            ui->wgPwEdit->setValue(first->wg_pw);
    }
    refreshCurrent(false);
}

void BcWindow::correctGap(bool)
{
    if (currentMessage() == nullptr)
        return;
    correctTiming(currentIndex);
    refreshCurrent(true);
    fillEditor();
}

void BcWindow::cbOverlayClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    if (b && (currentIndex == 0 || m->chn == config->messages[std::size_t(currentIndex - 1)]->chn)) {
        ui->cbOverlay->setChecked(false);
        return;
    }
    m->overlay = b;
    correctGap(true);
    refreshCurrent(true);
}

void BcWindow::cbWaitResponseClicked(bool b)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    m->wait_1rt = b;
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
    const std::size_t k = ui->cbxFormat->currentIndex() == gost::TC_RT_RT && tx ? 1 : 0;
    if (k >= m->commandwords.size())
        return;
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
    gost::CommandWord cw = commandAt(m, 0);
    bool written = false;
    if (b && !bcBrcstDis) {
        ui->rxRt->setRange(31, 31, true);
        ui->rxRt->setValue(31);
        ui->rxRt->setEnabled(false);
        if (cw.address() != gost::BROADCAST_ADDRESS) {
            cw = withAddress(cw, gost::BROADCAST_ADDRESS);
            written = true;
        }
    } else if (bcBrcstDis) {
        ui->rxRt->setRange(0, 31, true);
        ui->rxRt->setEnabled(true);
    } else {
        if (renormalizing()) {
            ui->rxRt->setRange(0, cw.address() == gost::BROADCAST_ADDRESS ? 31 : 30, true);
        } else {
            ui->rxRt->setRange(0, 30, true);
            if (cw.address() == gost::BROADCAST_ADDRESS) {
                cw = withAddress(cw, 30);
                written = true;
            }
        }
        ui->rxRt->setValue(int(cw.address()));
        ui->rxRt->setEnabled(true);
    }
    if (!written)
        return;
    writeCommand(m, 0, cw);
    showCommandWords();
    BcMessageRules::setBroadcastFormat(m, b);
    refreshCurrent(true);
}

void BcWindow::servModeSelected(int i)
{
    if (filling)
        return;
    BcMessage *m = currentMessage();
    if (m == nullptr || m->commandwords.empty())
        return;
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
    if (std::size_t(n) == size)
        return;
    ui->hexEditor->setBuffer(hexBuffer, uint(n));
    hexCount = n;
    ui->hexEditor->setVisible(n > 0);
    BcMessageRules::resizeDataWords(m, std::size_t(n), hexBuffer);
    if (std::size_t(n) < size)
        selectWord(0, int(m->commandwords.size()) - 1);
    refreshCurrent(true);
    colourWords(-2, 0);
    settleDataArea();
}

void BcWindow::dw_cou_cbClicked(bool b)
{
    ui->dw_cou_ne->setEnabled(!b);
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
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(hexCount, 0)), m->datawords.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t &co_da = m->datawords[i].co_da;
        co_da = (co_da & ~bcword::WORD_MASK) | hexBuffer[i];
    }
    refreshCurrent(false);
    if (wordSection == 1)
        if (const wgword *w = currentWord())
            ui->codDataEdit->setValue(w->co_da);
    ui->hexEditor->setModified(false);
    colourWords(-2, 0);
}

void BcWindow::hexWordClick(size_t word_idx, int, int)
{
    selectWord(1, int(std::min<size_t>(word_idx, size_t(kMaxShownWords))));
    takeHexWords();
}

// Mode-code menu ---------------------------------------------------------------------------

QMenu *BcWindow::modeCodeMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("modeCodeMenu"));
    const BcMessage *m = currentMessage();
    const int code = m != nullptr && !m->commandwords.empty() ? int(commandAt(m, 0).mode_code()) : -1;
    bool anyChecked = false;
    for (std::size_t i = 0; i < gost::MODE_CODE_COUNT; ++i) {
        const gost::ModeCodeInfo &e = gost::mode_code_table[i];
        QAction *a = menu->addAction(fromCp1251(e.name_ru));
        a->setData(int(i));
        a->setCheckable(true);
        a->setEnabled(e.broadcast != 0 || !ui->grp->isChecked());
        if (e.code == code) {
            a->setChecked(true);
            anyChecked = true;
        }
    }
    QAction *reserved = menu->addAction(reservedText());
    reserved->setData(kReservedEntry);
    reserved->setCheckable(true);
    reserved->setChecked(!anyChecked);
    return menu;
}

void BcWindow::srvCmd_bCkicked(bool)
{
    if (currentMessage() == nullptr)
        return;
    EditorScope scope(busyDepth_);
    QMenu *menu = modeCodeMenu();
    QAction *chosen = menu->exec(ui->srvCmd_b->mapToGlobal(ui->srvCmd_b->rect().bottomLeft()));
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
    const std::uint32_t old = w->wg_pw;
    std::uint32_t now = v | bcword::WORD_PAUSE;
    if (w != m->first_word()) {
        w->wg_pw = now;
        refreshCurrent(true);
    } else {
        if ((now & bcword::COU_ESYNC) != 0 && (old & bcword::COU_ESYNC) == 0) {
            // Counted from the external pulse: the pause goes.
            now &= ~bcword::GAP_MASK;
            ui->wgPwEdit->setValue(now);
        }
        w->wg_pw = now;
        // The message's gap moves with the field; never below 0.
        const std::int64_t gap = std::int64_t(m->gap) + std::int64_t(bcword::gapOf(now)) - bcword::gapOf(old);
        m->gap = std::uint32_t(std::clamp<std::int64_t>(gap, 0, UINT32_MAX));
        ui->edGap->setValue(m->gap);
        const bool aact = (now & bcword::COU_AACT) != 0;
        ui->cbWaitResponse->setEnabled(aact);
        if (aact && !waitTouched) {
            m->wait_1rt = true;
            ui->cbWaitResponse->setChecked(true);
        }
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
        if (wordIndex < hexCount) {
            hexBuffer[wordIndex] = ushort(v & bcword::WORD_MASK);
            ui->hexEditor->update();
        }
    } else {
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
            if (cls != gost::TC_RT_RT) {
                showNumber(ui->txRt, int(cw1.address()));
                showNumber(ui->txSa, int(cw1.subaddress()));
            }
            const bool toTerminal = m->format == gost::MF_BC_RT || m->format == gost::MF_BRCST_BC_RT;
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

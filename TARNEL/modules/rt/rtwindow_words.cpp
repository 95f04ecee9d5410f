// The data words of the terminal window's current response: the
// hexadecimal editor's buffers, the shared word editors, the word checks and
// "Сбросить".
#include "rtwindow.h"

#include "navtreeitems.h"
#include "rt_config.h"
#include "rtresponseeditor.h"
#include "rtwordchecker.h"
#include "rtwordeditor.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

using zor::device::RtResponse;
using zor::device::wgword;

// ---- word checks -----------------------------------------------------------

RtWordChecker RtWindow::wordChecker() const
{
    return RtWordChecker(min_silence(), respTout);
}

bool RtWindow::test_sw_c9s(const CodData *value) const
{
    return value != nullptr && RtWordChecker::reportStatusCodData(value->i);
}

bool RtWindow::test_dw_c9s(const CodData *value) const
{
    return value != nullptr && RtWordChecker::reportDataCodData(value->i);
}

bool RtWindow::test_sw_c9s(const WgPw *value) const
{
    return value != nullptr && wordChecker().reportStatusWgPw(value->i);
}

bool RtWindow::test_dw_c9s(const WgPw *value) const
{
    return value != nullptr && wordChecker().reportDataWgPw(value->i, m_min_pqnr);
}

void RtWindow::resetWordCode(wgword *word, bool dataWord)
{
    RtResponseEditor::resetWordCode(*word, dataWord, dataWord ? 0u : responseGap(), rtConfig->rt_number());
    if (!dataWord)
        std::printf("rtc->rtNumber = %d, sw = %X\n", int(rtConfig->rt_number()), word->co_da);
}

// ---- buffers ---------------------------------------------------------------

bool RtWindow::hasWordBuffer(QTreeWidgetItem *item) const
{
    return isResponseItem(item) && he_data.value(item, nullptr) != nullptr;
}

void RtWindow::attachWords(WordBuffer *buffer, RtResponse *r)
{
    ui->hexEditor->setBuffer(buffer->data(), uint(buffer->size()));
    ui->hexEditor->setReadonly(false);
    for (int i = 0; i < buffer->size() && size_t(i) < r->datawords.size(); ++i) {
        if (!RtWordEditor(*r, false, i, nullptr).check(wordChecker(), m_min_pqnr))
            ui->hexEditor->selectWordWithColor(uint(i), Qt::red);
    }
}

bool RtWindow::resizeWords(WordBuffer *buffer, RtResponse *r, int n)
{
    // The editor points into the buffer, which may move.
    ui->hexEditor->setBuffer(nullptr, 0);
    return RtWordBuffers::resize(*buffer, *r, n);
}

void RtWindow::syncShownWords()
{
    // The item itself is not touched: it may be on its way out of the tree.
    if (he_data.storeShown(terminal()))
        markModified();
}

bool RtWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A typed digit reaches only the buffer; the last digit of the last word
    // moves the cursor nowhere and so reports no word.  Stored once the key is
    // handled, no edit waits for Return or a focus change (the tool bar's Load
    // takes no focus).
    if (watched == ui->hexEditor && event->type() == QEvent::KeyPress && !syncQueued) {
        syncQueued = true;
        QTimer::singleShot(0, this, [this] {
            syncQueued = false;
            syncShownWords();
        });
    }
    return SDWindow::eventFilter(watched, event);
}

void RtWindow::showWords(QTreeWidgetItem *item, RtResponse *r)
{
    WordBuffer *buffer = hasWordBuffer(item) ? he_data.value(item) : nullptr;
    if (buffer != nullptr) {
        ui->hexEditor->setBuffer(nullptr, 0);
        buffer->load(r->datawords);
        attachWords(buffer, r);
        he_data.show(item, rtItem->indexOfChild(item->parent()), navItemTag(item));
    }
    if (buffer != nullptr && buffer->size() > 0) {
        ui->hexEditor->setCursorAtHead();
        ui->wnr_lb->setText(QStringLiteral("N %1").arg(int(ui->hexEditor->lastClickedWordNR()) - 1));
        ui->codDataEdit->setValue(r->datawords[0].co_da);
        ui->wgPwEdit->setValue(r->datawords[0].wg_pw);
    } else {
        showNoWord(true);
    }
}

void RtWindow::showWord(const QString &number, const wgword &word)
{
    ui->codDataEdit->setEnabled(true);
    ui->wgPwEdit->setEnabled(true);
    ui->btnResetCode->setEnabled(true);
    ui->wnr_lb->setText(number);
    ui->codDataEdit->setValue(word.co_da);
    ui->wgPwEdit->setValue(word.wg_pw);
}

void RtWindow::showNoWord(bool clearWgPw)
{
    ui->codDataEdit->setEnabled(false);
    ui->wgPwEdit->setEnabled(false);
    ui->codDataEdit->setValue(0);
    if (clearWgPw)
        ui->wgPwEdit->setValue(0);
    ui->wnr_lb->setText(QStringLiteral("N / A"));
    ui->btnResetCode->setEnabled(false);
}

// ---- slots -----------------------------------------------------------------

void RtWindow::wordClick(size_t n, int x, int y)
{
    if (showing)
        return;
    syncShownWords();
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    ui->lbWord->setText(tr("Слово данных"));
    WordBuffer *buffer = hasWordBuffer(currentItem) ? he_data.value(currentItem) : nullptr;
    if (buffer == nullptr || buffer->size() == 0 || n >= r->datawords.size()) {
        showNoWord(false);
        return;
    }
    std::printf("hexEditor->isModified() == %d\n", int(ui->hexEditor->isModified()));
    std::printf("ui->hexEditor->lastClickedWordNR() == %li; n == %lu\n", long(ui->hexEditor->lastClickedWordNR()),
                static_cast<unsigned long>(n));
    swEditing = false;
    if (!ui->hexEditor->isModified() && n < size_t(buffer->size()))
        std::printf("word N %lu was clicked at (x=%d; y=%d)\n", static_cast<unsigned long>(n), x, y);
    std::printf("DATA: 0x%X\n", unsigned(buffer->words[n]));
    showWord(QStringLiteral("N %1").arg(n), r->datawords[n]);
    std::printf("setting value: %x\n", r->datawords[n].co_da);
}

void RtWindow::he_focus_changed(bool focused)
{
    if (!focused) {
        syncShownWords();
        return;
    }
    WordBuffer *buffer = hasWordBuffer(currentItem) ? he_data.value(currentItem) : nullptr;
    const int k = int(ui->hexEditor->lastClickedWordNR()) - 1;
    if (buffer != nullptr && k >= 0 && k < buffer->size())
        emit ui->hexEditor->wordClick(size_t(k), 0, 0);
}

void RtWindow::editingFinished()
{
    QObject *from = sender();
    if (from == ui->hexEditor)
        hexEditingFinished();
    else
        applyLegalEdit(from);
}

void RtWindow::hexEditingFinished()
{
    if (showing)
        return;
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    // The buffer's edits are stored as they are typed (syncShownWords);
    // what is left is marked modified only when it changes the response.
    syncShownWords();
    ui->hexEditor->setModified(false);
    const int k = int(ui->hexEditor->lastClickedWordNR()) - 1;
    if (k >= 0 && size_t(k) < r->datawords.size())
        ui->codDataEdit->setValue(r->datawords[size_t(k)].co_da);
    std::printf("editing finished rb=%p le=%p\n", nullptr, nullptr);
}

RtWordEditor RtWindow::editedWord(RtResponse &r)
{
    WordBuffer *buffer = hasWordBuffer(currentItem) ? he_data.value(currentItem) : nullptr;
    return RtWordEditor(r, swEditing, int(ui->hexEditor->lastClickedWordNR()) - 1,
                        buffer != nullptr ? &buffer->words : nullptr);
}

void RtWindow::paintWord(const RtWordEditor &word, bool ok)
{
    if (word.statusWord())
        ui->editSW->setStyleSheet(ok ? QStringLiteral("QLineEdit#editSW{color:blue}")
                                     : QStringLiteral("QLineEdit#editSW{color:red}"));
    else
        ui->hexEditor->selectWordWithColor(uint(word.index()), ok ? QColor(Qt::blue) : QColor(Qt::red));
}

std::optional<RtWordEditor> RtWindow::wordToEdit()
{
    if (showing)
        return std::nullopt;
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return std::nullopt;
    return editedWord(*r);
}

void RtWindow::codDataChanged(uint value)
{
    std::optional<RtWordEditor> word = wordToEdit();
    if (!word || !word->valid())
        return;
    word->setCodData(value);
    if (swEditing)
        ui->editSW->setValue(value & 0xFFFFu);
    const bool ok = word->checkCodDataEdit(wordChecker(), m_min_pqnr);
    // The status word's colour follows from its checks run once more.
    paintWord(*word, swEditing ? word->check(wordChecker(), m_min_pqnr) : ok);
    ui->hexEditor->update();
    markModified();
}

void RtWindow::wgPwChanged(uint value)
{
    std::optional<RtWordEditor> word = wordToEdit();
    if (!word || !word->setWgPw(value))
        return;
    paintWord(*word, word->check(wordChecker(), m_min_pqnr));
    markModified();
    ui->hexEditor->update();
}

void RtWindow::btnResetCodeClicked()
{
    const std::uint32_t w = ui->codDataEdit->value() & 0xFFFFu;
    RtResponse *r = currentResponse();
    if (r == nullptr)
        return;
    RtWordEditor word = editedWord(*r);
    if (!word.valid())
        return;
    // The editors show the word as stored after the reset: a field edited
    // next builds on it, not on what was shown before.
    word.reset(std::uint16_t(w), responseGap(), rtConfig->rt_number());
    ui->codDataEdit->setValue(word.word().co_da);
    ui->wgPwEdit->setValue(word.word().wg_pw);
    if (swEditing)
        ui->editSW->setValue(word.word().co_da & 0xFFFFu);
    paintWord(word, word.check(wordChecker(), m_min_pqnr));
    if (!swEditing)
        ui->hexEditor->update();
    markModified();
}

// The data words of the terminal window's current response: the
// hexadecimal editor's buffers, the shared word editors and "Сбросить".  The
// model edits the words and checks them; the words' view (RtWordsView) shows
// them and paints them.
#include "rtwindow.h"

#include "navtreeitems.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

using zor::device::RtResponse;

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
            model->syncShownWords();
        });
    }
    return SDWindow::eventFilter(watched, event);
}

void RtWindow::showWords(QTreeWidgetItem *item, RtResponse &r)
{
    // The item is the model's current one: its buffer becomes the shown one.
    WordBuffer *buffer = tree.isResponseItem(item) ? model->showCurrentWords() : nullptr;
    words->show(buffer, r);
}

// ---- slots -----------------------------------------------------------------

void RtWindow::wordClick(size_t n, int x, int y)
{
    const std::optional<RtTerminalModel::WordState> word = model->clickDataWord(n);
    if (!word)
        return;
    ui->lbWord->setText(QStringLiteral("Слово данных"));
    if (word->index < 0) {
        words->showNoWord(false);
        return;
    }
    std::printf("hexEditor->isModified() == %d\n", int(ui->hexEditor->isModified()));
    std::printf("ui->hexEditor->lastClickedWordNR() == %li; n == %lu\n", long(ui->hexEditor->lastClickedWordNR()),
                static_cast<unsigned long>(n));
    if (!ui->hexEditor->isModified())
        std::printf("word N %lu was clicked at (x=%d; y=%d)\n", static_cast<unsigned long>(n), x, y);
    std::printf("DATA: 0x%X\n", unsigned(he_data.shownBuffer()->words[n]));
    words->showWord(QStringLiteral("N %1").arg(n), word->coDa, word->wgPw);
    std::printf("setting value: %x\n", word->coDa);
}

void RtWindow::he_focus_changed(bool focused)
{
    if (!focused) {
        model->syncShownWords();
        return;
    }
    const WordBuffer *buffer = tree.isResponseItem(currentItem()) ? he_data.value(currentItem()) : nullptr;
    const int k = words->clickedWord();
    if (buffer != nullptr && k >= 0 && k < buffer->size())
        emit ui->hexEditor->wordClick(size_t(k), 0, 0);
}

void RtWindow::hexEditingFinished()
{
    const std::optional<RtTerminalModel::WordState> word = model->finishWordEdit(words->clickedWord());
    if (!word)
        return;
    ui->hexEditor->setModified(false);
    if (word->index >= 0)
        ui->codDataEdit->setValue(word->coDa);
    std::printf("editing finished rb=%p le=%p\n", nullptr, nullptr);
}

void RtWindow::codDataChanged(uint value)
{
    if (const std::optional<RtTerminalModel::WordState> word = model->setCodData(value, words->clickedWord())) {
        if (word->statusWord)
            ui->editSW->setValue(value & 0xFFFFu);
        words->showEdited(*word, false);
        ui->hexEditor->update();
    }
}

void RtWindow::wgPwChanged(uint value)
{
    if (const std::optional<RtTerminalModel::WordState> word = model->setWgPw(value, words->clickedWord())) {
        words->showEdited(*word, false);
        ui->hexEditor->update();
    }
}

void RtWindow::btnResetCodeClicked()
{
    const std::uint32_t w = ui->codDataEdit->value() & 0xFFFFu;
    if (const std::optional<RtTerminalModel::WordState> word = model->resetWord(std::uint16_t(w),
                                                                                words->clickedWord())) {
        words->showEdited(*word, true);
        if (!word->statusWord)
            ui->hexEditor->update();
    }
}

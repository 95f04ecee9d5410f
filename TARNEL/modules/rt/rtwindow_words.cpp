// The data words of the terminal window's current response: the
// hexadecimal editor's buffers, the shared word editors, the word checks and
// "Сбросить".  The model edits the words and checks them; the window shows
// them and paints them.
#include "rtwindow.h"

#include "navtreeitems.h"
#include "rt_config.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

using zor::device::RtResponse;

// ---- buffers ---------------------------------------------------------------

void RtWindow::attachWords(WordBuffer *buffer)
{
    if (buffer == nullptr)
        return;
    ui->hexEditor->setBuffer(buffer->data(), uint(buffer->size()));
    ui->hexEditor->setReadonly(false);
    for (int i = 0; i < buffer->size(); ++i) {
        if (!model->wordOk(false, i).value_or(true))
            ui->hexEditor->selectWordWithColor(uint(i), Qt::red);
    }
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
            model->syncShownWords();
        });
    }
    return SDWindow::eventFilter(watched, event);
}

void RtWindow::showWords(QTreeWidgetItem *item, RtResponse &r)
{
    WordBuffer *buffer = tree.isResponseItem(item) ? he_data.value(item) : nullptr;
    if (buffer != nullptr) {
        ui->hexEditor->setBuffer(nullptr, 0);
        buffer->load(r.datawords);
        he_data.show(item, tree.sectionOf(item), navItemTag(item));
        attachWords(buffer);
    }
    if (buffer != nullptr && buffer->size() > 0) {
        ui->hexEditor->setCursorAtHead();
        ui->wnr_lb->setText(QStringLiteral("N %1").arg(int(ui->hexEditor->lastClickedWordNR()) - 1));
        ui->codDataEdit->setValue(r.datawords[0].co_da);
        ui->wgPwEdit->setValue(r.datawords[0].wg_pw);
    } else {
        showNoWord(true);
    }
}

void RtWindow::showWord(const QString &number, std::uint32_t coDa, std::uint32_t wgPw)
{
    ui->codDataEdit->setEnabled(true);
    ui->wgPwEdit->setEnabled(true);
    ui->btnResetCode->setEnabled(true);
    ui->wnr_lb->setText(number);
    ui->codDataEdit->setValue(coDa);
    ui->wgPwEdit->setValue(wgPw);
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

void RtWindow::showEditedWord(const RtTerminalModel::WordState &word, bool values)
{
    if (values) {
        ui->codDataEdit->setValue(word.coDa);
        ui->wgPwEdit->setValue(word.wgPw);
    }
    if (word.statusWord) {
        if (values)
            ui->editSW->setValue(word.coDa & 0xFFFFu);
        ui->editSW->setStyleSheet(word.ok ? QStringLiteral("QLineEdit#editSW{color:blue}")
                                          : QStringLiteral("QLineEdit#editSW{color:red}"));
    } else {
        ui->hexEditor->selectWordWithColor(uint(word.index), word.ok ? QColor(Qt::blue) : QColor(Qt::red));
    }
}

int RtWindow::clickedWord() const
{
    return int(ui->hexEditor->lastClickedWordNR()) - 1;
}

// ---- slots -----------------------------------------------------------------

void RtWindow::wordClick(size_t n, int x, int y)
{
    const std::optional<RtTerminalModel::WordState> word = model->clickDataWord(n);
    if (!word)
        return;
    ui->lbWord->setText(tr("Слово данных"));
    if (word->index < 0) {
        showNoWord(false);
        return;
    }
    std::printf("hexEditor->isModified() == %d\n", int(ui->hexEditor->isModified()));
    std::printf("ui->hexEditor->lastClickedWordNR() == %li; n == %lu\n", long(ui->hexEditor->lastClickedWordNR()),
                static_cast<unsigned long>(n));
    if (!ui->hexEditor->isModified())
        std::printf("word N %lu was clicked at (x=%d; y=%d)\n", static_cast<unsigned long>(n), x, y);
    std::printf("DATA: 0x%X\n", unsigned(he_data.shownBuffer()->words[n]));
    showWord(QStringLiteral("N %1").arg(n), word->coDa, word->wgPw);
    std::printf("setting value: %x\n", word->coDa);
}

void RtWindow::he_focus_changed(bool focused)
{
    if (!focused) {
        model->syncShownWords();
        return;
    }
    const WordBuffer *buffer = tree.isResponseItem(currentItem) ? he_data.value(currentItem) : nullptr;
    const int k = clickedWord();
    if (buffer != nullptr && k >= 0 && k < buffer->size())
        emit ui->hexEditor->wordClick(size_t(k), 0, 0);
}

void RtWindow::hexEditingFinished()
{
    const std::optional<RtTerminalModel::WordState> word = model->finishWordEdit(clickedWord());
    if (!word)
        return;
    ui->hexEditor->setModified(false);
    if (word->index >= 0)
        ui->codDataEdit->setValue(word->coDa);
    std::printf("editing finished rb=%p le=%p\n", nullptr, nullptr);
}

void RtWindow::codDataChanged(uint value)
{
    if (const std::optional<RtTerminalModel::WordState> word = model->setCodData(value, clickedWord())) {
        if (word->statusWord)
            ui->editSW->setValue(value & 0xFFFFu);
        showEditedWord(*word, false);
        ui->hexEditor->update();
    }
}

void RtWindow::wgPwChanged(uint value)
{
    if (const std::optional<RtTerminalModel::WordState> word = model->setWgPw(value, clickedWord())) {
        showEditedWord(*word, false);
        ui->hexEditor->update();
    }
}

void RtWindow::btnResetCodeClicked()
{
    const std::uint32_t w = ui->codDataEdit->value() & 0xFFFFu;
    if (const std::optional<RtTerminalModel::WordState> word = model->resetWord(std::uint16_t(w), clickedWord())) {
        showEditedWord(*word, true);
        if (!word->statusWord)
            ui->hexEditor->update();
    }
}

/*
 * Shows a response's data words in the hexadecimal editor and one word at a time in the shared
 * coding-word and control-word fields. attach() hands over the buffer and colours failing words;
 * show() or showWord() then fills the fields, and showNoWord() disables them. After an edit,
 * showEdited() repaints the word from the state it is given.
 */
#include "rtwordsview.h"

#include "rt_config.h"
#include "ui_rtwindow.h"
#include "wordbuffer.h"

void RtWordsView::attach(WordBuffer *buffer, bool fromHead)
{
    if (buffer == nullptr) {
        ui->hexEditor->setBuffer(nullptr, 0);
        return;
    }
    ui->hexEditor->setBuffer(buffer->data(), uint(buffer->size()));
    ui->hexEditor->setReadonly(false);
    for (int i = 0; i < buffer->size(); ++i) {
        // A word without a verdict counts as passing, so only an explicit false is painted red.
        if (!model->wordOk(false, i).value_or(true))
            ui->hexEditor->selectWordWithColor(uint(i), Qt::red);
    }
    if (fromHead)
        ui->hexEditor->setCursorAtHead();
}

void RtWordsView::show(const WordBuffer *buffer, const zor::device::RtResponse &r)
{
    // The label's number comes from the editor but the values are word 0's, so the cursor must
    // already be at the head; r must hold a word whenever the buffer does.
    if (buffer != nullptr && buffer->size() > 0) {
        ui->wnr_lb->setText(QStringLiteral("N %1").arg(int(ui->hexEditor->lastClickedWordNR()) - 1));
        ui->codDataEdit->setValue(r.datawords[0].co_da);
        ui->wgPwEdit->setValue(r.datawords[0].wg_pw);
    } else {
        showNoWord(true);
    }
}

void RtWordsView::showWord(const QString &number, std::uint32_t coDa, std::uint32_t wgPw)
{
    ui->codDataEdit->setEnabled(true);
    ui->wgPwEdit->setEnabled(true);
    ui->btnResetCode->setEnabled(true);
    ui->wnr_lb->setText(number);
    ui->codDataEdit->setValue(coDa);
    ui->wgPwEdit->setValue(wgPw);
}

void RtWordsView::showNoWord(bool clearWgPw)
{
    ui->codDataEdit->setEnabled(false);
    ui->wgPwEdit->setEnabled(false);
    ui->codDataEdit->setValue(0);
    if (clearWgPw)
        ui->wgPwEdit->setValue(0);
    ui->wnr_lb->setText(QStringLiteral("N / A"));
    ui->btnResetCode->setEnabled(false);
}

void RtWordsView::showEdited(const RtTerminalModel::WordState &word, bool values)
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

int RtWordsView::clickedWord() const
{
    // The editor counts from 1: 3 gives index 2, and 0 gives -1.
    return int(ui->hexEditor->lastClickedWordNR()) - 1;
}

#pragma once

#include "rtterminalmodel.h"

#include <QString>

#include <cstdint>

class Ui_RtWindow;
struct WordBuffer;

namespace zor::device {
class RtResponse;
}

// The data words' part of the terminal window's form: the hexadecimal editor
// over the shown buffer and the shared word editors (wnr_lb, codDataEdit,
// wgPwEdit, btnResetCode, and editSW's colour).  It only shows what the model
// holds and says; the edits are the model's.
class RtWordsView
{
public:
    RtWordsView(Ui_RtWindow *form, RtTerminalModel *model) : ui(form), model(model) {}

    // Attaches a buffer to the hexadecimal editor, words painted red where
    // they fail the data-word checks; null: the editor lets go of its words.
    // fromHead: the editors start again at the first word (the cursor at
    // the editor's head reports word 0, which the word editors show).
    void attach(WordBuffer *buffer, bool fromHead);
    // The word editors on the first of a response's words, attached with
    // their buffer (null: the response has none) while it is being shown.
    void show(const WordBuffer *buffer, const zor::device::RtResponse &r);
    // The shared word editors on a word (number: what wnr_lb says), or on
    // none; clearWgPw: the control-word editor shows 0 too.
    void showWord(const QString &number, std::uint32_t coDa, std::uint32_t wgPw);
    void showNoWord(bool clearWgPw);
    // A word edit's result: the editors (values), and the word painted blue
    // when it passes its checks, red when not.
    void showEdited(const RtTerminalModel::WordState &word, bool values);
    // The data word last clicked in the hexadecimal editor (-1: none).
    int clickedWord() const;

private:
    Ui_RtWindow *ui;
    RtTerminalModel *model;
};

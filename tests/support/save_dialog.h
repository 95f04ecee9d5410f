#pragma once

// Qt's save dialog answered the way an operator answers it, and the table
// of cases every save that may replace a file is driven through.
//
//     answerer.answerNextWith(typeSaveName(QStringLiteral("keep")));
//     answerer.answerNext(QMessageBox::No);     // the replace question
//     answerer.answerNextWith(rejectDialog());  // the dialog, opened again
//
// Unlike a dialog closed with done(Accepted), one answered here presses its
// accept button, so Qt asks its own question about a typed name that is
// taken, as it does for the operator.

#include "modal_answerer.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

namespace zor::test {

// Chooses the filter (when not empty), types the name into the dialog's
// name field and presses its accept button.  When the dialog stays open
// (Qt asked whether to replace the typed file and was told "No") it is
// cancelled.  A widget that is no file dialog is closed.
std::function<void(QWidget *)> typeSaveName(const QString &name, const QString &filter = QString());
// Closes the dialog or box as Escape would.
std::function<void(QWidget *)> rejectDialog();

// Qt's English replace question about a file name, as a program that loaded
// no translation shows it.
QString qtReplaceQuestion(const QString &fileName);

// One way of answering a save against a file that is there already: the
// name typed with or without its ending, and the answer to the question
// whether to replace it.
struct ReplaceCase
{
    const char *name;
    bool typedWithEnding;
    QMessageBox::StandardButton answer;
};

// The four cases every save path is driven through.
const QVector<ReplaceCase> &replaceCases();

// Queues the answers of one save: the dialog answered with the typed name
// (and filter), the replace question with the answer, and after "No" the
// dialog cancelled (opened again when the question was about the name
// completed with its ending).
void queueReplaceAnswers(ModalAnswerer &answerer, const QString &typed, QMessageBox::StandardButton answer,
                         const QString &filter = QString());

// One kind a save dialog offers: its filter as shown and the ending it adds.
struct SavedKind
{
    QString filter;
    QString ending;
};

// The rows of a save of every kind against a file of its name that is there
// already, in every case of replaceCases(): the QTest data columns "filter",
// "ending", "typedWithEnding" and "answer" (a QMessageBox::StandardButton
// as int).
void addReplaceRows(const QVector<SavedKind> &kinds);

// The texts of the message boxes the answerer met, in order.
QStringList boxTexts(const ModalAnswerer &answerer);

} // namespace zor::test

#include "save_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zor::test {

std::function<void(QWidget *)> typeSaveName(const QString &name, const QString &filter)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (dialog == nullptr) {
            w->close();
            return;
        }
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        // As typed: the name field has the focus, so selectFile() would not fill it.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
        QPushButton *accept = nullptr;
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            for (QAbstractButton *b : buttons->buttons()) {
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    accept = qobject_cast<QPushButton *>(b);
            }
        }
        if (accept != nullptr && accept->isEnabled())
            accept->click();
        // Still open: Qt asked whether to replace the typed file and was told
        // "No"; the operator then cancels.  (The answerer would not meet the
        // dialog again: it is the one being answered.)
        if (dialog->isVisible())
            dialog->reject();
    };
}

std::function<void(QWidget *)> rejectDialog()
{
    return [](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    };
}

QString qtReplaceQuestion(const QString &fileName)
{
    return fileName + QStringLiteral(" already exists.\nDo you want to replace it?");
}

const QVector<ReplaceCase> &replaceCases()
{
    static const QVector<ReplaceCase> cases{{"typed without ending, no", false, QMessageBox::No},
                                            {"typed without ending, yes", false, QMessageBox::Yes},
                                            {"typed with ending, no", true, QMessageBox::No},
                                            {"typed with ending, yes", true, QMessageBox::Yes}};
    return cases;
}

void queueReplaceAnswers(ModalAnswerer &answerer, const QString &typed, QMessageBox::StandardButton answer,
                         const QString &filter)
{
    answerer.answerNextWith(typeSaveName(typed, filter));
    answerer.answerNext(answer);
    // Asked about the typed name, Qt keeps its dialog, which typeSaveName
    // cancels; asked about the completed name, the dialog opens again.
    if (answer != QMessageBox::Yes && !QFileInfo::exists(typed))
        answerer.answerNextWith(rejectDialog());
}

void addReplaceRows(const QVector<SavedKind> &kinds)
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("typedWithEnding");
    QTest::addColumn<int>("answer");
    for (const SavedKind &kind : kinds) {
        for (const ReplaceCase &c : replaceCases())
            QTest::addRow("%s, %s", qPrintable(kind.ending), c.name)
                << kind.filter << kind.ending << c.typedWithEnding << int(c.answer);
    }
}

QStringList boxTexts(const ModalAnswerer &answerer)
{
    QStringList texts;
    for (const ModalRecord &record : answerer.records()) {
        if (record.className == QLatin1String("QMessageBox"))
            texts << record.text;
    }
    return texts;
}

} // namespace zor::test

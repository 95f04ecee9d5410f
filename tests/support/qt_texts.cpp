/*
 * Builds a question box and a save dialog, never shown, and reads the words off their widgets, so
 * it needs a QApplication but no running event loop. A settings file that was not there before is
 * removed afterwards.
 */
#include "qt_texts.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace zor::test {

namespace {

QStringList readTexts()
{
    QStringList texts;
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    texts << box.button(QMessageBox::Yes)->text() << box.button(QMessageBox::No)->text();

    QFileDialog dialog;
    // The lookups below go by the object names of child widgets, which Qt's own dialog has and a
    // native one does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto label = [&dialog](const char *name) {
        const auto *l = dialog.findChild<QLabel *>(QLatin1String(name));
        // A missing label gives "(no lookInLabel)", say, so the list keeps five entries in their
        // order.
        return l ? l->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    };
    texts << label("lookInLabel") << label("fileNameLabel");
    QString accept = QStringLiteral("(no accept button)");
    if (const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                accept = b->text();
    texts << accept;
    return texts;
}

} // namespace

QStringList qtStandardTexts()
{
    // The file dialog keeps its state in Qt's own settings file when it
    // goes; a program that writes no file of its own must not seem to.
    const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // Must be asked before readTexts(), whose dialog is destroyed, and its state saved, by the
    // time it returns.
    const bool existed = QFileInfo::exists(settings);
    const QStringList texts = readTexts();
    if (!existed)
        QFile::remove(settings);
    return texts;
}

} // namespace zor::test

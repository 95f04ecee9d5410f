#include "savefilechoice.h"

#include "messagebox.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <optional>

namespace zor::core {

namespace {

// The kind whose ending the name has; none when it has none of them.
std::optional<int> kindOfName(const QString &name, const QVector<SaveFileKind> &kinds)
{
    for (int i = 0; i < kinds.size(); ++i) {
        for (const QString &ending : kinds.at(i).endings) {
            if (name.endsWith(ending))
                return i;
        }
    }
    return std::nullopt;
}

int kindOfFilter(const QString &filter, const QVector<SaveFileKind> &kinds, int fallback)
{
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i).filter == filter)
            return i;
    }
    return fallback;
}

// Qt's own question of its save dialog, in the words of the translation the
// program loaded, so that both questions read alike.
bool mayReplace(QWidget *parent, const QString &caption, const QString &path)
{
    const QString text = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(path).fileName());
    return zor::gui::execMessageBox(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

SaveFileChoice chooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                              const QVector<SaveFileKind> &kinds, int initialKind)
{
    if (kinds.isEmpty())
        return {};
    const int initial = qBound(0, initialKind, kinds.size() - 1);
    QStringList filters;
    for (const SaveFileKind &kind : kinds)
        filters << kind.filter;
    QString selected = kinds.at(initial).filter;
    QString start = directory;
    // The parent may go while a dialog or the question is open.
    const QPointer<QWidget> owner(parent);
    for (;;) {
        const QString typed = QFileDialog::getSaveFileName(owner, caption, start, filters.join(QStringLiteral(";;")),
                                                           &selected);
        if (typed.isEmpty() || (parent != nullptr && owner.isNull()))
            return {};
        SaveFileChoice choice;
        const std::optional<int> named = kindOfName(typed, kinds);
        choice.path = typed;
        if (named) {
            choice.kind = *named;
        } else {
            choice.kind = kindOfFilter(selected, kinds, initial);
            if (!kinds.at(choice.kind).endings.isEmpty())
                choice.path += kinds.at(choice.kind).endings.first();
        }
        // The dialog asked about the typed name itself already.
        if (choice.path == typed || !QFileInfo::exists(choice.path))
            return choice;
        const bool replace = mayReplace(owner, caption, choice.path);
        if (parent != nullptr && owner.isNull())
            return {};
        if (replace)
            return choice;
        start = typed;
    }
}

} // namespace zor::core

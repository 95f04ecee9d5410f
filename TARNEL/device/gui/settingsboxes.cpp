/*
 * Turns failures met while storing settings into critical message boxes. RegisterFailures gathers
 * a line per failed access, and the caller opens one box for all of them afterwards; both box
 * functions go through openCritical().
 */
#include "settingsboxes.h"

#include "devicesession.h"
#include "messagebox.h"
#include "syshelpers.h"

#include <QMessageBox>

namespace {

QMessageBox *openCritical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox *box = zor::gui::makeMessageBox(parent, QMessageBox::Critical, title, text);
    // open() returns at once and the box deletes itself on closing, so the returned pointer must
    // not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace

bool RegisterFailures::check(const char *name, std::int32_t status)
{
    // Positive statuses are warnings: the access was made.
    if (status >= 0)
        return false;
    lines_ << QStringLiteral("Регистр %1 не записан: %2")
                  .arg(QString::fromLatin1(name), fromCp1251(session_->errorText(status).c_str()));
    return true;
}

QMessageBox *openRegisterFailureBox(QWidget *parent, const QStringList &lines)
{
    return openCritical(parent, QStringLiteral("Отказ"), lines.join(QLatin1Char('\n')));
}

QMessageBox *openSaveFailureBox(QWidget *parent, const char *what)
{
    return openCritical(parent, QStringLiteral("Ошибка"),
                        QStringLiteral("Не удалось сохранить файл конфигурации\n%1").arg(fromCString(what)));
}

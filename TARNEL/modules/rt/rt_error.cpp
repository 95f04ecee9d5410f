/*
 * Shows the failure text through the program's shared message box helper.
 */
#include "rt_error.h"

#include "messagebox.h"

#include <QMessageBox>

void showRtError(QWidget *window, const QString &text)
{
    zor::gui::execMessageBox(window, QMessageBox::Critical, QStringLiteral("Error"), text);
}

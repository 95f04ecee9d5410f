#include "rt_error.h"

#include <QMessageBox>

void showRtError(QWidget *window, const QString &text)
{
    QMessageBox::critical(window, QStringLiteral("Error"), text, QMessageBox::Ok);
}

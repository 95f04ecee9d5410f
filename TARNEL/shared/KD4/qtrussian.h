#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts in Russian: the standard buttons of every box ("&Да",
// "&Нет", "Отмена"), the file dialogs and the parser's messages.  Both
// programs speak Russian whatever the system's language, as their own texts
// do.  Loads "qtbase_ru.qm" from folder (by default Qt's translations folder)
// into a translator owned by application.  Without the file the programs go
// on in Qt's English and a line on standard error says so; returns whether
// the translations were loaded.
bool installQtRussian(QCoreApplication *application, const QString &folder = QString());

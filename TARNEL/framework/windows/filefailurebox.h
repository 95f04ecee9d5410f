#pragma once

// The failure boxes of the exports that write a file for a person to read:
// a critical box titled "Отказ" over the window, with the file's name after
// a fixed text, button OK (also the default).  One place for the texts, so
// every export reports a file the same way.

#include <QString>

class QWidget;

namespace zor::core {

// "Ошибка открытия файла " followed by the name, and on a line of its own
// the reason where given (a sentence that names the file no more, ended
// here by its full stop).
void showFileOpenFailure(QWidget *parent, const QString &fileName, const QString &reason = QString());
// "Ошибка записи в файл " followed by the name, and the reason as above.
void showFileWriteFailure(QWidget *parent, const QString &fileName, const QString &reason = QString());

} // namespace zor::core

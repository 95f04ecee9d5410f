#pragma once

// The failure boxes of the exports that write a file for a person to read:
// a critical box titled "Отказ" over the window, with the file's name after
// a fixed text, button OK (also the default).  One place for the texts, so
// every export reports a file the same way.

#include <QString>

class QWidget;

namespace zor::core {

// "Ошибка открытия файла " followed by the name.
void showFileOpenFailure(QWidget *parent, const QString &fileName);
// "Ошибка записи в файл " followed by the name.
void showFileWriteFailure(QWidget *parent, const QString &fileName);

} // namespace zor::core

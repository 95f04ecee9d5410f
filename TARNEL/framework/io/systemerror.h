#pragma once

// The system's errors in the words every refusal and error box of the
// programs uses: one Russian text per error number, so that a box never
// mixes Russian with the C library's English.

#include <QString>

class QFileDevice;

namespace zor::files {

// A sentence without its closing full stop ("Нет места на диске"); an error
// without a text of its own gets a general one with its number, never the
// system's words.
QString systemErrorText(int error);
// A reason as it follows a colon within one sentence ("Новый файл ... не
// удаётся создать: нет места на диске"): its first letter small.
QString reasonAfterColon(const QString &reason);
// Why a file could not be opened for reading, in the same words, but for a
// lack of rights, which says which right it lacks: one reason for the start's
// refusal and for "Открыть ...".
QString readErrorText(int error);

// The system's error number behind the failure a Qt file reports: Qt gives
// only its text, in the C library's words (English where the locale has no
// others); 0 when the text is none of the system's.
int fileErrorNumber(const QFileDevice *device);
// That failure's reason as systemErrorText words it; a failure Qt words
// itself gets the file's kind when it is no regular file ("Это папка, а не
// файл"), else what failed ("Ошибка чтения"); empty without a failure.
QString fileErrorText(const QFileDevice *device);

// A count of bytes with its unit in agreement, as it stands after a word
// that takes the nominative or accusative ("размером 34 байта", "на 3
// байта", "в нём 258 байт").
QString bytesText(qint64 count);
// The same after a word that takes the genitive ("больше 1024 байт", "не
// больше 21 байта").
QString bytesTextGenitive(qint64 count);

// For a name too long for its folder's file system: a sentence (without the
// closing full stop) saying so and by how many bytes; empty when it fits or
// the limit cannot be learnt.
QString nameTooLongText(const QString &path);

} // namespace zor::files

/*
 * Composes a critical message from a fixed text, a file name and an optional reason; both public
 * functions differ only in the text they hand to the shared helper.
 */
#include "filefailurebox.h"

#include "codepage.h"
#include "messagebox.h"

namespace zor::core {

namespace {

// "Отказ"
constexpr char kTitle[] = "\xCE\xF2\xEA\xE0\xE7";
// "Ошибка открытия файла "
constexpr char kOpenFailure[] = "\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF \xF4\xE0\xE9\xEB\xE0 ";
// "Ошибка записи в файл "
constexpr char kWriteFailure[] = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE2 \xF4\xE0\xE9\xEB ";

void showFailure(QWidget *parent, const char *text, const QString &fileName, const QString &reason)
{
    // The fixed texts are Windows-1251 bytes and need decoding before they join the Unicode name.
    QString shown = fromCp1251(text) + fileName;
    // A reason "Disk full" adds a second line "Disk full."; one already ending in a full stop
    // would show two.
    if (!reason.isEmpty())
        shown += QLatin1Char('\n') + reason + QLatin1Char('.');
    zor::gui::execMessageBox(parent, QMessageBox::Critical, fromCp1251(kTitle), shown);
}

} // namespace

void showFileOpenFailure(QWidget *parent, const QString &fileName, const QString &reason)
{
    showFailure(parent, kOpenFailure, fileName, reason);
}

void showFileWriteFailure(QWidget *parent, const QString &fileName, const QString &reason)
{
    showFailure(parent, kWriteFailure, fileName, reason);
}

} // namespace zor::core

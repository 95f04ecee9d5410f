#include "dumpdlg.h"

#include "codepage.h"
#include "hextext.h"
#include "kd4device.h"
#include "longwork.h"
#include "memorydump.h"
#include "messagebox.h"
#include "wholefilewriter.h"
#include "ui_dumpdlg.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// "Ошибка"
const char kError[] = "\xCE\xF8\xE8\xE1\xEA\xE0";

} // namespace

DumpDlg::DumpDlg(int mode, quint32 address, quint32 count, Kd4Device *device, QWidget *parent)
    : QDialog(parent), ui_(new Ui_DumpDlg), device_(device), mode_(mode)
{
    ui_->setupUi(this);
    ui_->edAddr->setText(to_hex(address));
    ui_->edSize->setText(to_hex(count));

    // Below 0x20 lie the register page's words: one a line.
    if (address < 0x20) {
        ui_->cbWidth->setCurrentIndex(0);
        ui_->cbWidth->setEnabled(false);
    } else {
        ui_->cbWidth->setCurrentIndex(2);
    }

    if (mode == Dump) {
        connect(this, &QDialog::accepted, this, &DumpDlg::process_dump);
        ui_->lbFiller->hide();
        ui_->edFiller->hide();
        ui_->lbWidth->show();
        ui_->cbWidth->show();
    } else if (mode == Fill) {
        connect(this, &QDialog::accepted, this, &DumpDlg::process_clear);
        ui_->lbFiller->show();
        ui_->edFiller->show();
        ui_->lbWidth->hide();
        ui_->cbWidth->hide();
    }
}

DumpDlg::~DumpDlg()
{
    delete ui_;
}

QString DumpDlg::to_hex(quint32 value)
{
    return hexText(value);
}

QString DumpDlg::from_cp1251(const char *text)
{
    return fromCp1251(text);
}

quint32 DumpDlg::fieldValue(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

void DumpDlg::showError(const QString &text)
{
    zor::gui::execMessageBox(this, QMessageBox::Critical, from_cp1251(kError), text);
}

bool DumpDlg::refuseRange(quint32 start, quint32 count)
{
    if (MemoryDump::fits(start, count))
        return false;
    // Without this the 32-bit end wraps: the dump never ends or writes an
    // empty file, and the fill runs on over address 0.
    // "Диапазон выходит за последний адрес памяти FFFFFFFF"
    showError(from_cp1251("\xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED \xE2\xFB\xF5\xEE\xE4\xE8\xF2 \xE7\xE0 \xEF\xEE\xF1\xEB\xE5"
                          "\xE4\xED\xE8\xE9 \xE0\xE4\xF0\xE5\xF1 \xEF\xE0\xEC\xFF\xF2\xE8 FFFFFFFF"));
    return true;
}

void DumpDlg::process_dump()
{
    const quint32 start = fieldValue(ui_->edAddr->text());
    const quint32 count = fieldValue(ui_->edSize->text());
    const int index = ui_->cbWidth->currentIndex();
    const int width = index >= 0 && index < 4 ? MemoryDump::kWidths[index] : 1;
    if (refuseRange(start, count))
        return;

    // "Сохранить дамп как"
    const QString name = QFileDialog::getSaveFileName(
        this, from_cp1251("\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xE4\xE0\xEC\xEF \xEA\xE0\xEA"), QString(),
        QStringLiteral("Text files (*.txt)"));
    if (name.isEmpty())
        return;

    // A file is replaced only by a complete dump (or a cancelled one, which
    // keeps the whole lines written so far): a failed dump leaves the
    // previous file as it was.  Where no temporary file can be made beside
    // it, and for a device, the file is written in place, into the room of
    // the whole dump reserved first: a disk without it refuses the opening
    // and the file stays.  A pipe or socket is refused like a file that
    // cannot be opened: opening a pipe waits for a reader, and the window
    // would hang.
    zor::files::WholeFileWriter file(name);
    // The reason, which names the file, on a line of its own and ended as
    // the other boxes end it.
    const auto failed = [this, &file](const QString &text) {
        const QString reason = file.errorString();
        showError(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason + QLatin1Char('.'));
    };
    if (!file.open(qint64(MemoryDump::textBytes(start, count, width)))) {
        // "Ошибка открытия файла"
        failed(from_cp1251("\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF \xF4\xE0\xE9\xEB\xE0"));
        return;
    }

    const quint64 firstLine = start - start % quint32(width);
    // "Запись дампа в файл"
    zor::gui::LongWork run(from_cp1251("\xC7\xE0\xEF\xE8\xF1\xFC \xE4\xE0\xEC\xEF\xE0 \xE2 \xF4\xE0\xE9\xEB"),
                           quint64(start) + count - firstLine, parentWidget() ? parentWidget() : this);
    // A failed write is not committed: the previous file stays.
    if (MemoryDump::write(*device_, start, count, width, file, run) == MemoryDump::Outcome::WriteFailed
        || !file.commit()) {
        // "Ошибка записи файла"
        failed(from_cp1251("\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xF4\xE0\xE9\xEB\xE0"));
    }
}

void DumpDlg::process_clear()
{
    const quint32 start = fieldValue(ui_->edAddr->text());
    const quint32 count = fieldValue(ui_->edSize->text());
    const quint32 filler = fieldValue(ui_->edFiller->text());
    if (refuseRange(start, count))
        return;

    // "Заполнение памяти"
    zor::gui::LongWork run(from_cp1251("\xC7\xE0\xEF\xEE\xEB\xED\xE5\xED\xE8\xE5 \xEF\xE0\xEC\xFF\xF2\xE8"), count,
                           parentWidget() ? parentWidget() : this);
    const MemoryDump::FillResult result = MemoryDump::fill(*device_, start, count, filler, run);
    if (result.failed == 0)
        return;
    char status[256];
    device_->errorText(result.firstStatus, status);
    // "Не записано слов: %1\nПервый адрес: %2\n%3"
    showError(from_cp1251("\xCD\xE5 \xE7\xE0\xEF\xE8\xF1\xE0\xED\xEE \xF1\xEB\xEE\xE2: %1\n\xCF\xE5\xF0\xE2\xFB\xE9 "
                          "\xE0\xE4\xF0\xE5\xF1: %2\n%3")
                  .arg(result.failed)
                  .arg(to_hex(result.firstFailed), from_cp1251(status)));
}

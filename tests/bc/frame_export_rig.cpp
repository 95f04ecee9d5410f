/*
 * Builds a fixed three-message frame and supplies the handlers that answer the export's file
 * dialog. Each handler is a function to be given the widget that popped up: it notes what a file
 * dialog showed, if asked to, and then accepts or cancels it. The byte readers fetch the files to
 * compare.
 */
#include "frame_export_rig.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

namespace bctest {

namespace {

// Takes co_da whole, so bits above the 16-bit word can be set: 0x22222 is word 2222 with bit 17,
// the lowest bit of the error type.
wgword item(std::uint32_t wg, std::uint32_t coda)
{
    wgword w;
    w.wg_pw = wg | kWord;
    w.co_da = coda;
    return w;
}

void record(QFileDialog *dialog, SeenDialog *seen)
{
    if (seen == nullptr)
        return;
    seen->seen = true;
    seen->caption = dialog->windowTitle();
    seen->directory = dialog->directory().absolutePath();
    seen->filters = dialog->nameFilters();
    seen->selectedFilter = dialog->selectedNameFilter();
}

} // namespace

std::vector<Msg> threeMessageFrame()
{
    constexpr std::uint32_t gap = 3000;

    Msg faulty;
    faulty.format = 1;
    faulty.gap = gap;
    faulty.commands = {item(kStart | gapField(gap), 0x30822)};
    faulty.data = {dw(false, 0x1111), item(kStart, 0x22222)};

    Msg rtToRt;
    rtToRt.format = 3;
    rtToRt.gap = gap;
    rtToRt.commands = {cw(kStart | gapField(gap), 0x0822), cw(false, 0x1442)};

    Msg mode;
    mode.format = 6;
    mode.gap = gap;
    mode.commands = {cw(kStart | gapField(gap), 0x0811)};
    mode.data = {dw(false, 0x1234)};

    return {faulty, rtToRt, mode};
}

std::function<void(QWidget *)> typeFileName(const QString &path, SeenDialog *seen)
{
    // The path is copied into the handler, but seen is only a pointer and must outlive it.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (dialog == nullptr) {
            w->close();
            return;
        }
        record(dialog, seen);
        // As typed: the name field has the focus, so selectFile() would not fill it.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // Calling done() directly skips accept() and its overwrite question. The cast is needed
        // because QFileDialog declares done() protected.
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    };
}

std::function<void(QWidget *)> cancelFileDialog(SeenDialog *seen)
{
    return [=](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            record(dialog, seen);
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    };
}

QByteArray expectedFile(const QString &name)
{
    const QString root = QString::fromLocal8Bit(qgetenv("ZOR_TEST_SOURCE_DIR"));
    return readBytes(QDir(root).filePath(QStringLiteral("tests/bc/frame_export/") + name));
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace bctest

// The frame export: the whole message list, as the list view shows it, into
// a file a person reads, a web page or plain text, both in Windows-1251.
// Nothing in the program reads the file back.
#include "bcwindow.h"

#include "bc_config.h"
#include "bcmessagetext.h"
#include "bcwindowform.h"
#include "codepage.h"
#include "devicesession.h"
#include "filefailurebox.h"
#include "framemodel.h"
#include "savefilechoice.h"
#include "syshelpers.h"
#include "textbuilder.h"
#include "wholefilewriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using zor::core::TextBuilder;
using zor::core::TextFormat;

namespace {

// The folder of the last export that wrote its file whole.
const char kExportPathKey[] = "exportframepath";

// "Сохранить кадр как"
constexpr char kCaption[] = "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xEA\xE0\xE4\xF0 \xEA\xE0\xEA";
// "Веб-страница (*.html *.htm)", offered first
constexpr char kHtmlFilter[] = "\xC2\xE5\xE1-\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0 (*.html *.htm)";
// "Обычный текст (*.txt)"
constexpr char kTextFilter[] = "\xCE\xE1\xFB\xF7\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2 (*.txt)";

const char kHtmlHead[] = "<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=windows-1251 "
                         "></head>\n<body>\n";
const char kHtmlTail[] = "\n</body>\n</html>\n";

QByteArray cp1251Bytes(const QString &text)
{
    const std::string bytes = toCp1251(text);
    return QByteArray(bytes.data(), int(bytes.size()));
}

} // namespace

void BcWindow::exportFrame()
{
    QSettings settings;
    QString dir = settings.value(QLatin1String(kExportPathKey), QString()).toString();
    if (dir.isEmpty())
        dir = QFileInfo(fromLocal8BitString(currentSession()->confFile()->file_name())).path();

    // The kind follows the name's ending, compared case-sensitively; a name
    // with neither takes the ending of the filter chosen, so "frame" with
    // plain text chosen is the text "frame.txt".
    const zor::core::SaveFileChoice choice = zor::core::chooseSaveFile(
        this, fromCp1251(kCaption), dir,
        {{fromCp1251(kHtmlFilter), {QStringLiteral(".html"), QStringLiteral(".htm")}},
         {fromCp1251(kTextFilter), {QStringLiteral(".txt")}}});
    const QString name = choice.path;
    if (name.isEmpty())
        return;
    const bool html = choice.kind == 0;

    qvo::io::WholeFileWriter file(name);
    if (!file.open()) {
        zor::core::showFileOpenFailure(this, name);
        return;
    }

    TextBuilder tb;
    tb.setHtml(html);
    tb.setBaseFormat(TextFormat(TextFormat::Bold, Qt::black));
    if (!html)
        tb.setCrLf(true);
    BcMessageText text(control);
    text.setWidthMode(model->widthMode());
    text.setDetails(ui->cbDetails->isChecked());
    const std::vector<zor::device::BcMessage *> &messages = config->messages;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) {
            // Through newLine, so that the next message starts at column 0.
            tb.newLine(0);
            if (html)
                tb.append(QStringLiteral("<hr>"));
            tb.newLine(0);
        }
        text.write(tb, quint16(i), messages[i]);
    }

    if (html)
        file.write(kHtmlHead);
    file.write(cp1251Bytes(tb.text()));
    file.write(html ? QByteArray(kHtmlTail) : QByteArray("\r\n"));
    // Unchecked, a full disk or a failing device would leave a short file,
    // show nothing and store the folder as that of a good export.
    if (!file.commit()) {
        zor::core::showFileWriteFailure(this, name);
        return;
    }
    settings.setValue(QLatin1String(kExportPathKey), QDir(QFileInfo(name).absolutePath()).canonicalPath());
}

// The frame export's dialog and write (the file's text: frameexport.h).
#include "bcwindow.h"

#include "bc_config.h"
#include "bcwindowform.h"
#include "codepage.h"
#include "devicesession.h"
#include "filefailurebox.h"
#include "frameexport.h"
#include "framemodel.h"
#include "savefilechoice.h"
#include "syshelpers.h"
#include "wholefilewriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The folder of the last export that wrote its file whole.
const char kExportPathKey[] = "exportframepath";

// "Сохранить кадр как"
constexpr char kCaption[] = "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xEA\xE0\xE4\xF0 \xEA\xE0\xEA";
// "Веб-страница (*.html *.htm)", offered first
constexpr char kHtmlFilter[] = "\xC2\xE5\xE1-\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0 (*.html *.htm)";
// "Обычный текст (*.txt)"
constexpr char kTextFilter[] = "\xCE\xE1\xFB\xF7\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2 (*.txt)";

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

    // Made whole first: a file written in place has its room reserved
    // before its old content is touched.
    const QByteArray bytes = frameExportBytes(control, config->messages, model->widthMode(), ui->cbDetails->isChecked(),
                                              html);
    // The reason under the box's line, as the memory dump gives it: a file
    // written in place onto a full disk is kept, and the operator is told
    // why the export did not go there.
    zor::files::WholeFileWriter file(name);
    if (!file.open(bytes.size())) {
        zor::core::showFileOpenFailure(this, name, file.reasonUnderName());
        return;
    }

    file.write(bytes);
    // Unchecked, a full disk or a failing device would leave a short file,
    // show nothing and store the folder as that of a good export.
    if (!file.commit()) {
        zor::core::showFileWriteFailure(this, name, file.reasonUnderName());
        return;
    }
    settings.setValue(QLatin1String(kExportPathKey), QDir(QFileInfo(name).absolutePath()).canonicalPath());
}

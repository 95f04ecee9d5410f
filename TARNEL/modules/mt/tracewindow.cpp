#include "tracewindow.h"

#include "codepage.h"
#include "config.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "fileidentity.h"
#include "frameicons.h"
#include "messagebox.h"
#include "mtcontrol.h"
#include "mttexts.h"
#include "tracefile.h"
#include "tracewin.h"
#include "tracewindowfactory.h"
#include "ui_tracewindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMdiArea>
#include <QMessageBox>

namespace {

// The main window, parent of the window's box.
QWidget *mainWidget()
{
    return zor::gui::sharedMdiArea ? zor::gui::sharedMdiArea->window() : nullptr;
}

// Whether path names the bus monitor's recording, idle or recording, by
// whatever name or link, hard links and other mounts of its folder included
// (qvo::io::sameFile).  A second TraceFile on it breaks both: an export
// merges the index into the file under the control's feet (the recording
// is lost at stop), and the next start truncates the file under the window.
bool isMonitorRecording(const QString &path)
{
    MtControl *control = DeviceSession::instance().config()->mt.equipImpl()->ctl();
    if (control == nullptr)
        return false;
    for (const QString &own : {control->recordingPath(), control->traceFile()->fileName()}) {
        if (!own.isEmpty() && qvo::io::sameFile(path, own))
            return true;
    }
    return false;
}

} // namespace

TraceWindow::TraceWindow(const QString &path) : ui(new Ui_TraceWindow), traceFile(new TraceFile), path(path)
{
    zor::gui::initFrameIcons();
    ui->setupUi(this);

    tracewin = new Tracewin(this, subWindow());
    tracewin->setDefaultExportFolder(configurationFolder);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(tracewin);
    setLayout(layout);

    if (isMonitorRecording(path) || !traceFile->open(path)) {
        zor::gui::execMessageBox(mainWidget(), QMessageBox::Critical, fromCp1251(mttext::kErrorTitle),
                                 fromCp1251(mttext::kCannotOpen).arg(path));
        return;
    }

    tracewin->setTraceFile(traceFile);
    setWindowTitle(fromCp1251(mttext::kTraceTitle).arg(path));
    setWindowIcon(QIcon(QStringLiteral(":/icons/opentrace.png")));
    if (zor::gui::deviceTreeModel != nullptr) {
        zor::gui::deviceTreeModel->addTrace(this);
        listed = true;
    }
}

TraceWindow::~TraceWindow()
{
    if (listed && zor::gui::deviceTreeModel != nullptr)
        zor::gui::deviceTreeModel->removeTrace(this);
    delete ui;
    // The viewer lets the file go before the file closes.
    delete tracewin;
    tracewin = nullptr;
    delete traceFile;
}

QString TraceWindow::fileName() const
{
    return path;
}

void TraceWindow::exportTrace()
{
    tracewin->exportTrace();
}

void TraceWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (QMdiSubWindow *sub = subWindow())
        sub->hide();
}

QString configurationFolder()
{
    const std::string configuration = DeviceSession::instance().confFile()->file_name();
    return QFileInfo(QString::fromLocal8Bit(configuration.c_str())).path();
}

void installTraceWindow()
{
    zor::gui::TraceWindowFactory &f = zor::gui::traceWindowFactory();
    f.create = [](const QString &path) { return new TraceWindow(path); };
    f.destroy = [](TraceWindow *window) { delete window; };
    f.mdiChild = [](TraceWindow *window) -> zor::gui::MdiChild * { return window; };
    f.exportTrace = [](TraceWindow *window) { window->exportTrace(); };
    f.fileName = [](const TraceWindow *window) { return window->fileName(); };
}

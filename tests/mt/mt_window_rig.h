// What the bus monitor window's and the trace windows' tests share: the
// main window on the simulated module with the real controller, terminal
// and monitor roles and the real trace window, the recording in a temporary
// folder of the test's own, and a count of the process's open files.
#pragma once

#include "mainwindow.h"
#include "mainwindowform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class MtControl;
class MtWindow;

namespace mtwindowtest {

struct MainRig
{
    // Opens the module with an empty configuration in a fresh folder and
    // installs the real roles; false when the module did not open.
    bool open();
    // Loads a copy of the configuration file, made in the test's folder,
    // into the session (before build()).
    bool load(const QString &path);
    // The main window (again), built over the session's configuration.
    void build();
    // Closes the main window and the module.
    void close();
    // open(), load(), build(), then the main window shown at that size;
    // false when the module did not open, the file did not load or the
    // window was not exposed.
    bool showWith(const QString &path, const QSize &size);
    // Stops the roles that a test started ("Стоп всё") if the monitor still runs.
    void stopIfRecording();

    QString path(const QString &name) const;
    const Ui_MainWindow &form() const { return *window->form(); }
    MtWindow *mtWindow() const;
    MtControl *mtControl() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<zor::gui::MainWindow> window;
};

// The file descriptors open in this process.
int openDescriptors();

} // namespace mtwindowtest

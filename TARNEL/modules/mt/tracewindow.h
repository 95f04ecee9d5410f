#pragma once

// The window of one saved trace file: an MDI child of the main window with
// its own TraceFile, opened for reading, shown by an embedded viewer.  A
// window whose file opened is listed under the device tree's traces while it
// exists; the main window shows, exports and destroys it through that row.
// Its close box only hides it.

#include "MdiChild.h"

#include <QString>

class TraceFile;
class Tracewin;
class Ui_TraceWindow;

class TraceWindow : public zor::gui::MdiChild
{
    Q_OBJECT

public:
    // Opens the file; one that does not open is reported in an "Ошибка" box
    // and leaves an empty window titled "Трасса", not listed.  The window
    // is not shown.
    explicit TraceWindow(const QString &path);
    ~TraceWindow() override;

    // The path as given to the constructor.
    QString fileName() const;
    // Exports the shown trace with the viewer's own dialog and messages.
    void exportTrace();

    // For tests and looks.
    Tracewin *viewer() const { return tracewin; }
    // Whether the file opened (and the window is listed).
    bool isOpen() const { return listed; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_TraceWindow *ui = nullptr;
    Tracewin *tracewin = nullptr;
    TraceFile *traceFile = nullptr;
    QString path;
    bool listed = false;
};

// The folder of the configuration file in use, where the viewers' exports
// open first.
QString configurationFolder();

// Installs the trace window into the main window's trace commands
// (zor::gui::traceWindowFactory()); called once at start-up.
void installTraceWindow();

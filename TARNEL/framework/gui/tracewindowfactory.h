#pragma once

#include <QString>

class TraceWindow;

namespace zor::gui {

class MdiChild;

// How the main window makes, shows, exports and closes the windows of saved
// trace files.  The trace window lives in the bus monitor's module, above
// this library, so it installs these functions once at start-up, as the
// roles install their factories.  While create is null the main window
// offers no trace commands.
struct TraceWindowFactory
{
    // Builds the window for the file (it reports a file that does not open
    // itself) without showing it.
    TraceWindow *(*create)(const QString &path) = nullptr;
    // Deletes the window; its destructor takes its row out of the tree.
    void (*destroy)(TraceWindow *window) = nullptr;
    // The window as the MDI child it is.
    MdiChild *(*mdiChild)(TraceWindow *window) = nullptr;
    // Exports the shown trace with its own dialog and messages.
    void (*exportTrace)(TraceWindow *window) = nullptr;
    // The path the window was opened for, which the device tree shows.
    QString (*fileName)(const TraceWindow *window) = nullptr;
};

TraceWindowFactory &traceWindowFactory();

} // namespace zor::gui

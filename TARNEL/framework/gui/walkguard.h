#pragma once

// Keeps the program still while a long operation walks a file in the
// user-interface thread.  The walk lends the thread to the event loop through
// its progress window; without a guard the operator could meanwhile delete
// the window that walks, close the main window, start a recording that
// truncates the walked file or start a second walk, and the walk would go on
// over freed objects.
//
//     WalkGuard guard(this);
//     if (!guard.admitted())
//         return;
//     ProgressWindow *progress = guard.progressWindow(text, total, parent);
//     while (...) {
//         if (!progress->setPosition(i) || !guard.intact())
//             break;       // when !guard.intact(), touch no member any more
//     }
//
// While a guard is admitted, only the topmost modal window (the progress
// window, its Cancel's question, a box the walk shows) takes the operator's
// input, and none is taken while no such window is shown; the progress
// window is application-modal, so the window system's own closes are held
// back as well.  Steps that show no progress window process events with
// processEventsWithoutInput().

#include <QPointer>

class QObject;
class QString;
class QWidget;

namespace zor::gui {

class ProgressWindow;

class WalkGuard
{
public:
    // `host` is the object whose walk this is; its loss ends the walk.
    explicit WalkGuard(QObject *host);
    // Deletes the progress window, unless it went with its parent.
    ~WalkGuard();
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;

    // False when another walk was under way: this one must not start.
    bool admitted() const { return admitted_; }
    // The host and the progress window (once made) still exist.
    bool intact() const;
    bool hostAlive() const { return !host_.isNull(); }

    // The walk's progress window, application-modal, not shown yet; owned
    // by the guard.  One per guard.
    ProgressWindow *progressWindow(const QString &description, qint64 total, QWidget *parent);
    // Makes any window (a progress window made elsewhere) the only one that
    // takes input while it is shown.  Call before it is shown.
    static void confine(QWidget *window);

    // Whether a walk is under way anywhere in the program.
    static bool busy();
    // Pending events without keyboard and mouse input, for the steps that
    // have no progress window to confine input to.
    static void processEventsWithoutInput();

private:
    QPointer<QObject> host_;
    QPointer<ProgressWindow> progress_;
    bool admitted_ = false;
    bool hadProgress_ = false;
};

} // namespace zor::gui

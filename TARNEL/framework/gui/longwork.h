#pragma once

// Long work in the user-interface thread: every way the program keeps the
// operator informed, and keeps itself safe, while an operation holds the
// thread.  One object per operation, held for its length; how it was made
// says how the program waits:
//
// - A walk (`LongWork(host)`): search, filter and export walk a file and
//   lend the thread to the event loop through their progress window.
//   Without a guard the operator could meanwhile delete the window that
//   walks, close the main window, start a recording that truncates the
//   walked file or start a second walk, and the walk would go on over freed
//   objects.
//
//       LongWork guard(this);
//       if (!guard.admitted())
//           return;
//       ProgressWindow *progress = guard.progressWindow(text, total, parent);
//       while (...) {
//           if (!progress->setPosition(i) || !guard.intact())
//               break;       // when !guard.intact(), touch no member any more
//       }
//
//   While a walk is admitted, only the topmost modal window (the progress
//   window, its Cancel's question, a box the walk shows) takes the
//   operator's input, and none is taken while no such window is shown; the
//   progress window is application-modal, so the window system's own closes
//   are held back as well.  Steps that show no progress window process
//   events with processEventsWithoutInput().
//
// - A paced run (`LongWork(description, total, parent)`): a loop of up to
//   2^32 module words reports its position after each step with advance().
//   Every 50 ms the run lends the thread to the event loop, so timers and
//   queued hand-overs of other parts of the program keep running.  Until the
//   run has lasted `delayMs` only non-input events are processed; then a
//   modal progress window with Cancel appears and all events are.  Once the
//   operator has confirmed a cancel, advance() returns false and the loop
//   stops after its current step.
//
// - A disabled window (`LongWork::disabling(window)`): the window is
//   disabled and shows the wait cursor, and pending events are processed so
//   both are seen before the work starts; afterwards the window is enabled,
//   its own cursor shape comes back and events are processed again.  Without
//   a window nothing changes.
//
// - A busy cursor (`LongWork::busyCursor()`): the application's override
//   cursor is the busy cursor until the work ends (none without a widget
//   application, as in the benchmarks).
//
// - A pause (`LongWork::pause(ms)`): the thread is lent to the event loop,
//   without the operator's input, for a fixed time.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QObject;

namespace zor::gui {

class ProgressWindow;

class LongWork
{
public:
    static constexpr int kDefaultDelayMs = 500;

    // A walk: `host` is the object whose walk this is; its loss ends the walk.
    explicit LongWork(QObject *host);
    // A paced run: `total` counts the loop's steps; `parent` positions the window.
    LongWork(const QString &description, quint64 total, QWidget *parent, int delayMs = kDefaultDelayMs);
    // A disabled window (null: nothing changes).
    static LongWork disabling(QWidget *window);
    // The application's busy cursor.
    static LongWork busyCursor();
    // Deletes the progress window, unless it went with its parent, and
    // undoes what the work changed.
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Walks ------------------------------------------------------------------

    // False when another walk was under way: this one must not start.
    bool admitted() const { return admitted_; }
    // The host and the progress window (once made) still exist.
    bool intact() const;
    bool hostAlive() const { return !host_.isNull(); }

    // The walk's progress window, application-modal, not shown yet; owned
    // by the guard.  One per walk.
    ProgressWindow *progressWindow(const QString &description, qint64 total, QWidget *parent);
    // Makes any window (a progress window made elsewhere) the only one that
    // takes input while it is shown.  Call before it is shown.
    static void confine(QWidget *window);

    // Whether a walk is under way anywhere in the program.
    static bool busy();
    // Pending events without keyboard and mouse input, for the steps that
    // have no progress window to confine input to.
    static void processEventsWithoutInput();

    // Paced runs -------------------------------------------------------------

    // `done` steps are finished.  False once the operator has cancelled.
    bool advance(quint64 done);
    bool cancelled() const { return cancelled_; }
    // Whether the progress window has been shown (it stays until the run ends).
    bool windowShown() const { return run_ && hadProgress_; }
    // Time lent to the event loop and the window so far, in nanoseconds:
    // what the pacing costs the run.
    qint64 pausedNs() const { return pausedNs_; }

    // Pauses -----------------------------------------------------------------

    // Lends the thread to the event loop for `ms` milliseconds, without the
    // operator's input.
    static void pause(int ms);

private:
    enum class Kind { Walk, Run, DisabledWindow, BusyCursor };
    LongWork(Kind kind, QWidget *window);

    void lendToEventLoop(quint64 done);

    Kind kind_;

    // A walk's host and admission; a walk's or a run's progress window.
    QPointer<QObject> host_;
    QPointer<ProgressWindow> progress_;
    bool admitted_ = false;
    bool hadProgress_ = false;

    // A paced run.
    struct Run
    {
        QString description;
        quint64 total;
        QWidget *parent;
        int delayMs;
        QElapsedTimer clock;
        qint64 nextPause;
    };
    std::unique_ptr<Run> run_;
    bool cancelled_ = false;
    qint64 pausedNs_ = 0;

    // A disabled window and the cursor shape it had; whether the busy
    // cursor was set.
    QPointer<QWidget> window_;
    Qt::CursorShape shape_ = Qt::ArrowCursor;
    bool cursorSet_ = false;
};

} // namespace zor::gui

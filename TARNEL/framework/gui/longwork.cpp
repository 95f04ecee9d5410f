#include "longwork.h"

#include "progresswindow.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QWindow>
#include <QWidget>

namespace zor::gui {

namespace {

// Drops the operator's input to every window but the topmost modal one (the
// progress window, or the question its Cancel asks), and all of it while
// none is shown.  Modality alone covers input the window system queues;
// this also covers input delivered at once, and the steps that show no
// progress window.
class InputBlocker : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isInput(event->type()))
            return false;
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return true;
        if (receiver->isWidgetType())
            return static_cast<QWidget *>(receiver)->window() != modal;
        if (receiver->isWindowType())
            return receiver != static_cast<QObject *>(modal->windowHandle());
        return true;
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

// Walks under way and the blocker they share; the user-interface thread
// alone touches them.
int walksUnderWay = 0;
InputBlocker *blocker = nullptr;

// How often a paced run lends the thread to the event loop: often enough for
// the viewer's 250 ms refresh and a smooth bar, rarely enough to cost little.
constexpr qint64 kPauseEveryMs = 50;

} // namespace

LongWork::LongWork(QObject *host) : kind_(Kind::Walk), host_(host)
{
    admitted_ = walksUnderWay == 0;
    if (!admitted_)
        return;
    ++walksUnderWay;
    if (!blocker && QCoreApplication::instance()) {
        blocker = new InputBlocker;
        QCoreApplication::instance()->installEventFilter(blocker);
    }
}

LongWork::LongWork(const QString &description, quint64 total, QWidget *parent, int delayMs)
    : kind_(Kind::Run), run_(new Run{description, total, parent, delayMs, {}, qMin<qint64>(kPauseEveryMs, delayMs)})
{
    run_->clock.start();
}

LongWork::LongWork(Kind kind, QWidget *window) : kind_(kind), window_(window)
{
    if (kind_ == Kind::BusyCursor) {
        cursorSet_ = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
        if (cursorSet_)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        return;
    }
    if (!window_)
        return;
    shape_ = window_->cursor().shape();
    window_->setCursor(Qt::WaitCursor);
    window_->setEnabled(false);
    QCoreApplication::processEvents();
}

LongWork LongWork::disabling(QWidget *window)
{
    return LongWork(Kind::DisabledWindow, window);
}

LongWork LongWork::busyCursor()
{
    return LongWork(Kind::BusyCursor, nullptr);
}

LongWork::~LongWork()
{
    delete progress_.data();
    switch (kind_) {
    case Kind::Walk:
        if (!admitted_)
            return;
        if (--walksUnderWay == 0 && blocker) {
            if (QCoreApplication::instance())
                QCoreApplication::instance()->removeEventFilter(blocker);
            delete blocker;
            blocker = nullptr;
        }
        return;
    case Kind::Run:
        return;
    case Kind::DisabledWindow:
        if (!window_)
            return;
        window_->setEnabled(true);
        window_->unsetCursor();
        window_->setCursor(shape_);
        QCoreApplication::processEvents();
        return;
    case Kind::BusyCursor:
        if (cursorSet_)
            QApplication::restoreOverrideCursor();
        return;
    }
}

bool LongWork::intact() const
{
    return !host_.isNull() && (!hadProgress_ || !progress_.isNull());
}

ProgressWindow *LongWork::progressWindow(const QString &description, qint64 total, QWidget *parent)
{
    Q_ASSERT(kind_ == Kind::Walk && !hadProgress_);
    auto *window = new ProgressWindow(description, QString(), total, parent);
    confine(window);
    progress_ = window;
    hadProgress_ = true;
    return window;
}

void LongWork::confine(QWidget *window)
{
    window->setWindowModality(Qt::ApplicationModal);
}

bool LongWork::busy()
{
    return walksUnderWay > 0;
}

void LongWork::processEventsWithoutInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool LongWork::advance(quint64 done)
{
    Q_ASSERT(run_);
    if (cancelled_)
        return false;
    if (run_->clock.elapsed() >= run_->nextPause) {
        const qint64 start = run_->clock.nsecsElapsed();
        lendToEventLoop(done);
        pausedNs_ += run_->clock.nsecsElapsed() - start;
        run_->nextPause = run_->clock.elapsed() + kPauseEveryMs;
    }
    return !cancelled_;
}

void LongWork::lendToEventLoop(quint64 done)
{
    if (!hadProgress_ && run_->clock.elapsed() < run_->delayMs) {
        // No window yet, so nothing blocks the operator's input: keep it
        // queued until the run ends or the modal window is up.
        processEventsWithoutInput();
        return;
    }
    if (!hadProgress_) {
        auto *window = new ProgressWindow(run_->description, QString(), qint64(run_->total), run_->parent);
        // The title bar offers no close button: Cancel (with its
        // confirmation) is the one way to stop, and the loop must see it.
        window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        progress_ = window;
        hadProgress_ = true;
    }
    if (progress_.isNull())
        return;
    if (!progress_->setPosition(qint64(done)))
        cancelled_ = true;
    QCoreApplication::processEvents();
    cancelled_ = cancelled_ || (progress_ && progress_->isCancelled());
}

void LongWork::pause(int ms)
{
    // At least one pass, also when the thread got no time before the first
    // look at the clock: what waits for the pause is delivered.
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    while (clock.elapsed() < ms);
}

} // namespace zor::gui

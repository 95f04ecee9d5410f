#include "longrun.h"

#include "progresswindow.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// How often the loop lends the thread to the event loop: often enough for
// the viewer's 250 ms refresh and a smooth bar, rarely enough to cost little.
constexpr qint64 kPauseEveryMs = 50;

} // namespace

LongRun::LongRun(const QString &description, quint64 total, QWidget *parent, int delayMs)
    : description_(description), total_(total), parent_(parent), delayMs_(delayMs),
      nextPause_(qMin<qint64>(kPauseEveryMs, delayMs))
{
    clock_.start();
}

LongRun::~LongRun() = default;

bool LongRun::advance(quint64 done)
{
    if (cancelled_)
        return false;
    if (clock_.elapsed() >= nextPause_) {
        const qint64 start = clock_.nsecsElapsed();
        lendToEventLoop(done);
        pausedNs_ += clock_.nsecsElapsed() - start;
        nextPause_ = clock_.elapsed() + kPauseEveryMs;
    }
    return !cancelled_;
}

void LongRun::lendToEventLoop(quint64 done)
{
    if (!window_ && clock_.elapsed() < delayMs_) {
        // No window yet, so nothing blocks the operator's input: keep it
        // queued until the run ends or the modal window is up.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    if (!window_) {
        window_ = std::make_unique<zor::gui::ProgressWindow>(description_, QString(), qint64(total_), parent_);
        // The title bar offers no close button: Cancel (with its
        // confirmation) is the one way to stop, and the loop must see it.
        window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window_->setWindowModality(Qt::ApplicationModal);
        window_->show();
    }
    if (!window_->setPosition(qint64(done)))
        cancelled_ = true;
    QCoreApplication::processEvents();
    cancelled_ = cancelled_ || window_->isCancelled();
}

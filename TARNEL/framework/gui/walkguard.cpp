#include "walkguard.h"

#include "progresswindow.h"

#include <QApplication>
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

} // namespace

WalkGuard::WalkGuard(QObject *host) : host_(host)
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

WalkGuard::~WalkGuard()
{
    delete progress_.data();
    if (!admitted_)
        return;
    if (--walksUnderWay == 0 && blocker) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(blocker);
        delete blocker;
        blocker = nullptr;
    }
}

bool WalkGuard::intact() const
{
    return !host_.isNull() && (!hadProgress_ || !progress_.isNull());
}

ProgressWindow *WalkGuard::progressWindow(const QString &description, qint64 total, QWidget *parent)
{
    Q_ASSERT(!hadProgress_);
    auto *window = new ProgressWindow(description, QString(), total, parent);
    confine(window);
    progress_ = window;
    hadProgress_ = true;
    return window;
}

void WalkGuard::confine(QWidget *window)
{
    window->setWindowModality(Qt::ApplicationModal);
}

bool WalkGuard::busy()
{
    return walksUnderWay > 0;
}

void WalkGuard::processEventsWithoutInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace zor::gui

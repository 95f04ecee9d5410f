// The number pad of the word editors, met by a GUI test: it runs an event
// loop of its own, so the test acts on it from a timer of that loop, which
// waits until the pad is shown (header only).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace zor::test {

// How long a test waits for a pad by default: generous, a pad shows at once.
constexpr int kNumberPadWaitMs = 60000;

inline bool isNumberPad(const QWidget *w)
{
    return w != nullptr && qstrcmp(w->metaObject()->className(), "qvo::gui::CWNumPad") == 0;
}

// The number pad on the screen now, else null.  A pad is always a window of
// its own (a pop-up).
inline QWidget *shownNumberPad()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isNumberPad(w) && w->isVisible())
            return w;
    return nullptr;
}

// Hands the next pad shown to act, which must close it; a timer polls for
// it every 5 ms from whatever event loop runs, the pad's own included.
// Without a pad within limitMs it gives up and sets *timedOut.  The timer
// deletes itself once done; deleting it earlier stops the wait.
inline QTimer *onNextNumberPad(std::function<void(QWidget *)> act, bool *timedOut = nullptr,
                               int limitMs = kNumberPadWaitMs)
{
    auto *poll = new QTimer;
    auto waited = std::make_shared<QElapsedTimer>();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), waited, timedOut, limitMs] {
        QWidget *pad = shownNumberPad();
        if (pad == nullptr && waited->elapsed() <= limitMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (pad != nullptr)
            act(pad);
        else if (timedOut != nullptr)
            *timedOut = true;
    });
    waited->start();
    poll->start();
    return poll;
}

// Presses button, which opens the pad, and once the pad is shown hands it to
// act, which must close it; the pad's own event loop runs meanwhile.  False
// when no pad was shown within limitMs.
inline bool withNumberPad(QAbstractButton *button, int limitMs, const std::function<void(QWidget *)> &act)
{
    bool met = false;
    QPointer<QTimer> poll = onNextNumberPad(
        [&](QWidget *pad) {
            met = true;
            act(pad);
        },
        nullptr, limitMs);
    emit button->pressed();
    // The press has returned: a pad not met by now was never shown.
    delete poll.data();
    return met;
}

} // namespace zor::test

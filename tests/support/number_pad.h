// The number pad of the word editors, met by a GUI test: it runs an event
// loop of its own, so the test acts on it from a timer of that loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zor::test {

// The number pad on the screen now, else null.
inline QWidget *shownNumberPad()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "qvo::gui::CWNumPad") == 0 && w->isVisible())
            return w;
    return nullptr;
}

// Presses button, which opens the pad, and once the pad is shown hands it to
// act, which must close it; the pad's own event loop runs meanwhile.  False
// when no pad was shown within limitMs.
inline bool withNumberPad(QAbstractButton *button, int limitMs, const std::function<void(QWidget *)> &act)
{
    bool met = false;
    QTimer poll;
    QElapsedTimer waited;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *pad = shownNumberPad();
        if (pad == nullptr) {
            if (waited.elapsed() > limitMs)
                poll.stop();
            return;
        }
        poll.stop();
        met = true;
        act(pad);
    });
    waited.start();
    poll.start();
    emit button->pressed();
    poll.stop();
    return met;
}

} // namespace zor::test

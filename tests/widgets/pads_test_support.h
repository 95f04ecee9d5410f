#pragma once

// Helpers for tests that meet the number pad: it runs a nested event loop,
// so a test arms a timer that waits for the pad to appear and then acts on it.

#include "stdout_capture.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

namespace pads_test {

inline bool isPad(const QWidget *w)
{
    return w && qstrcmp(w->metaObject()->className(), "qvo::gui::CWNumPad") == 0;
}

inline QWidget *visiblePad()
{
    for (QWidget *w : QApplication::allWidgets())
        if (isPad(w) && w->isVisible())
            return w;
    return nullptr;
}

inline QList<QToolButton *> padButtons(QWidget *pad)
{
    return pad->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

inline QStringList padTexts(QWidget *pad)
{
    QStringList texts;
    for (QToolButton *b : padButtons(pad))
        texts << b->text();
    return texts;
}

inline QToolButton *padButton(QWidget *pad, const QString &text)
{
    for (QToolButton *b : padButtons(pad))
        if (b->text() == text)
            return b;
    return nullptr;
}

// Calls action with the next pad that becomes visible.  If no pad shows up
// within the time limit, gives up and leaves *timedOut set.
inline void onNextPad(std::function<void(QWidget *)> action, bool *timedOut = nullptr, int limitMs = 3000)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, waited, timedOut, limitMs] {
        *waited += 5;
        if (QWidget *pad = visiblePad()) {
            timer->stop();
            timer->deleteLater();
            action(pad);
        } else if (*waited > limitMs) {
            timer->stop();
            timer->deleteLater();
            if (timedOut)
                *timedOut = true;
        }
    });
    timer->start();
}

// The offscreen platform warns about every popup it cannot raise or grab
// for; those lines and the pad's own debug trace would bury the results.
inline void quietPlatformWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
        if (msg.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (type == QtDebugMsg && msg.startsWith(QLatin1String("qvo::gui::CWNumPad")))
            return;
        if (previous)
            previous(type, ctx, msg);
    });
}

inline QStringList numbers(int from, int to)
{
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << QString::number(n);
    return list;
}

using zor::test::StdoutCapture;

} // namespace pads_test

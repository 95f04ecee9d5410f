#pragma once

// Helpers for tests that meet the number pad: its buttons and texts, and
// quiet platform warnings.  Finding the pad and waiting for it is the
// shared helper's (number_pad.h).

#include "number_pad.h"
#include "stdout_capture.h"

#include <QToolButton>
#include <QWidget>

namespace pads_test {

using zor::test::onNextNumberPad;
using zor::test::shownNumberPad;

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

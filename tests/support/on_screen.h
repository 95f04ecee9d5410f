// Windows as an operator on a small screen has them: on an X server (the
// tests run by on_screens.sh), bare or under a window manager.
#pragma once

#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace zor::test {

// Shows window maximised and waits until it takes the screen's available
// area.  A bare X server has no one to maximise it: the window is given the
// area itself.  A failure is the calling test's (QTest::currentTestFailed).
inline void showMaximisedOnScreen(QWidget *window, int limitMs)
{
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window, limitMs));
    const QRect available = window->screen()->availableGeometry();
    if (qEnvironmentVariable("ZOR_TEST_WM") == QLatin1String("none"))
        window->setGeometry(available);
    QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry(), available, limitMs);
}

} // namespace zor::test

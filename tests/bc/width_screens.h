// What the width tests share: the screens and placements their tables run
// in, the main window shown at a screen's size over a frame, and a window of
// the area put where a row says.  Offscreen a table runs at every size; run
// by tests/support/on_screens.sh, at the X server's own size only.
#pragma once

#include "MdiChild.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "frame_list_rig.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "on_screen.h"

#include <QByteArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSize>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <vector>

namespace widthscreens {

// How long the X server and the window manager may take to map, frame,
// place or resize a window.  Each wait ends as soon as its state is there.
constexpr int kWindowSystemMs = 30000;

enum class Place { AsOpened, AtRightEdge, Maximised };

} // namespace widthscreens

Q_DECLARE_METATYPE(widthscreens::Place)

namespace widthscreens {

// The X server's screen ("1366x768"), empty offscreen.
inline QString screenTag()
{
    return qEnvironmentVariable("ZOR_TEST_SCREEN");
}

// The program runs on the screen its tag names.  A failure is the calling
// test's.
inline void checkScreen()
{
    const QString tag = screenTag();
    if (tag.isEmpty())
        return;
    const QSize size = QGuiApplication::primaryScreen()->size();
    QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), tag);
}

// Calls row for each screen size the program runs at and each placement,
// with their rows' names ("1366x768", "at the area's right edge").
inline void forEachPlacement(
    const std::function<void(const QByteArray &size, const QSize &screen, const char *place, Place where)> &row)
{
    const QString tag = screenTag();
    for (const QSize screen : {QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1440)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        if (!tag.isEmpty() && tag != QLatin1String(size))
            continue;
        row(size, screen, "as opened", Place::AsOpened);
        row(size, screen, "at the area's right edge", Place::AtRightEdge);
        row(size, screen, "maximised", Place::Maximised);
    }
}

// A data table's columns "screen" and "where", and a row for each screen
// size and placement ("1366x768, maximised").
inline void addPlacementRows()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Place>("where");
    forEachPlacement([](const QByteArray &size, const QSize &screen, const char *place, Place where) {
        QTest::newRow(size + ", " + place) << screen << where;
    });
}

// Whether the X server runs without a window manager.
inline bool bareServer()
{
    return !screenTag().isEmpty() && qEnvironmentVariable("ZOR_TEST_WM") == QLatin1String("none");
}

// The main window over a frame: offscreen at the
// screen's size; on a bare X server as the program opens it (three quarters
// of the screen: there is no one to maximise it), active; under a window manager
// maximised, as an operator on a small screen has it.  A failure is the
// calling test's.
inline void showMain(mtwindowtest::MainRig &rig, const QSize &screen, const std::vector<bctest::Msg> &frame)
{
    QVERIFY(rig.open());
    bctest::setFrame(frame);
    currentConfig()->bc.set_modified(false);
    rig.build();
    if (screenTag().isEmpty() || bareServer()) {
        if (screenTag().isEmpty())
            rig.window->resize(screen);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get(), kWindowSystemMs));
        // With no window manager to give it the keyboard, as the operator's
        // first click into it does.
        if (bareServer()) {
            rig.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), kWindowSystemMs));
        }
        return;
    }
    zor::test::showMaximisedOnScreen(rig.window.get(), kWindowSystemMs);
}

// The same over the mixed frame of `messages` messages.
inline void showMain(mtwindowtest::MainRig &rig, const QSize &screen, int messages)
{
    showMain(rig, screen, bctest::mixedFrame(messages));
}

// Opens the window of config's row as the operator does: a click on the
// row in the device tree, then a double click.
inline void openByRow(mtwindowtest::MainRig &rig, zor::core::IConfig *config)
{
    QTreeView *tree = rig.window->deviceView();
    const QModelIndex row = rig.window->proxyModel()->mapFromSource(rig.window->deviceModel()->indexOf(config));
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Opens the child's window, as a double-click on its row does, and puts it
// where the row says.  A failure is the calling test's.
inline void place(zor::gui::MdiChild *child, Place where)
{
    child->bringIntoView();
    QMdiSubWindow *sub = child->subWindow();
    QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), kWindowSystemMs);
    const QRect room = sub->mdiArea()->viewport()->rect();
    if (where == Place::Maximised) {
        sub->showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(sub->size(), room.size(), kWindowSystemMs);
    } else if (where == Place::AtRightEdge) {
        sub->resize(room.width() / 2, sub->height());
        sub->move(room.right() + 1 - sub->width(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sub->geometry().right(), room.right(), kWindowSystemMs);
    }
}

} // namespace widthscreens

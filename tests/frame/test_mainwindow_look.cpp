// What the operator sees: the main window with two terminals, one of them
// running, and the bus active; the "Устройства" menu.  Renders go to
// renders/ for a look by eye; no text may be cut off.
#include "IHControl.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "look_check.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "rt_rig.h"
#include "rt_role.h"
#include "standinroles.h"

#include <platform/bus/module_bus.h>
#include <platform/sim.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace mainwindow_test;
using zor::device::RtConfig;
using zor::gui::MainWindow;

class TestMainWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(openSession(dir->path()));
        installRtRole();
        installStandInRoles();
        installSettings(true);
    }
    void cleanup()
    {
        if (window) {
            window->close();
            window.reset();
        }
        closeSession();
    }

    void mainWindowWithARunningTerminal()
    {
        RtConfig *rt3 = addTerminal(3);
        RtConfig *rt12 = addTerminal(12, false);
        rt_test::addResponse(rt12->responsies, 12, false, 1, 0, 0x6000, rt_test::kCountFromCommand);
        window = std::make_unique<MainWindow>();
        window->resize(1000, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        selectRow(*window, rt12);
        zor::gui::deviceActionBlock->acStart->trigger();
        QVERIFY(rt12->equip()->control()->is_running());
        QVERIFY(!rt3->equip()->control()->is_running());

        zorsim::bus::RawWord command;
        command.value = 0x6021; // terminal 12, receive, subaddress 1, one word
        command.commandSync = true;
        // The module's clock stands still meanwhile, so the word stays recent
        // however late a busy machine runs the window's poll.
        zorsim::module(kResource)->setClockManual(true);
        zorsim::bus::busOf(*zorsim::module(kResource))->putWord(command);
        zorsim::module(kResource)->advanceClock(400);
        QTRY_VERIFY_WITH_TIMEOUT(window->isBusActive(), 60000);

        QVERIFY(zor::test::saveRender(window.get(), QStringLiteral("frame_mainwindow"), true));
        // The tool bar shows its actions as pictures only: their texts are
        // tool tips there, never cut.
        const QStringList clipped = zor::test::clippedTexts(window->centralWidget());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));

        QMenu *menu = window->form()->menuDevice;
        menu->ensurePolished();
        menu->adjustSize();
        QVERIFY(zor::test::saveRender(menu, QStringLiteral("frame_mainwindow_menu_devices"), true));
        const QStringList clippedInMenu = zor::test::clippedTexts(menu);
        QVERIFY2(clippedInMenu.isEmpty(), qPrintable(clippedInMenu.join(QStringLiteral(", "))));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestMainWindowLook)
#include "test_mainwindow_look.moc"

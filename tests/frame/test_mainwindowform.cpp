// The main window's form: its actions in the menus and the tool bar, the
// checkable actions, the save shortcut, the widgets' settings, the action
// block taken from it, and every picture the frame names.
#include "deviceactionblock.h"
#include "frame_icon_painter.h"
#include "frameicons.h"
#include "mainwindowform.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// The object names of a widget's actions (of a menu for its entry), "-" for
// a separator.
QStringList entries(QWidget *container)
{
    // QWidget::actions() returns the actions in the order they stand in the widget, so comparing
    // this list checks the order as well as the contents. A submenu shows up as an action carrying
    // a menu, and it is the menu's name that gets listed: the menu bar gives "menuFile",
    // "menuDevice".
    QStringList names;
    for (QAction *a : container->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
}

// Splits at every single blank and keeps empty parts. Expected lists written as adjacent literals
// therefore need exactly one blank at each joint: none would fuse two names, two would add an
// empty entry. A lone "-" becomes the mark entries() gives for a separator.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// For the Cyrillic texts; words() can use Latin-1 because object names are plain ASCII.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The 22 actions of the two menus. onlyInspectSettingsAndTransmittersAreCheckable() looks up just
// these, so a new action is covered only once its name is added here.
const char *const kActionNames[] = {
    "acOpen",       "acSaveAs",      "acSaveTrace",  "acShowTrace",      "acQuit",      "acStart",
    "acStop",       "acStartCommon", "acStopCommon", "acStopAll",        "acAddDevice", "acRemoveDevice",
    "acInspect",    "acComSettings", "acSave",       "acSaveFrame",      "acLoad",      "acOpenWin",
    "acCloseTrace", "acNew",         "acTxCfg",      "acSaveTrace_file",
};

// Every picture the main window, the device tree and the panels name.
const char *const kIconPaths[] = {
    ":/icons/open.png",
    ":/icons/saveas.png",
    ":/icons/opentrace.png",
    ":/icons/quit.png",
    ":/icons/run_arrow.png",
    ":/icons/stop_block.png",
    ":/icons/run_2arrows.png",
    ":/icons/stop_2blocks.png",
    ":/icons/stop_3blocks.png",
    ":/icons/add_device.png",
    ":/icons/delete.png",
    ":/icons/inspect.png",
    ":/icons/settings.png",
    ":/icons/save.png",
    ":/icons/ready.png",
    ":/icons/openwin.png",
    ":/icons/new.png",
    ":/icons/tx.png",
    ":/icons/binary.png",
    ":/icons/devices/vxi_ready.png",
    ":/icons/devices/ready.png",
    ":/icons/devices/bc_waiting.png",
    ":/icons/devices/bc_waiting_cs.png",
    ":/icons/devices/bc_running.png",
    ":/icons/devices/bc_running_cs.png",
    ":/icons/devices/bc_paused.png",
    ":/icons/devices/bc_paused_cs.png",
    ":/icons/devices/rt_running.png",
    ":/icons/devices/rt_running_cs.png",
    ":/icons/devices/rt_paused.png",
    ":/icons/devices/rt_paused_cs.png",
    ":/icons/devices/mt_running.png",
    ":/icons/devices/mt_running_cs.png",
    ":/icons/devices/mt_paused.png",
    ":/icons/devices/mt_paused_cs.png",
};

// Pixels that differ between two pictures by more than a shade.
int differingPixels(const QImage &a, const QImage &b)
{
    // The loops run over a's size, so b must be at least as large; callers compare the sizes first
    // or rely on every picture being 32 x 32. An empty a gives 0.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The differences of the four channels are summed, and the sum must exceed 96. A pixel
            // off by 24 in each channel sums to 96 and is not counted; one off by 25 in each sums
            // to 100 and is.
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                    + std::abs(qAlpha(p) - qAlpha(q))
                > 96)
                ++n;
        }
    return n;
}

} // namespace

// Each test function, and each row of a data-driven one, gets its own window from init(), so a
// test may show, close or trigger things without affecting the next. The pointers in ui are valid
// only between init() and cleanup().
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        zor::gui::initFrameIcons();
        window = new QMainWindow;
        // The actions become children of the window, which the checkable test confirms, so
        // deleting the window in cleanup() frees them too.
        ui.setupUi(window);
    }
    void cleanup() { delete window; }

    void menusAndToolBarHoldTheirEntriesInOrder()
    {
        QCOMPARE(entries(ui.menuBar), QStringList({QStringLiteral("menuFile"), QStringLiteral("menuDevice")}));
        // entries() compares names only; these two checks tie the menu bar's entries to the very
        // menus that ui points to.
        QCOMPARE(ui.menuBar->actions().at(0)->menu(), ui.menuFile);
        QCOMPARE(ui.menuBar->actions().at(1)->menu(), ui.menuDevice);
        QCOMPARE(entries(ui.menuFile), words("acNew acOpen acSave acSaveAs - acSaveFrame acSaveTrace - acShowTrace "
                                             "acSaveTrace_file acCloseTrace - acQuit"));
        QCOMPARE(entries(ui.menuDevice), words("acOpenWin - acLoad acStart acStop - acStartCommon acStopCommon "
                                               "acStopAll - acAddDevice acRemoveDevice - acTxCfg acComSettings "
                                               "acInspect"));
        QCOMPARE(entries(ui.mainToolBar), words("acLoad acStart acStop - acStartCommon acStopCommon acStopAll - "
                                                "acAddDevice acRemoveDevice - acShowTrace acSaveTrace - acTxCfg "
                                                "acComSettings acInspect - acQuit"));
        QCOMPARE(ui.menuFile->title(), u("Файл"));
        QCOMPARE(ui.menuDevice->title(), u("Устройства"));
    }

    void actionsCarryTheirTextsAndTips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip"); // empty: none set, Qt derives one from the text
        // The row's tag is the action's object name, and the test finds the action by it. A
        // misspelt tag fails as an action not found.
        QTest::newRow("acOpen") << u("Открыть ...") << QString();
        QTest::newRow("acSaveTrace") << u("Сохранить трассу МШ как ...") << u("Сохранить трассу МШ как");
        QTest::newRow("acShowTrace") << u("Открыть трассу ...") << u("Открыть трассу");
        QTest::newRow("acStopAll") << u("Остановить все") << QString();
        QTest::newRow("acComSettings") << u("Параметры конфигурации ЗОР") << u("Параметры конфигурации ЗОР");
        QTest::newRow("acSave") << u("Сохранить") << QString();
        QTest::newRow("acSaveTrace_file") << u("Сохранить трассу как ...") << QString();
        QTest::newRow("acTxCfg") << u("Параметры передатчиков") << u("Параметры передатчиков");
    }
    void actionsCarryTheirTextsAndTips()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        auto *action = window->findChild<QAction *>(QLatin1String(QTest::currentDataTag()));
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), text);
        // A row without a tip leaves the tool tip unchecked; the tip Qt derives is not part of
        // what the form sets.
        if (!tip.isEmpty())
            QCOMPARE(action->toolTip(), tip);
    }

    void onlyInspectSettingsAndTransmittersAreCheckable()
    {
        // A set, so the order of kActionNames does not matter. The comparison at the end fails
        // both for a checkable action too many and for one missing.
        std::set<QString> checkable;
        for (const char *name : kActionNames) {
            auto *a = window->findChild<QAction *>(QLatin1String(name));
            // QVERIFY2 leaves the test on failure, so the lines below never use a null pointer.
            // The name serves as the message because a loop has no data tag to tell which action
            // failed.
            QVERIFY2(a != nullptr, name);
            QCOMPARE(a->parent(), window);
            // This asks only whether the icon holds any picture at all. acComSettings passes
            // although it has none for the unchecked state.
            QVERIFY2(!a->icon().isNull(), name);
            if (a->isCheckable())
                checkable.insert(a->objectName());
        }
        QCOMPARE(checkable, (std::set<QString>{QStringLiteral("acInspect"), QStringLiteral("acComSettings"),
                                               QStringLiteral("acTxCfg")}));
    }

    void settingsIconIsForTheCheckedStateOnly()
    {
        const QIcon icon = ui.acComSettings->icon();
        // availableSizes() lists the pictures added for exactly this mode and state, so an empty
        // list means that the unchecked state has no picture of its own.
        QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
        QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>({QSize(32, 32)}));
        // The counterpart: acInspect is checkable as well, but has its picture for the unchecked
        // state.
        QCOMPARE(ui.acInspect->icon().availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({QSize(32, 32)}));
    }

    void ctrlSTriggersSave()
    {
        QCOMPARE(ui.acSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        window->show();
        window->activateWindow();
        // Qt delivers a shortcut only within the active window, so without this wait the key press
        // could be lost and the count stay 0.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QSignalSpy saved(ui.acSave, &QAction::triggered);
        // Guards against the shortcut reaching the neighbouring action. If two actions shared
        // Ctrl+S, Qt would find it ambiguous and trigger neither, and the count for acSave would
        // be 0.
        QSignalSpy savedAs(ui.acSaveAs, &QAction::triggered);
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(savedAs.count(), 0);
    }

    void quitClosesTheWindow()
    {
        window->show();
        // The window has to be visible first; otherwise the check after the trigger would pass
        // even if acQuit did nothing.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ui.acQuit->trigger();
        QVERIFY(!window->isVisible());
    }

    void windowAndWidgetSettings()
    {
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->windowTitle(), u("ЗОР-ТК"));
        // The window is not shown in this test, so this is the form's own size, before a window
        // manager can alter it.
        QCOMPARE(window->size(), QSize(749, 519));
        QVERIFY(!window->windowIcon().isNull());
        QCOMPARE(window->centralWidget(), ui.centralWidget);
        QCOMPARE(ui.verticalLayout->spacing(), 4);
        QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(ui.splitter->orientation(), Qt::Horizontal);
        // The index is the position in the splitter: the device tree comes first, the MDI area
        // after it.
        QCOMPARE(ui.splitter->widget(0), ui.devices);
        QCOMPARE(ui.splitter->widget(1), ui.mdiArea);
        QCOMPARE(ui.devices->iconSize(), QSize(32, 32));
        QVERIFY(!ui.devices->expandsOnDoubleClick());
        QVERIFY(ui.devices->isHeaderHidden());
        QCOMPARE(ui.mdiArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(ui.mdiArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(window->toolBarArea(ui.mainToolBar), Qt::TopToolBarArea);
        QCOMPARE(ui.statusBar->maximumHeight(), 18);
        QCOMPARE(ui.statusBar->cursor().shape(), Qt::ArrowCursor);
    }

    void actionBlockTakesTheSevenActionsInOrder()
    {
        // The block is compared pointer by pointer, so two actions swapped when it is filled, such
        // as acStart and acStartCommon, make the test fail.
        const zor::gui::DeviceActionBlock block = zor::gui::actionBlockOf(ui);
        QCOMPARE(block.acLoad, ui.acLoad);
        QCOMPARE(block.acStart, ui.acStart);
        QCOMPARE(block.acStop, ui.acStop);
        QCOMPARE(block.acStartCommon, ui.acStartCommon);
        QCOMPARE(block.acStopCommon, ui.acStopCommon);
        QCOMPARE(block.acStopAll, ui.acStopAll);
        QCOMPARE(block.acRemoveDevice, ui.acRemoveDevice);
    }

    void everyNamedPictureLoads()
    {
        for (const char *path : kIconPaths) {
            const QImage image{QString::fromLatin1(path)};
            QVERIFY2(!image.isNull(), path);
            // equipmentStatesAreToldApart() compares pictures without checking their sizes and
            // rests on this one.
            QCOMPARE(image.size(), QSize(32, 32));
        }
    }

    // The committed pictures are what the generator draws, so they can be
    // made again; and the generator draws nothing the frame does not name.
    void picturesAreTheGeneratorsDrawings()
    {
        int count = 0;
        const frame_icons::Icon *all = frame_icons::icons(&count);
        // With equal counts, finding each generator path in kIconPaths below means that both lists
        // name the same pictures, as long as the generator repeats no path.
        QCOMPARE(count, int(std::size(kIconPaths)));
        for (int i = 0; i < count; ++i) {
            // The generator's paths lack the resource prefix: "icons/open.png" becomes
            // ":/icons/open.png".
            const QString path = QStringLiteral(":/") + QLatin1String(all[i].path);
            QVERIFY2(std::find_if(std::begin(kIconPaths), std::end(kIconPaths),
                                  [&](const char *p) { return path == QLatin1String(p); })
                         != std::end(kIconPaths),
                     qPrintable(path));
            const QImage stored = QImage(path).convertToFormat(QImage::Format_ARGB32);
            const QImage drawn = frame_icons::draw(all[i]);
            // Must come before differingPixels(), which reads the second picture at the first
            // one's coordinates.
            QCOMPARE(stored.size(), drawn.size());
            // Antialiasing may differ by a shade between Qt versions.
            QVERIFY2(differingPixels(stored, drawn) == 0, qPrintable(path));
        }
    }

    // At the tree's 32 x 32, every state of an equipment differs from every
    // other in a good number of pixels: running, stopped and waiting by the
    // badge, the group members by their star.
    void equipmentStatesAreToldApart()
    {
        for (const char *role : {"bc", "rt", "mt"}) {
            // Only "bc" has waiting pictures, so it yields 6 names and 15 pairs, while "rt" and
            // "mt" yield 4 names and 6 pairs each. For example "bc", "running" and "_cs" give
            // ":/icons/devices/bc_running_cs.png".
            QStringList names;
            for (const char *state : {"running", "paused", "waiting"})
                for (const char *group : {"", "_cs"})
                    if (QLatin1String(role) == QLatin1String("bc") || QLatin1String(state) != QLatin1String("waiting"))
                        names << QStringLiteral(":/icons/devices/%1_%2%3.png").arg(role, state, group);
            for (int i = 0; i < names.size(); ++i)
                for (int j = i + 1; j < names.size(); ++j) {
                    const QImage a = QImage(names[i]).convertToFormat(QImage::Format_ARGB32);
                    const QImage b = QImage(names[j]).convertToFormat(QImage::Format_ARGB32);
                    const int differ = differingPixels(a, b);
                    // 40 of the 1024 pixels, about 4 percent. If the first picture failed to load,
                    // the count would be 0 and the test would fail here too.
                    QVERIFY2(differ >= 40,
                             qPrintable(
                                 QStringLiteral("%1 and %2 differ in %3 pixels").arg(names[i], names[j]).arg(differ)));
                }
        }
    }

private:
    // Owned by the test: made in init(), deleted in cleanup().
    QMainWindow *window = nullptr;
    Ui_MainWindow ui;
};

QTEST_MAIN(TestMainWindowForm)
#include "test_mainwindowform.moc"

// The main window with the program's stand-in roles and none of the
// optional pieces (settings windows, trace window): it builds, offers none
// of their actions and closes.  Then a stand-in trace window, made through
// the trace factory as the monitor's module will make it: opened, shown,
// closed, and left open when the main window is destroyed.
#include "MdiChild.h"
#include "SDWindow.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"
#include "standinroles.h"
#include "tracewindowfactory.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mainwindow_test;
using zor::gui::MainWindow;

// A trace window as the monitor's module will have it: an MDI child that
// registers its row while it lives.
class TraceWindow : public zor::gui::MdiChild
{
public:
    explicit TraceWindow(const QString &path) : path(path)
    {
        setWindowTitle(path);
        if (zor::gui::deviceTreeModel != nullptr)
            zor::gui::deviceTreeModel->addTrace(this);
    }
    ~TraceWindow() override
    {
        ++destroyed;
        if (zor::gui::deviceTreeModel != nullptr)
            zor::gui::deviceTreeModel->removeTrace(this);
    }

    QString path;
    int exports = 0;
    static int destroyed;
};
int TraceWindow::destroyed = 0;

// A bus controller window with the frame export the controller's window
// will have.
class ExportingWindow : public zor::core::SDWindow
{
    Q_OBJECT
public:
    explicit ExportingWindow(zor::core::ISDEquip *equip) : SDWindow(equip) {}
    static int exports;

public slots:
    void exportFrame() { ++exports; }
};
int ExportingWindow::exports = 0;

namespace {

void installTraceFactory(bool on)
{
    zor::gui::TraceWindowFactory &f = zor::gui::traceWindowFactory();
    if (!on) {
        f = zor::gui::TraceWindowFactory();
        return;
    }
    f.create = [](const QString &path) { return new TraceWindow(path); };
    f.destroy = [](TraceWindow *w) { delete w; };
    f.mdiChild = [](TraceWindow *w) -> zor::gui::MdiChild * { return w; };
    f.exportTrace = [](TraceWindow *w) { ++w->exports; };
    f.fileName = [](const TraceWindow *w) { return w->path; };
}

} // namespace

class TestMainWindowStandIn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void standInsBuildAndClose();
    void traceWindowOpenedShownAndClosed();
    void traceWindowOpenAtDestruction();
    void frameExportFollowsTheWindow();

private:
    void build()
    {
        window.reset(); // the old window's destructor clears the pointers the new one sets
        window = std::make_unique<MainWindow>();
    }
    QString path(const char *name) const { return QDir(dir->path()).filePath(QString::fromUtf8(name)); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowStandIn::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(openSession(dir->path()));
    removeRoles();
    installStandInRoles();
    installSettings(false);
    installTraceFactory(false);
    QSettings().clear();
}

void TestMainWindowStandIn::cleanup()
{
    window.reset();
    installTraceFactory(false);
    closeSession();
    removeRoles();
    dir.reset();
}

void TestMainWindowStandIn::standInsBuildAndClose()
{
    addTerminal(4);
    build();
    const Ui_MainWindow &form = *window->form();
    QVERIFY(!form.acComSettings->isEnabled());
    QVERIFY(!form.acTxCfg->isEnabled());
    QVERIFY(!form.acShowTrace->isEnabled());
    QVERIFY(!form.acSaveFrame->isEnabled());
    QVERIFY(!form.acSaveTrace->isEnabled());
    QVERIFY(!form.acCloseTrace->isEnabled());
    QVERIFY(!form.acSaveTrace_file->isEnabled());
    QVERIFY(form.acInspect->isEnabled());
    QCOMPARE(zor::gui::mainWindow, window.get());
    QCOMPARE(zor::gui::sharedMdiArea, form.mdiArea);
    QCOMPARE(zor::gui::deviceTreeModel, window->deviceModel());
    QVERIFY(zor::gui::deviceActionBlock != nullptr);
    QCOMPARE(zor::gui::deviceActionBlock->acLoad, form.acLoad);
    QCOMPARE(zor::gui::deviceActionBlock->acRemoveDevice, form.acRemoveDevice);

    // The settings windows' actions, the trace command and a double click
    // on the module row do nothing without their windows.
    zor::test::ModalAnswerer answerer;
    form.acComSettings->trigger();
    form.acTxCfg->trigger();
    window->showtrace();
    window->deviceClicked(openRow(*window));
    window->deviceDoubleClicked(proxyIndexOf(*window, window->deviceModel()->indexOf(&currentConfig()->common)));
    // Every box or dialog these could open is modal: it would have come and
    // gone before the call returned.
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The stand-in equipment: its window opens, its actions change nothing.
    selectRow(*window, currentConfig()->rt.at(0));
    form.acStart->trigger();
    QVERIFY(!currentConfig()->rt.at(0)->equip()->control()->is_running());
    window->openWindow();
    QVERIFY(currentConfig()->rt.at(0)->equip()->window()->subWindow()->isVisibleTo(form.mdiArea));

    QVERIFY(window->close());
    QVERIFY(currentConfig()->bc.equip()->control() == nullptr);
    window.reset();
    QVERIFY(zor::gui::mainWindow == nullptr);
    QVERIFY(zor::gui::sharedMdiArea == nullptr);
    QVERIFY(zor::gui::deviceActionBlock == nullptr);
}

void TestMainWindowStandIn::traceWindowOpenedShownAndClosed()
{
    installTraceFactory(true);
    build();
    window->show(); // a hidden main window's sub-windows are never visible
    const Ui_MainWindow &form = *window->form();
    QVERIFY(form.acShowTrace->isEnabled());
    QDir().mkpath(path("traces"));
    const QString file = path("traces/x.ZORT");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(file));
    window->deviceClicked(openRow(*window));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("opentracepath")).toString(),
             QFileInfo(path("traces")).canonicalFilePath());

    const QModelIndex folder = window->deviceModel()->index(1, 0);
    QCOMPARE(window->deviceModel()->rowCount(folder), 2);
    const QModelIndex row = window->deviceModel()->index(0, 0, folder);
    TraceWindow *trace = window->deviceModel()->traceOf(row);
    QVERIFY(trace != nullptr);
    QCOMPARE(trace->path, file); // as chosen, nothing appended
    QVERIFY(trace->isVisibleTo(form.mdiArea));

    window->deviceView()->setCurrentIndex(proxyIndexOf(*window, row));
    QVERIFY(form.acOpenWin->isEnabled());
    QVERIFY(form.acCloseTrace->isEnabled());
    QVERIFY(form.acSaveTrace_file->isEnabled());
    QVERIFY(!form.acLoad->isEnabled());
    QMenu menu;
    QVERIFY(window->fillDeviceMenu(&menu));
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions().at(0), form.acOpenWin);
    QCOMPARE(menu.actions().at(1), form.acSaveTrace_file);
    QCOMPARE(menu.actions().at(2), form.acCloseTrace);

    form.acSaveTrace_file->trigger();
    QCOMPARE(trace->exports, 1);
    trace->subWindow()->hide();
    form.acOpenWin->trigger();
    QVERIFY(trace->subWindow()->isVisibleTo(form.mdiArea));

    // Activating the trace's sub-window makes its row current, so that the
    // trace commands act on it.
    selectRow(*window, &currentConfig()->bc);
    window->childSelected(trace->subWindow());
    QCOMPARE(window->currentRow(), row);
    QVERIFY(form.acCloseTrace->isEnabled());
    selectRow(*window, &currentConfig()->bc);
    window->childSelected(currentConfig()->mt.equip()->window()->subWindow());
    QCOMPARE(window->currentRow(), window->deviceModel()->indexOf(&currentConfig()->bc)); // hidden: ignored
    currentConfig()->mt.equip()->window()->subWindow()->show();
    window->childSelected(currentConfig()->mt.equip()->window()->subWindow());
    QCOMPARE(window->currentRow(), window->deviceModel()->indexOf(&currentConfig()->mt));

    window->deviceView()->setCurrentIndex(proxyIndexOf(*window, row));
    const int before = TraceWindow::destroyed;
    form.acCloseTrace->trigger();
    QCOMPARE(TraceWindow::destroyed, before + 1);
    QCOMPARE(window->deviceModel()->rowCount(folder), 1);
    window->close();
}

// The trace windows unregister through the tree model: destroyed with the
// main window, they go before it.  Clean under the address sanitizer.
void TestMainWindowStandIn::traceWindowOpenAtDestruction()
{
    installTraceFactory(true);
    build();
    const int before = TraceWindow::destroyed;
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(path("one.zort")));
    window->showtrace();
    answerer.answerNextWith(chooseFile(path("two.zort")));
    window->showtrace();
    QCOMPARE(window->deviceModel()->rowCount(window->deviceModel()->index(1, 0)), 3);
    window->close();
    window.reset();
    QCOMPARE(TraceWindow::destroyed, before + 2);
    QVERIFY(zor::gui::deviceTreeModel == nullptr);
}

// Save frame is offered once the controller's window can export its frame,
// and reaches that window after every rebuild.
void TestMainWindowStandIn::frameExportFollowsTheWindow()
{
    using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;
    zor::core::RoleFactories &f = BcEquip::factories();
    f.create_window = [](zor::core::ISDEquip *e) -> zor::core::SDWindow * { return new ExportingWindow(e); };
    build();
    const Ui_MainWindow &form = *window->form();
    QVERIFY(form.acSaveFrame->isEnabled());
    QVERIFY(!form.acSaveTrace->isEnabled());
    ExportingWindow::exports = 0;
    form.acSaveFrame->trigger();
    QCOMPARE(ExportingWindow::exports, 1);

    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(path("next.zorcfg")));
    window->new_();
    QCOMPARE(answerer.unexpected(), 0);
    form.acSaveFrame->trigger();
    QCOMPARE(ExportingWindow::exports, 2); // the new window's only: the old one's connection went with it
    window->close();
}

QTEST_MAIN(TestMainWindowStandIn)
#include "test_mainwindow_standin.moc"

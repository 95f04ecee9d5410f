// The walks' guard in the main window on the simulated module: while the
// monitor window filters its recording, or a saved-trace window exports
// its trace, the window system's clicks on the main window's commands (the
// menu's close-trace and "Открыть ...", the tool bar's "Пуск" and "Выход")
// are not acted on; outside a walk each of them acts.
#include "mt_window_rig.h"

#include "devicesession.h"
#include "devicetreemodel.h"
#include "deviceactionblock.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "tracewin_walks_support.h"
#include "ui_tracewin.h"
#include "tracewindow.h"
#include "tracewindowfactory.h"
#include "longwork.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

using namespace mtwindowtest;
using walktest::atFirstLook;
using zor::gui::DeviceTreeModel;

namespace {

// A click of the window system at the widget's point.
void clickAsTheWindowSystem(QWidget *widget, const QPoint &point)
{
    QWindow *window = widget->window()->windowHandle();
    if (!window || !widget->isVisible())
        return;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), point));
}

enum class Probe { CloseTrace, Start, Open, Quit };
enum class Walk { MonitorFilter, TextExport, TraceFileExport };

} // namespace

class TestMtWindowGuard : public QObject
{
    Q_OBJECT

private:
    MainRig rig;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
    QPointer<TraceWindow> saved;
    quint64 recorded = 0;

    int traceRows() const
    {
        DeviceTreeModel *model = rig.window->deviceModel();
        return model->rowCount(model->index(1, 0)) - 1; // less the command row
    }

    // The row the probe's command works on made current: the saved trace
    // for close-trace, the monitor for "Пуск".
    void selectFor(Probe probe)
    {
        DeviceTreeModel *model = rig.window->deviceModel();
        // The tree follows the active window once it loses the focus (to
        // the menu, say): the window of the row is made the active one.
        rig.form().mdiArea->setActiveSubWindow(probe == Probe::CloseTrace ? saved->subWindow()
                                                                          : rig.mtWindow()->subWindow());
        if (probe == Probe::CloseTrace)
            rig.window->deviceView()->setCurrentIndex(
                mainwindow_test::proxyIndexOf(*rig.window, model->index(0, 0, model->index(1, 0))));
        else
            mainwindow_test::selectRow(*rig.window, &currentConfig()->mt);
    }

    // The menu's item clicked: the menu title first, then, if the menu
    // opened, its item.
    void clickMenuItem(QAction *item)
    {
        const Ui_MainWindow &ui = rig.form();
        clickAsTheWindowSystem(ui.menuBar, ui.menuBar->actionGeometry(ui.menuFile->menuAction()).center());
        if (ui.menuFile->isVisible())
            clickAsTheWindowSystem(ui.menuFile, ui.menuFile->actionGeometry(item).center());
        ui.menuFile->hide();
    }

    void send(Probe probe)
    {
        const Ui_MainWindow &ui = rig.form();
        switch (probe) {
        case Probe::CloseTrace:
            clickMenuItem(ui.acCloseTrace);
            break;
        case Probe::Open:
            clickMenuItem(ui.acOpen);
            break;
        case Probe::Start:
        case Probe::Quit: {
            QWidget *button = ui.mainToolBar->widgetForAction(probe == Probe::Start ? ui.acStart : ui.acQuit);
            clickAsTheWindowSystem(button, button->rect().center());
            break;
        }
        }
    }

    // What the probe's command would have done, seen from outside.
    bool acted(Probe probe) const
    {
        switch (probe) {
        case Probe::CloseTrace:
            return saved.isNull() || traceRows() != 1;
        case Probe::Start:
            return rig.mtControl()->is_running();
        case Probe::Open:
            // The configuration's dialog (an export asks with its own).
            for (const zor::test::ModalRecord &r : answerer->records()) {
                if (r.title == QStringLiteral("Открыть файл конфигурации"))
                    return true;
            }
            return false;
        case Probe::Quit:
            return !rig.window->isVisible();
        }
        return true;
    }

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
    void init()
    {
        QVERIFY(rig.showWith(QStringLiteral(MT_DEMO_CONFIG), QSize(1200, 800)));
        answerer = std::make_unique<zor::test::ModalAnswerer>();
        answerer->ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));

        // A recording of both buses, and a saved copy of it in its window.
        MtControl *control = rig.mtControl();
        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QVERIFY(control->is_running());
        QTRY_VERIFY_WITH_TIMEOUT(control->traceFile()->messageCount() >= 40, 60000);
        zor::gui::deviceActionBlock->acStopAll->trigger();
        QVERIFY(!control->is_running());
        recorded = control->traceFile()->messageCount();
        const QString copy = rig.path(QStringLiteral("saved.zort"));
        const QString index = QStringLiteral(".index");
        QVERIFY(QFile::copy(control->recordingPath(), copy));
        QVERIFY(QFile::copy(control->recordingPath() + index, copy + index));
        saved = zor::gui::traceWindowFactory().create(copy);
        QVERIFY(saved->isOpen());
        saved->subWindow()->show();
        rig.mtWindow()->subWindow()->show();
        QCOMPARE(traceRows(), 1);
    }
    void cleanup()
    {
        rig.stopIfRecording();
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    // Outside a walk each click does what it says.
    void probeActsOutsideAWalk_data()
    {
        QTest::addColumn<int>("probe");
        QTest::newRow("close trace") << int(Probe::CloseTrace);
        QTest::newRow("Пуск") << int(Probe::Start);
        QTest::newRow("Открыть") << int(Probe::Open);
        QTest::newRow("Выход") << int(Probe::Quit);
    }
    void probeActsOutsideAWalk()
    {
        QFETCH(int, probe);
        const Probe p = Probe(probe);
        selectFor(p);
        if (p == Probe::Open)
            answerer->answerNextWith([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        QVERIFY(!acted(p));
        send(p);
        QTRY_VERIFY(acted(p));
    }

    void walks_data()
    {
        QTest::addColumn<int>("walk");
        QTest::addColumn<int>("probe");
        const std::pair<Walk, const char *> walks[] = {
            {Walk::MonitorFilter, "monitor filter"},
            {Walk::TextExport, "saved trace, text export"},
            {Walk::TraceFileExport, "saved trace, trace file export"},
        };
        const std::pair<Probe, const char *> probes[] = {
            {Probe::CloseTrace, "close trace"},
            {Probe::Start, "Пуск"},
            {Probe::Open, "Открыть"},
            {Probe::Quit, "Выход"},
        };
        for (const auto &w : walks) {
            for (const auto &p : probes)
                QTest::addRow("%s, %s", w.second, p.second) << int(w.first) << int(p.first);
        }
    }
    void walks()
    {
        QFETCH(int, walk);
        QFETCH(int, probe);
        const Walk w = Walk(walk);
        const Probe p = Probe(probe);
        selectFor(p);
        bool probed = false;
        atFirstLook([] { return zor::gui::LongWork::busy(); },
                    [&] {
                        probed = true;
                        send(p);
                    });
        Tracewin *viewer = nullptr;
        QString target;
        if (w == Walk::MonitorFilter) {
            viewer = rig.mtWindow()->viewer();
            answerer->answerNextWith([](QWidget *modal) {
                auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
                dialog->setFilter(walktest::busFilter(false, true));
                dialog->accept();
            });
            viewer->filter();
        } else {
            viewer = saved->viewer();
            target = rig.path(w == Walk::TextExport ? QStringLiteral("export.txt") : QStringLiteral("export.zort"));
            answerer->answerNextWith(
                [target](QWidget *modal) { walktest::chooseFile(qobject_cast<QFileDialog *>(modal), target); });
            saved->exportTrace();
        }
        QVERIFY(probed);
        QVERIFY(!zor::gui::LongWork::busy());
        QVERIFY2(!acted(p), "the click was acted on during the walk");
        // The walk itself went through: bus B alone in the filtered view,
        // or the whole trace exported.
        if (w == Walk::MonitorFilter) {
            QVERIFY(TestTracewinWalks::ui(*viewer).filter->isChecked());
            const std::vector<quint64> numbers = TestTracewinWalks::viewNumbers(*viewer);
            QVERIFY(!numbers.empty());
            QVERIFY(numbers.size() < recorded);
        } else if (w == Walk::TextExport) {
            QVERIFY(QFileInfo(target).size() > 0);
        } else {
            TraceFile exported;
            QVERIFY(exported.open(target));
            QCOMPARE(exported.messageCount(), recorded);
        }
        // Input is taken again once the walk is over.
        if (p == Probe::Open)
            answerer->answerNextWith([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        send(p);
        QTRY_VERIFY(acted(p));
    }
};

QTEST_MAIN(TestMtWindowGuard)
#include "test_mtwindow_guard.moc"

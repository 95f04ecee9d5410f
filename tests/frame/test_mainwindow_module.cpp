// The main window over real remote terminals on the simulated module: start
// and stop through the shared actions switch the terminal in rtena, a load
// failing on the carrier leaves it off, the 200 ms device check follows the
// module, closing switches every terminal off; the bus-activity indicator;
// the settings windows and the register viewer shown and hidden.
#include "IHControl.h"
#include "SDWindow.h"
#include "comcfg.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "kd4window.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"
#include "rt_rig.h"
#include "rt_role.h"
#include "standinroles.h"
#include "txcfg.h"

#include "Num5BitEdit.h"

#include <libzor/karzor.h>
#include <libzor/karzor_selftest.h>
#include <platform/bus/module_bus.h>
#include <platform/sim.h>

#include <QAction>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mainwindow_test;
using zor::device::RtConfig;
using zor::gui::MainWindow;

namespace {

const ViStatus kCarrierFault = static_cast<ViStatus>(0xBFFF0000);
// Byte offset of creg's low half (register 5): a 32-bit read starts there.
constexpr std::uint32_t kCregLow = 10;

std::shared_ptr<zorsim::Module> module()
{
    return zorsim::module(kResource);
}

std::uint32_t rtena()
{
    return module()->peekRegister(zorsim::reg::rtena);
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

zor::core::IHControl *controlOf(RtConfig *rt)
{
    return rt->equip()->control();
}

// A command word from outside the module: the bus is busy for a moment.
void putWord()
{
    zorsim::bus::RawWord command;
    command.value = 0x0821; // terminal 1, receive, subaddress 1, one word
    command.commandSync = true;
    zorsim::bus::busOf(*module())->putWord(command);
}

QRgb pixelOf(QLabel *label, int x, int y)
{
    return label->pixmap(Qt::ReturnByValue).toImage().pixel(x, y);
}

} // namespace

class TestMainWindowModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startAndStopSwitchTheTerminal();
    void loadFailingOnTheCarrierLeavesItOff();
    void terminalSwitchedOffByTheModuleShowsStopped();
    void closingSwitchesEveryTerminalOff();
    void busIndicatorFollowsTheBus();
    void settingsWindowsAndViewerToggle();
    void viewerOpensOverTheMainWindow();
    void addedTerminalGetsTheCommonMinimumPause();

private:
    void build()
    {
        window.reset(); // the old window's destructor clears the pointers the new one sets
        window = std::make_unique<MainWindow>();
    }
    zor::gui::DeviceActionBlock &actions() { return *zor::gui::deviceActionBlock; }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowModule::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(openSession(dir->path()));
    installRtRole();
    installStandInRoles();
    installSettings(true);
}

void TestMainWindowModule::cleanup()
{
    if (window) {
        window->close();
        window.reset();
    }
    closeSession();
}

void TestMainWindowModule::startAndStopSwitchTheTerminal()
{
    RtConfig *rt5 = addTerminal(5);
    rt_test::addResponse(rt5->responsies, 5, false, 1, 0, 0x2800, rt_test::kCountFromCommand);
    build();
    QCOMPARE(rtena(), 0u);
    selectRow(*window, rt5);
    QVERIFY(actions().acStart->isEnabled());

    actions().acStart->trigger();
    QVERIFY(controlOf(rt5)->is_loaded());
    QVERIFY(controlOf(rt5)->is_running());
    QCOMPARE(rtena(), 0x20u);
    QCOMPARE(rowText(*window, rt5), utf8("ОУ 5\nРАБ"));
    QVERIFY(actions().acStop->isEnabled());

    actions().acStop->trigger();
    QCOMPARE(rtena(), 0u);
    QCOMPARE(rowText(*window, rt5), utf8("ОУ 5\nСТОП"));
}

void TestMainWindowModule::loadFailingOnTheCarrierLeavesItOff()
{
    RtConfig *rt5 = addTerminal(5);
    rt_test::addResponse(rt5->responsies, 5, false, 1, 0, 0x2800, rt_test::kCountFromCommand);
    build();
    selectRow(*window, rt5);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    // The session's first write is the scratch block's, whose failure the
    // load goes on without; the second is a descriptor's.
    zorsim::failCall("karbase_m_write_block", 2, kCarrierFault);

    actions().acStart->trigger();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    QVERIFY(!controlOf(rt5)->is_loaded());
    QVERIFY(!controlOf(rt5)->is_running());
    QCOMPARE(rtena(), 0u);
    QCOMPARE(rowText(*window, rt5), utf8("ОУ 5\nСТОП"));

    // A group start goes on with the next member: terminal 6 comes first
    // and fails, terminal 5 loads and starts.
    RtConfig *rt6 = addTerminal(6);
    window->close();
    build();
    answerer.answerNext(QMessageBox::Ok);
    zorsim::failCall("karbase_m_write_block", 1, kCarrierFault);
    actions().acStartCommon->trigger();
    QCOMPARE(answerer.records().size(), 2);
    QVERIFY(!controlOf(rt6)->is_running());
    QVERIFY(controlOf(rt5)->is_running());
    QCOMPARE(rtena(), 0x20u);
    QCOMPARE(answerer.unexpected(), 0);
}

// The terminal answers once and switches itself off (dbca): the device
// check shows it stopped, though nothing here stopped it.
void TestMainWindowModule::terminalSwitchedOffByTheModuleShowsStopped()
{
    RtConfig *rt5 = addTerminal(5);
    rt_test::addResponse(rt5->responsies, 5, false, 1, 0, 0x2800, rt_test::kCountFromCommand | rt_test::kDbca);
    RtConfig *rt6 = addTerminal(6);
    build();
    selectRow(*window, rt5);
    actions().acStart->trigger();
    selectRow(*window, rt6);
    actions().acStart->trigger();
    QCOMPARE(rtena(), 0x60u);
    QCOMPARE(rowText(*window, rt5), utf8("ОУ 5\nРАБ"));

    ViUInt16 data[KARZOR_EXCHANGE_DATA_WORDS] = {0x1234};
    ViUInt16 status = 0;
    QCOMPARE(karzor_exchange(currentDriverSession(), 5, 0, 1, 1, data, 0, &status), VI_SUCCESS);
    QCOMPARE(rtena(), 0x40u);
    QTRY_COMPARE_WITH_TIMEOUT(rowText(*window, rt5), utf8("ОУ 5\nСТОП"), 60000);
    QVERIFY(!controlOf(rt5)->is_running());
    QVERIFY(controlOf(rt6)->is_running());
    QCOMPARE(rowText(*window, rt6), utf8("ОУ 6\nРАБ"));
    selectRow(*window, rt5);
    QVERIFY(actions().acStart->isEnabled());
}

void TestMainWindowModule::closingSwitchesEveryTerminalOff()
{
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt31 = addTerminal(31);
    currentConfig()->common.rt_brcst_dis = true;
    build();
    actions().acStartCommon->trigger();
    QCOMPARE(rtena(), 0x80000008u);

    QVERIFY(window->close());
    QCOMPARE(rtena(), 0u);
    QVERIFY(rt3->equip()->control() == nullptr);
    QVERIFY(rt31->equip()->control() == nullptr);
    window.reset();
}

// Bit 31 of creg: a word on the bus turns the indicator green, an idle bus
// grey again; while creg cannot be read the indicator stays as it is.  The
// module's clock only moves when the test moves it, so "the word is still
// recent" does not depend on how soon a busy machine runs the window's poll.
void TestMainWindowModule::busIndicatorFollowsTheBus()
{
    constexpr std::uint64_t kWordTicks = 100;            // one word and a little more
    constexpr std::uint64_t kPastActivity = 4000000 / 2; // half a second, the activity window is a quarter
    module()->setClockManual(true);
    build();
    QLabel *label = window->busIndicator();
    QCOMPARE(label->toolTip(), utf8("Активность шины"));
    QVERIFY(!window->isBusActive());
    QCOMPARE(pixelOf(label, 0, 0), qRgb(0, 0, 0));
    QCOMPARE(pixelOf(label, 2, 2), qRgb(192, 192, 192));
    QCOMPARE(pixelOf(label, 10, 10), qRgb(192, 192, 192));

    putWord();
    module()->advanceClock(kWordTicks);
    QTRY_VERIFY_WITH_TIMEOUT(window->isBusActive(), 60000);
    QCOMPARE(pixelOf(label, 2, 2), qRgb(192, 192, 192));
    QCOMPARE(pixelOf(label, 4, 4), qRgb(0, 0, 0));
    QCOMPARE(pixelOf(label, 10, 10), qRgb(0, 255, 0));
    module()->advanceClock(kPastActivity);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isBusActive(), 60000);
    QCOMPARE(pixelOf(label, 10, 10), qRgb(192, 192, 192));

    putWord();
    module()->advanceClock(kWordTicks);
    QTRY_VERIFY_WITH_TIMEOUT(window->isBusActive(), 60000);
    zorsim::clearJournal();
    zorsim::failOffset(kCregLow, kCarrierFault, zorsim::Access::Read);
    module()->advanceClock(kPastActivity); // the module now shows an idle bus
    // Several polls, every one failing.
    const auto failedPolls = [] {
        int n = 0;
        for (const zorsim::JournalEntry &e : zorsim::journal())
            n += e.kind == zorsim::JournalEntry::Read16 && e.offset == kCregLow && e.status == kCarrierFault;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(failedPolls() >= 3, 60000);
    QVERIFY(window->isBusActive());
    QCOMPARE(pixelOf(label, 10, 10), qRgb(0, 255, 0));
    zorsim::clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isBusActive(), 60000);
}

void TestMainWindowModule::settingsWindowsAndViewerToggle()
{
    build();
    const Ui_MainWindow &form = *window->form();
    ComCfgDlg *settings = currentConfig()->common.com_cfg_dlg();
    TxCfg *transmitters = currentConfig()->common.tx_cfg();
    QVERIFY(settings != nullptr);
    QVERIFY(transmitters != nullptr);
    QVERIFY(form.acComSettings->isEnabled());
    QVERIFY(form.acTxCfg->isEnabled());
    QVERIFY(!settings->subWindow()->isVisible());
    // No trace window, no frame or trace export yet.
    QVERIFY(!form.acShowTrace->isEnabled());
    QVERIFY(!form.acSaveFrame->isEnabled());
    QVERIFY(!form.acSaveTrace->isEnabled());

    window->show();
    form.acComSettings->trigger();
    QVERIFY(settings->subWindow()->isVisible());
    QVERIFY(form.acComSettings->isChecked());
    settings->close(); // the window's own close button
    QVERIFY(!settings->subWindow()->isVisible());
    QVERIFY(!form.acComSettings->isChecked());
    form.acComSettings->trigger();
    QVERIFY(settings->subWindow()->isVisible());
    form.acComSettings->trigger();
    QVERIFY(!settings->subWindow()->isVisible());
    QVERIFY(!form.acComSettings->isChecked());

    form.acTxCfg->trigger();
    QVERIFY(transmitters->subWindow()->isVisible());
    QVERIFY(form.acTxCfg->isChecked());
    transmitters->close();
    QVERIFY(!transmitters->subWindow()->isVisible());
    QVERIFY(!form.acTxCfg->isChecked());

    // Double click on the module row shows the common settings.
    window->deviceDoubleClicked(proxyIndexOf(*window, window->deviceModel()->indexOf(&currentConfig()->common)));
    QVERIFY(settings->subWindow()->isVisible());
    QVERIFY(form.acComSettings->isChecked());

    Kd4Window *viewer = window->viewer();
    QVERIFY(!viewer->isVisible());
    QVERIFY(viewer->isWindow());
    form.acInspect->trigger();
    QVERIFY(viewer->isVisible());
    QVERIFY(form.acInspect->isChecked());
    QCOMPARE(viewer->windowTitle(), utf8("Крейт 0 Слот 5"));
    viewer->close();
    QVERIFY(!form.acInspect->isChecked());
}

// The register viewer is a window of its own: it opens over the main
// window, wherever that stands, and whole on its screen; once moved it opens
// where it was left.
void TestMainWindowModule::viewerOpensOverTheMainWindow()
{
    build();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window in the screen's bottom-right corner, far from where a
    // window manager puts a new window.
    window->resize(screen.width() / 2, screen.height() / 2);
    window->move(screen.center());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Kd4Window *viewer = window->viewer();
    window->form()->acInspect->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QRect main = window->frameGeometry();
    const QRect shown = viewer->frameGeometry();
    const QString where = QStringLiteral("viewer %1,%2 %3x%4, main window %5,%6 %7x%8")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(main.x())
                              .arg(main.y())
                              .arg(main.width())
                              .arg(main.height());
    QVERIFY2(main.contains(shown.center()), qPrintable(where));
    QVERIFY2(screen.contains(shown), qPrintable(where));

    viewer->close();
    viewer->move(screen.topLeft() + QPoint(20, 30));
    window->form()->acInspect->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->pos(), screen.topLeft() + QPoint(20, 30));
    viewer->close();
}

// A terminal added through the main window answers no sooner than the
// common minimum pause allows.
void TestMainWindowModule::addedTerminalGetsTheCommonMinimumPause()
{
    build();
    currentConfig()->common.min_pqnr = 40;
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith([](QWidget *w) {
        w->findChild<Num5BitEdit *>(QStringLiteral("numEdit"))->setValue(7);
        static_cast<QDialog *>(w)->accept();
    });
    window->form()->acAddDevice->trigger();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(currentConfig()->rt.size(), size_t(1));
    RtConfig *rt7 = currentConfig()->rt.front();
    QCOMPARE(int(rt7->rt_number()), 7);
    QCOMPARE(rt7->resp_pause, 40u);
    auto *pause = rt7->equip()->window()->findChild<QDoubleSpinBox *>(QStringLiteral("pause_set_sb"));
    QVERIFY(pause != nullptr);
    QCOMPARE(pause->value(), 10.0);
    currentConfig()->common.min_pqnr = 16;
}

QTEST_MAIN(TestMainWindowModule)
#include "test_mainwindow_module.moc"

// The bus controller window end to end: the main window present, a frame
// edited in the window, loaded and started with its buttons, and the module
// clock stepped by hand while the bus log records every word.
#include "bc_rig.h"
#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "panelforms.h"

#include <platform/bus/module_bus.h>

#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace bctest;
using zorsim::bus::BusLogEntry;

namespace {

constexpr std::uint64_t kResponseDelay = 48;

// Format 1 to terminal 1, subaddress sa, one data word; its first word
// `gap` ticks after the start of the previous message's words.
Msg toSubaddress(unsigned sa, std::uint32_t gap)
{
    Msg m;
    m.format = 1;
    m.gap = gap;
    m.commands = {cw(kStart | gapField(gap), command(1, false, sa, 1))};
    m.data = {dw(false, std::uint16_t(0x5000 + sa))};
    return m;
}

zor::device::BcConfig &bc()
{
    return currentConfig()->bc;
}

// The command words the controller put on the bus, in time order.
std::vector<BusLogEntry> commands(std::vector<BusLogEntry> log)
{
    std::stable_sort(log.begin(), log.end(),
                     [](const BusLogEntry &a, const BusLogEntry &b) { return a.start < b.start; });
    std::vector<BusLogEntry> out;
    for (const BusLogEntry &e : log)
        if (e.commandSync && (e.value & 0x7FF) != 0) // status words carry only the address
            out.push_back(e);
    return out;
}

} // namespace

class TestBcWindowBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(mainwindow_test::openSession(dir->path()));
        rig.module = zorsim::module(kResource);
        QVERIFY(rig.module);
        rig.bus = zorsim::bus::busOf(*rig.module);
        QVERIFY(rig.bus != nullptr);
        rig.module->setClockManual(true);
        rig.bus->setLogEnabled(true);
        for (unsigned sa = 1; sa <= 3; ++sa)
            rig.answer(1, false, sa, false, kResponseDelay);
        rig.enableTerminals(1u << 1);
        mainwindow_test::installRecordingRoles();
        installBcRole();
        setFrame({toSubaddress(1, 1000), toSubaddress(2, 1200), toSubaddress(3, 1400)});
        bc().set_modified(false);
        main = std::make_unique<zor::gui::MainWindow>();
        mainwindow_test::selectRow(*main, &bc());
        if (bc().equip()->window() == nullptr)
            bc().equip()->create();
        window = static_cast<BcWindow *>(bc().equip()->window());
        QVERIFY(window != nullptr);
        window->show();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->records().size(), 0);
        answerer.reset();
        if (main) {
            main->close();
            main.reset();
        }
        window = nullptr;
        mainwindow_test::removeRoles();
        rig.module.reset();
        rig.bus = nullptr;
        mainwindow_test::closeSession();
    }

    void editedFrameRunsItsPassesThenStopsAtEndOfFrame()
    {
        const Ui_BcWindow &ui = *window->form();
        // A, B, C  ->  New on B: A, B, B, C
        select(1);
        ui.new_msg->click();
        // Copy C, paste before A: C, A, B, B, C
        select(3);
        ui.copy_msg->click();
        select(0);
        ui.paste_msg->click();
        // Delete one B: C, A, B, C
        select(2);
        ui.del_msg->click();
        // A down: C, B, A, C
        select(1);
        ui.msg_down->click();
        QCOMPARE(int(bc().messages.size()), 4);

        // Two passes, period 3000 us.
        ui.framecount->setValue(2);
        emit ui.framecount->valueEdited(2);
        QVERIFY(ui.limitedRepeat->isChecked());
        ui.frametime->setValue(3000);
        emit ui.frametime->valueEdited(3000);
        QCOMPARE(bc().full_period(), 3000ull);
        const std::uint64_t passTicks = 3000 * 4;

        const Ui_BottomPanel &bottom = *window->bottomForm();
        BcControl *control = bc().equipImpl()->ctl();
        bottom.btnLoad->click();
        QVERIFY(control->is_loaded());
        rig.bus->takeLog();
        bottom.btnStart->click();
        QVERIFY(control->is_running());
        run(passTicks + 2000);
        control->poll();
        QVERIFY2(control->is_running(), "the second pass is running");
        run(3 * passTicks);
        control->poll();
        QVERIFY2(!control->is_running(), "two passes, then the end");

        // Each row's command word on bus A in list order, each the row's gap
        // after the previous row's.
        const std::vector<unsigned> sa{3, 2, 1, 3};
        const std::vector<std::uint64_t> gaps{1400, 1200, 1000, 1400};
        const std::vector<BusLogEntry> log = commands(rig.bus->takeLog());
        QCOMPARE(log.size(), std::size_t(8));
        for (std::size_t pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < 4; ++i) {
                const BusLogEntry &e = log[pass * 4 + i];
                QCOMPARE(int(e.bus), 0);
                QCOMPARE(e.value, command(1, false, sa[i], 1));
                if (i > 0)
                    QCOMPARE(e.start - log[pass * 4 + i - 1].start, gaps[i]);
            }
        }
        // Row 0 counts from the start of the last row's words while the idle
        // time runs from their end: the pass is the period and those two
        // words (2 x 80 ticks) long.
        QCOMPARE(log[4].start - log[0].start, passTicks + 160);
        run(3 * passTicks);
        QVERIFY(rig.bus->takeLog().empty());

        // Unlimited, then stop at the end of the frame.
        ui.unlimitedRepeat->click();
        QCOMPARE(bc().repeat, 0u);
        bottom.btnLoad->click();
        QVERIFY(control->is_loaded());
        QCOMPARE(ui.bStopFrame->text(), QStringLiteral("Стоп (кадр)"));
        bottom.btnStart->click();
        QVERIFY(control->is_running());
        QVERIFY(ui.bStopFrame->isEnabled());
        run(2000); // inside the first pass
        ui.bStopFrame->click();
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        run(4 * passTicks);
        control->poll();
        QVERIFY(!control->is_running());
        QVERIFY(!ui.bStopFrame->isEnabled());
        const std::vector<BusLogEntry> stopped = commands(rig.bus->takeLog());
        QCOMPARE(stopped.size(), std::size_t(4));
        for (std::size_t i = 0; i < 4; ++i)
            QCOMPARE(stopped[i].value, command(1, false, sa[i], 1));
    }

private:
    void run(std::uint64_t ticks) { QVERIFY(rig.bus->advance(ticks)); }
    void select(int row)
    {
        window->form()->frameView->selectionModel()->setCurrentIndex(window->frameModel()->index(row),
                                                                     QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<QTemporaryDir> dir;
    ModuleRig rig;
    std::unique_ptr<zor::gui::MainWindow> main;
    BcWindow *window = nullptr;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestBcWindowBus)
#include "test_window_bus.moc"

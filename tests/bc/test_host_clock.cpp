// With the module clock following the host, the control's own 100 ms timer
// notices the end of the frame and stops the control: the first poll that
// finds the controller idle stops it.  (How many milliseconds that takes
// depends on the machine's load and is no test's business.)
#include "bc_rig.h"
#include "bccontrol.h"
#include "devicesession.h"
#include "modal_answerer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <thread>

using namespace bctest;

class TestHostClock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(rig.open());
        resetConfig();
    }
    void cleanup()
    {
        resetConfig();
        rig.close();
    }

    void timerStopsTheControlSoonAfterTheFrameEnds()
    {
        zor::test::ModalAnswerer answerer;
        BcControl control(currentConfig()->bc.equip());
        // Three passes of a 10 ms period.
        setFrame({{1, false, {cw(false, command(1, false, 1, 1))}, {dw(false, 0x1234)}}});
        currentConfig()->bc.period = 10000;
        currentConfig()->bc.repeat = 3;
        control.load();
        QVERIFY(control.is_loaded());
        zorsim::clearJournal();
        control.start();
        QVERIFY(control.is_running());

        QElapsedTimer clock;
        clock.start();
        bool frameEnded = false;
        while (control.is_running() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!frameEnded) {
                rig.bus->sync();
                frameEnded = !rig.bus->controllerRunning();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY(!control.is_running());
        QVERIFY(frameEnded);
        QCOMPARE(rig.bus->framesCompleted(), std::uint64_t(1));

        // The polls read creg (low half, then the high half with the busy
        // bits); the first that finds the controller idle writes the stop,
        // and no poll comes after it.
        constexpr std::uint32_t kCregLow = 2 * 5, kCregHigh = kCregLow + 32;
        constexpr std::uint16_t kBusyHigh = 1u << 5 | 1u << 9;
        int idlePolls = 0, pollsAfterStop = 0;
        bool stopped = false;
        for (const zorsim::JournalEntry &e : zorsim::journal()) {
            if (e.kind == zorsim::JournalEntry::Read16 && e.offset == kCregHigh) {
                if (stopped)
                    ++pollsAfterStop;
                else if (!(e.value & kBusyHigh))
                    ++idlePolls;
            }
            if (e.kind == zorsim::JournalEntry::Write16 && e.offset == kCregLow && e.value == 0x20)
                stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(idlePolls, 1);
        QCOMPARE(pollsAfterStop, 0);
        QCOMPARE(answerer.records().size(), 0);
    }

private:
    ModuleRig rig;
};

QTEST_MAIN(TestHostClock)
#include "test_host_clock.moc"

// With the module clock following the host, the control's own 100 ms timer
// notices the end of the frame and stops the control.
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
        control.start();
        QVERIFY(control.is_running());

        QElapsedTimer clock;
        clock.start();
        qint64 frameEnded = -1;
        while (control.is_running() && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (frameEnded < 0) {
                rig.bus->sync();
                if (!rig.bus->controllerRunning())
                    frameEnded = clock.elapsed();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const qint64 controlStopped = clock.elapsed();
        QVERIFY(!control.is_running());
        QVERIFY(frameEnded >= 0);
        QCOMPARE(rig.bus->framesCompleted(), std::uint64_t(1));
        QVERIFY2(controlStopped - frameEnded <= 200,
                 qPrintable(QStringLiteral("stopped %1 ms after the frame's end").arg(controlStopped - frameEnded)));
        QCOMPARE(answerer.records().size(), 0);
    }

private:
    ModuleRig rig;
};

QTEST_MAIN(TestHostClock)
#include "test_host_clock.moc"

// The trace viewer bound to the bus monitor's recording while MtControl
// records both buses at full load for 10 s of bus time on the simulated
// module, as the monitor's window binds it: the newest message stays
// current, the page stays small, the event loop keeps turning and nothing
// is dropped; after the stop the last message is shown.
#include "devicesession.h"
#include "filteredtrace.h"
#include "modal_answerer.h"
#include "mt_rig.h"
#include "mtcontrol.h"
#include "tracefile.h"
#include "tracewin.h"
#include "ui_tracewin.h"

#include <platform/bus/bus_engine.h>

#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace mttest;

class TestTracewin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        isolateTempFolder();
    }
    void init()
    {
        QVERIFY(rig.open(true));
        currentConfig()->common.reset();
        currentConfig()->mt.reset();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        control.reset();
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    void followsFullLoad()
    {
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        Tracewin viewer(nullptr, nullptr);
        viewer.resize(700, 500);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.setTraceFile(control->traceFile());

        control->start();
        QVERIFY(control->is_running());
        TraceFile *file = control->traceFile();

        // Runs after the viewer's own handler (it connected first, at the
        // start's reset): the newest message it saw is current, or a follow
        // is waiting for its turn and will show a newer one.
        int checks = 0;
        unsigned largestPage = 0;
        bool followed = true;
        QString failure;
        quint64 countBefore = 0;
        connect(file, &TraceFile::appended, this, [&] {
            const TracePage &page = viewer.pager().page();
            const quint64 count = viewer.shownView().count();
            ++checks;
            largestPage = std::max(largestPage, page.size());
            // The acquisition thread may have appended more since the viewer
            // ran; the current message is at least the newest one before.
            const bool behind = page.currentPosition + 1 < countBefore && !viewer.follow().waiting();
            if (count > 0 && (!page.hasCurrent() || behind || page.currentPosition >= count || !viewer.following())) {
                followed = false;
                failure = QStringLiteral("check %1: current %2 of %3 (before %4)")
                              .arg(checks)
                              .arg(page.currentPosition)
                              .arg(count)
                              .arg(countBefore);
            }
            countBefore = count;
        });

        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        sinceTick.start();
        ticker.start();

        rig.startFullLoad();
        // 200 steps of 50 ms bus time each, waiting for the thread to drain.
        for (int step = 0; step < 200; ++step) {
            QVERIFY2(advanceBus(), qPrintable(QStringLiteral("step %1").arg(step)));
            QVERIFY2(followed, qPrintable(failure));
        }
        ticker.stop();
        rig.stopFrame();
        control->stop();
        QVERIFY(!control->is_running());
        // The stop's last drain is shown by the appended() it queued.
        const quint64 count = file->messageCount();
        QTRY_COMPARE(viewer.pager().page().currentPosition, count - 1);

        QVERIFY(checks > 10);
        QVERIFY2(followed, qPrintable(failure));
        // The visible boxes (at least 29 px each in a 500 px area) and at most
        // 21 more.
        QVERIFY2(largestPage <= 40, qPrintable(QString::number(largestPage)));
        QCOMPARE(rig.module->droppedInputs(), quint64(0));
        QVERIFY(count > 1000);
        QVERIFY(viewer.pager().page().hasCurrent());
        QCOMPARE(viewer.form()->slider->sliderPosition(), viewer.form()->slider->maximum());
        // For the record only: a loaded machine stretches any timer.
        std::printf("longest gap of a 10 ms timer: %lld ms; %d appended() checks; %llu messages\n",
                    static_cast<long long>(longestStall), checks, static_cast<unsigned long long>(count));
        QCOMPARE(answerer->records().size(), 0);
    }

    void wheelUpLeavesFollowing_data()
    {
        QTest::addColumn<int>("notches");
        QTest::newRow("one notch") << 1;
        QTest::newRow("four notches") << 4;
        QTest::newRow("fifteen notches") << 15;
    }
    void wheelUpLeavesFollowing()
    {
        QFETCH(int, notches);
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        Tracewin viewer(nullptr, nullptr);
        viewer.resize(700, 500);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.setTraceFile(control->traceFile());
        control->start();
        QVERIFY(control->is_running());
        rig.startFullLoad();
        QVERIFY(advanceBus());
        QTRY_VERIFY(viewer.shownView().count() > 100);
        // A top-level viewer grows to its layout's minimum width when the
        // window system gets to it, which on a busy machine can be after the
        // turn, and a resize places the page anew: let it settle first.
        QTRY_VERIFY(viewer.width() >= viewer.minimumSizeHint().width());
        QCoreApplication::processEvents();
        // The view counts the recording as the acquisition thread appends
        // to it (a packet handed over late, a held message let go), so the
        // newest message is met at a moment, not for good: asked once, as
        // QTRY_COMPARE's second look would ask again.
        QVERIFY2(QTest::qWaitFor(
                     [&] { return viewer.pager().page().currentPosition + 1 == viewer.shownView().count(); }, 60000),
                 qPrintable(QStringLiteral("at %1 of %2")
                                .arg(viewer.pager().page().currentPosition)
                                .arg(viewer.shownView().count())));
        QVERIFY(viewer.following());

        // One turn of the wheel by that many notches, away from the newest.
        const QPoint at(viewer.pageArea()->width() / 2, viewer.pageArea()->height() / 2);
        QWheelEvent turn(at, viewer.pageArea()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer.pageArea(), &turn);
        QVERIFY(!viewer.following());
        const quint64 position = viewer.pager().page().currentPosition;
        const int top = viewer.pager().page().currentTop;
        const quint64 before = viewer.shownView().count();

        QVERIFY(advanceBus());
        QTRY_VERIFY(viewer.shownView().count() > before + 100);
        QCoreApplication::processEvents();
        QCOMPARE(viewer.pager().page().currentPosition, position);
        QCOMPARE(viewer.pager().page().currentTop, top);
        QVERIFY(!viewer.following());
        rig.stopFrame();
        control->stop();
        QCOMPARE(answerer->records().size(), 0);
    }

private:
    // 50 ms of bus time, then until the acquisition thread has taken in its
    // whole packets; false when it never did.  The buffer is read once: the
    // thread's next hand-over may put the unfinished packet into it a
    // moment later.
    bool advanceBus()
    {
        rig.bus->advance(200000);
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        do {
            QTest::qWait(5);
            taken = rig.module->sentPackets() == 0;
        } while (!taken && waited.elapsed() < 60000);
        return taken;
    }

    ModuleRig rig;
    std::unique_ptr<MtControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestTracewin)
#include "test_tracewin_live.moc"

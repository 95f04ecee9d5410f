// The bus monitor's failures, one "Отказ" box each: a failing FIFO or clock
// read, a failing mez_cmd access at stop, a folder where the recording
// belongs, appends past the file size limit, a failing info or start time
// write, and a module clock that never settles.
#include "devicesession.h"
#include "SDWindow.h"
#include "modal_answerer.h"
#include "mt_rig.h"
#include "mt_role.h"
#include "mtcontrol.h"
#include "mtcontrolupdatethread.h"
#include "settle.h"
#include "trace_test_util.h"

#include <libzor/karzor.h>
#include <platform/sim.h>

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace mttest;

namespace {

const QString kTitle = QStringLiteral("Отказ");
const QString kSystemError = QStringLiteral("Системная ошибка (BFFF0000)");
const QString kReadError = QStringLiteral("Ошибка чтения данных (BFFC0A04)");
const QString kWriteError = QStringLiteral("Ошибка записи в файл");
const QString kStartWriteError = QStringLiteral("Ошибка записи в файл\n");

} // namespace

class TestControlFailures : public QObject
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
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
    }
    void cleanup()
    {
        zorsim::clearFaults();
        rig.stopFrame();
        control.reset();
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    // An error of the acquisition thread ends the recording: idle, the
    // recording open for reading, one box.
    void threadFailures_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("FIFO read") << 0 << kSystemError;
        QTest::newRow("clock read") << 1 << kSystemError;
        QTest::newRow("clock never settles") << 2 << kReadError;
    }
    void threadFailures()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        answerer->answerNext(QMessageBox::Ok);
        control->start();
        QVERIFY(control->is_running());
        rig.startTenFormats(1);
        rig.bus->advance(40000);
        if (which == 0)
            zorsim::failCall("karbase_m_read_packet", 1, VI_ERROR_SYSTEM_ERROR);
        else if (which == 1)
            zorsim::failOffset(kTimeTagMsbLow, VI_ERROR_SYSTEM_ERROR, zorsim::Access::Read);
        else
            rig.module->setClockUnsettled(true);
        QTRY_COMPARE_WITH_TIMEOUT(answerer->records().size(), 1, 60000);
        QCOMPARE(answerer->records().at(0).title, kTitle);
        QCOMPARE(answerer->records().at(0).text, text);
        QCOMPARE(answerer->records().at(0).icon, QMessageBox::Critical);
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        // A stop after the abort returns at once and shows nothing more.
        control->stop();
        // Whatever the abort and the stop queued has run.
        zor::test::settle();
        QCOMPARE(answerer->records().size(), 1);
        QVERIFY(!control->is_running());
    }

    // mez_cmd failing at stop: reported, no last drain, the recording
    // reopened.  The thread's own idle drains need mez_cmd too, so the fault
    // comes once the thread has drained and finished, as after its last
    // drain; the bus then runs 10 ms more, which the stop must leave in the
    // FIFO.
    void mezCmdFailsAtStop()
    {
        answerer->answerNext(QMessageBox::Ok);
        control->start();
        rig.startFullLoad();
        rig.bus->advance(200000);
        QTRY_VERIFY_WITH_TIMEOUT(control->traceFile()->messageCount() > 0, 60000);
        auto *thread = control->findChild<MtControlUpdateThread *>();
        QVERIFY(thread);
        thread->stopPolling();
        QVERIFY(thread->isFinished());
        rig.bus->advance(40000);
        zorsim::failOffset(kMezCmd, VI_ERROR_SYSTEM_ERROR);
        control->stop();
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        QVERIFY(control->traceFile()->messageCount() > 0);
        QTRY_COMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, kSystemError);
        zorsim::clearFaults();
        // The words of the last 10 ms were never drained.
        std::vector<ViUInt32> buffer(2 * 10000);
        ViUInt32 got = 0;
        QCOMPARE(karzor_fifo_read(currentDriverSession(), buffer.data(), 10000, &got), VI_SUCCESS);
        QVERIFY(got > 0);
    }

    void folderAtTheRecordingsPath()
    {
        const QString path = control->recordingPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        answerer->answerNext(QMessageBox::Ok);
        zorsim::clearJournal();
        control->start();
        QTRY_COMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).title, kTitle);
        QCOMPARE(answerer->records().at(0).text, QStringLiteral("Не удалось создать файл\n") + path);
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Closed);
        for (const zorsim::JournalEntry &e : zorsim::journal())
            QVERIFY2(e.kind != zorsim::JournalEntry::Write16, qPrintable(QString::fromStdString(e.function)));
        QVERIFY(QDir().rmdir(path));
    }

    // Built through the role's factories, the control puts its box over the
    // monitor's window.
    void boxOverTheMonitorsWindow()
    {
        control.reset();
        installMtRole();
        zor::core::ISDEquip *equip = currentConfig()->mt.equip();
        equip->create();
        auto *roleControl = dynamic_cast<MtControl *>(equip->control());
        QVERIFY(roleControl);
        QVERIFY(equip->window());
        const QString path = roleControl->recordingPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        answerer->answerNext(QMessageBox::Ok);
        roleControl->start();
        QTRY_COMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).parent.data(), static_cast<QWidget *>(equip->window()));
        equip->destroy();
        QVERIFY(QDir().rmdir(path));
    }

    void appendPastTheFileSizeLimit()
    {
        answerer->answerNext(QMessageBox::Ok);
        control->start();
        QVERIFY(control->is_running());
        {
            tracetest::FileSizeLimit limit(16384);
            rig.startTenFormats(0);
            // 5 ms of the bus at a time, each once the thread has taken the
            // last, until the recording passes the limit.
            QElapsedTimer waited;
            waited.start();
            while (answerer->records().isEmpty() && waited.elapsed() < 60000) {
                if (rig.module->sentPackets() == 0)
                    rig.bus->advance(20000);
                QTest::qWait(10);
            }
            QTRY_COMPARE_WITH_TIMEOUT(answerer->records().size(), 1, 60000);
        }
        QCOMPARE(answerer->records().at(0).text, kWriteError);
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        QVERIFY(control->traceFile()->messageCount() > 0);
    }

    void startWriteFailures_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("info") << int(tracetest::FailingTraceFile::Step::WriteInfo);
        QTest::newRow("start time") << int(tracetest::FailingTraceFile::Step::SetStartTime);
    }
    void startWriteFailures()
    {
        QFETCH(int, which);
        auto *failing = new tracetest::FailingTraceFile;
        control.reset();
        control = std::make_unique<MtControl>(currentConfig()->mt.equip(), failing);
        failing->failNext(tracetest::FailingTraceFile::Step(which));
        answerer->answerNext(QMessageBox::Ok);
        control->start();
        QTRY_COMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).title, kTitle);
        QCOMPARE(answerer->records().at(0).text, kStartWriteError);
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        // The monitor was not left enabled.
        QCOMPARE(rig.reg(0) & 1u, 0u);
    }

private:
    ModuleRig rig;
    std::unique_ptr<MtControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestControlFailures)
#include "test_control_failures.moc"

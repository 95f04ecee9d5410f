// The bus controller's failures: every refusal of load with its box (and the
// case just under it), a ring that does not drain, an exhausted pool, empty
// frames, and failing creg accesses in start, stop and poll.
#include "bc_rig.h"
#include "bccontrol.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "words_qtest.h"

#include <libzor/zor.h>
#include <platform/sim.h>

#include <QTimer>
#include <QtTest>

#include <memory>

using namespace bctest;

namespace {

constexpr std::uint32_t kTable = 0x400000;
constexpr std::uint32_t kCregLow = 10; // byte offset of creg's low half (register 5)
const QString kNoModuleMemory = QStringLiteral("Недостаточно ОЗУ КШ ЗОР");
const QString kEmptyFrame = QStringLiteral("Некорректный или пустой кадр. Загрузка не выполнена");
const QString kSystemError = QStringLiteral("Системная ошибка (BFFF0000)");

// Its block takes 4 words, two for the command and two for the data word. The table offsets and
// pool totals checked below are worked out from that size.
Msg plainMessage()
{
    return {1, false, {cw(false, command(1, false, 1, 1))}, {dw(false, 0x1234)}};
}

// Data words on bus B counted from the start of the segment on bus A: an
// overlay that merges into a data message on bus A.
Msg overlayMessage(std::size_t words)
{
    Msg m;
    m.busB = true;
    m.overlay = true;
    // The first word alone carries the start, bus and overlay flags and is pushed outside the
    // loop, so a count of 0 would still give one word.
    m.data.push_back(dw(kBusB | kAlt | kStart, 0xB0));
    for (std::size_t i = 1; i < words; ++i)
        m.data.push_back(dw(true, std::uint16_t(0xB0 + i)));
    return m;
}

// Only where the ring is stalled on purpose: every other load keeps the
// default bound, so a loaded machine cannot fail it.
constexpr std::chrono::milliseconds kStallTimeout{300};

} // namespace

// Each test fills the current configuration's frame, drives BcControl against a simulated module
// and checks three sides: the control's own state, the message boxes it raised and the module's
// memory or bus. Faults are set between steps, so that the step under test is the one that meets
// them. A box has to be announced to the answerer before the call that raises it.
class TestFailures : public QObject
{
    Q_OBJECT

private slots:
    // The configuration is reset before the control is built, because the control is constructed
    // from that configuration's equip(). With the manual clock, tests move bus time themselves
    // through rig.bus->advance().
    void init()
    {
        QVERIFY(rig.open());
        rig.module->setClockManual(true);
        resetConfig();
        control = std::make_unique<BcControl>(currentConfig()->bc.equip());
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    // The two checks tie boxes to expectations: a box nobody announced counts as unexpected, and
    // an announced one that never came is still pending. Teardown then runs against the order of
    // init, with the control gone before the configuration is reset and the module closed.
    void cleanup()
    {
        QCOMPARE(answerer->unexpected(), 0);
        QCOMPARE(answerer->pending(), 0);
        answerer.reset();
        control.reset();
        resetConfig();
        rig.close();
    }

    // ------------------------------------------------------------ load

    void refusals_data()
    {
        QTest::addColumn<int>("frameCase");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << 0 << false << kEmptyFrame;
        QTest::newRow("messages without words") << 1 << false << kEmptyFrame;
        // A block takes two words for each message word and one for each pause item: 255 x 2 + 1 =
        // 511 just fits, and a second pause item makes 512.
        QTest::newRow("255 words and one pause: 511") << 2 << true << QString();
        QTest::newRow("255 words and two pauses: 512")
            << 3 << false
            << QStringLiteral(
                   "Сообщение 0: блок сообщения занимает 512 слов, допустимо не более 511. Загрузка не выполнена");
        QTest::newRow("256 words in message 1")
            << 4 << false
            << QStringLiteral(
                   "Сообщение 1: блок сообщения занимает 512 слов, допустимо не более 511. Загрузка не выполнена");
        // An overlay shares one block with the message it merges into, so their words add up: (200
        // + 55) x 2 = 510 fits, (200 + 56) x 2 = 512 does not, though each message alone would.
        QTest::newRow("merged pair of 200 and 55 words: 510") << 5 << true << QString();
        QTest::newRow("merged pair of 200 and 56 words: 512")
            << 6 << false
            << QStringLiteral("Сообщения 0 и 1 (наложение): общий блок занимает 512 слов, допустимо не более 511. "
                              "Загрузка не выполнена");
        QTest::newRow("idle of 511 pauses") << 7 << true << QString();
        // Times are in ticks of a quarter microsecond: the pass of 2 ticks shows as 0.50, and the
        // longest idle time, 33488385 ticks, as 8372096.25.
        QTest::newRow("idle one tick longer")
            << 8 << false
            << QStringLiteral("Период кадра 8372097 мкс больше времени кадра (0.50 мкс) более чем на 8372096.25 мкс. "
                              "Загрузка не выполнена");
        QTest::newRow("period x 4 beyond 64 bits")
            << 9 << false
            << QStringLiteral("Период кадра 4611686018427387905 мкс больше времени кадра (0.00 мкс) более чем на "
                              "8372096.25 мкс. Загрузка не выполнена");
    }
    // The frameCase numbers must stay in step with the rows of refusals_data(). A refused load has
    // to show exactly one box with the given text and leave no pool memory behind; an accepted one
    // has to show none.
    void refusals()
    {
        QFETCH(int, frameCase);
        QFETCH(bool, loads);
        QFETCH(QString, text);
        zor::device::BcConfig &bc = currentConfig()->bc;
        switch (frameCase) {
        case 0:
            break;
        case 1:
            setFrame({Msg{}, Msg{}, Msg{}});
            break;
        case 2:
            setFrame({dataMessage(255, 1)}); // 1 tick above its first word's gap: one pause item
            break;
        case 3:
            // A pause item holds at most 0xFFFF ticks, so 0x10000 is the smallest pause that needs
            // two items.
            setFrame({dataMessage(255, 0x10000)});
            break;
        case 4:
            setFrame({plainMessage(), dataMessage(256)});
            break;
        case 5:
            setFrame({dataMessage(200), overlayMessage(55)});
            break;
        case 6:
            setFrame({dataMessage(200), overlayMessage(56)});
            break;
        case 7:
        case 8: {
            // A pass of 3 (or 2) ticks: the first word's gap, counted from
            // its own start.  511 x 0xFFFF = 33488385 ticks of idle time fit.
            const std::uint32_t pass = frameCase == 7 ? 3 : 2;
            Msg m = plainMessage();
            // The gap is written twice, in the first word's own field and in the message, and both
            // must hold the same number.
            m.commands[0].wg_pw |= gapField(pass);
            m.gap = pass;
            setFrame({m});
            // Less a pass of 3 ticks this leaves 33488385, exactly 511 full pauses. Less a pass of
            // 2 it leaves 33488386, one tick that would need a 512th pause.
            bc.period = 8372097; // 33488388 ticks
            break;
        }
        case 9:
            setFrame({plainMessage()});
            // 0x4000000000000001 x 4 is 2^64 + 4. Taken in 64 bits, that would look like a
            // harmless period of 4 ticks, so the refusal shows that the check comes before the
            // product can wrap.
            bc.set_period(0x4000000000000001ull); // x 4 wraps to 4
            break;
        }
        // The box is modal and holds load() until it is answered, so the answer is queued first.
        // It is queued for refusals alone, since a leftover answer would fail cleanup().
        if (!loads)
            answerer->answerNext(QMessageBox::Ok);
        control->load();
        QCOMPARE(control->is_loaded(), loads);
        if (loads) {
            QCOMPARE(answerer->records().size(), 0);
            // The expected entry holds 511 (0x1FF) from bit 19 up, which gives 0x0FF80000, and the
            // offset 4 + 4 = 8 in the bits below.
            if (frameCase == 7) // the idle entry: 511 words after the table (4) and the message (4)
                QCOMPARE(rig.module->readMemory(kTable + 2), 0x0FF80008u);
            return;
        }
        QCOMPARE(answerer->records().size(), 1);
        const zor::test::ModalRecord &box = answerer->records().at(0);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(box.parent.isNull());
        QVERIFY(poolIsFree());
    }

    void tableBeyondThePoolIsRefusedBeforeAnyWrite()
    {
        // 1023 entries (one message, 1022 without words) in 2^22 chunks:
        // (E + 1) x K = 2^32, a one-word table in 32 bits.
        std::vector<Msg> frame(1023);
        frame[0] = plainMessage();
        setFrame(frame);
        // One chunk covers 1023 repeats, so this count gives K = 2^22 chunks.
        currentConfig()->bc.repeat = 4290772992u; // 1023 x 2^22
        const std::uint64_t applied = rig.module->appliedOutputEntries();
        answerer->answerNext(QMessageBox::Ok);
        control->load();
        QVERIFY(!control->is_loaded());
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, kNoModuleMemory);
        // Entries still queued in the ring would not be counted yet. Waiting until the output is
        // idle makes the equal count prove that the refused load queued no writes.
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        QCOMPARE(rig.module->appliedOutputEntries(), applied);
        QVERIFY(poolIsFree());
    }

    void poolExhausted_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("loads");
        // One message of 4 words and the rest without words, 5 chunks:
        // (E + 1) x 5 + 1 + 4 words of the 0x80000 in the pool.
        QTest::newRow("104855 entries: 524285 words") << 104855 << true;
        // The pool has 524288 words: the row above stays 3 words under it, and this one, with 5
        // more words of table, goes 2 over.
        QTest::newRow("104856 entries: 524290 words") << 104856 << false;
    }
    void poolExhausted()
    {
        QFETCH(int, messages);
        QFETCH(bool, loads);
        std::vector<Msg> frame(static_cast<std::size_t>(messages));
        frame[0] = plainMessage();
        setFrame(frame);
        // At 1023 repeats to a chunk this gives the 5 chunks that the sizes in
        // poolExhausted_data() assume.
        currentConfig()->bc.repeat = 5 * 1023;
        if (!loads)
            answerer->answerNext(QMessageBox::Ok);
        control->load();
        QCOMPARE(control->is_loaded(), loads);
        // For 104855 messages the end word is at offset 104856 x 5 = 524280. The 4 words of the
        // message follow it and bring the total to 524285.
        if (loads) {
            // The end word is the table's last: (E + 1) x 5 words in.
            QCOMPARE(rig.module->readMemory(kTable + std::uint32_t(messages + 1) * 5), 0x00100000u);
            return;
        }
        QCOMPARE(answerer->records().at(0).text, kNoModuleMemory);
        QVERIFY(poolIsFree());
    }

    // With the output stalled, load() can end only through its timeout. It must then report the
    // error and give its memory back, which is checked while the ring is still stalled.
    void stalledRingFailsTheLoad()
    {
        setFrame({plainMessage()});
        control->setRingTimeout(kStallTimeout);
        rig.module->setOutputStalled(true);
        answerer->answerNext(QMessageBox::Ok);
        control->load();
        QVERIFY(!control->is_loaded());
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, QStringLiteral("Ошибка записи данных (BFFC0A05)"));
        QVERIFY(poolIsFree());
        rig.module->setOutputStalled(false);
    }

    void stalledRingFailsTheHeaderRestore()
    {
        setFrame({plainMessage()});
        currentConfig()->bc.repeat = 0;
        control->load();
        control->start();
        QVERIFY(rig.bus->advance(1000));
        control->stopAtEndOfFrame();
        // The changed headers must reach module memory before the bus moves on, or the frame would
        // run past its end without meeting them. The stall comes later, so that it hits the
        // restore inside poll() and not this write.
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        QVERIFY(rig.bus->advance(1000));
        control->setRingTimeout(kStallTimeout);
        rig.module->setOutputStalled(true);
        control->poll(); // the frame has ended: stop, whose restore times out
        QVERIFY(!control->is_running());
        QVERIFY2(!control->is_loaded(), "the module keeps end-flagged headers: not loaded");
        // Unlike a failed load(), a restore that fails inside poll() shows no box; the control
        // just counts as stopped and unloaded.
        QCOMPARE(answerer->records().size(), 0);
        control->start();
        QVERIFY2(!control->is_running(), "an unloaded control does not start");
        rig.module->setOutputStalled(false);
    }

    // ------------------------------------------------------------ creg

    void cregWriteFailsInStart()
    {
        // A failed start must leave the control stopped, with its timer off, but still loaded.
        // That is why the second start() works without another load() once the fault is cleared.
        loadFrame();
        zorsim::failOffset(kCregLow, VI_ERROR_SYSTEM_ERROR, zorsim::Access::Write);
        answerer->answerNext(QMessageBox::Ok);
        control->start();
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, kSystemError);
        QVERIFY(!control->is_running());
        QVERIFY(!timer()->isActive());
        QVERIFY(control->is_loaded());
        zorsim::clearFaults();
        control->start();
        QVERIFY(control->is_running());
        QVERIFY(timer()->isActive());
    }

    void cregWriteFailsInStop()
    {
        loadFrame();
        control->start();
        QVERIFY(control->is_running());
        zorsim::failOffset(kCregLow, VI_ERROR_SYSTEM_ERROR, zorsim::Access::Write);
        answerer->answerNext(QMessageBox::Ok);
        control->stop();
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, kSystemError);
        // A stop that could not be written must not be reported as done: the control and the
        // simulated bus both still say running, while the timer is already off. A second stop()
        // then finishes the job.
        QVERIFY2(control->is_running(), "still running");
        QVERIFY(!timer()->isActive());
        QVERIFY(rig.bus->controllerRunning());
        zorsim::clearFaults();
        control->stop();
        QVERIFY(!control->is_running());
        QVERIFY(!rig.bus->controllerRunning());
    }

    void cregReadFailsInPoll()
    {
        loadFrame(); // one pass
        control->start();
        // The single pass ends before the read fault is set, so the end of the frame is already
        // there to be seen and the failing read alone hides it.
        QVERIFY(rig.bus->advance(10000));
        zorsim::failOffset(kCregLow, VI_ERROR_SYSTEM_ERROR, zorsim::Access::Read);
        for (int tick = 0; tick < 3; ++tick)
            control->poll();
        // A failed read in poll() decides nothing: no box, no stop, and the timer stays on, so
        // that a later poll can succeed. The first readable one below finds the frame ended.
        QCOMPARE(answerer->records().size(), 0);
        QVERIFY(control->is_running());
        QVERIFY(timer()->isActive());
        zorsim::clearFaults();
        control->poll();
        QVERIFY(!control->is_running());
        QVERIFY(!timer()->isActive());
    }

    void headerWriteFailsInStopAtEndOfFrame()
    {
        setFrame({plainMessage()});
        currentConfig()->bc.repeat = 0;
        control->load();
        control->start();
        QVERIFY(rig.bus->advance(1000));
        // Set after load() and start(), so that the block write it breaks is the one in
        // stopAtEndOfFrame().
        zorsim::failCall("karbase_m_write_block", 1, VI_ERROR_SYSTEM_ERROR);
        answerer->answerNext(QMessageBox::Ok);
        control->stopAtEndOfFrame();
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).text, kSystemError);
        QVERIFY(!control->is_running());
        // Here the control stays loaded, in contrast to the restore that times out, because the
        // module still holds the original header. The comparison with the saved one below confirms
        // it.
        QVERIFY(control->is_loaded());
        QVERIFY(rig.module->waitOutputIdle(std::chrono::seconds(60)));
        const BcControl::SaveFrameHeader saved = control->frameHeaders().at(0);
        QCOMPARE(rig.module->readMemory(saved.address), saved.header);
    }

    void startWithoutALoadDoesNothing()
    {
        control->start();
        QVERIFY(!control->is_running());
        QCOMPARE(rig.module->peekRegister(0) & 0x2, 0u);
        QCOMPARE(answerer->records().size(), 0);
    }

private:
    // Leaves the repeat count at the configuration's default, a single pass. Tests that need the
    // frame to keep running set repeat to 0 and load it themselves.
    void loadFrame()
    {
        setFrame({plainMessage()});
        control->load();
        QVERIFY(control->is_loaded());
    }
    // Looked up at each call, because init() builds a new control, and with it a new timer, for
    // each test.
    QTimer *timer() const { return control->findChild<QTimer *>(); }
    // Nothing of the bus controller stays allocated: the whole pool is one
    // free block again.
    static bool poolIsFree()
    {
        zor_chunk *all = nullptr;
        // A request for the full pool size fails as soon as any block is still held. On success
        // the block goes back at once, so the check leaves the pool as it found it.
        if (zor_block_alloc(currentMemorySession(), KARZOR_MMID_BC_DATA, ZOR_POOL_BC_SIZE, &all) != 0)
            return false;
        zor_block_free(all);
        return true;
    }

    // Declared first and so destroyed last, after the control and the answerer.
    ModuleRig rig;
    std::unique_ptr<BcControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestFailures)
#include "test_failures.moc"

// The bus monitor's acquisition end to end: the device session open on the
// simulated module, MtControl reading its FIFO through the real driver
// library, and the recording compared word by word with what went over the
// bus.  Also the recording the control reopens when it is made.
#include "devicesession.h"
#include "modal_answerer.h"
#include "mt_rig.h"
#include "mtcontrol.h"
#include "settle.h"
#include "trace_test_util.h"
#include "tracedecoder.h"
#include "tracemessagereader.h"

#include <platform/bus/bus_engine.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace mttest;
using zorsim::bus::BusLogEntry;
using zorsim::bus::RawWord;

namespace {

constexpr std::uint32_t kParityError = 1u << 21 | 1u << 31 | 20u << 25;

QString lastTraceKey()
{
    return QString::fromStdString(DeviceSession::instance().settingsGroup()) + QStringLiteral("/lasttracefile");
}

RawWord word(int bus, std::uint64_t start, std::uint16_t value, bool cs, std::uint32_t status = 0)
{
    RawWord w;
    w.bus = bus;
    w.start = start;
    w.value = value;
    w.commandSync = cs;
    w.status = status;
    return w;
}

struct Redecoded
{
    DecodedMessage message;
    quint32 used = 0;
};

std::vector<Redecoded> redecode(const TraceFile &trace, const std::vector<RecordedMessage> &messages)
{
    TraceInfo info;
    trace.readInfo(info);
    const TraceDecoderSettings settings = TraceDecoderSettings::fromInfo(info);
    std::vector<Redecoded> out(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const MessageSummary previous = i ? summaryOf(messages[i - 1].index) : MessageSummary{};
        decodeMessage(settings, out[i].message, out[i].used, messages[i].words.data(),
                      quint32(messages[i].words.size()), messages[i].index.startTime(), i ? &previous : nullptr);
    }
    return out;
}

} // namespace

class TestControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        tempFolder = isolateTempFolder();
    }
    void init()
    {
        QVERIFY(rig.open(true));
        currentConfig()->common.reset();
        currentConfig()->mt.reset();
        QSettings().remove(lastTraceKey());
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        control.reset();
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    // Ten formats on both buses from the controller, then outside words: a
    // word error, a wrong sync, a late answer and a last command whose
    // answer never comes.
    void recordingHoldsEveryWordOnceInBusOrder()
    {
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        control->start();
        QVERIFY(control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Writing);
        QCOMPARE(control->traceFile()->fileName(), QDir(tempFolder).filePath(QStringLiteral("VXI-0-5-current.zortrc")));

        rig.startTenFormats(1);
        rig.bus->advance(40000);
        // The thread drains meanwhile, the unfinished packet handed over too.
        QTRY_VERIFY_WITH_TIMEOUT(fifoTaken(), 60000);

        const std::uint64_t t = rig.bus->now() + 400;
        rig.bus->putWord(word(0, t, commandWord(9, false, 1, 1), true));
        rig.bus->putWord(word(0, t + 80, 0x0D01, false, kParityError));
        rig.bus->putWord(word(1, t + 2000, commandWord(9, false, 2, 2), true));
        rig.bus->putWord(word(1, t + 2080, 0x0D02, false));
        rig.bus->putWord(word(1, t + 2160, 0x0D03, true)); // command sync where data belongs
        rig.bus->putWord(word(0, t + 4000, commandWord(9, true, 3, 1), true));
        rig.bus->putWord(word(0, t + 4280, 0x4800, true)); // 200 ticks after the command: late
        rig.bus->putWord(word(0, t + 4360, 0x0D04, false));
        rig.bus->putWord(word(1, t + 6000, commandWord(10, true, 1, 2), true)); // never answered
        rig.bus->advance(t + 6090 - rig.bus->now());
        QTRY_VERIFY_WITH_TIMEOUT(fifoTaken(), 60000);

        zorsim::clearJournal();
        control->stop();
        QVERIFY(!control->is_running());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        QCOMPARE(QSettings().value(lastTraceKey()).toString(), control->traceFile()->fileName());
        // The module hands over its unfinished packet after the monitor has
        // stopped: a word recorded after the hand-over would stay there.
        int monitorOff = -1, handOver = -1, i = 0;
        for (const zorsim::JournalEntry &e : zorsim::journal()) {
            if (e.kind == zorsim::JournalEntry::Write16 && e.offset == kCregLow && e.value == 0x80 && monitorOff < 0)
                monitorOff = i;
            if (e.kind == zorsim::JournalEntry::Write16 && e.offset == kMezCmd && (e.value & 0x40))
                handOver = i;
            ++i;
        }
        QVERIFY(monitorOff >= 0);
        QVERIFY(handOver > monitorOff);

        const std::vector<BusLogEntry> log = rig.bus->takeLog();
        const std::vector<RecordedMessage> messages = readRecording(*control->traceFile());
        QVERIFY(!messages.empty());

        // Every word once, each bus in its own order.
        std::vector<std::pair<std::uint16_t, bool>> logged[2], recorded[2];
        for (const BusLogEntry &e : log)
            logged[e.bus].emplace_back(e.value, e.commandSync);
        std::size_t total = 0;
        for (const RecordedMessage &m : messages) {
            QVERIFY(m.index.word_count > 0);
            for (const WordRecord &w : m.words) {
                QCOMPARE(w.isBusB(), m.index.isBusB());
                recorded[w.isBusB() ? 1 : 0].emplace_back(std::uint16_t(w.word), (w.word & WordRecord::CS_DS) != 0);
            }
            total += m.words.size();
        }
        QCOMPARE(total, log.size());
        QCOMPARE(logged[0].size(), std::size_t(33 - 8 + 5));
        QCOMPARE(logged[1].size(), std::size_t(8 + 4));
        QVERIFY(recorded[0] == logged[0]);
        QVERIFY(recorded[1] == logged[1]);

        // Messages in start order, bus A first on a tie.
        for (std::size_t i = 1; i < messages.size(); ++i) {
            const TraceIndexRecord a = messages[i - 1].index, b = messages[i].index;
            QVERIFY2(a.startTime() < b.startTime() || (a.startTime() == b.startTime() && !a.isBusB()),
                     qPrintable(QString::number(i)));
        }

        // Decoded again with the recording's settings: the same cut, the
        // formats of the frame, and the deviations of the outside words.
        const std::vector<Redecoded> again = redecode(*control->traceFile(), messages);
        for (std::size_t i = 0; i < messages.size(); ++i)
            QCOMPARE(again[i].used, quint32(messages[i].words.size()));
        QVERIFY(messages.size() >= 15);
        const int formats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const std::size_t sizes[] = {4, 4, 6, 2, 3, 3, 3, 5, 1, 2};
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(int(again[i].message.format), formats[i]);
            QCOMPARE(again[i].message.flags, quint16(0));
            QCOMPARE(messages[i].words.size(), sizes[i]);
            QCOMPARE(messages[i].index.isBusB(), i == 6 || i == 7);
        }
        // The command with the faulty data word, unanswered: word error and
        // no response.
        QCOMPARE(std::uint16_t(messages[10].words[0].word), commandWord(9, false, 1, 1));
        QCOMPARE(messages[10].words.size(), std::size_t(2));
        QCOMPARE(int(again[10].message.format), 1);
        QCOMPARE(again[10].message.flags, quint16(0x0013));
        // Command sync where a data word belongs.
        QCOMPARE(std::uint16_t(messages[11].words[0].word), commandWord(9, false, 2, 2));
        QVERIFY(messages[11].index.isBusB());
        QCOMPARE(again[11].message.flags & 0x0022, 0x0022);
        // The late answer is no answer: it begins a message of its own.
        QCOMPARE(std::uint16_t(messages[12].words[0].word), commandWord(9, true, 3, 1));
        QCOMPARE(messages[12].words.size(), std::size_t(1));
        QCOMPARE(int(again[12].message.format), 2);
        QCOMPARE(again[12].message.flags, quint16(0x0011));
        QCOMPARE(std::uint16_t(messages[13].words[0].word), std::uint16_t(0x4800));
        // The last command, never answered, kept by the stop.
        const RecordedMessage &last = messages.back();
        QCOMPARE(messages.size(), std::size_t(15));
        QCOMPARE(std::uint16_t(last.words[0].word), commandWord(10, true, 1, 2));
        QVERIFY(last.index.isBusB());
        QCOMPARE(last.words.size(), std::size_t(1));
        QCOMPARE(again.back().message.flags & 0x0010, 0x0010);
        QCOMPARE(answerer->records().size(), 0);
    }

    // Both buses busy for three seconds of bus time, stepped 50 ms at a time
    // as the thread drains: every word arrives once and none is dropped.
    // (How fast the path is belongs to bench/mt_path, not to a test.)
    void fullLoadLosesNothing()
    {
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        control->start();
        QVERIFY(control->is_running());
        rig.startFullLoad();
        // A viewer in this thread reads the recording while the thread
        // appends to it.
        const TraceFile &live = *control->traceFile();
        quint64 seen = 0;
        for (int step = 0; step < 60; ++step) {
            rig.bus->advance(200000);
            QElapsedTimer waited;
            waited.start();
            bool taken = false;
            do {
                const quint64 n = live.messageCount();
                QVERIFY(n >= seen);
                seen = n;
                if (n > 0) {
                    TraceIndexRecord r;
                    QVERIFY(live.readIndex(&r, 1, n - 1));
                    std::vector<WordRecord> w(r.word_count);
                    QVERIFY(live.readWords(w.data(), r.word_count, r.offset));
                    QCOMPARE(w.front().isBusB(), r.isBusB());
                }
                QTest::qWait(5);
                // Read once: the thread's next hand-over may put the
                // unfinished packet into the buffer a moment later.
                taken = rig.module->sentPackets() == 0;
            } while (!taken && waited.elapsed() < 60000);
            QVERIFY2(taken, qPrintable(QStringLiteral("step %1").arg(step)));
        }
        QVERIFY(seen > 0);
        rig.stopFrame();
        control->stop();
        QVERIFY(!control->is_running());

        quint64 words = 0;
        const TraceFile &trace = *control->traceFile();
        std::vector<TraceIndexRecord> index(trace.messageCount());
        QVERIFY(trace.readIndex(index.data(), quint32(index.size()), 0));
        for (const TraceIndexRecord &r : index)
            words += r.word_count;
        // 34 words on bus A and 33 on bus B about every 700 us.
        QVERIFY2(words > 250000, qPrintable(QString::number(words)));
        QCOMPARE(words, rig.bus->recordsDelivered());
        QCOMPARE(rig.module->droppedInputs(), quint64(0));
        QCOMPARE(answerer->records().size(), 0);
    }

    void constructionReopensTheLastRecording()
    {
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Closed);
        control->start();
        rig.startTenFormats(1);
        rig.bus->advance(40000);
        control->stop();
        const quint64 count = control->traceFile()->messageCount();
        const QString path = control->traceFile()->fileName();
        QCOMPARE(count, quint64(10));
        control.reset();

        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        QCOMPARE(control->traceFile()->fileName(), path);
        QCOMPARE(control->traceFile()->messageCount(), count);
    }

    // A run killed while it recorded leaves its files as they were, the last
    // index record perhaps half written.
    void constructionReopensAKilledRun()
    {
        tracetest::ensureApp();
        const QString live = QDir(tempFolder).filePath(QStringLiteral("live.zortrc"));
        const QString left = QDir(tempFolder).filePath(QStringLiteral("left.zortrc"));
        {
            TraceFile trace;
            QVERIFY(trace.create(live));
            for (quint64 i = 0; i < 7; ++i)
                QVERIFY(tracetest::appendNumbered(trace, i));
            QFile::remove(left);
            QFile::remove(left + QStringLiteral(".index"));
            QVERIFY(QFile::copy(live, left));
            QVERIFY(QFile::copy(live + QStringLiteral(".index"), left + QStringLiteral(".index")));
        }
        QFile index(left + QStringLiteral(".index"));
        QVERIFY(index.open(QIODevice::Append));
        QCOMPARE(index.write("\x01\x02\x03\x04\x05", 5), qint64(5));
        index.close();
        QSettings().setValue(lastTraceKey(), left);

        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
        QCOMPARE(control->traceFile()->messageCount(), quint64(7));
        for (quint64 i = 0; i < 7; ++i)
            QCOMPARE(tracetest::checkNumbered(*control->traceFile(), i), QString());
    }

    void missingLastRecordingLeavesTheTraceClosed()
    {
        QSettings().setValue(lastTraceKey(), QDir(tempFolder).filePath(QStringLiteral("gone.zortrc")));
        control = std::make_unique<MtControl>(currentConfig()->mt.equip());
        QCOMPARE(control->traceFile()->state(), TraceFile::State::Closed);
        // Nothing the construction queued shows a box.
        zor::test::settle();
        QCOMPARE(answerer->records().size(), 0);
    }

private:
    // Every word the bus gave the monitor has left the module's FIFO, the
    // unfinished packet included.  Counted at one moment: the waiting
    // packets and the unfinished one, read one after the other, both read
    // empty when the thread's hand-over moves the one into the other
    // between the two readings.  The bus stands still meanwhile, so once
    // empty the FIFO stays so.
    bool fifoTaken() const { return rig.module->inputEntries() == 0; }

    QString tempFolder;
    ModuleRig rig;
    std::unique_ptr<MtControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestControl)
#include "test_control.moc"

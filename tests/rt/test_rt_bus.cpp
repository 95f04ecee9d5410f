// End to end: terminals loaded and started by their controls answer on the
// simulated bus.  Messages come from the module's own bus controller
// (karzor_exchange, which leaves com_cfg 0: broadcasts on, mode commands as
// rt_bm_rules says) or, for terminal 31 with broadcasts off, as raw words put
// on the bus.
#include "conffile.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "rt_rig.h"

#include <libzor/karzor_selftest.h>
#include <platform/bus/module_bus.h>

#include <QtTest>

#include <vector>

using namespace rt_test;
using zor::device::RtConfig;
using zorsim::bus::BusLogEntry;
using zorsim::bus::Sender;

namespace {

using Counts = QVector<unsigned>;
using Words = std::vector<ViUInt16>;

zorsim::bus::BusEngine *bus()
{
    return zorsim::bus::busOf(*module());
}

std::vector<BusLogEntry> from(const std::vector<BusLogEntry> &log, Sender who)
{
    std::vector<BusLogEntry> out;
    for (const BusLogEntry &w : log)
        if (w.sender == who)
            out.push_back(w);
    return out;
}

} // namespace

class TestRtBus : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(openSession()); }
    void cleanup() { closeSession(); }

    void answersWithItsStatusDataAndGap();
    void refusedCounts_data();
    void refusedCounts();
    void modeCodesOnBothSubaddresses();
    void modeCodesCopiedToSubaddress31();
    void modeCodesWithADataWordFromAFile_data();
    void modeCodesWithADataWordFromAFile();
    void silentAndStoppedTerminals();
    void broadcastReceiveEchoedByTheNextTransmit();
    void terminal31WithBroadcastsOff();

private:
    RtControl *loadAndStart(RtConfig *rt)
    {
        RtControl *control = createControl(rt);
        control->load();
        control->start();
        return control;
    }
    zor::test::ModalAnswerer answerer_;
};

void TestRtBus::answersWithItsStatusDataAndGap()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand, {0xAAAA, 0xBBBB, 0xCCCC});
    zor::device::RtResponse *receive = addResponse(rt->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand);
    receive->statusword.wg_pw = 0x00200001; // a gap of 32 ticks, 8 us
    RtControl *control = loadAndStart(rt);
    QVERIFY(control->is_loaded());
    QVERIFY(control->is_running());
    bus()->setLogEnabled(true);

    Answer a = exchange(5, true, 2, 3);
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
    QCOMPARE(std::vector<ViUInt16>(a.data.begin(), a.data.begin() + 4),
             (std::vector<ViUInt16>{0xAAAA, 0xBBBB, 0xCCCC, 0xEEEE}));
    std::vector<BusLogEntry> log = bus()->takeLog();
    std::vector<BusLogEntry> command = from(log, Sender::Controller);
    std::vector<BusLogEntry> answer = from(log, Sender::Terminal);
    QCOMPARE(command.size(), size_t(1));
    QCOMPARE(answer.size(), size_t(4));
    QCOMPARE(answer[0].start - command[0].end, std::uint64_t(8));
    QCOMPARE(answer[1].start, answer[0].end); // data words straight after

    a = exchange(5, false, 1, 2, {0x1111, 0x2222});
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
    log = bus()->takeLog();
    command = from(log, Sender::Controller);
    answer = from(log, Sender::Terminal);
    QCOMPARE(command.size(), size_t(3));
    QCOMPARE(answer.size(), size_t(1));
    QCOMPARE(answer[0].start - command[2].end, std::uint64_t(32));
    QCOMPARE(answerer_.records().size(), 0);
}

void TestRtBus::refusedCounts_data()
{
    QTest::addColumn<QString>("file"); // empty: the responses built here
    QTest::addColumn<Counts>("accepted");
    QTest::addColumn<Counts>("refused");
    QTest::addColumn<Words>("transmitted");
    QTest::addColumn<Counts>("refusedTransmit");

    QTest::newRow("2 to 4 received, exactly 3 transmitted")
        << QString() << Counts{2, 4} << Counts{1, 5, 32} << Words{0x4444, 0x5555, 0x6666} << Counts{2};
    QTest::newRow("from 1 to 32 from a file") << QStringLiteral("count_rule_1_to_32.zorcfg") << Counts{1, 5, 32}
                                              << Counts{} << Words{0x1111, 0x2222, 0x3333} << Counts{};
}

// Terminal 5's receive subaddress 4 and transmit subaddress 5 have a
// word-count rule (rt_des bit 16, count from the command word): counts the
// rule refuses get the message-error bit, and a refused transmit command is
// answered with the status word alone.  A rule that accepts every count, as a
// file may hold it, leaves every count answered and the words sent as
// configured.
void TestRtBus::refusedCounts()
{
    QFETCH(QString, file);
    QFETCH(Counts, accepted);
    QFETCH(Counts, refused);
    QFETCH(Words, transmitted);
    QFETCH(Counts, refusedTransmit);
    RtConfig *rt = nullptr;
    if (file.isEmpty()) {
        rt = addTerminal(5);
        addResponse(rt->responsies, 5, false, 4, 0, 0x2800, kMaskFlag | kCountFromCommand)
            ->legal_table.set_value(4, (2 << 16) | 4);
        addResponse(rt->responsies, 5, true, 5, 0, 0x2800, kMaskFlag | kCountFromCommand, {0x4444, 0x5555, 0x6666})
            ->legal_table.set_value(1, 3);
    } else {
        qvo::io::ConfFile conf(currentConfig());
        conf.load(fixture(file.toLatin1().constData()));
        QCOMPARE(currentConfig()->rt.size(), size_t(1));
        rt = currentConfig()->rt.front();
        QCOMPARE(rt->responsies.data.size(), size_t(2));
        for (const zor::device::RtResponse *r : rt->responsies.data)
            QCOMPARE(r->rt_des, kMaskFlag | kCountFromCommand);
    }
    RtControl *control = loadAndStart(rt);
    QVERIFY(control->is_running());
    std::vector<ViUInt16> sent(32);
    for (unsigned i = 0; i < 32; ++i)
        sent[i] = ViUInt16(i + 1);
    for (unsigned count : accepted) {
        const Answer a = exchange(5, false, 4, count % 32, sent);
        QVERIFY2(a.result == VI_SUCCESS, QByteArray::number(count).constData());
        QCOMPARE(a.status, ViUInt16(0x2800));
    }
    for (unsigned count : refused) {
        const Answer a = exchange(5, false, 4, count % 32, sent);
        QVERIFY2(a.result == KARZOR_WARN_MSG_ERROR, QByteArray::number(count).constData());
        QCOMPARE(a.status, ViUInt16(0x2C00));
    }
    bus()->setLogEnabled(true);
    bus()->takeLog();
    const Answer a = exchange(5, true, 5, unsigned(transmitted.size()));
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
    Words words(a.data.begin(), a.data.begin() + transmitted.size() + 1);
    Words expected = transmitted;
    expected.push_back(0xEEEE); // nothing beyond the words asked for
    QCOMPARE(words, expected);
    std::vector<BusLogEntry> answer = from(bus()->takeLog(), Sender::Terminal);
    QCOMPARE(answer.size(), transmitted.size() + 1);
    for (size_t i = 0; i < transmitted.size(); ++i)
        QCOMPARE(answer[i + 1].value, std::uint16_t(transmitted[i]));
    for (unsigned count : refusedTransmit) {
        exchange(5, true, 5, count);
        answer = from(bus()->takeLog(), Sender::Terminal);
        QCOMPARE(answer.size(), size_t(1));
        QCOMPARE(answer[0].value, std::uint16_t(0x2C00));
    }
    QCOMPARE(answerer_.records().size(), 0);
}

void TestRtBus::modeCodesOnBothSubaddresses()
{
    RtConfig *rt = addTerminal(5);
    rt->differ00and31mc = true;
    rt->mc31responsies = new zor::device::RtResponseTable;
    addResponse(rt->mc00responsies, 5, true, 0, 2, 0x2801, 0);
    addResponse(*rt->mc31responsies, 5, true, 31, 2, 0x2802, 0);
    addResponse(rt->mc00responsies, 5, true, 0, 16, 0x2800, 1, {0x0D0D});
    addResponse(rt->mc00responsies, 5, true, 0, 3, 0x2800, 0);
    loadAndStart(rt);

    Answer a = exchange(5, true, 0, 2);
    QCOMPARE(a.result, KARZOR_WARN_STATUS_BITS);
    QCOMPARE(a.status, ViUInt16(0x2801));
    a = exchange(5, true, 31, 2);
    QCOMPARE(a.result, KARZOR_WARN_STATUS_BITS);
    QCOMPARE(a.status, ViUInt16(0x2802));
    a = exchange(5, true, 0, 16);
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.data[0], ViUInt16(0x0D0D));
    a = exchange(5, true, 0, 3);
    QCOMPARE(a.result, VI_SUCCESS);
    // Subaddress 31 has no response for code 3: the empty descriptor's
    // message error.
    a = exchange(5, true, 31, 3);
    QCOMPARE(a.result, KARZOR_WARN_MSG_ERROR);
    QCOMPARE(a.status, ViUInt16(0x2C00));
}

void TestRtBus::modeCodesCopiedToSubaddress31()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->mc00responsies, 5, true, 0, 2, 0x2801, 0);
    loadAndStart(rt);
    QCOMPARE(exchange(5, true, 31, 2).status, ViUInt16(0x2801));
    QCOMPARE(exchange(5, true, 0, 2).status, ViUInt16(0x2801));
}

void TestRtBus::modeCodesWithADataWordFromAFile_data()
{
    QTest::addColumn<bool>("countFromCommand");
    QTest::newRow("flags as a new response has them") << false;
    QTest::newRow("count field 63, as older files hold") << true;
}

// Terminal 5 of the file answers mode codes 16 to 19 in both directions, each
// response as the window makes it (rt_des 0x1000, 0x3000 for code 18; one
// data word when transmitted, and for code 18): a transmitted code sends its
// one data word (code 18 the command before), a received one takes its data
// word and answers with the status word alone.  Files whose mode-code
// responses take the count from the command word answer the same.
void TestRtBus::modeCodesWithADataWordFromAFile()
{
    QFETCH(bool, countFromCommand);
    qvo::io::ConfFile file(currentConfig());
    file.load(fixture("mode_codes_with_data.zorcfg"));
    QCOMPARE(currentConfig()->rt.size(), size_t(1));
    RtConfig *rt = currentConfig()->rt.front();
    QCOMPARE(rt->mc00responsies.data.size(), size_t(8));
    if (countFromCommand) {
        for (zor::device::RtResponse *r : rt->mc00responsies.data)
            r->rt_des |= kCountFromCommand;
    }
    RtControl *control = loadAndStart(rt);
    QVERIFY(control->is_loaded());
    QVERIFY(control->is_running());
    const std::uint32_t des = countFromCommand ? 0x103Fu : 0x1000u;
    QCOMPARE(descriptorAt(descriptorAddress(kRtMc00, 5, 16, true))[2], des);
    QCOMPARE(descriptorAt(descriptorAddress(kRtMc00, 5, 18, true))[2], des | 0x2000u);

    struct Case
    {
        unsigned code;
        bool tx;
        std::uint16_t command; // as the controller sends it
        ViUInt16 sent;         // the data word of a receive command
        ViUInt16 answered;     // the data word of a transmit command
    };
    // Code 18 runs after code 17 (transmitted): it sends that command word.
    const Case cases[] = {
        {16, true, 0x2C10, 0, 0x1616}, {16, false, 0x2810, 0x0A16, 0}, {17, true, 0x2C11, 0, 0x1717},
        {18, true, 0x2C12, 0, 0x2C11}, {17, false, 0x2811, 0x0A17, 0}, {18, false, 0x2812, 0x0A18, 0},
        {19, true, 0x2C13, 0, 0x1919}, {19, false, 0x2813, 0x0A19, 0},
    };
    bus()->setLogEnabled(true);
    bus()->takeLog();
    for (const Case &c : cases) {
        const QByteArray what = QByteArray::number(c.code) + (c.tx ? " transmitted" : " received");
        const Answer a = exchange(5, c.tx, 0, c.code, {c.sent});
        QVERIFY2(a.result == VI_SUCCESS, what.constData());
        QCOMPARE(a.status, ViUInt16(0x2800));
        const std::vector<BusLogEntry> log = bus()->takeLog();
        const std::vector<BusLogEntry> command = from(log, Sender::Controller);
        const std::vector<BusLogEntry> answer = from(log, Sender::Terminal);
        QVERIFY2(!command.empty() && command[0].value == c.command, what.constData());
        if (c.tx) {
            QVERIFY2(command.size() == 1, what.constData());
            QVERIFY2(answer.size() == 2, what.constData());
            QCOMPARE(answer[1].value, std::uint16_t(c.answered));
            QCOMPARE(a.data[0], c.answered);
            QCOMPARE(a.data[1], ViUInt16(0xEEEE));
        } else {
            QVERIFY2(command.size() == 2 && command[1].value == c.sent, what.constData());
            QVERIFY2(answer.size() == 1, what.constData());
        }
        QCOMPARE(answer[0].value, std::uint16_t(0x2800));
    }
    QCOMPARE(answerer_.records().size(), 0);
}

void TestRtBus::silentAndStoppedTerminals()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand | kSwDis);
    addResponse(rt->responsies, 5, false, 2, 0, 0x2800, kCountFromCommand);
    RtControl *control = loadAndStart(rt);
    QCOMPARE(exchange(5, false, 1, 1, {1}).result, KARZOR_ERROR_NO_REPLY);
    QCOMPARE(exchange(5, false, 2, 1, {1}).result, VI_SUCCESS);
    control->stop();
    QCOMPARE(exchange(5, false, 2, 1, {1}).result, KARZOR_ERROR_NO_REPLY);
}

// A broadcast receive on a subaddress with wa and brwarx is kept by the
// terminal and sent back on the next transmit command to that subaddress.
void TestRtBus::broadcastReceiveEchoedByTheNextTransmit()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 2, 0, 0x2800, kCountFromCommand | kWa)->brwarx = true;
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand);
    RtConfig *unloaded = addTerminal(6);
    addResponse(unloaded->responsies, 6, false, 3, 0, 0x3000, kCountFromCommand | kWa)->brwarx = true;
    loadAndStart(rt);
    QCOMPARE(module()->readMemory(0x481F12), 0x20u);
    QCOMPARE(module()->readMemory(0x481F1A), 0x40u);

    QCOMPARE(exchange(31, false, 2, 3, {0x0B01, 0x0B02, 0x0B03}).result, VI_SUCCESS);
    const Answer a = exchange(5, true, 2, 3);
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(std::vector<ViUInt16>(a.data.begin(), a.data.begin() + 3),
             (std::vector<ViUInt16>{0x0B01, 0x0B02, 0x0B03}));
}

// With broadcasts off, address 31 is an ordinary terminal.
void TestRtBus::terminal31WithBroadcastsOff()
{
    currentConfig()->common.rt_brcst_dis = true;
    QCOMPARE(karzor_reg_write(currentDriverSession(), KARZOR_REG_COM_CFG, 1u << 12), VI_SUCCESS);
    RtConfig *rt = addTerminal(31);
    addResponse(rt->responsies, 31, true, 1, 0, 0xF800, kCountFromCommand, {0x3131, 0x1313});
    RtControl *control = loadAndStart(rt);
    QVERIFY(control->is_loaded());
    QVERIFY(control->is_running());

    bus()->setLogEnabled(true);
    zorsim::bus::RawWord command;
    command.value = 0xFC22; // terminal 31, transmit, subaddress 1, two words
    command.commandSync = true;
    bus()->putWord(command);
    std::vector<BusLogEntry> log;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const std::vector<BusLogEntry> more = bus()->takeLog();
            log.insert(log.end(), more.begin(), more.end());
            return from(log, Sender::Terminal).size() >= 3;
        }(),
        60000);
    const std::vector<BusLogEntry> sent = from(log, Sender::Outside);
    const std::vector<BusLogEntry> answer = from(log, Sender::Terminal);
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(answer.size(), size_t(3));
    QCOMPARE(answer[0].value, std::uint16_t(0xF800));
    QCOMPARE(answer[0].terminal, 31);
    QCOMPARE(answer[0].start - sent[0].end, std::uint64_t(8));
    QCOMPARE(answer[1].value, std::uint16_t(0x3131));
    QCOMPARE(answer[2].value, std::uint16_t(0x1313));
}

QTEST_MAIN(TestRtBus)
#include "test_rt_bus.moc"

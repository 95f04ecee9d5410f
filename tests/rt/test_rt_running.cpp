// Switching terminals on and off in the module's rtena register, and the
// device check that follows the bits the module clears itself.
#include "devicesession.h"
#include "modal_answerer.h"
#include "rt_rig.h"
#include "SDWindow.h"

#include <libzor/karzor_selftest.h>

#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;

namespace {

const ViStatus kCarrierFault = static_cast<ViStatus>(0xBFFF0000);
// Byte offset of rtena's low half, the half that makes a write take effect.
constexpr std::uint32_t kRtenaLow = 4;

std::uint32_t rtena()
{
    return module()->peekRegister(zorsim::reg::rtena);
}

int registerAccesses()
{
    int n = 0;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        n += e.kind != zorsim::JournalEntry::Call ? 1 : 0;
    return n;
}

} // namespace

class TestRtRunning : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(openSession()); }
    void cleanup() { closeSession(); }

    void startAndStopChangeOnlyTheirBit_data();
    void startAndStopChangeOnlyTheirBit();
    void repeatedStartOrStopTouchesNoRegister();
    void startFails_data();
    void startFails();
    void stopFailsAndTheTerminalStaysRunning_data();
    void stopFailsAndTheTerminalStaysRunning();
    void deviceCheckFollowsTheModule();
    void constructionNeedsARemoteTerminal();
};

void TestRtRunning::startAndStopChangeOnlyTheirBit_data()
{
    QTest::addColumn<unsigned>("rt");
    QTest::addColumn<std::uint32_t>("bit");
    QTest::newRow("0") << 0u << 0x00000001u;
    QTest::newRow("5") << 5u << 0x00000020u;
    QTest::newRow("31") << 31u << 0x80000000u;
}

void TestRtRunning::startAndStopChangeOnlyTheirBit()
{
    QFETCH(unsigned, rt);
    QFETCH(std::uint32_t, bit);
    const std::uint32_t others = 0x0A0A0A0A;
    QCOMPARE(karzor_reg_write(currentDriverSession(), KARZOR_REG_RTENA, others), VI_SUCCESS);
    RtControl *control = createControl(addTerminal(rt));
    QSignalSpy running(control, &zor::core::IHControl::running_changed);
    zor::test::ModalAnswerer answerer;

    control->start(); // not loaded: started all the same
    QVERIFY(control->is_running());
    QCOMPARE(rtena(), others | bit);
    control->stop();
    QVERIFY(!control->is_running());
    QCOMPARE(rtena(), others);
    QCOMPARE(running.count(), 2);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QCOMPARE(answerer.records().size(), 0);
}

void TestRtRunning::repeatedStartOrStopTouchesNoRegister()
{
    RtControl *control = createControl(addTerminal(5));
    zorsim::clearJournal();
    control->stop();
    QCOMPARE(registerAccesses(), 0);
    control->start();
    QVERIFY(registerAccesses() > 0);
    zorsim::clearJournal();
    QSignalSpy changed(control, &zor::core::IHControl::changed);
    control->start();
    QCOMPARE(registerAccesses(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(control->is_running());
}

void TestRtRunning::startFails_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("text");
    QTest::newRow("read") << int(zorsim::Access::Read) << QStringLiteral("karzor_reg_read error");
    QTest::newRow("write") << int(zorsim::Access::Write) << QStringLiteral("karzor_reg_write error");
}

void TestRtRunning::startFails()
{
    QFETCH(int, access);
    QFETCH(QString, text);
    RtControl *control = createControl(addTerminal(5));
    QWidget window;
    control->setWindow(&window);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    zorsim::failOffset(kRtenaLow, kCarrierFault, zorsim::Access(access));
    control->start();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    QCOMPARE(answerer.records().at(0).text, text);
    QCOMPARE(answerer.records().at(0).parent.data(), &window);
    QVERIFY(!control->is_running());
    QCOMPARE(rtena(), 0u);
}

void TestRtRunning::stopFailsAndTheTerminalStaysRunning_data()
{
    startFails_data();
}

// The terminal may still answer after a failed stop: it stays running, and
// the device check keeps it so while its bit is set.  Once the register can
// be reached again, stop works.
void TestRtRunning::stopFailsAndTheTerminalStaysRunning()
{
    QFETCH(int, access);
    QFETCH(QString, text);
    RtControl *other = createControl(addTerminal(9));
    RtControl *control = createControl(addTerminal(5));
    other->start();
    control->start();
    QCOMPARE(rtena(), 0x220u);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    zorsim::failOffset(kRtenaLow, kCarrierFault, zorsim::Access(access));
    control->stop();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).text, text);
    // The terminal window handed itself to the control.
    QCOMPARE(answerer.records().at(0).parent.data(), static_cast<QWidget *>(control->config()->equip()->window()));
    QVERIFY(control->is_running());
    QCOMPARE(rtena(), 0x220u);

    zorsim::clearFaults();
    syncRtRunningFlags();
    QVERIFY(control->is_running());
    control->stop();
    QVERIFY(!control->is_running());
    QCOMPARE(rtena(), 0x200u);
    QVERIFY(other->is_running());
}

// Terminal 5 switches itself off after answering (dbca): the device check
// marks it stopped and leaves the others.  It never marks a terminal
// running, never writes the register, and a failed read changes nothing.
void TestRtRunning::deviceCheckFollowsTheModule()
{
    RtConfig *rt5 = addTerminal(5);
    addResponse(rt5->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand | kDbca);
    RtControl *control = createControl(rt5);
    RtControl *other = createControl(addTerminal(6));
    RtControl *idle = createControl(addTerminal(7));
    control->load();
    QVERIFY(control->is_loaded());
    control->start();
    other->start();
    QCOMPARE(karzor_reg_write(currentDriverSession(), KARZOR_REG_RTENA, 0xE0), VI_SUCCESS); // 7 on behind our back

    ViUInt16 data[KARZOR_EXCHANGE_DATA_WORDS] = {0x1234};
    ViUInt16 status = 0;
    QCOMPARE(karzor_exchange(currentDriverSession(), 5, 0, 1, 1, data, 0, &status), VI_SUCCESS);
    QCOMPARE(status, ViUInt16(0x2800));
    QCOMPARE(rtena(), 0xC0u);

    zorsim::failOffset(kRtenaLow, kCarrierFault, zorsim::Access::Read);
    syncRtRunningFlags();
    QVERIFY(control->is_running());
    zorsim::clearFaults();

    QSignalSpy stopped(control, &zor::core::IHControl::running_changed);
    zorsim::clearJournal();
    syncRtRunningFlags();
    QVERIFY(!control->is_running());
    QCOMPARE(stopped.count(), 1);
    QVERIFY(other->is_running());
    QVERIFY(!idle->is_running());
    for (const zorsim::JournalEntry &e : zorsim::journal())
        QVERIFY(e.kind != zorsim::JournalEntry::Write16);
    QCOMPARE(rtena(), 0xC0u);
}

void TestRtRunning::constructionNeedsARemoteTerminal()
{
    // The role's factories, as the session installed them (openSession).
    const zor::core::RoleFactories &f = RtEquip::factories();
    QVERIFY_EXCEPTION_THROWN(f.create_control(currentConfig()->bc.equip()), std::bad_cast);
    RtConfig *rt = addTerminal(3);
    zor::core::IHControl *made = f.create_control(rt->equip());
    auto *control = dynamic_cast<RtControl *>(made);
    QVERIFY(control != nullptr);
    QCOMPARE(control->config(), rt);
    f.destroy_control(made);
    f.destroy_control(nullptr);

    // The named factory the role installs: a refused equipment leaves the out
    // pointer alone; a made control also goes through it.
    RtControl *out = nullptr;
    QVERIFY_EXCEPTION_THROWN(createRtControl(&out, currentConfig()->bc.equip()), std::bad_cast);
    QVERIFY(out == nullptr);
    RtControl *named = createRtControl(&out, rt->equip());
    QCOMPARE(out, named);
    QCOMPARE(named->config(), rt);
    QCOMPARE(asHControl(named), static_cast<zor::core::IHControl *>(named));
    destroyRtControl(named);
    destroyRtControl(nullptr);
}

QTEST_MAIN(TestRtRunning)
#include "test_rt_running.moc"

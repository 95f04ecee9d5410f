// What a load writes into the module: descriptor tables, mode-code tables,
// data blocks with their word-count masks, the scratch block and the
// broadcast masks, read back from the simulated module's memory.
#include "devicesession.h"
#include "modal_answerer.h"
#include "rt_rig.h"

#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;

namespace {

const Descriptor kEmpty5 = {0x00080001, 0x00012C00, 0x00021000, 0};
constexpr std::uint32_t kMarker = 0x5A5AA5A5;

Descriptor responseDescriptor(std::uint16_t status, std::uint32_t des, std::uint32_t block)
{
    return {kStatusWgPw, 0x10000u | status, des, block};
}

} // namespace

Q_DECLARE_METATYPE(Descriptor)

class TestRtLoad : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(openSession()); }
    void cleanup() { closeSession(); }

    void emptyTerminal_data();
    void emptyTerminal();
    void emptyDescriptorFollowsThePause_data();
    void emptyDescriptorFollowsThePause();
    void blocksAndScratch();
    void countMasks_data();
    void countMasks();
    void maskOnlyResponse();
    void firstResponseOfAKeyWins();
    void broadcastMasks();
    void broadcastMasksUntouchedWhenBroadcastsAreOff();
    void loadFlagsAndWindow();
};

void TestRtLoad::emptyTerminal_data()
{
    QTest::addColumn<bool>("mc_dis");
    QTest::addColumn<bool>("differ");
    QTest::addColumn<bool>("mc31Table");

    QTest::newRow("mode codes on") << false << false << false;
    QTest::newRow("mode codes off") << true << false << false;
    QTest::newRow("separate set, no table") << false << true << false;
    QTest::newRow("separate set with table") << false << true << true;
}

// Terminal 5 without responses: every subaddress descriptor is empty; the
// mode-code sets too, except the one response each set has for mode code 2,
// transmit.  Without mode commands nothing of RT_SW_MC is written.
void TestRtLoad::emptyTerminal()
{
    QFETCH(bool, mc_dis);
    QFETCH(bool, differ);
    QFETCH(bool, mc31Table);
    currentConfig()->common.mc_dis = mc_dis;
    RtConfig *rt = addTerminal(5);
    rt->differ00and31mc = differ;
    addResponse(rt->mc00responsies, 5, true, 0, 2, 0x2801, 0);
    if (mc31Table) {
        rt->mc31responsies = new zor::device::RtResponseTable;
        addResponse(*rt->mc31responsies, 5, true, 31, 2, 0x2802, 0);
    }
    mark(kRtMc00 + 5 * 0x100, 0x100, kMarker);
    mark(kRtMc31 + 5 * 0x100, 0x100, kMarker);
    RtControl *control = createControl(rt);
    zor::test::ModalAnswerer answerer;

    control->load();

    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    for (unsigned sa = 0; sa < 32; ++sa)
        for (bool tx : {false, true})
            QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, sa, tx)), kEmpty5);
    const std::uint32_t scratch = kRtData;
    for (unsigned code = 0; code < 32; ++code) {
        for (bool tx : {false, true}) {
            const Descriptor mc00 = descriptorAt(descriptorAddress(kRtMc00, 5, code, tx));
            const Descriptor mc31 = descriptorAt(descriptorAddress(kRtMc31, 5, code, tx));
            if (mc_dis) {
                QCOMPARE(mc00, (Descriptor{kMarker, kMarker, kMarker, kMarker}));
                QCOMPARE(mc31, (Descriptor{kMarker, kMarker, kMarker, kMarker}));
                continue;
            }
            const bool code2 = code == 2 && tx;
            QCOMPARE(mc00, code2 ? responseDescriptor(0x2801, 0, scratch) : kEmpty5);
            if (!differ)
                QCOMPARE(mc31, mc00);
            else if (code2 && mc31Table)
                QCOMPARE(mc31, responseDescriptor(0x2802, 0, scratch));
            else
                QCOMPARE(mc31, kEmpty5);
        }
    }
    // Nothing of the neighbouring terminals' tables.
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 4, 31, true)), (Descriptor{0, 0, 0, 0}));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 6, 0, false)), (Descriptor{0, 0, 0, 0}));
}

void TestRtLoad::emptyDescriptorFollowsThePause_data()
{
    QTest::addColumn<std::uint32_t>("pause");
    QTest::addColumn<std::uint32_t>("w0");
    QTest::newRow("16") << 16u << 0x00080001u;
    QTest::newRow("9") << 9u << 0x00010001u;
    QTest::newRow("8") << 8u << 0x00000001u;
}

void TestRtLoad::emptyDescriptorFollowsThePause()
{
    QFETCH(std::uint32_t, pause);
    QFETCH(std::uint32_t, w0);
    RtConfig *rt = addTerminal(5);
    rt->resp_pause = pause;
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    const Descriptor expected = {w0, 0x00012C00, 0x00021000, 0};
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 7, false)), expected);
    QCOMPARE(descriptorAt(descriptorAddress(kRtMc00, 5, 1, true)), expected);
}

// The first load of the session makes the scratch block at the start of the
// data pool: 64 pairs (0x21, 0).  A response with data words gets a block of
// its own after it, a response without them points at the scratch block.
void TestRtLoad::blocksAndScratch()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 1, 0, 0x2800, kCountFromCommand, {0x1111, 0x2222, 0x3333});
    addResponse(rt->responsies, 5, false, 1, 0, 0x2810, kCountFromCommand);
    addResponse(rt->responsies, 5, true, 30, 0, 0x2820, 2, {0xAAAA, 0xBBBB});
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());

    std::vector<std::uint32_t> scratch;
    for (int i = 0; i < 64; ++i) {
        scratch.push_back(0x21);
        scratch.push_back(0);
    }
    QCOMPARE(wordsAt(kRtData, 128), scratch);
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, true)), responseDescriptor(0x2800, 0x3F, 0x486080));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, false)), responseDescriptor(0x2810, 0x3F, 0x486000));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 30, true)), responseDescriptor(0x2820, 2, 0x486086));
    QCOMPARE(wordsAt(0x486080, 6), (std::vector<std::uint32_t>{0x21, 0x1111, 0x21, 0x2222, 0x21, 0x3333}));
    QCOMPARE(wordsAt(0x486086, 4), (std::vector<std::uint32_t>{0x21, 0xAAAA, 0x21, 0xBBBB}));
    QCOMPARE(control->blocks().size(), size_t(2));
}

void TestRtLoad::countMasks_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<std::uint32_t>("value");
    QTest::addColumn<std::uint32_t>("secondValue"); // a second step of type 3, 0 for none
    QTest::addColumn<std::uint32_t>("des");
    QTest::addColumn<std::uint32_t>("mask"); // the mask word, when des has bit 16

    const std::uint32_t on = kMaskFlag | kCountFromCommand;
    QTest::newRow("exactly 32") << 1u << 32u << 0u << on << 0xFFFFFFFEu;
    QTest::newRow("exactly 5") << 1u << 5u << 0u << on << 0xFFFFFFDFu;
    QTest::newRow("4 to 8") << 4u << ((4u << 16) | 8u) << 0u << on << 0xFFFFFE0Fu;
    QTest::newRow("1 to 32") << 4u << ((1u << 16) | 32u) << 0u << on << 0u;
    QTest::newRow("set 1 and 32") << 5u << 0x80000001u << 0u << on << 0x00000003u;
    QTest::newRow("from 5") << 2u << 5u << 0u << on << 0x0000001Eu;
    QTest::newRow("5 to 9 in two steps") << 2u << 5u << 9u << on << 0xFFFFFC1Fu;
    QTest::newRow("any count, flag set") << 0u << 0u << 0u << on << 0u;
    QTest::newRow("empty set") << 5u << 0u << 0u << on << 0u;
    QTest::newRow("from 1 in two steps") << 2u << 1u << 32u << on << 0u;
    QTest::newRow("exactly 5, flag clear") << 1u << 5u << 0u << kCountFromCommand << 0u;
    QTest::newRow("1 to 32, flag clear") << 4u << ((1u << 16) | 32u) << 0u << kCountFromCommand << 0u;
}

// A response with two data words and a word-count rule: rt_des reaches the
// module as the configuration holds it, and a mask word heads the block
// exactly when its bit 16 is set, the word 0 for a rule that refuses nothing.
void TestRtLoad::countMasks()
{
    QFETCH(std::uint32_t, type);
    QFETCH(std::uint32_t, value);
    QFETCH(std::uint32_t, secondValue);
    QFETCH(std::uint32_t, des);
    QFETCH(std::uint32_t, mask);
    RtConfig *rt = addTerminal(5);
    zor::device::RtResponse *r = addResponse(rt->responsies, 5, false, 4, 0, 0x2800, des, {0x1234, 0x5678});
    r->legal_table.set_value(type, value);
    if (secondValue != 0)
        r->legal_table.set_value(3, secondValue);
    RtControl *control = createControl(rt);
    const std::uint32_t block = 0x486080;
    mark(block, 6, kMarker);
    control->load();
    QVERIFY(control->is_loaded());

    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 4, false)), responseDescriptor(0x2800, des, block));
    std::vector<std::uint32_t> expected = {0x21, 0x1234, 0x21, 0x5678};
    if (des & kMaskFlag)
        expected.insert(expected.begin(), mask);
    QCOMPARE(control->blocks().size(), size_t(1));
    QCOMPARE(zor_block_size(control->blocks().front().block), ViUInt32(expected.size()));
    expected.push_back(kMarker); // the block ends there
    QCOMPARE(wordsAt(block, std::uint32_t(expected.size())), expected);
    QCOMPARE(r->rt_des, des);
}

// Without data words, bit 16 still needs a block: one word holding the mask,
// 0 for a rule that refuses nothing.  Without the bit no block is made.
void TestRtLoad::maskOnlyResponse()
{
    RtConfig *rt = addTerminal(5);
    zor::device::RtResponse *r = addResponse(rt->responsies, 5, false, 4, 0, 0x2800, kMaskFlag | kCountFromCommand);
    r->legal_table.set_value(1, 5);
    zor::device::RtResponse *none = addResponse(rt->responsies, 5, false, 5, 0, 0x2800, kMaskFlag);
    none->legal_table.set_value(0, 0);
    addResponse(rt->responsies, 5, false, 6, 0, 0x2800, kMaskFlag | kCountFromCommand)
        ->legal_table.set_value(4, (1u << 16) | 32u);
    addResponse(rt->responsies, 5, false, 7, 0, 0x2800, kCountFromCommand)->legal_table.set_value(1, 5);
    RtControl *control = createControl(rt);
    mark(0x486080, 4, kMarker);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 4, false)),
             responseDescriptor(0x2800, kMaskFlag | kCountFromCommand, 0x486080));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 5, false)), responseDescriptor(0x2800, kMaskFlag, 0x486081));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 6, false)),
             responseDescriptor(0x2800, kMaskFlag | kCountFromCommand, 0x486082));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 7, false)),
             responseDescriptor(0x2800, kCountFromCommand, 0x486000));
    QCOMPARE(wordsAt(0x486080, 4), (std::vector<std::uint32_t>{0xFFFFFFDFu, 0, 0, kMarker}));
    QCOMPARE(control->blocks().size(), size_t(3));
}

void TestRtLoad::firstResponseOfAKeyWins()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 9, 0, 0x2801, 1, {0x1111});
    addResponse(rt->responsies, 5, true, 9, 3, 0x2802, 1, {0x2222});
    addResponse(rt->mc00responsies, 5, false, 0, 17, 0x2803, 0);
    addResponse(rt->mc00responsies, 5, false, 31, 17, 0x2804, 0);
    RtControl *control = createControl(rt);
    control->load();
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 9, true)), responseDescriptor(0x2801, 1, 0x486080));
    QCOMPARE(wordsAt(0x486080, 2), (std::vector<std::uint32_t>{0x21, 0x1111}));
    QCOMPARE(descriptorAt(descriptorAddress(kRtMc00, 5, 17, false)), responseDescriptor(0x2803, 0, 0x486000));
    QCOMPARE(control->blocks().size(), size_t(1));
}

// Terminals 3 and 7 both take broadcasts on subaddress 2: whichever is
// loaded, the mask word of subaddress 2 names both.
void TestRtLoad::broadcastMasks()
{
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt7 = addTerminal(7);
    for (RtConfig *rt : {rt3, rt7})
        addResponse(rt->responsies, rt->RT_Number, false, 2, 0, 0, kWa | kCountFromCommand)->brwarx = true;
    addResponse(rt7->responsies, 7, false, 6, 0, 0, kWa | kCountFromCommand)->brwarx = true;
    mark(0x481F12, 1, kMarker);

    RtControl *control = createControl(rt7);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(module()->readMemory(0x481F12), 0x88u);
    QCOMPARE(module()->readMemory(0x481F32), 0x80u);
    QCOMPARE(module()->readMemory(0x481F0A), 0u);

    mark(0x481F12, 1, kMarker);
    RtControl *other = createControl(rt3);
    other->load();
    QCOMPARE(module()->readMemory(0x481F12), 0x88u);
}

void TestRtLoad::broadcastMasksUntouchedWhenBroadcastsAreOff()
{
    currentConfig()->common.rt_brcst_dis = true;
    RtConfig *rt3 = addTerminal(3);
    RtConfig *rt7 = addTerminal(7);
    for (RtConfig *rt : {rt3, rt7})
        addResponse(rt->responsies, rt->RT_Number, false, 2, 0, 0, kWa | kCountFromCommand)->brwarx = true;
    for (unsigned sa = 0; sa < 32; ++sa)
        mark(0x481F02 + sa * 8, 1, kMarker);
    RtControl *control = createControl(rt3);
    control->load();
    QVERIFY(control->is_loaded());
    for (unsigned sa = 0; sa < 32; ++sa)
        QCOMPARE(module()->readMemory(0x481F02 + sa * 8), kMarker);
}

// A successful load marks the terminal loaded and its configuration saved;
// the window is disabled while it runs and gets its cursor back.
void TestRtLoad::loadFlagsAndWindow()
{
    RtConfig *rt = addTerminal(5);
    RtControl *control = createControl(rt);
    QWidget window;
    window.setCursor(Qt::CrossCursor);
    control->setWindow(&window);
    bool disabledWhileLoading = false;
    bool waitCursorWhileLoading = false;
    // The ring wait is the last step; the window is looked at from the
    // configuration's signal, which load emits before it restores the window.
    connect(rt, &zor::core::IConfig::modified_changed, this, [&] {
        disabledWhileLoading = !window.isEnabled();
        waitCursorWhileLoading = window.cursor().shape() == Qt::WaitCursor;
    });
    rt->set_modified(true);
    QSignalSpy loaded(control, &zor::core::IHControl::loaded_changed);
    control->load();
    QVERIFY(disabledWhileLoading);
    QVERIFY(waitCursorWhileLoading);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    QVERIFY(!rt->is_modified());
    QVERIFY(window.isEnabled());
    QCOMPARE(window.cursor().shape(), Qt::CrossCursor);
}

QTEST_MAIN(TestRtLoad)
#include "test_rt_load.moc"

// The frame table that load writes, read back word by word from the
// simulated module's memory.  After the pool is freed the table comes first
// (offset 0) and the blocks follow in list order, so every address below is
// known.  Entries: block offset | length << 19.  Headers: offset of the
// chunk's last entry | repeat count << 22.
#include "bc_rig.h"
#include "bccontrol.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "words_qtest.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace bctest;
using Words = std::vector<std::uint32_t>;

namespace {

constexpr std::uint32_t kTable = 0x400000;

// Format 1 on bus A: receive command to terminal 1, subaddress 1, one word.
Msg plainMessage()
{
    return {1, false, {cw(false, command(1, false, 1, 1))}, {dw(false, 0x1234)}};
}
const Words kPlainBlock{0x21, 0x10821, 0x21, 0x1234};

Words concat(Words a, const Words &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

Q_DECLARE_METATYPE(Words)

class TestFrameTable : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(rig.open());
        resetConfig();
        control = std::make_unique<BcControl>(currentConfig()->bc.equip());
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->records().size(), 0);
        answerer.reset();
        control.reset();
        resetConfig();
        rig.close();
    }

    void repeatCountsMakeChunks_data()
    {
        QTest::addColumn<quint32>("repeat");
        QTest::addColumn<Words>("table");
        QTest::addColumn<Words>("headerAddresses");
        QTest::newRow("1") << 1u << Words{0x00400001, 0x00200003, 0x00100000} << Words{kTable};
        QTest::newRow("1023") << 1023u << Words{0xFFC00001, 0x00200003, 0x00100000} << Words{kTable};
        QTest::newRow("1024") << 1024u << Words{0xFFC00001, 0x00200005, 0x00400003, 0x00200005, 0x00100000}
                              << Words{kTable, kTable + 2};
        QTest::newRow("2047") << 2047u << Words{0xFFC00001, 0x00200007, 0xFFC00003, 0x00200007,
                                                0x00400005, 0x00200007, 0x00100000}
                              << Words{kTable, kTable + 2, kTable + 4};
        QTest::newRow("0 without end") << 0u << Words{0x00000001, 0x00200003, 0x00100000} << Words{kTable};
    }
    void repeatCountsMakeChunks()
    {
        QFETCH(quint32, repeat);
        QFETCH(Words, table);
        QFETCH(Words, headerAddresses);
        setFrame({plainMessage()});
        currentConfig()->bc.repeat = repeat;
        control->load();
        QVERIFY(control->is_loaded());
        QCOMPARE(rig.memory(kTable, table.size() + kPlainBlock.size()), concat(table, kPlainBlock));
        QCOMPARE(rig.module->peekRegister(10), 0u); // bc_pt: the table's offset
        QCOMPARE(control->loadedTableAddress(), 0u);
        QCOMPARE(std::size_t(control->frameHeaders().size()), headerAddresses.size());
        for (int k = 0; k < control->frameHeaders().size(); ++k) {
            QCOMPARE(control->frameHeaders()[k].address, headerAddresses[std::size_t(k)]);
            QCOMPARE(control->frameHeaders()[k].header, rig.module->readMemory(headerAddresses[std::size_t(k)]));
        }
    }

    void idleTimeFillsThePeriodWithPauses()
    {
        // One message on bus B whose pass lasts 1 tick (its gap, counted from
        // its own start); a period of 32768 us = 131072 ticks leaves 0x1FFFF.
        Msg m{1, true, {cw(kStart | kBusB | gapField(1), command(1, false, 1, 1))}, {dw(true, 0x1234)}, 1};
        setFrame({m});
        currentConfig()->bc.period = 32768;
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400002, 0x00200004, 0x00180008, 0x00100000, // table
                             0x00010023, 0x00010821, 0x00000023, 0x00001234, // message
                             0xFFFF0002, 0xFFFF0002, 0x00010002};            // idle, bus B
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void gapAboveTheFirstWordsBecomesPauseItems()
    {
        // First word: bus B, counted from the end of the response, time-out
        // 20 us, gap 5; the message's gap 0x10005 leaves 0x10000 for pauses.
        Msg m{1,
              true,
              {cw(kAact | kBusB | gapLimit(20) | gapField(5), command(1, false, 1, 1))},
              {dw(true, 0x1234)},
              0x10005};
        setFrame({m});
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400001, 0x00300003, 0x00100000,
                             0xFFFF0506,             // its counting fields and time-out, gap 0xFFFF
                             0x00010002,             // only its bus, gap 1
                             0x00050003, 0x00010821, // the first word counts its own 5 from there
                             0x00000023, 0x00001234};
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void waitItemsFollowTransfersBetweenTerminals()
    {
        const wgword firstOfTransfer = cw(false, command(1, false, 1, 2));
        const wgword secondOfTransfer = cw(false, command(2, true, 2, 2));
        Msg transferB{3, true, {cw(true, command(1, false, 1, 2)), cw(true, command(2, true, 2, 2))}, {}};
        Msg transferA{3, false, {firstOfTransfer, secondOfTransfer}, {}};
        Msg afterResponse{1,     false, {cw(kAact | gapField(10), command(1, false, 1, 1))}, {dw(false, 1)}, 10,
                          false, true};
        Msg afterResponse2 = afterResponse;
        afterResponse2.data[0] = dw(false, 2);
        setFrame({transferB, afterResponse, transferA, afterResponse2});
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400004, 0x00200006, 0x0028000A, 0x0020000F, 0x00280013,
                             0x00100000, 0x23,       0x10822,    0x23,       0x11442, // transfer on B
                             0xFFC6,     0x000A0005, 0x10821,    0x21,       0x0001,  // waits on B
                             0x21,       0x10822,    0x21,       0x11442,             // transfer on A
                             0xFFC4,     0x000A0005, 0x10821,    0x21,       0x0002}; // waits on A
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void overlayIsInterleavedIntoItsPredecessor()
    {
        // A on bus A: 4 words at 0, 80, 160, 240.  B on bus B, 100 ticks
        // after the start of A's segment: its words at 100 and 180.
        Msg a{1, false, {cw(false, command(1, false, 1, 3))}, {dw(false, 0xA1), dw(false, 0xA2), dw(false, 0xA3)}};
        Msg b{1,   true, {cw(kBusB | kAlt | kStart | gapField(100), command(2, false, 1, 1))}, {dw(true, 0xB1)},
              100, true};
        setFrame({a, b});
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400001, 0x00600003, 0x00100000,       // one entry of 12 words
                             0x21,       0x10823,    0x21,       0xA1, // A0 at 0, A1 at 80
                             0x0064002B, 0x11021,                      // B0 at 100
                             0x21,       0xA2,                         // A2 at 160
                             0x23,       0xB1,                         // B1 at 180
                             0x21,       0xA3};                        // A3 at 240
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void overlayAfterAMessageWithoutWordsKeepsItsOwnBlock()
    {
        // Merged into a predecessor that gets no block, it would be sent
        // nowhere: it is not merged, and the wordless message's slot is 0.
        Msg b{1, true, {cw(kBusB | kAlt | kStart, command(2, false, 1, 1))}, {dw(true, 0xB1)}, 0, true};
        setFrame({Msg{}, b});
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400002, 0x00200004, 0x00000000, 0x00100000, 0x2B, 0x11021, 0x23, 0xB1};
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void messageWithoutWordsLeavesAZeroSlotBeforeTheIdleEntry()
    {
        setFrame({plainMessage(), Msg{}});
        currentConfig()->bc.period = 100; // 400 ticks, the frame takes none
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected = concat(concat({0x00400003, 0x00200005, 0x00000000, 0x00080009, 0x00100000}, kPlainBlock),
                                      {0x01900000});
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void dataWordLeadsAMessageWithoutCommandWords()
    {
        Msg m{0, false, {}, {cw(false, command(1, false, 1, 1)), dw(false, 0x5555)}, 10};
        setFrame({m});
        control->load();
        QVERIFY(control->is_loaded());
        const Words expected{0x00400001, 0x00280003, 0x00100000, 0x000A0020, 0x00000001, 0x00010821, 0x21, 0x5555};
        QCOMPARE(rig.memory(kTable, expected.size()), expected);
    }

    void aNewLoadStartsFromAnEmptyPool()
    {
        setFrame({plainMessage(), plainMessage()});
        control->load();
        QVERIFY(control->is_loaded());
        setFrame({plainMessage()});
        control->set_config_modified();
        QVERIFY(!control->is_loaded());
        control->load();
        QVERIFY(control->is_loaded());
        QCOMPARE(rig.memory(kTable, 7), concat({0x00400001, 0x00200003, 0x00100000}, kPlainBlock));
    }

private:
    ModuleRig rig;
    std::unique_ptr<BcControl> control;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestFrameTable)
#include "test_frame_table.moc"

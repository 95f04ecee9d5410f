// Loads that cannot complete: a carrier that never finishes, failing carrier
// writes at the word-count mask and the broadcast masks, a ring without room
// for the broadcast masks, a data pool that is nearly full, terminal 31 as the
// broadcast address; and what the next load makes of the blocks a failed one
// left.  Every failure shows its box and leaves the terminal not loaded.  No
// failure: a scratch block that cannot be had or written, and a word-count
// mask without data words that finds no room.
#include "devicesession.h"
#include "modal_answerer.h"
#include "ringdelivery.h"
#include "rt_rig.h"
#include "rt_scratch.h"
#include "SDWindow.h"

#include <QtTest>

#include <chrono>

using namespace rt_test;
using zor::device::RtConfig;

namespace {

using Counts = QVector<unsigned>;

const ViStatus kCarrierFault = static_cast<ViStatus>(0xBFFF0000);
constexpr std::uint32_t kMarker = 0x5A5AA5A5;

int writeBlockCalls()
{
    int n = 0;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        n += e.kind == zorsim::JournalEntry::Call && e.function == "karbase_m_write_block" ? 1 : 0;
    return n;
}

} // namespace

class TestRtLoadFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(openSession()); }
    void cleanup() { closeSession(); }

    void carrierThatNeverFinishes();
    void manyDataWords();
    void scratchWriteFails();
    void scratchCannotBeAllocated();
    void countMaskWriteFails();
    void broadcastMaskWriteFails();
    void broadcastMasksFindTheRingShort();
    void dataPoolNearlyFull();
    void maskBlockCannotBeAllocated_data();
    void maskBlockCannotBeAllocated();
    void terminal31WhileBroadcastsAreOn();
    void terminal31WhileBroadcastsAreOff();
    void reloadZeroesAndFreesTheOldBlocks();

private:
    // Expects exactly one box, "Error" with the text, parented to parent (by
    // default the terminal window that the equipment built), and the terminal
    // not loaded.
    void expectFailure(RtControl *control, const zor::test::ModalAnswerer &answerer, const QString &text,
                       QWidget *parent = nullptr);
};

void TestRtLoadFaults::expectFailure(RtControl *control, const zor::test::ModalAnswerer &answerer, const QString &text,
                                     QWidget *parent)
{
    QCOMPARE(answerer.records().size(), 1);
    const zor::test::ModalRecord &box = answerer.records().at(0);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QWidget *expected = parent != nullptr ? parent : control->config()->equip()->window();
    QVERIFY(expected != nullptr);
    QCOMPARE(box.parent.data(), expected);
    QVERIFY(!control->is_loaded());
}

// The ring wait gives up after its limit: the box, not loaded, the window
// given back; once the carrier moves again the next load goes through.
void TestRtLoadFaults::carrierThatNeverFinishes()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 1, 0, 0x2800, 1, {0x4321});
    RtControl *control = createControl(rt);
    QWidget window;
    control->setWindow(&window);
    control->load();
    QVERIFY(control->is_loaded());

    QCOMPARE(control->ringTimeout(), kRingDeliveryTimeout);
    control->setRingTimeout(std::chrono::milliseconds(500));
    module()->setOutputStalled(true);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    const auto begun = std::chrono::steady_clock::now();
    control->load();
    const auto waited = std::chrono::steady_clock::now() - begun;
    expectFailure(control, answerer, QStringLiteral("karzor_fifo_state timeout"), &window);
    QVERIFY(waited >= std::chrono::milliseconds(500));
    QVERIFY(window.isEnabled());

    module()->setOutputStalled(false);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, true))[3], 0x486080u);
    QCOMPARE(wordsAt(0x486080, 2), (std::vector<std::uint32_t>{0x21, 0x4321}));
}

// A file may give a response far more data words than one staging buffer of
// the loader held: every one reaches the block.
void TestRtLoadFaults::manyDataWords()
{
    RtConfig *rt = addTerminal(5);
    std::vector<std::uint16_t> data;
    for (unsigned i = 0; i < 100; ++i)
        data.push_back(std::uint16_t(0x7000 + i));
    zor::device::RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, kMaskFlag | 32, data);
    r->legal_table.set_value(1, 32);
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    const std::uint32_t block = 0x486080;
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 3, true))[3], block);
    const std::vector<std::uint32_t> words = wordsAt(block, 201);
    QCOMPARE(words[0], 0xFFFFFFFEu);
    for (unsigned i = 0; i < 100; ++i) {
        QCOMPARE(words[1 + 2 * i], kDataWgPw);
        QCOMPARE(words[2 + 2 * i], 0x7000u + i);
    }
    QCOMPARE(module()->readMemory(block + 201), 0u);
}

// The first write of the session's first load is the scratch block's.  When
// it fails the load goes on without a box: responses without data words get
// address 0 (no data block) for the rest of the session, at the next load
// and for another terminal too, and the unwritten block stays allocated.
void TestRtLoadFaults::scratchWriteFails()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand);
    addResponse(rt->responsies, 5, true, 2, 0, 0x2801, 1, {0x4321});
    RtConfig *other = addTerminal(6);
    addResponse(other->responsies, 6, false, 1, 0, 0x3000, kCountFromCommand);
    RtControl *control = createControl(rt);
    RtControl *second = createControl(other);
    zor::test::ModalAnswerer answerer;
    zorsim::failCall("karbase_m_write_block", 1, kCarrierFault);
    control->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    const Descriptor noBlock5 = {kStatusWgPw, 0x12800, kCountFromCommand, 0};
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, false)), noBlock5);
    // The data block comes after the unwritten scratch block.
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 2, true))[3], kRtData + kRtScratchWords);
    QCOMPARE(wordsAt(kRtData + kRtScratchWords, 2), (std::vector<std::uint32_t>{0x21, 0x4321}));

    // The carrier takes writes again, but no new attempt is made.
    control->load();
    second->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    QVERIFY(second->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, false)), noBlock5);
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 6, 1, false)),
             (Descriptor{kStatusWgPw, 0x13000, kCountFromCommand, 0}));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 2, true))[3], kRtData + kRtScratchWords);
    QCOMPARE(wordsAt(kRtData, 2), (std::vector<std::uint32_t>{0, 0}));
    // The pool holds the kept block and the data block of two words.
    zor_chunk *rest = nullptr;
    QVERIFY(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - kRtScratchWords - 1, &rest)
            != 0);
    QCOMPARE(
        zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - kRtScratchWords - 2, &rest), 0);
}

// Without room for the scratch block the load goes on without a box:
// responses without data words get address 0 (no data block), and the next
// load makes the block.
void TestRtLoadFaults::scratchCannotBeAllocated()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand);
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand);
    RtControl *control = createControl(rt);
    zor_chunk *filler = nullptr;
    QCOMPARE(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - 100, &filler), 0);
    zor::test::ModalAnswerer answerer;
    control->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, false)),
             (Descriptor{kStatusWgPw, 0x12800, kCountFromCommand, 0}));
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 2, true)),
             (Descriptor{kStatusWgPw, 0x12800, kCountFromCommand, 0}));
    QVERIFY(control->blocks().empty());

    QCOMPARE(zor_block_free(filler), 0);
    control->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, false))[3], kRtData);
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 2, true))[3], kRtData);
    QCOMPARE(wordsAt(kRtData, 4), (std::vector<std::uint32_t>{0x21, 0, 0x21, 0}));
}

// A second load of the same terminal makes the same writes but the scratch
// block's and the zeroing of the old block; the word-count mask is the write
// before the broadcast masks.
void TestRtLoadFaults::countMaskWriteFails()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 1, 0, 0x2800, kMaskFlag | kCountFromCommand)->legal_table.set_value(1, 5);
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    zorsim::clearJournal();
    control->load();
    QVERIFY(control->is_loaded());
    const int writes = writeBlockCalls();
    QCOMPARE(writes, 1 + 64 + 128 + 1 + 1);

    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    zorsim::failCall("karbase_m_write_block", unsigned(writes - 1), kCarrierFault);
    control->load();
    expectFailure(control, answerer, QStringLiteral("zor_block_write error"));
}

void TestRtLoadFaults::broadcastMaskWriteFails()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 2, 0, 0x2800, kWa | kCountFromCommand)->brwarx = true;
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(module()->readMemory(0x481F12), 0x20u);
    zorsim::clearJournal();
    control->load();
    const int writes = writeBlockCalls();
    QCOMPARE(writes, 64 + 128 + 1);

    mark(0x481F12, 1, kMarker);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    zorsim::failCall("karbase_m_write_block", unsigned(writes), kCarrierFault);
    control->load();
    expectFailure(control, answerer, QStringLiteral("karzor_fifo_write error"));
    QCOMPARE(module()->readMemory(0x481F12), kMarker);
}

// The carrier holds everything in the ring and the load's descriptors just
// fit: only five of the 32 mask entries go in, and the load is not done.
void TestRtLoadFaults::broadcastMasksFindTheRingShort()
{
    RtConfig *rt = addTerminal(5);
    RtControl *control = createControl(rt);
    control->load(); // makes the scratch block; the ring is empty afterwards
    QVERIFY(control->is_loaded());

    module()->setOutputStalled(true);
    // One slot before the carrier's position always stays free; the load
    // writes 64 subaddress and 128 mode-code descriptors of four words.
    const ViUInt32 loadWords = (64 + 128) * 4;
    const ViUInt32 filler = KARZOR_RING_ENTRIES - 1 - loadWords - 5;
    {
        std::vector<RingEntry> entries(filler, RingEntry{0x600000, 0}); // an internal RAM word
        ViUInt32 accepted = 0;
        QCOMPARE(karzor_fifo_write(currentDriverSession(), entries.data(), filler, &accepted), VI_SUCCESS);
        QCOMPARE(accepted, filler);
    }
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    control->load();
    expectFailure(control, answerer, QStringLiteral("karzor_fifo_write error"));
}

// The pool has room for the first response's block but not the second's:
// the box, the descriptors before it written; the next load zeroes and frees
// the block the failed one allocated.
void TestRtLoadFaults::dataPoolNearlyFull()
{
    RtConfig *rt = addTerminal(5);
    RtControl *control = createControl(rt);
    control->load(); // the scratch block
    zor_chunk *filler = nullptr;
    QCOMPARE(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - 128 - 10, &filler), 0);

    addResponse(rt->responsies, 5, true, 1, 0, 0x2801, 2, {0x1111, 0x2222});
    addResponse(rt->responsies, 5, true, 2, 0, 0x2802, 4, {1, 2, 3, 4});
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    control->load();
    expectFailure(control, answerer, QStringLiteral("cannot allocate block"));
    // A failed load does not wait for the carrier: wait here before looking.
    QCOMPARE(waitForRingDelivery(currentDriverSession()), VI_SUCCESS);
    // The filler took the pool from its first free word on; the ten words
    // left are at its end.
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 1, true)), (Descriptor{kStatusWgPw, 0x12801, 2, 0x4FFFF6}));
    QCOMPARE(control->blocks().size(), size_t(1));

    // The failed load wrote its descriptor but not its block's words: the
    // next load zeroes that block all the same, then frees it.
    mark(0x4FFFF6, 4, kMarker);
    rt->responsies.reset();
    QCOMPARE(zor_block_free(filler), 0);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(wordsAt(0x4FFFF6, 4), (std::vector<std::uint32_t>(4, 0)));
    QVERIFY(control->blocks().empty());
    zor_chunk *rest = nullptr;
    QCOMPARE(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - 128, &rest), 0);
}

void TestRtLoadFaults::maskBlockCannotBeAllocated_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<std::uint32_t>("value");
    QTest::addColumn<std::uint32_t>("mask");
    QTest::addColumn<Counts>("refused"); // once the rule is in the module

    QTest::newRow("exactly 3") << 1u << 3u << 0xFFFFFFF7u << Counts{5, 32};
    QTest::newRow("from 1 to 32") << 4u << ((1u << 16) | 32u) << 0u << Counts{};
}

// A receive response with a word-count rule and no data words, whose one-word
// block finds no room: the load goes on without a box, and for this load the
// response has no rule (bit 16 left out of its descriptor, which points at
// the scratch block): every count is accepted, where the scratch block's
// first word taken for the mask would refuse 5 and 32.  With room again, the
// next load writes the rule.
void TestRtLoadFaults::maskBlockCannotBeAllocated()
{
    QFETCH(std::uint32_t, type);
    QFETCH(std::uint32_t, value);
    QFETCH(std::uint32_t, mask);
    QFETCH(Counts, refused);
    RtConfig *rt = addTerminal(5);
    RtControl *control = createControl(rt);
    control->load(); // the scratch block
    zor_chunk *filler = nullptr;
    QCOMPARE(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - kRtScratchWords, &filler),
             0);
    zor::device::RtResponse *r = addResponse(rt->responsies, 5, false, 7, 0, 0x2800, kMaskFlag | kCountFromCommand);
    r->legal_table.set_value(type, value);
    zor::test::ModalAnswerer answerer;
    control->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 7, false)),
             (Descriptor{kStatusWgPw, 0x12800, kCountFromCommand, kRtData}));
    QCOMPARE(r->rt_des, kMaskFlag | kCountFromCommand);
    QVERIFY(control->blocks().empty());
    control->start();
    std::vector<ViUInt16> sent(32, 0x0707);
    for (unsigned count : {3u, 5u, 32u}) {
        const Answer a = exchange(5, false, 7, count % 32, sent);
        QVERIFY2(a.result == VI_SUCCESS, QByteArray::number(count).constData());
        QCOMPARE(a.status, ViUInt16(0x2800));
    }

    control->stop();
    QCOMPARE(zor_block_free(filler), 0);
    control->load();
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 7, false)),
             (Descriptor{kStatusWgPw, 0x12800, kMaskFlag | kCountFromCommand, kRtData + kRtScratchWords}));
    QCOMPARE(module()->readMemory(kRtData + kRtScratchWords), mask);
    control->start();
    for (unsigned count : {3u, 5u, 32u}) {
        const bool refuse = refused.contains(count);
        const Answer a = exchange(5, false, 7, count % 32, sent);
        QVERIFY2(a.result == (refuse ? KARZOR_WARN_MSG_ERROR : VI_SUCCESS), QByteArray::number(count).constData());
        QCOMPARE(a.status, ViUInt16(refuse ? 0x2C00 : 0x2800));
    }
}

// Loading terminal 31 would overwrite the broadcast masks: refused before
// anything is written.
void TestRtLoadFaults::terminal31WhileBroadcastsAreOn()
{
    RtConfig *rt = addTerminal(31);
    addResponse(rt->responsies, 31, false, 2, 0, 0xF800, kCountFromCommand, {1});
    RtControl *control = createControl(rt);
    QWidget window;
    control->setWindow(&window);
    mark(0x481F00, 0x100, kMarker);
    zorsim::clearJournal();
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    control->load();
    expectFailure(control, answerer, QStringLiteral("RT 31 cannot be loaded while broadcast commands are enabled"),
                  &window);
    QCOMPARE(writeBlockCalls(), 0);
    QCOMPARE(wordsAt(0x481F00, 0x100), (std::vector<std::uint32_t>(0x100, kMarker)));
    QVERIFY(window.isEnabled());
}

void TestRtLoadFaults::terminal31WhileBroadcastsAreOff()
{
    currentConfig()->common.rt_brcst_dis = true;
    RtConfig *rt = addTerminal(31);
    addResponse(rt->responsies, 31, false, 2, 0, 0xF800, kCountFromCommand);
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 31, 2, false)),
             (Descriptor{kStatusWgPw, 0x1F800, kCountFromCommand, kRtData}));
}

// A second load zeroes every block of the first and gives it back to the
// pool before it allocates anew.
void TestRtLoadFaults::reloadZeroesAndFreesTheOldBlocks()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 1, 0, 0x2801, 2, {0x1111, 0x2222});
    addResponse(rt->mc00responsies, 5, true, 0, 16, 0x2802, 1, {0x3333})->legal_table.set_value(1, 1);
    RtControl *control = createControl(rt);
    control->load();
    QCOMPARE(control->blocks().size(), size_t(2));
    QCOMPARE(wordsAt(0x486080, 6), (std::vector<std::uint32_t>{0x21, 0x1111, 0x21, 0x2222, 0x21, 0x3333}));

    rt->responsies.reset();
    rt->mc00responsies.reset();
    control->load();
    QVERIFY(control->is_loaded());
    QVERIFY(control->blocks().empty());
    QCOMPARE(wordsAt(0x486080, 6), (std::vector<std::uint32_t>(6, 0)));
    zor_chunk *rest = nullptr;
    QCOMPARE(zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ZOR_POOL_RT_SIZE - 128, &rest), 0);
}

QTEST_MAIN(TestRtLoadFaults)
#include "test_rt_load_faults.moc"

// The message editor end to end: a message built in the editor's widgets,
// loaded and started through the control on the simulated module, with a
// terminal answering and the monitor recording what the bus carried; the
// records read back through the real driver library.
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "editor_rig.h"
#include "framemodel.h"
#include "modal_answerer.h"

#include <DoubleByIntEdit.h>
#include <libzor/karzor.h>

#include <QComboBox>
#include <QtTest>

#include <memory>
#include <vector>

using namespace bctest;

namespace {

constexpr std::uint32_t kResponseDelay = 48;

// The monitor's record of a word, as the host pairs it from two FIFO data
// entries; the bits written out by hand.
struct Record
{
    std::uint32_t first;
    std::uint32_t second;
    std::uint16_t value() const { return std::uint16_t(first); }
    bool commandSync() const { return (first & (1u << 16)) != 0; }
    bool contiguousWithPrevious() const { return (first & (1u << 17)) != 0; }
    bool parityError() const { return (first & (1u << 21)) != 0; }
    bool inError() const { return (first & (1u << 31)) != 0; }
    // Bits 30..20: every error flag.
    std::uint32_t errors() const { return first & 0xFFF00000u; }
    unsigned firstErrorBit() const { return (first >> 25) & 0x1F; }
    bool busB() const { return (second >> 31) != 0; }
    // The tick at the word's start, on a time line that began less than a
    // second before: bits 21..0 the tick within the second at the word's end
    // plus 4, bits 30..24 the low 7 bits of the tick at its start plus 16.
    std::uint64_t start() const
    {
        const std::uint64_t end = second & 0x3FFFFF;
        return end - (((end & 0xFF) - ((second >> 24) & 0x7F)) & 0x7F) - 16;
    }
};

std::vector<Record> drain()
{
    const ViSession s = currentDriverSession();
    std::vector<Record> out;
    std::vector<ViUInt32> half;
    std::vector<ViUInt32> buf(2 * 10000);
    if (karzor_fifo_flush(s) != VI_SUCCESS)
        return out;
    for (;;) {
        ViUInt32 got = 0;
        if (karzor_fifo_read(s, buf.data(), 10000, &got) != VI_SUCCESS)
            break;
        for (ViUInt32 i = 0; i < got; ++i) {
            if (buf[2 * i] & 0x40000000u)
                continue;
            half.push_back(buf[2 * i + 1]);
            if (half.size() == 2) {
                out.push_back(Record{half[0], half[1]});
                half.clear();
            }
        }
        if (got < 10000)
            break;
    }
    return out;
}

} // namespace

class TestEditorBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(module.open());
        module.module->setClockManual(true);
        module.answer(1, false, 1, false, kResponseDelay);
        module.enableTerminals(1u << 1);
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->records().size(), 0);
        answerer.reset();
        editor.close();
        module.close();
    }

    void editedMessageOnTheBus()
    {
        editor.open({});
        const Ui_BcWindow &ui = editor.ui();
        // A new message to terminal 1, on bus B, three data words.
        ui.new_msg->click();
        QCOMPARE(editor.window->current(), 0);
        ui.rxRt->setValue(1);
        emit ui.rxRt->valueEdited(1);
        ui.selChnB->click();
        ui.wc->setValue(3);
        emit ui.wc->valueEdited(3);
        QVERIFY(ui.dw_cou_cb->isChecked());
        QCOMPARE(editor.message(0)->datawords.size(), std::size_t(3));
        // The values typed into the hex editor.
        ui.hexEditor->setFocus();
        ui.hexEditor->setCursorAtHead();
        QTest::keyClicks(ui.hexEditor, QStringLiteral("AAAA5555C3C3"));
        QTest::keyClick(ui.hexEditor, Qt::Key_Return);
        // Data word 1: parity inverted, chosen in the cod_data editor.
        editor.window->hexWordClick(1, 0, 0);
        auto *error = ui.codDataEdit->findChild<QComboBox *>(QStringLiteral("errorCombo"));
        QVERIFY(error != nullptr);
        error->setCurrentIndex(1);
        emit error->activated(1);
        // Data word 2: 100 us from the start of its own segment.
        editor.window->hexWordClick(2, 0, 0);
        auto *gap = ui.wgPwEdit->findChild<DoubleByIntEdit *>(QStringLiteral("gapEdit"));
        QVERIFY(gap != nullptr);
        gap->setValue(400);
        emit gap->valueEdited(400);

        const BcMessage *m = editor.message(0);
        QVERIFY(m->chn);
        QCOMPARE(m->commandwords[0].co_da, 0x10823u);
        QCOMPARE(m->datawords[0].co_da, 0xAAAAu);
        QCOMPARE(m->datawords[1].co_da, 0x25555u);
        QCOMPARE(m->datawords[2].co_da, 0xC3C3u);
        QCOMPARE(m->datawords[2].wg_pw, kWord | kBusB | kStart | gapField(400));
        const QString row = editor.window->frameModel()->index(0).data().toString();
        QVERIFY2(row.contains(QStringLiteral("ОШИБКИ КОДИРОВАНИЯ")), qPrintable(row));
        QVERIFY2(row.contains(QStringLiteral("ОШИБКИ ФОРМАТА")), qPrintable(row));

        // Loaded and started, the monitor armed first.
        BcControl *control = editor.control();
        currentConfig()->bc.repeat = 1;
        control->load();
        QVERIFY(control->is_loaded());
        const ViSession s = currentDriverSession();
        ViUInt32 comCfg = 0;
        QCOMPARE(karzor_reg_write(s, KARZOR_REG_BM_PT, 0), VI_SUCCESS);
        QCOMPARE(karzor_reg_write(s, KARZOR_REG_CREG, 8), VI_SUCCESS);
        QCOMPARE(karzor_reg_read(s, KARZOR_REG_COM_CFG, &comCfg), VI_SUCCESS);
        QCOMPARE(karzor_reg_write(s, KARZOR_REG_COM_CFG, comCfg | 1), VI_SUCCESS);
        control->start();
        QVERIFY(control->is_running());
        QVERIFY(module.bus->advance(20000));

        const std::vector<Record> recs = drain();
        // The controller's four words; the terminal does not answer a
        // message with a word in error.
        QCOMPARE(recs.size(), std::size_t(4));
        const std::vector<std::uint16_t> values{0x0823, 0xAAAA, 0x5555, 0xC3C3};
        for (std::size_t i = 0; i < recs.size(); ++i) {
            QCOMPARE(recs[i].value(), values[i]);
            QVERIFY(recs[i].busB());
            QCOMPARE(recs[i].commandSync(), i == 0);
            if (i != 2)
                QCOMPARE(recs[i].errors(), 0u);
        }
        QVERIFY(recs[2].parityError());
        QVERIFY(recs[2].inError());
        QCOMPARE(recs[2].firstErrorBit(), 20u);
        // Nothing else wrong with it.
        QCOMPARE(recs[2].errors(), (1u << 31) | (20u << 25) | (1u << 21));
        QCOMPARE(recs[3].start() - recs[0].start(), std::uint64_t(400));
        QVERIFY(!recs[3].contiguousWithPrevious());
        QVERIFY(recs[2].contiguousWithPrevious());
    }

private:
    ModuleRig module;
    EditorRig editor;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestEditorBus)
#include "test_editor_bus.moc"

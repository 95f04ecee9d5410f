// End to end: responses edited in the terminal window (status word through
// its dialog, typed data words and count; a legal table and the wrap-around
// with broadcasts) are loaded into the simulated module, read back from its
// memory and answer the module's own bus controller.
#include "Num5BitEdit.h"
#include "devicesession.h"
#include "dlgeditsw.h"
#include "modal_answerer.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"
#include "dlgeditswform.h"

#include <libzor/karzor_selftest.h>

#include <QCheckBox>
#include <QMdiArea>
#include <QtTest>

#include <vector>

using namespace rt_test;
using zor::device::RtConfig;
using zor::device::RtResponse;

class TestRtEditorsBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        area_ = new QMdiArea;
        zor::gui::sharedMdiArea = area_;
        QVERIFY(openSession());
    }
    void cleanup()
    {
        closeSession();
        zor::gui::sharedMdiArea = nullptr;
        delete area_;
    }
    void editedResponsesAnswer();

private:
    QMdiArea *area_ = nullptr;
    zor::test::ModalAnswerer answerer_;
};

void TestRtEditorsBus::editedResponsesAnswer()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, 2, {0x1111, 0x2222});
    addResponse(rt->responsies, 5, false, 4, 0, 0x2800, kCountFromCommand);
    RtControl *control = createControl(rt);
    auto *w = static_cast<RtWindow *>(rt->equip()->window());
    Ui_RtWindow *ui = w->form();

    // Transmit subaddress 2: the terminal flag through the dialog, three
    // words typed (no Return, no focus change).
    ui->treeWidget->setCurrentItem(w->sectionItem(1)->child(0));
    answerer_.answerNextWith([](QWidget *modal) {
        auto *d = qobject_cast<DlgEditSW *>(modal);
        d->form()->statWordEdit->findChild<QCheckBox *>(QStringLiteral("terminalChBox"))->click();
        d->accept();
    });
    ui->btnEditSW->click();
    auto *count = ui->dw_cou_ne->findChild<QLineEdit *>();
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("3"));
    QTest::keyClick(count, Qt::Key_Return);
    ui->hexEditor->setCursorAtHead();
    QTest::keyClicks(ui->hexEditor, QStringLiteral("aaaabbbbcccc"));
    QCoreApplication::processEvents();

    // Receive subaddress 4: two to four words, wrap-around with broadcasts.
    ui->treeWidget->setCurrentItem(w->sectionItem(0)->child(0));
    ui->rb_WC_from->click();
    ui->le_WC_from->setText(QStringLiteral("2"));
    ui->le_WC_to->setText(QStringLiteral("4"));
    emit ui->le_WC_to->editingFinished();
    ui->wa_cb->click();
    QVERIFY(ui->brwarx_cb->isChecked());
    QVERIFY(rt->is_modified());

    control->load();
    QVERIFY(control->is_loaded());
    control->start();
    QVERIFY(control->is_running());

    const Descriptor tx = descriptorAt(descriptorAddress(kRtSw, 5, 2, true));
    QCOMPARE(tx[0], kStatusWgPw);
    QCOMPARE(tx[1], 0x00012801u);
    QCOMPARE(tx[2], 3u);
    QCOMPARE(wordsAt(tx[3], 6), (std::vector<std::uint32_t>{0x21, 0xAAAA, 0x21, 0xBBBB, 0x21, 0xCCCC}));
    const Descriptor rx = descriptorAt(descriptorAddress(kRtSw, 5, 4, false));
    QCOMPARE(rx[1], 0x00012800u);
    QCOMPARE(rx[2], 0x3Fu | kWa | kMaskFlag);
    // Refused: 1 and 5 to 32 (count 32 in bit 0).
    QCOMPARE(module()->readMemory(rx[3]), 0xFFFFFFE3u);
    // Terminal 5 takes broadcasts to subaddress 4 back on its return.
    QCOMPARE(module()->readMemory(descriptorAddress(kRtSw, 31, 4, false) + 2), 0x20u);

    Answer a = exchange(5, true, 2, 3);
    QCOMPARE(a.result, KARZOR_WARN_STATUS_BITS);
    QCOMPARE(a.status, ViUInt16(0x2801));
    QCOMPARE(std::vector<ViUInt16>(a.data.begin(), a.data.begin() + 4),
             (std::vector<ViUInt16>{0xAAAA, 0xBBBB, 0xCCCC, 0xEEEE}));
    a = exchange(5, false, 4, 5, {1, 2, 3, 4, 5});
    QCOMPARE(a.result, KARZOR_WARN_MSG_ERROR);
    QCOMPARE(a.status, ViUInt16(0x2C00));
    a = exchange(5, false, 4, 3, {1, 2, 3});
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
    QCOMPARE(answerer_.unexpected(), 0);
}

QTEST_MAIN(TestRtEditorsBus)
#include "test_rt_editors_bus.moc"

// A terminal's pause before its status word: the dialog, the gap copied into
// every response, the gap's 16-bit limit in the window and the loader, the
// minimum silence, and the floor of a new terminal's pause.
#include "SDWindow.h"
#include "conffile.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "navtreeitems.h"
#include "pausesetdialog.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;
using zor::device::RtResponse;
using zor::device::RtResponseTable;

class TestRtPause : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogSetsThePause_data();
    void dialogSetsThePause();
    void pauseBeyondTheFieldSaturates();
    void minSilence_data();
    void minSilence();
    void raiseToCommonMinimum_data();
    void raiseToCommonMinimum();
    void sectionCurrentWhileEditingTheStatusWord();
    void pauseChangeShownForTheCurrentResponse();

private:
    RtWindow *buildWithResponses();

    QMdiArea *area_ = nullptr;
    RtConfig *rt_ = nullptr;
    zor::test::ModalAnswerer *answerer_ = nullptr;
};

void TestRtPause::init()
{
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    answerer_ = new zor::test::ModalAnswerer;
    QVERIFY(openSession());
}

void TestRtPause::cleanup()
{
    QCOMPARE(answerer_->unexpected(), 0);
    delete answerer_;
    answerer_ = nullptr;
    closeSession();
    currentConfig()->common.min_pqnr = 16;
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
    area_ = nullptr;
}

// Terminal 5 with a response in each table; every status word's wg_pw has
// control bits 0x0021 and the gap of the default pause.
RtWindow *TestRtPause::buildWithResponses()
{
    rt_ = addTerminal(5);
    rt_->differ00and31mc = true;
    rt_->mc31responsies = new RtResponseTable;
    addResponse(rt_->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand);
    addResponse(rt_->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand, {1});
    addResponse(rt_->mc00responsies, 5, true, 0, 2, 0x2800, 0x103F);
    addResponse(*rt_->mc31responsies, 5, true, 31, 2, 0x2800, 0x103F);
    for (RtResponseTable *t : {&rt_->responsies, &rt_->mc00responsies, rt_->mc31responsies})
        for (RtResponse *r : t->data)
            r->statusword.wg_pw = 0x00080021;
    createControl(rt_);
    return static_cast<RtWindow *>(rt_->equip()->window());
}

void TestRtPause::dialogSetsThePause_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<uint>("pause");
    QTest::addColumn<uint>("wgPw");
    QTest::addColumn<double>("shown");
    QTest::addColumn<bool>("modified");
    QTest::newRow("5.1 us") << 5.1 << true << 20u << 0x000C0021u << 5.0 << true;
    QTest::newRow("2 us") << 2.0 << true << 8u << 0x00000021u << 2.0 << true;
    QTest::newRow("0 us") << 0.0 << true << 0u << 0x00000021u << 0.0 << true;
    QTest::newRow("16385.8 us") << 16385.8 << true << 65543u << 0xFFFF0021u << 16385.75 << true;
    QTest::newRow("same value") << 4.0 << true << 16u << 0x00080021u << 4.0 << false;
    QTest::newRow("same ticks") << 4.1 << true << 16u << 0x00080021u << 4.0 << false;
    QTest::newRow("cancel") << 7.0 << false << 16u << 0x00080021u << 4.0 << false;
}

void TestRtPause::dialogSetsThePause()
{
    QFETCH(double, typed);
    QFETCH(bool, accept);
    QFETCH(uint, pause);
    QFETCH(uint, wgPw);
    QFETCH(double, shown);
    QFETCH(bool, modified);
    RtWindow *w = buildWithResponses();
    QCOMPARE(w->form()->pause_set_sb->value(), 4.0);
    rt_->set_modified(false);
    double offered = -1;
    QString title;
    answerer_->answerNextWith([&](QWidget *m) {
        auto *d = qobject_cast<PauseSetDialog *>(m);
        QVERIFY(d != nullptr);
        title = d->windowTitle();
        offered = d->pause_set_sb->value();
        d->pause_set_sb->setValue(typed);
        if (accept)
            d->accept();
        else
            d->reject();
    });
    w->form()->pause_set_btn->click();
    QCOMPARE(answerer_->records().size(), 1);
    QCOMPARE(title, QStringLiteral("Пауза перед передачей ОС"));
    QCOMPARE(offered, 4.0);
    QCOMPARE(rt_->resp_pause, pause);
    for (RtResponseTable *t : {&rt_->responsies, &rt_->mc00responsies, rt_->mc31responsies})
        for (RtResponse *r : t->data)
            QCOMPARE(r->statusword.wg_pw, wgPw);
    QCOMPARE(w->form()->pause_set_sb->value(), shown);
    QCOMPARE(rt_->is_modified(), modified);
}

// A pause from a file beyond what the gap field holds gives the longest gap,
// in new status words and in the loader's empty descriptors alike.
void TestRtPause::pauseBeyondTheFieldSaturates()
{
    qvo::io::ConfFile file(currentConfig());
    file.load(fixture("long_pause.zorcfg"));
    QCOMPARE(currentConfig()->rt.size(), size_t(1));
    rt_ = currentConfig()->rt.front();
    QCOMPARE(rt_->resp_pause, 70000u);
    RtControl *control = createControl(rt_);
    auto *w = static_cast<RtWindow *>(rt_->equip()->window());
    QCOMPARE(w->responseGap(), 0xFFFFu);

    answerer_->answerNextWith([](QWidget *m) {
        auto *d = qobject_cast<QDialog *>(m);
        d->findChild<QWidget *>(QStringLiteral("recv_rb"))->setProperty("checked", true);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    w->addNavItem(w->sectionItem(0)->child(0), 0);
    QCOMPARE(rt_->responsies.data.size(), size_t(1));
    QCOMPARE(rt_->responsies.data.front()->statusword.wg_pw, 0xFFFF0001u);

    control->load();
    QVERIFY(control->is_loaded());
    // An empty descriptor of terminal 5: the gap, its status word, the
    // message-error flag.
    const Descriptor expected = {0xFFFF0001u, 0x00012C00u, 0x00021000u, 0};
    QCOMPARE(descriptorAt(descriptorAddress(kRtSw, 5, 7, false)), expected);
    QCOMPARE(descriptorAt(descriptorAddress(kRtMc00, 5, 3, true)), expected);
}

void TestRtPause::minSilence_data()
{
    QTest::addColumn<uint>("minPause");
    QTest::addColumn<uint>("silence");
    QTest::newRow("8") << 8u << 0u;
    QTest::newRow("16") << 16u << 8u;
    QTest::newRow("40") << 40u << 32u;
    QTest::newRow("0") << 0u << 0u;
}

void TestRtPause::minSilence()
{
    QFETCH(uint, minPause);
    QFETCH(uint, silence);
    currentConfig()->common.min_pqnr = std::uint16_t(minPause);
    rt_ = addTerminal(5);
    createControl(rt_);
    auto *w = static_cast<RtWindow *>(rt_->equip()->window());
    QCOMPARE(w->min_silence(), silence);
}

void TestRtPause::raiseToCommonMinimum_data()
{
    QTest::addColumn<uint>("common");
    QTest::addColumn<uint>("own");
    QTest::addColumn<uint>("pause");
    QTest::addColumn<bool>("modified");
    QTest::newRow("raised to 24") << 16u << 16u << 24u << true;
    QTest::newRow("raised to a common 40") << 40u << 16u << 40u << true;
    QTest::newRow("own 30 kept") << 16u << 30u << 30u << false;
    QTest::newRow("own 24 kept") << 8u << 24u << 24u << false;
}

void TestRtPause::raiseToCommonMinimum()
{
    QFETCH(uint, common);
    QFETCH(uint, own);
    QFETCH(uint, pause);
    QFETCH(bool, modified);
    currentConfig()->common.min_pqnr = std::uint16_t(common);
    rt_ = addTerminal(5);
    rt_->resp_pause = own;
    addResponse(rt_->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand);
    createControl(rt_);
    auto *w = static_cast<RtWindow *>(rt_->equip()->window());
    rt_->set_modified(false);
    w->raisePauseToCommonMinimum();
    QCOMPARE(rt_->resp_pause, pause);
    QCOMPARE(rt_->is_modified(), modified);
    QCOMPARE(w->form()->pause_set_sb->value(), pause * 0.25);
    // The responses keep their gaps.
    QCOMPARE(rt_->responsies.data.front()->statusword.wg_pw, kStatusWgPw);
}

// With the status word's editors in use and then a section selected, a good
// change of the pause reports no error (the section has no response to show).
void TestRtPause::sectionCurrentWhileEditingTheStatusWord()
{
    RtWindow *w = buildWithResponses();
    QTreeWidget *tree = w->form()->treeWidget;
    tree->setCurrentItem(w->sectionItem(1)->child(0));
    emit w->form()->editSW->getFocus();
    QVERIFY(w->statusWordEditing());
    QCOMPARE(w->form()->wgPwEdit->value(), 0x00080021u);
    tree->setCurrentItem(w->sectionItem(1));
    // The case itself: the status word still counts as edited.
    QCOMPARE(tree->currentItem(), w->sectionItem(1));
    QVERIFY(w->statusWordEditing());
    const uint shown = w->form()->wgPwEdit->value();
    answerer_->answerNextWith([](QWidget *m) {
        auto *d = qobject_cast<PauseSetDialog *>(m);
        d->pause_set_sb->setValue(10.0);
        d->accept();
    });
    w->pause_set_btn_clicked();
    QCOMPARE(answerer_->records().size(), 1);
    QCOMPARE(answerer_->records().at(0).className, QStringLiteral("PauseSetDialog"));
    QCOMPARE(rt_->resp_pause, 40u);
    QCOMPARE(rt_->responsies.data.front()->statusword.wg_pw, 0x00200021u);
    // The editors of a section stay as they were.
    QCOMPARE(w->form()->wgPwEdit->value(), shown);
}

// With a response current, the status word's editor shows the new gap at
// once and the status word is painted by it; with a data word in the
// editors, that word stays shown.
void TestRtPause::pauseChangeShownForTheCurrentResponse()
{
    rt_ = addTerminal(5);
    RtResponse *r = addResponse(rt_->responsies, 5, true, 2, 0, 0x2800, 2, {0x1234, 0x5678});
    createControl(rt_);
    auto *w = static_cast<RtWindow *>(rt_->equip()->window());
    Ui_RtWindow *ui = w->form();
    ui->treeWidget->setCurrentItem(w->sectionItem(1)->child(0));
    QVERIFY(w->statusWordEditing());
    QCOMPARE(ui->wgPwEdit->value(), 0x00080001u);
    const QString blue = QStringLiteral("QLineEdit#editSW{color:blue}");
    const QString red = QStringLiteral("QLineEdit#editSW{color:red}");
    QCOMPARE(ui->editSW->styleSheet(), blue);

    auto setPause = [this, w](double us) {
        answerer_->answerNextWith([us](QWidget *m) {
            auto *d = qobject_cast<PauseSetDialog *>(m);
            d->pause_set_sb->setValue(us);
            d->accept();
        });
        w->pause_set_btn_clicked();
    };
    // 2 us: no gap left, below the 8 ticks the common minimum pause of 4 us
    // allows.
    setPause(2.0);
    QCOMPARE(r->statusword.wg_pw, 0x00000001u);
    QCOMPARE(ui->wgPwEdit->value(), 0x00000001u);
    QCOMPARE(ui->editSW->styleSheet(), red);
    // 10 us: 40 ticks, a gap of 32.
    setPause(10.0);
    QCOMPARE(r->statusword.wg_pw, 0x00200001u);
    QCOMPARE(ui->wgPwEdit->value(), 0x00200001u);
    QCOMPARE(ui->editSW->styleSheet(), blue);

    // A data word in the editors: the pause changes the status word only.
    emit ui->hexEditor->wordClick(1, 0, 0);
    QVERIFY(!w->statusWordEditing());
    QCOMPARE(ui->wgPwEdit->value(), kDataWgPw);
    setPause(6.0);
    QCOMPARE(r->statusword.wg_pw, 0x00100001u);
    QCOMPARE(ui->wgPwEdit->value(), kDataWgPw);
    QCOMPARE(r->datawords[1].wg_pw, kDataWgPw);
    QCOMPARE(answerer_->records().size(), 3);
}

QTEST_MAIN(TestRtPause)
#include "test_rt_pause.moc"

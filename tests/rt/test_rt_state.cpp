// What the terminal window's strips show as its configuration and control
// change: labels, colours and buttons; the group-start box, the page switch
// and the common-setting switches.
#include "SDWindow.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "panelforms.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QtTest>

#include <functional>

using namespace rt_test;
using zor::device::RtConfig;

Q_DECLARE_METATYPE(std::function<void(RtConfig *, RtControl *)>)

namespace {

using Steps = std::function<void(RtConfig *, RtControl *)>;

const QString kRunning = QStringLiteral("<font color='green'>УСТРОЙСТВО РАБОТАЕТ</font>");
const QString kStopped = QStringLiteral("УСТРОЙСТВО ОСТАНОВЛЕНО");
const QString kChanged = QStringLiteral("<font color='red'>КОНФИГУРАЦИЯ ИЗМЕНЕНА</font>");
const QString kLoaded = QStringLiteral("<font color='green'>КОНФИГУРАЦИЯ ЗАГРУЖЕНА</font>");
const QString kSaved = QStringLiteral("<font color='black'>КОНФИГУРАЦИЯ СОХРАНЕНА</font>");
const QString kPanelOwn = QStringLiteral("КОНФИГУРАЦИЯ НЕ ЗАГРУЖЕНА");

} // namespace

class TestRtState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalsToPanel_data();
    void signalsToPanel();
    void selectingAfterALoadKeepsItLoaded();
    void groupStartBox_data();
    void groupStartBox();
    void pageSwitch();
    void commonSettingSwitches();

private:
    RtWindow *build();

    QMdiArea *area_ = nullptr;
    RtConfig *rt_ = nullptr;
    zor::test::ModalAnswerer *answerer_ = nullptr;
};

void TestRtState::init()
{
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    answerer_ = new zor::test::ModalAnswerer;
    QVERIFY(openSession());
}

void TestRtState::cleanup()
{
    QCOMPARE(answerer_->unexpected(), 0);
    delete answerer_;
    answerer_ = nullptr;
    closeSession();
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
    area_ = nullptr;
}

RtWindow *TestRtState::build()
{
    rt_ = addTerminal(5);
    addResponse(rt_->responsies, 5, false, 1, 0, 0x2800, kCountFromCommand);
    addResponse(rt_->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand, {1, 2});
    addResponse(rt_->mc00responsies, 5, true, 0, 16, 0x2800, 0x103F, {3});
    createControl(rt_);
    return static_cast<RtWindow *>(rt_->equip()->window());
}

void TestRtState::signalsToPanel_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("conf");
    QTest::addColumn<bool>("load");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("address");

    QTest::newRow("nothing yet") << Steps([](RtConfig *, RtControl *) {}) << kStopped << kPanelOwn << true << true
                                 << false << true;
    QTest::newRow("edited") << Steps([](RtConfig *c, RtControl *) { c->set_modified(true); }) << kStopped << kChanged
                            << true << true << false << true;
    QTest::newRow("loaded") << Steps([](RtConfig *, RtControl *k) { k->load(); }) << kStopped << kLoaded << false
                            << true << false << true;
    QTest::newRow("saved, not loaded") << Steps([](RtConfig *c, RtControl *) {
        c->set_modified(true);
        c->set_modified(false);
    }) << kStopped << kSaved << true << true
                                       << false << true;
    QTest::newRow("saved after the load") << Steps([](RtConfig *c, RtControl *k) {
        k->load();
        c->set_modified(false);
    }) << kStopped << kLoaded << false << true
                                          << false << true;
    QTest::newRow("running") << Steps([](RtConfig *, RtControl *k) {
        k->load();
        k->start();
    }) << kRunning << kLoaded << false
                             << false << true << false;
    QTest::newRow("stopped again") << Steps([](RtConfig *, RtControl *k) {
        k->load();
        k->start();
        k->stop();
    }) << kStopped << kLoaded << false
                                   << true << false << true;
    QTest::newRow("edited while running") << Steps([](RtConfig *c, RtControl *k) {
        k->load();
        k->start();
        c->set_modified(true);
    }) << kRunning << kChanged << true << false
                                          << true << false;
    QTest::newRow("edited, then stopped") << Steps([](RtConfig *c, RtControl *k) {
        k->load();
        k->start();
        c->set_modified(true);
        k->stop();
    }) << kStopped << kChanged << true << true
                                          << false << true;
}

void TestRtState::signalsToPanel()
{
    QFETCH(Steps, steps);
    QFETCH(QString, device);
    QFETCH(QString, conf);
    QFETCH(bool, load);
    QFETCH(bool, start);
    QFETCH(bool, stop);
    QFETCH(bool, address);
    RtWindow *w = build();
    steps(rt_, w->control());
    QCOMPARE(w->topForm()->devStatus_lbl->text(), device);
    QCOMPARE(w->topForm()->confStatus_lbl->text(), conf);
    QCOMPARE(w->bottomForm()->btnLoad->isEnabled(), load);
    QCOMPARE(w->bottomForm()->btnStart->isEnabled(), start);
    QCOMPARE(w->bottomForm()->btnStop->isEnabled(), stop);
    QCOMPARE(w->topForm()->rtnr_edt->isEnabled(), address);
    QCOMPARE(answerer_->records().size(), 0);
}

// Selecting a response changes nothing, so a loaded terminal stays loaded.
void TestRtState::selectingAfterALoadKeepsItLoaded()
{
    RtWindow *w = build();
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    w->control()->load();
    QVERIFY(w->control()->is_loaded());
    QVERIFY(!rt_->is_modified());
    int selected = 0;
    for (int s = 0; s < 4; ++s) {
        QTreeWidgetItem *section = w->sectionItem(s);
        for (int i = 0; i + 1 < section->childCount(); ++i) {
            w->form()->treeWidget->setCurrentItem(section->child(i));
            ++selected;
        }
    }
    QCOMPARE(selected, 60 + 15);
    QVERIFY(w->control()->is_loaded());
    QVERIFY(!rt_->is_modified());
    QCOMPARE(w->topForm()->confStatus_lbl->text(), kLoaded);
    QVERIFY(!w->bottomForm()->btnLoad->isEnabled());
}

void TestRtState::groupStartBox_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("commonStart");
    QTest::newRow("off") << int(Qt::Unchecked) << false;
    QTest::newRow("partly on") << int(Qt::PartiallyChecked) << false;
    QTest::newRow("on") << int(Qt::Checked) << true;
}

void TestRtState::groupStartBox()
{
    QFETCH(int, state);
    QFETCH(bool, commonStart);
    RtWindow *w = build();
    QCheckBox *box = w->topForm()->comstart_cb;
    box->setTristate(true);
    // Start from the other end so that the box's state changes.
    box->setCheckState(commonStart ? Qt::Unchecked : Qt::Checked);
    rt_->set_modified(false);
    box->setCheckState(Qt::CheckState(state));
    QCOMPARE(rt_->common_start, commonStart);
    QVERIFY(rt_->is_modified());
}

void TestRtState::pageSwitch()
{
    RtWindow *w = build();
    QCOMPARE(w->form()->stackedWidget->currentIndex(), 0);
    QVERIFY(w->form()->bselWgPw->isChecked());
    w->form()->bselCodData->setChecked(true);
    QCOMPARE(w->form()->stackedWidget->currentIndex(), 1);
    w->form()->bselWgPw->setChecked(true);
    QCOMPARE(w->form()->stackedWidget->currentIndex(), 0);
}

void TestRtState::commonSettingSwitches()
{
    currentConfig()->common.min_pqnr = 40;
    currentConfig()->common.resp_tout = 20;
    RtWindow *w = build();
    rt_->min_pqnr = 12;
    rt_->resp_tout = 30;
    rt_->set_modified(false);
    w->comCfgToggled(false, w->form()->min_pqnr_cb);
    QCOMPARE(w->form()->min_pqnr_sb->value(), 3.0);
    QCOMPARE(w->min_silence(), 4u);
    QVERIFY(rt_->is_modified());
    w->comCfgToggled(true, w->form()->min_pqnr_cb);
    QCOMPARE(w->form()->min_pqnr_sb->value(), 10.0);
    w->comCfgToggled(false, w->form()->resp_tout_cb);
    QCOMPARE(w->form()->resp_tout_sb->value(), 30);
    w->comCfgToggled(true, w->form()->resp_tout_cb);
    QCOMPARE(w->form()->resp_tout_sb->value(), 20);
    // The terminal's own flags stay.
    QVERIFY(rt_->min_pqnr_common);
    QVERIFY(rt_->resp_tout_common);
    currentConfig()->common.min_pqnr = 16;
    currentConfig()->common.resp_tout = 14;
}

QTEST_MAIN(TestRtState)
#include "test_rt_state.moc"

// Renders the terminal window after configure-all with both mode-code
// sections, the pause dialog with its red warning, and the window's strips in
// each state, into renders/ in the test folder for a look by eye, and checks
// that no text of them is cut off.
#include "SDWindow.h"
#include "devicesession.h"
#include "look_check.h"
#include "modal_answerer.h"
#include "panelforms.h"
#include "pausesetdialog.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;
using zor::test::clippedTexts;
using zor::test::saveRender;

// Each test gets a fresh session and MDI area from init(), builds one terminal window through
// build(), brings it to the state of interest, then saves a render and compares the list of
// clipped texts with an empty one. The shared area pointer ties the steps together: it is set
// before the session opens and the window is made, and cleared before the area is deleted.
class TestRtAddLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void afterConfigureAll();
    void pauseDialog();
    void panelStates_data();
    void panelStates();

private:
    RtWindow *build(bool differ);
    QMdiArea *area_ = nullptr;
    RtConfig *rt_ = nullptr;
};

void TestRtAddLook::init()
{
    area_ = new QMdiArea;
    area_->resize(1600, 1000);
    zor::gui::sharedMdiArea = area_;
    QVERIFY(openSession());
}

// The session closes while the area still exists, and the global pointer is cleared before the
// delete so that it never dangles.
void TestRtAddLook::cleanup()
{
    closeSession();
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
}

// Needs init() to have run. The flag is set before createControl(), so the control and window are
// made with the mode-code setting already in place. The cast is unchecked.
RtWindow *TestRtAddLook::build(bool differ)
{
    rt_ = addTerminal(5);
    rt_->differ00and31mc = differ;
    createControl(rt_);
    auto *w = static_cast<RtWindow *>(rt_->equip()->window());
    area_->show();
    w->subWindow()->show();
    return w;
}

void TestRtAddLook::afterConfigureAll()
{
    RtWindow *w = build(true);
    zor::test::ModalAnswerer answerer;
    // Queued before the click, since a modal box would hold up btnConfAllClicked() until it is
    // answered.
    answerer.answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    QCOMPARE(answerer.unexpected(), 0);
    w->fitSubWindow();
    // The terminal's window is inside a subwindow, so the top-level area is what can be waited
    // for.
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    // The subaddress sections folded, so that both mode-code sections show.
    QTreeWidget *tree = w->form()->treeWidget;
    // Indexes count from zero: the tenth child of the fourth section.
    tree->setCurrentItem(w->sectionItem(3)->child(9));
    // Folded with the animation on, the tree shows nothing until it ends.
    tree->setAnimated(false);
    w->sectionItem(0)->setExpanded(false);
    w->sectionItem(1)->setExpanded(false);
    tree->scrollToItem(w->sectionItem(2), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QVERIFY(saveRender(w, QStringLiteral("rt_configure_all")));
    QCOMPARE(clippedTexts(w), QStringList());
}

void TestRtAddLook::pauseDialog()
{
    RtWindow *w = build(false);
    PauseSetDialog d(w);
    d.pause_set_sb->setValue(5.25);
    // Shown with show(), not exec(), so the test keeps control while the dialog is up.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.width() >= 303 && d.height() >= 137);
    auto *warning = d.findChild<QLabel *>(QStringLiteral("label_2"));
    QVERIFY(warning->text().contains(QStringLiteral("color:#ff0000;\">Внимание!</span>")));
    QCOMPARE(d.pause_set_sb->suffix(), QStringLiteral("мкс"));
    QCOMPARE(d.pause_set_sb->maximum(), 16385.8);
    QVERIFY(saveRender(&d, QStringLiteral("rt_pause_dialog"), true));
    QCOMPARE(clippedTexts(&d), QStringList());
}

void TestRtAddLook::panelStates_data()
{
    // The number picks the case in panelStates(); the row's name goes into the render's file name.
    QTest::addColumn<int>("state");
    QTest::newRow("changed") << 0;
    QTest::newRow("loaded") << 1;
    QTest::newRow("saved") << 2;
    QTest::newRow("running") << 3;
}

void TestRtAddLook::panelStates()
{
    QFETCH(int, state);
    RtWindow *w = build(false);
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    RtControl *k = w->control();
    switch (state) {
    case 0:
        rt_->set_modified(true);
        break;
    case 1:
        k->load();
        break;
    case 2:
        // Set and then cleared, so that the strip passes through a change before it shows the
        // saved state.
        rt_->set_modified(true);
        rt_->set_modified(false);
        break;
    case 3:
        k->load();
        k->start();
        break;
    }
    // The row "saved" gives rt_panel_saved_top and rt_panel_saved_bottom, so rows don't overwrite
    // each other's renders.
    const QString name = QStringLiteral("rt_panel_%1").arg(QTest::currentDataTag());
    QVERIFY(saveRender(w->form()->topPanel, name + QStringLiteral("_top"), true));
    QVERIFY(saveRender(w->form()->bottomPanel, name + QStringLiteral("_bottom")));
    QCOMPARE(clippedTexts(w->form()->topPanel), QStringList());
}

QTEST_MAIN(TestRtAddLook)
#include "test_rt_add_look.moc"

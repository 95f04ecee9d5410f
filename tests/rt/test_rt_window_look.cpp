// Renders the terminal window with a filled tree on both editor tabs, and the
// new-item dialog for a subaddress, a mode code and a code typed by number,
// into renders/ in the test folder for a look by eye, and checks that no text
// of them is cut off.
#include "SDWindow.h"
#include "devicesession.h"
#include "dlgnewnavitem.h"
#include "look_check.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;
using zor::test::clippedTexts;
using zor::test::saveRender;

// Renders real widgets and measures them, so it needs a GUI platform that can expose windows. For
// each data row, init sets up a shared MDI area and a session, build fills a terminal and returns
// its window, the test shows a widget, saves its picture and checks its texts, and cleanup takes
// the session and area down. The area pointer is shared by init, window and cleanup. The two _data
// slots supply the rows under the names Qt Test expects.
class TestRtWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window_data();
    void window();
    void dialog_data();
    void dialog();

private:
    RtWindow *build();
    QMdiArea *area_ = nullptr;
};

void TestRtWindowLook::init()
{
    area_ = new QMdiArea;
    area_->resize(1600, 1000);
    zor::gui::sharedMdiArea = area_;
    QVERIFY(openSession());
}

void TestRtWindowLook::cleanup()
{
    // The session closes while the area still exists, and the shared pointer is cleared before the
    // delete so that it never names a freed area.
    closeSession();
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
}

RtWindow *TestRtWindowLook::build()
{
    // The tables are filled before createControl, so the control starts from the full
    // configuration. The value 0x2800 is 5 << 11, the address bits of terminal 5.
    RtConfig *rt = addTerminal(5);
    rt->differ00and31mc = true;
    for (unsigned sa : {1u, 2u, 7u, 30u}) {
        addResponse(rt->responsies, 5, false, sa, 0, 0x2800, 0, {0x1234, 0xABCD});
        addResponse(rt->responsies, 5, true, sa, 0, 0x2800, 0);
    }
    for (unsigned code : {0u, 2u, 8u, 16u, 18u})
        addResponse(rt->mc00responsies, 5, true, 0, code, 0x2800, 0);
    addResponse(rt->mc00responsies, 5, false, 0, 17, 0x2800, 0);
    addResponse(rt->mc00responsies, 5, true, 0, 17, 0x2800, 0);
    createControl(rt);
    // The static_cast makes no run-time check, so the equipment's window must really be an
    // RtWindow.
    return static_cast<RtWindow *>(rt->equip()->window());
}

void TestRtWindowLook::window_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("flags") << 0;
    QTest::newRow("words") << 1;
}

void TestRtWindowLook::window()
{
    QFETCH(int, tab);
    RtWindow *w = build();
    area_->show();
    w->subWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    // Needs a first section with at least two entries, since neither child is checked for null.
    // The enabled check below shows that this item opens the editor.
    w->form()->treeWidget->setCurrentItem(w->terminalItem()->child(0)->child(1));
    w->form()->tabWidget->setCurrentIndex(tab);
    QVERIFY(w->form()->tabWidget->isEnabled());
    QVERIFY(saveRender(w, QStringLiteral("rt_window_tab%1").arg(tab)));
    QCOMPARE(clippedTexts(w), QStringList());
    // Every item of the tree, the long mode-code names too, shows whole.
    QTreeWidget *tree = w->form()->treeWidget;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        // The rectangle is in viewport coordinates, hence the comparison with the viewport's
        // width. An item under a collapsed parent gets an empty rectangle, whose width of 0 fails
        // the test too.
        const QRect shown = tree->visualItemRect(*it);
        QVERIFY2(shown.right() < tree->viewport()->width()
                     && shown.width() > tree->fontMetrics().horizontalAdvance((*it)->text(0)),
                 qPrintable((*it)->text(0)));
    }
}

void TestRtWindowLook::dialog_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("reserve");
    QTest::newRow("subaddress") << 1 << false;
    QTest::newRow("mode code") << 2 << false;
    QTest::newRow("reserve") << 3 << true;
}

void TestRtWindowLook::dialog()
{
    QFETCH(int, section);
    QFETCH(bool, reserve);
    RtWindow *w = build();
    DlgNewNavItem d(w);
    d.selectSection(w->sectionItem(section));
    // Both controls are found by object name and used unchecked, so renaming them in the dialog
    // crashes this test.
    d.findChild<QComboBox *>(QStringLiteral("gost_combo"))->setCurrentIndex(6);
    if (reserve)
        d.findChild<QCheckBox *>(QStringLiteral("reserv_cb"))->setChecked(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The picture is saved before the text check, so a clipped text can still be looked at. The
    // tag "mode code" gives rt_newnavitem_mode_code.
    QVERIFY(saveRender(&d, QStringLiteral("rt_newnavitem_%1").arg(QTest::currentDataTag()).replace(' ', '_')));
    QCOMPARE(clippedTexts(&d), QStringList());
}

QTEST_MAIN(TestRtWindowLook)
#include "test_rt_window_look.moc"

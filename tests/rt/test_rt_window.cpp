// The terminal window built through the equipment on the simulated module's
// session: its construction and destruction, the response tree and the dump
// button.
#include "SDWindow.h"
#include "conffile.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "dlgdumprange.h"
#include "modal_answerer.h"
#include "navtreeitems.h"
#include "panelforms.h"
#include "rt_exception.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace rt_test;
using zor::device::RtConfig;
using zor::device::RtResponse;

namespace {

// The argument list QCoreApplication reads: arguments() is rebuilt from
// these on every call, so a test can change what the window sees.
int g_argc = 1;
// argv entries are plain char pointers, so the name lives in a writable array with static
// lifetime. It keeps slot 0 whatever a test passes.
char g_program[] = "test_rt_window";
char *g_argv[8] = {g_program};

// Replaces the arguments after the program name. g_argv has eight slots and slot 0 is taken, so a
// caller may pass seven at most. An empty list leaves the program name alone, which is how init()
// and cleanup() reset it.
void setArguments(const QList<QByteArray> &args)
{
    // The pointers in g_argv point into these byte arrays, so the list must outlive the call. Each
    // call replaces it, and only the entries below g_argc are current afterwards.
    static QList<QByteArray> storage;
    storage = args;
    g_argc = 1;
    // The loop takes non-const references because data() then detaches each array and gives a
    // writable pointer of its own, leaving the caller's list untouched.
    for (QByteArray &a : storage)
        g_argv[g_argc++] = a.data();
}

// Collects the first column of the direct children in tree order. Hidden items and the closing add
// row are included, so expected lists have to name them too.
QStringList childTexts(const QTreeWidgetItem *section)
{
    QStringList texts;
    for (int i = 0; i < section->childCount(); ++i)
        texts << section->child(i)->text(0);
    return texts;
}

// Adds a mode code response under the terminal's present number, with zero for the last two
// arguments. The tag is number << 11 | tx << 10 | sa << 5 | code: terminal 5, transmit, subaddress
// 0, code 17 gives 0x2800 + 0x400 + 0x11 = 0x2c11.
RtResponse *addMc(RtConfig *rt, zor::device::RtResponseTable &table, bool tx, unsigned sa, unsigned code)
{
    return addResponse(table, rt->RT_Number, tx, sa, code, 0, 0);
}

} // namespace

// Qt Test runs every private slot here as a test except init(), cleanup() and the _data slots.
// init() and cleanup() surround each test and each data row, so no window or configuration is
// carried from one row to the next.
class TestRtWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleAndSkeleton();
    void dumpButtonByArguments_data();
    void dumpButtonByArguments();
    void unsortedConfigurationComesOutSorted();
    void commonPauseAndTimeoutTakenOver_data();
    void commonPauseAndTimeoutTakenOver();
    void destroyAndCreateAgain();
    void bottomButtons();
    void selectorSwitchesPages();

    void itemTextsAndTooltips();
    void modeCodeOrder();
    void visibilityByCommonSettings_data();
    void visibilityByCommonSettings();
    void terminal31Kept();
    void savedCommonSettingsMarkModified();
    void renumbering();
    void renumberingWithAnAddRowCurrent_data();
    void renumberingWithAnAddRowCurrent();
    void addressInUse();
    void sharedTagFindsTheSectionsResponse();
    void nonResponseItemsDisableEditing();

    void dumpAsksWhenNotLoaded();
    void dumpAcceptedWritesTheRange();

private:
    RtWindow *build(RtConfig *rt);

    // Owned by the test. The three actions below are its children and are deleted together with
    // it.
    QMdiArea *area_ = nullptr;
    QAction *load_ = nullptr;
    QAction *start_ = nullptr;
    QAction *stop_ = nullptr;
    // Holds plain pointers to the actions, which are valid from init() to cleanup(). The object
    // itself lasts as long as the test class, so the global pointer to it can be set again for
    // each test.
    zor::gui::DeviceActionBlock actions_;
};

// Puts the shared area and the action block in place before the session opens, so that whatever is
// built in the session finds them. A failed check here makes Qt Test skip the test body.
void TestRtWindow::init()
{
    setArguments({});
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    load_ = new QAction(area_);
    start_ = new QAction(area_);
    stop_ = new QAction(area_);
    actions_.acLoad = load_;
    actions_.acStart = start_;
    actions_.acStop = stop_;
    zor::gui::deviceActionBlock = &actions_;
    QVERIFY(openSession());
}

// Works backwards from init(): the session closes while the area and the actions still exist, then
// the globals are cleared, and only then is the area deleted along with its actions.
void TestRtWindow::cleanup()
{
    closeSession();
    zor::gui::deviceActionBlock = nullptr;
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
    area_ = nullptr;
    setArguments({});
}

// Creates the control through the equipment and returns the window found there. The cast is
// static, so the equipment must hold an RtWindow; a null window stays null. Settings that should
// affect construction have to be made before this call.
RtWindow *TestRtWindow::build(RtConfig *rt)
{
    createControl(rt);
    return static_cast<RtWindow *>(rt->equip()->window());
}

void TestRtWindow::titleAndSkeleton()
{
    RtConfig *rt = addTerminal(5);
    RtWindow *w = build(rt);
    QVERIFY(w != nullptr);
    QCOMPARE(w->windowTitle(), QStringLiteral("ОУ 5"));
    QTreeWidget *tree = w->form()->treeWidget;
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("ОУ 5"));
    QCOMPARE(childTexts(top),
             (QStringList{QStringLiteral("Прием"), QStringLiteral("Передача"),
                          QStringLiteral("КУ для подадресов 0 и 31"), QStringLiteral("КУ для подадреса 31")}));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(childTexts(top->child(i)), QStringList{QStringLiteral("Добавить...")});
        QVERIFY(top->child(i)->isExpanded());
    }
    QVERIFY(top->isExpanded());
    // The separate section for subaddress 31 exists from the start but stays hidden until
    // differ00and31mc is set, so the section indexes 0 to 3 hold in either case. modeCodeOrder()
    // covers the visible case.
    QVERIFY(top->child(3)->isHidden());
    QVERIFY(!top->child(2)->isHidden());
    // No response is selected after construction, so there is nothing to edit or delete.
    QVERIFY(!w->form()->tabWidget->isEnabled());
    QVERIFY(!w->form()->btnDelete->isEnabled());
    QVERIFY(!w->bottomForm()->btnStop->isEnabled());
    QVERIFY(w->bottomForm()->btnStart->isEnabled());
    QCOMPARE(w->topForm()->rtnr_edt->value(), 5);
    QCOMPARE(w->form()->dw_cou_ne->maxValue(), 62);
    QVERIFY(!rt->is_modified());
    // Both sides are cast to QWidget pointers because QCOMPARE needs operands of one type.
    QCOMPARE(static_cast<QWidget *>(w->control()->window()), static_cast<QWidget *>(w));
}

void TestRtWindow::dumpButtonByArguments_data()
{
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<bool>("shown");
    // The rows pin down an exact, case-sensitive match of a whole argument at any position:
    // "--DUMP" and "--dump=1" do not count.
    QTest::newRow("absent") << QList<QByteArray>{"-x"} << false;
    QTest::newRow("first") << QList<QByteArray>{"--dump", "-x"} << true;
    QTest::newRow("last") << QList<QByteArray>{"-x", "--dump"} << true;
    QTest::newRow("upper case") << QList<QByteArray>{"--DUMP"} << false;
    QTest::newRow("with a value") << QList<QByteArray>{"--dump=1"} << false;
}

void TestRtWindow::dumpButtonByArguments()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(bool, shown);
    // The arguments must be in place before the window is built, since the button's state is
    // checked straight after construction.
    setArguments(args);
    RtWindow *w = build(addTerminal(5));
    // isHidden() reads the button's own flag. isVisible() would also depend on whether the window
    // around it is on screen.
    QCOMPARE(!w->bottomForm()->btnDump->isHidden(), shown);
    if (!shown)
        return;
    // The button opens the dump: the unloaded terminal asks first.
    zor::test::ModalAnswerer answerer;
    // The answer is queued before the click because the box is raised and closed within click(). A
    // single record afterwards means that No led to no further dialog.
    answerer.answerNext(QMessageBox::No);
    w->bottomForm()->btnDump->click();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Warning"));
}

void TestRtWindow::unsortedConfigurationComesOutSorted()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 9, 0, 0, 0);
    addResponse(rt->responsies, 5, true, 4, 0, 0, 0);
    addResponse(rt->responsies, 5, false, 2, 0, 0, 0);
    addResponse(rt->responsies, 5, true, 1, 0, 0, 0);
    addMc(rt, rt->mc00responsies, true, 0, 17); // a reserve: 17 is received
    addMc(rt, rt->mc00responsies, false, 0, 17);
    addMc(rt, rt->mc00responsies, true, 0, 2);
    addMc(rt, rt->mc00responsies, true, 0, 0);
    RtWindow *w = build(rt);
    QTreeWidgetItem *top = w->terminalItem();
    // The receive responses went in as 9, 2 and the transmit ones as 4, 1, mixed together. Each
    // section picks out its own direction and sorts by subaddress, with the add row last.
    QCOMPARE(childTexts(top->child(0)),
             (QStringList{QStringLiteral("ПА 2"), QStringLiteral("ПА 9"), QStringLiteral("Добавить...")}));
    QCOMPARE(childTexts(top->child(1)),
             (QStringList{QStringLiteral("ПА 1"), QStringLiteral("ПА 4"), QStringLiteral("Добавить...")}));
    QStringList mc;
    // Stops one short of the child count to leave out the add row. Tags are compared instead of
    // texts, so the order is checked apart from the naming.
    for (int i = 0; i < top->child(2)->childCount() - 1; ++i)
        mc << QString::number(navItemTag(top->child(2)->child(i)), 16);
    // 5-1-0-0, 5-1-0-2, 5-0-0-17, then the reserve 5-1-0-17.
    QCOMPARE(mc, (QStringList{"2c00", "2c02", "2811", "2c11"}));
    QCOMPARE(top->child(2)->child(4)->text(0), QStringLiteral("Добавить..."));
    QVERIFY(!rt->is_modified());
    // The tables keep their own order.
    QCOMPARE(rt->responsies.data.at(0)->entry_tag, std::uint16_t(0x2920));
}

void TestRtWindow::commonPauseAndTimeoutTakenOver_data()
{
    QTest::addColumn<bool>("pauseCommon");
    QTest::addColumn<bool>("toutCommon");
    // QTest checks the type of each value against its column, which is why the rows write 24u and
    // 40u here and plain integers for the timeout.
    QTest::addColumn<std::uint32_t>("pauseAfter");
    QTest::addColumn<int>("toutAfter");
    // Common: min_pqnr 40 ticks (10 us), resp_tout 20 us; own: 24 ticks, 9 us.
    // A terminal set to its own takes the common value over; one set to the
    // common keeps its own field as it was.
    QTest::newRow("both common") << true << true << 24u << 9;
    QTest::newRow("own pause") << false << true << 40u << 9;
    QTest::newRow("own timeout") << true << false << 24u << 20;
    QTest::newRow("both own") << false << false << 40u << 20;
}

// Every terminal window works with the common minimum pause and response
// timeout: a file with either common flag false comes out with the flag set,
// the common value copied and the configuration marked modified while the
// window is built (the flag cleared again at its end, as after every
// construction); the status words are coloured by the common values.
void TestRtWindow::commonPauseAndTimeoutTakenOver()
{
    QFETCH(bool, pauseCommon);
    QFETCH(bool, toutCommon);
    QFETCH(std::uint32_t, pauseAfter);
    QFETCH(int, toutAfter);
    // Set before build(), because the values are taken over during the window's construction. Four
    // ticks make a microsecond, so 40 ticks are 10 us.
    currentConfig()->common.min_pqnr = 40;
    currentConfig()->common.resp_tout = 20;
    RtConfig *rt = addTerminal(5);
    rt->min_pqnr = 24;
    rt->resp_tout = 9;
    rt->min_pqnr_common = pauseCommon;
    rt->resp_tout_common = toutCommon;
    rt->resp_pause = 30;
    // Status words 5 us and 15 us after the command: blue by the common
    // values (gap 32..80 ticks), the first one blue and the second red by
    // the terminal's own (16..36).
    addResponse(rt->responsies, 5, true, 1, 0, 0x2800, kCountFromCommand)->statusword.wg_pw = 0x00140001;
    // The upper half of wg_pw is the gap in ticks: 0x0014 is 20 ticks or 5 us for the first
    // response, 0x003C is 60 ticks or 15 us for this one.
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, kCountFromCommand)->statusword.wg_pw = 0x003C0001;
    QTemporaryDir folder;
    const QString before = folder.filePath(QStringLiteral("before.zorcfg"));
    const QString after = folder.filePath(QStringLiteral("after.zorcfg"));
    qvo::io::ConfFile file(currentConfig());
    file.save_as(before.toStdString());
    // Starts from a clean flag, so a later mark can only come from building the window. It is
    // cleared before the connection below and therefore does not appear in marks.
    rt->set_modified(false);
    // Whether the configuration was marked modified holding a value taken
    // over, and the last mark of the construction.
    bool pauseMarked = false;
    bool toutMarked = false;
    QList<bool> marks;
    // Receiver of the connection below. It is declared after the locals the lambda captures, so it
    // is destroyed before them, and the connection ends while they are still valid, also when a
    // check returns early.
    QObject context;
    connect(rt, &zor::core::IConfig::modified_changed, &context, [&](bool m) {
        marks << m;
        // Looks at the fields at the moment of the signal, so the flag and the value must both be
        // in place before the mark. In the "own pause" row this sees true and 40; in "both common"
        // the field stays 24 and the condition never holds.
        pauseMarked = pauseMarked || (m && rt->min_pqnr_common && rt->min_pqnr == 40);
        toutMarked = toutMarked || (m && rt->resp_tout_common && rt->resp_tout == 20);
    });
    RtWindow *w = build(rt);
    // Saved through the same ConfFile as the first copy, so any difference between the two files
    // comes from the construction.
    file.save_as(after.toStdString());

    const bool takenOver = !pauseCommon || !toutCommon;
    QVERIFY(rt->min_pqnr_common);
    QVERIFY(rt->resp_tout_common);
    QCOMPARE(rt->min_pqnr, pauseAfter);
    QCOMPARE(int(rt->resp_tout), toutAfter);
    QCOMPARE(pauseMarked, !pauseCommon);
    QCOMPARE(toutMarked, !toutCommon);
    // Holds for "both common" as well: clearing the flag at the end of construction is signalled
    // even when nothing was taken over.
    QVERIFY(!marks.isEmpty());
    QCOMPARE(marks.last(), false);
    QVERIFY(!rt->is_modified());
    QFile a(before);
    QFile b(after);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    // The files may differ only when a value was taken over. With both flags already common,
    // building the window must leave the saved configuration byte for byte the same.
    QCOMPARE(a.readAll() != b.readAll(), takenOver);

    // The editors show the common values in every row. With "both common" the terminal's own field
    // still holds 24 ticks, which would read 6.0, yet 10.0 is expected.
    QCOMPARE(w->form()->min_pqnr_sb->value(), 10.0);
    QCOMPARE(w->form()->resp_tout_sb->value(), 20);
    // The terminal's own resp_pause of 30 ticks, in microseconds.
    QCOMPARE(w->form()->pause_set_sb->value(), 7.5);
    QCOMPARE(w->min_silence(), 32u);
    QVERIFY(w->form()->min_pqnr_cb->isChecked());
    QVERIFY(w->form()->resp_tout_cb->isChecked());
    QVERIFY(!w->form()->min_pqnr_cb->isEnabled());
    QVERIFY(!w->form()->resp_tout_cb->isEnabled());
    QVERIFY(!w->form()->min_pqnr_sb->isEnabled());
    QVERIFY(!w->form()->resp_tout_sb->isEnabled());

    QTreeWidgetItem *transmit = w->sectionItem(1);
    // Subaddress 1 has a gap of 20 ticks, below the common lower bound of 32, so it is red. The
    // terminal's own range of 16 to 36 would have made it blue.
    w->form()->treeWidget->setCurrentItem(transmit->child(0));
    QVERIFY(w->form()->editSW->styleSheet().contains(QStringLiteral("color:red")));
    // Subaddress 2 has 60 ticks, inside the common 32 to 80 and therefore blue. By the terminal's
    // own upper bound of 36 it would be red.
    w->form()->treeWidget->setCurrentItem(transmit->child(1));
    QVERIFY(w->form()->editSW->styleSheet().contains(QStringLiteral("color:blue")));
    QVERIFY(!rt->is_modified());
}

void TestRtWindow::destroyAndCreateAgain()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 3, 0, 0, 0, {1, 2, 3});
    addResponse(rt->responsies, 5, true, 3, 0, 0, 0);
    addMc(rt, rt->mc00responsies, true, 0, 2);
    RtWindow *w = build(rt);
    QStringList before;
    for (int i = 0; i < 4; ++i)
        before << childTexts(w->terminalItem()->child(i));
    // The old window must not be used after this; its texts were copied into before for that
    // reason. The checks below show that the responses and their data words belong to the
    // configuration and outlast the window.
    rt->equip()->destroy();
    QCOMPARE(rt->responsies.data.size(), std::size_t(2));
    QCOMPARE(rt->mc00responsies.data.size(), std::size_t(1));
    QCOMPARE(rt->responsies.data.at(0)->datawords.size(), std::size_t(3));
    w = build(rt);
    QStringList after;
    for (int i = 0; i < 4; ++i)
        after << childTexts(w->terminalItem()->child(i));
    QCOMPARE(after, before);
    // Once under receive and once under transmit: the direction is given by the section and not by
    // the text.
    QCOMPARE(after.count(QStringLiteral("ПА 3")), 2);
}

void TestRtWindow::bottomButtons()
{
    RtWindow *w = build(addTerminal(5));
    // These are the actions init() published through the action block, so the spies show that each
    // button reaches its own action.
    QSignalSpy load(load_, &QAction::triggered);
    QSignalSpy start(start_, &QAction::triggered);
    QSignalSpy stop(stop_, &QAction::triggered);
    w->bottomForm()->btnLoad->click();
    QCOMPARE(load.count(), 1);
    w->bottomForm()->btnStart->click();
    QCOMPARE(start.count(), 1);
    // Stop is disabled in a new window, and click() does nothing on a disabled button.
    w->bottomForm()->btnStop->setEnabled(true);
    w->bottomForm()->btnStop->click();
    QCOMPARE(stop.count(), 1);
    // Load and start still stand at one each, so the stop button triggered neither of them.
    QCOMPARE(load.count() + start.count(), 2);

    QMdiSubWindow *sub = w->subWindow();
    QVERIFY(sub != nullptr);
    // A widget counts as visible only when its ancestors are shown too, so the area has to be
    // shown before the subwindow can be checked.
    area_->show();
    sub->show();
    QVERIFY(sub->isVisible());
    w->bottomForm()->btnHide->click();
    QVERIFY(!sub->isVisible());
    QVERIFY(rt_test::module() != nullptr);
    QVERIFY(w->subWindow() == sub); // hidden, not closed
}

void TestRtWindow::selectorSwitchesPages()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 4, 0, 0, 0);
    RtWindow *w = build(rt);
    Ui_RtWindow *f = w->form();
    // The editors work once a response is selected.
    f->treeWidget->setCurrentItem(w->terminalItem()->child(0)->child(0));
    QCOMPARE(f->stackedWidget->currentIndex(), 0);
    QVERIFY(f->bselWgPw->isChecked());
    f->bselCodData->click();
    QCOMPARE(f->stackedWidget->currentWidget(), f->codDataPage);
    QVERIFY(!f->bselWgPw->isChecked());
    f->bselWgPw->click();
    QCOMPARE(f->stackedWidget->currentWidget(), f->wgPwPage);
}

void TestRtWindow::itemTextsAndTooltips()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 5, 0, 0, 0);
    addMc(rt, rt->mc00responsies, true, 0, 2);
    addMc(rt, rt->mc00responsies, true, 0, 17);
    addMc(rt, rt->mc00responsies, false, 0, 17);
    RtWindow *w = build(rt);
    QTreeWidgetItem *top = w->terminalItem();
    // The one transmit response must not turn up under receive.
    QCOMPARE(top->child(0)->childCount(), 1); // receive: only the add item
    QTreeWidgetItem *sa = top->child(1)->child(0);
    QCOMPARE(sa->text(0), QStringLiteral("ПА 5"));
    QCOMPARE(sa->toolTip(0), QStringLiteral("ПА 5"));
    // The table's name of code 2 ends in a Latin C.
    const QString code2 = QStringLiteral("5-1-0-2 Передать О") + QLatin1Char('C');
    QTreeWidgetItem *mc = top->child(2);
    QCOMPARE(mc->child(0)->text(0), code2);
    QCOMPARE(mc->child(0)->toolTip(0), code2);
    QCOMPARE(mc->child(1)->text(0), QStringLiteral("5-0-0-17 Синхронизация (с СД)"));
    QCOMPARE(mc->child(2)->text(0), QStringLiteral("5-1-0-17 Резерв"));
}

void TestRtWindow::modeCodeOrder()
{
    RtConfig *rt = addTerminal(5);
    rt->differ00and31mc = true;
    // This table is held by pointer, unlike mc00responsies, so it has to exist before addMc() is
    // given a reference to it.
    rt->mc31responsies = new zor::device::RtResponseTable;
    addMc(rt, *rt->mc31responsies, false, 31, 17);
    addMc(rt, *rt->mc31responsies, true, 31, 9); // reserved code
    addMc(rt, *rt->mc31responsies, true, 31, 2);
    addMc(rt, *rt->mc31responsies, false, 31, 2); // 2 is transmitted: a reserve
    RtWindow *w = build(rt);
    QTreeWidgetItem *mc31 = w->terminalItem()->child(3);
    QVERIFY(!mc31->isHidden());
    QCOMPARE(w->terminalItem()->child(2)->text(0), QStringLiteral("КУ для подадреса 0"));
    // Defined codes come first in code order, 2 before 17, and the reserves follow, again by code:
    // 2, then 9. Code 2 appears in both groups because only its transmit form is defined.
    QCOMPARE(childTexts(mc31),
             (QStringList{QStringLiteral("5-1-31-2 Передать О") + QLatin1Char('C'),
                          QStringLiteral("5-0-31-17 Синхронизация (с СД)"), QStringLiteral("5-0-31-2 Резерв"),
                          QStringLiteral("5-1-31-9 Резерв"), QStringLiteral("Добавить...")}));
}

void TestRtWindow::visibilityByCommonSettings_data()
{
    QTest::addColumn<bool>("mcDis");
    QTest::addColumn<bool>("brcstDis");
    // While broadcasts are enabled, address 31 is set aside for them and the highest terminal
    // number is 30. With broadcasts off, 31 can be chosen as well.
    QTest::addColumn<int>("maximum");
    QTest::newRow("mode commands, broadcasts") << false << false << 30;
    QTest::newRow("mode commands off") << true << false << 30;
    QTest::newRow("broadcasts off") << false << true << 31;
    QTest::newRow("both off") << true << true << 31;
}

void TestRtWindow::visibilityByCommonSettings()
{
    QFETCH(bool, mcDis);
    QFETCH(bool, brcstDis);
    QFETCH(int, maximum);
    currentConfig()->common.mc_dis = mcDis;
    currentConfig()->common.rt_brcst_dis = brcstDis;
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 0, 0, 0, 0);
    addResponse(rt->responsies, 5, false, 31, 0, 0, 0);
    addResponse(rt->responsies, 5, false, 1, 0, 0, 0);
    RtWindow *w = build(rt);
    QTreeWidgetItem *rx = w->terminalItem()->child(0);
    QCOMPARE(childTexts(rx), (QStringList{QStringLiteral("ПА 0"), QStringLiteral("ПА 1"), QStringLiteral("ПА 31"),
                                          QStringLiteral("Добавить...")}));
    // Subaddresses 0 and 31 carry mode commands while these are enabled, so their data responses
    // are hidden then. The items stay in the tree and only change visibility, which keeps the
    // child indexes the same for every row.
    QCOMPARE(rx->child(0)->isHidden(), !mcDis);
    QVERIFY(!rx->child(1)->isHidden());
    QCOMPARE(rx->child(2)->isHidden(), !mcDis);
    QCOMPARE(w->terminalItem()->child(2)->isHidden(), mcDis);
    // Hidden in every row, since differ00and31mc is not set here; turning mode commands on is not
    // enough to show it.
    QVERIFY(w->terminalItem()->child(3)->isHidden());
    QCOMPARE(w->form()->cbDiffer0031->isEnabled(), !mcDis);
    QCOMPARE(w->topForm()->rtnr_edt->maxValue(), maximum);
}

void TestRtWindow::terminal31Kept()
{
    RtConfig *rt = addTerminal(31);
    RtWindow *w = build(rt);
    QCOMPARE(w->topForm()->rtnr_edt->value(), 31);
    QCOMPARE(w->windowTitle(), QStringLiteral("ОУ 31"));
    // Saving the common settings makes an open window read them again. The number field can have a
    // maximum of 30, so the test checks that neither construction nor this update turns 31 into a
    // lower number.
    currentConfig()->common.set_saved();
    QCOMPARE(w->topForm()->rtnr_edt->value(), 31);
    QCOMPARE(rt->RT_Number, std::uint16_t(31));
}

void TestRtWindow::savedCommonSettingsMarkModified()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 0, 0, 0, 0);
    RtWindow *w = build(rt);
    QVERIFY(!rt->is_modified());
    QVERIFY(w->terminalItem()->child(0)->child(0)->isHidden());
    currentConfig()->common.mc_dis = true;
    currentConfig()->common.min_pqnr = 60;
    // Called after both fields are changed, so the window finds the new values together. The
    // update reaches the open window: subaddress 0 appears, the mode code section goes, and the
    // terminal is marked modified.
    currentConfig()->common.set_saved();
    QVERIFY(rt->is_modified());
    QVERIFY(!w->terminalItem()->child(0)->child(0)->isHidden());
    QVERIFY(w->terminalItem()->child(2)->isHidden());
    // 60 ticks at four to the microsecond.
    QCOMPARE(w->form()->min_pqnr_sb->value(), 15.0);
}

void TestRtWindow::renumbering()
{
    RtConfig *rt = addTerminal(3);
    RtResponse *a = addResponse(rt->responsies, 3, false, 4, 0, 0x1800 | 0x10, 0); // status address 3
    RtResponse *b = addResponse(rt->responsies, 3, true, 4, 0, 0x6000 | 0x01, 0);  // status address 12
    RtResponse *c = addMc(rt, rt->mc00responsies, true, 0, 2);
    // Fills the upper half with a pattern to show that renumbering changes only the address bits,
    // the top five of the lower 16.
    a->statusword.co_da = 0xABCD0000u | 0x1810u;
    RtWindow *w = build(rt);
    QSignalSpy renamed(static_cast<zor::core::IRtConfig *>(rt), &zor::core::IRtConfig::rtNumberChanged);
    // The field is set and the handler is then called directly. However the work is shared between
    // the two, rtNumberChanged may be emitted only once, as checked below.
    w->topForm()->rtnr_edt->setValue(7);
    w->rtNumChanged(7);
    QCOMPARE(rt->RT_Number, std::uint16_t(7));
    QCOMPARE(w->windowTitle(), QStringLiteral("ОУ 7"));
    QCOMPARE(w->terminalItem()->text(0), QStringLiteral("ОУ 7"));
    // Number 7 gives 7 << 11 = 0x3800 and subaddress 4 adds 4 << 5 = 0x80. The transmit tag below
    // adds 0x400.
    QCOMPARE(a->entry_tag, std::uint16_t(0x3880));
    QCOMPARE(b->entry_tag, std::uint16_t(0x3C80));
    QCOMPARE(c->entry_tag, std::uint16_t(0x3C02));
    // The status word carried the terminal's old address, so it follows the change: 0x1810 becomes
    // 0x3810, with bit 0x10 and the upper half kept.
    QCOMPARE(a->statusword.co_da, 0xABCD3810u);
    // This status word held address 12, not the terminal's own 3. Such a differing address is kept
    // when the terminal is renumbered.
    QCOMPARE(b->statusword.co_da & 0xFFFFu, 0x6001u);
    // Tree items store tags of their own and responses are looked up by tag, so both have to
    // change together.
    QCOMPARE(navItemTag(w->terminalItem()->child(0)->child(0)), std::uint16_t(0x3880));
    QCOMPARE(w->terminalItem()->child(2)->child(0)->text(0), QStringLiteral("7-1-0-2 Передать О") + QLatin1Char('C'));
    QCOMPARE(renamed.count(), 1);
    QVERIFY(rt->is_modified());
}

void TestRtWindow::renumberingWithAnAddRowCurrent_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("data words' add row") << 0;
    QTest::newRow("mode codes' add row") << 2;
}

void TestRtWindow::renumberingWithAnAddRowCurrent()
{
    QFETCH(int, section);
    RtConfig *rt = addTerminal(3);
    RtResponse *a = addResponse(rt->responsies, 3, false, 4, 0, 0x1800 | 0x10, 0);
    RtResponse *c = addMc(rt, rt->mc00responsies, true, 0, 2);
    RtWindow *w = build(rt);
    QTreeWidgetItem *folder = w->terminalItem()->child(section);
    // The add row is the last child of its section and has no response behind it. Renumbering must
    // cope with it as the current item.
    QTreeWidgetItem *addRow = folder->child(folder->childCount() - 1);
    w->form()->treeWidget->setCurrentItem(addRow);
    // No answer is queued: renumbering is expected to raise no box, and the empty record list
    // confirms it.
    zor::test::ModalAnswerer answerer;
    w->topForm()->rtnr_edt->setValue(7);
    w->rtNumChanged(7);
    QCOMPARE(answerer.records().size(), 0);
    QCOMPARE(rt->RT_Number, std::uint16_t(7));
    QCOMPARE(a->entry_tag, std::uint16_t(0x3880));
    QCOMPARE(a->statusword.co_da & 0xFFFFu, 0x3810u);
    QCOMPARE(c->entry_tag, std::uint16_t(0x3C02));
    QCOMPARE(navItemTag(w->terminalItem()->child(0)->child(0)), std::uint16_t(0x3880));
    QCOMPARE(w->form()->treeWidget->currentItem(), addRow);
}

void TestRtWindow::addressInUse()
{
    addTerminal(9);
    RtConfig *rt = addTerminal(5);
    RtWindow *w = build(rt);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    w->topForm()->rtnr_edt->setValue(9);
    w->rtNumChanged(9);
    // Exactly one box: putting the field back to 5 must not start a second round of the check.
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Неудача"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("ОУ с таким номером уже есть"));
    QCOMPARE(answerer.records().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(w->topForm()->rtnr_edt->value(), 5);
    QCOMPARE(rt->RT_Number, std::uint16_t(5));
    QCOMPARE(w->windowTitle(), QStringLiteral("ОУ 5"));
    QVERIFY(!rt->is_modified());
}

void TestRtWindow::sharedTagFindsTheSectionsResponse()
{
    // Subaddress 0, receive, made while mode commands were off, and mode
    // code 0 receive on subaddress 0: the same tag 0x2800.
    RtConfig *rt = addTerminal(5);
    RtResponse *data = addResponse(rt->responsies, 5, false, 0, 0, 0x1111, 0);
    RtResponse *mode = addMc(rt, rt->mc00responsies, false, 0, 0);
    QCOMPARE(data->entry_tag, mode->entry_tag);
    RtWindow *w = build(rt);
    QTreeWidgetItem *mcItem = w->terminalItem()->child(2)->child(0);
    QTreeWidgetItem *saItem = w->terminalItem()->child(0)->child(0);
    // The tag alone is ambiguous, so the section the item belongs to decides which table is
    // searched.
    QCOMPARE(w->findResponse(0x2800, mcItem), mode);
    QCOMPARE(w->findResponse(0x2800, saItem), data);
    w->form()->treeWidget->setCurrentItem(mcItem);
    // Without an item the search goes by the tree's current one, here the mode code selected just
    // above.
    QCOMPARE(w->findResponse(0x2800), mode);
    try {
        // Code 1 is not in the table. The lookup reports this by an exception instead of a null
        // result, so QFAIL is reached only if the call returns normally.
        w->findResponse(0x2801, mcItem);
        QFAIL("no response expected");
    } catch (const rt_exception &e) {
        QCOMPARE(e.message(), QStringLiteral("cannot find entry tag 0x2801"));
    }
    try {
        // A section is not a response row, so no table can be derived from its parent, although
        // the tag itself exists.
        w->findResponse(0x2800, w->terminalItem()->child(2));
        QFAIL("no response expected");
    } catch (const rt_exception &e) {
        QCOMPARE(e.message(), QStringLiteral("no parent found"));
    }
}

void TestRtWindow::nonResponseItemsDisableEditing()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 4, 0, 0, 0);
    RtWindow *w = build(rt);
    QTreeWidget *tree = w->form()->treeWidget;
    QTreeWidgetItem *rx = w->terminalItem()->child(0);
    tree->setCurrentItem(rx->child(0));
    QVERIFY(w->form()->tabWidget->isEnabled());
    QVERIFY(w->form()->btnDelete->isEnabled());
    // The receive section, the terminal, the receive add row and the mode code add row. The last
    // is child 0 because that section has no responses.
    for (QTreeWidgetItem *item : {rx, w->terminalItem(), rx->child(1), w->terminalItem()->child(2)->child(0)}) {
        // Goes back to the response before each item so that editing is enabled again. Otherwise a
        // disabled state left by the previous item would let the check pass.
        tree->setCurrentItem(rx->child(0));
        tree->setCurrentItem(item);
        QVERIFY2(!w->form()->tabWidget->isEnabled(), qPrintable(item->text(0)));
        QVERIFY(!w->form()->btnDelete->isEnabled());
    }
    QVERIFY(!rt->is_modified());
}

void TestRtWindow::dumpAsksWhenNotLoaded()
{
    RtWindow *w = build(addTerminal(5));
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::No);
    w->showDumpRangeDlg();
    QCOMPARE(answerer.records().size(), 1);
    const zor::test::ModalRecord &box = answerer.records().at(0);
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, QStringLiteral("Конфигурация выбранного ОУ не загружена.\nПродолжить?"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(box.parent.data(), static_cast<QWidget *>(w));
    QCOMPARE(answerer.unexpected(), 0);
}

void TestRtWindow::dumpAcceptedWritesTheRange()
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // The dump file is written to the current directory, so the test moves into a temporary folder
    // and looks for the file there.
    QVERIFY(QDir::setCurrent(folder.path()));
    RtWindow *w = build(addTerminal(5));
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Yes);
    QString dialogClass;
    // Runs for the second dialog, after Yes has closed the question. Answers are used in the order
    // they were queued.
    answerer.answerNextWith([&dialogClass](QWidget *dialog) {
        dialogClass = dialog->metaObject()->className();
        dialog->findChild<QCheckBox *>(QStringLiteral("currentRt_cb"))->setChecked(false);
        auto *from = dialog->findChild<QLineEdit *>(QStringLiteral("dump_from_we"));
        auto *to = dialog->findChild<QLineEdit *>(QStringLiteral("dump_to_we"));
        from->setText(QStringLiteral("480010"));
        // QLineEdit emits textEdited only for input by the user, not for setText(), so the signal
        // is sent by hand to imitate typing.
        emit from->textEdited(from->text());
        to->setText(QStringLiteral("480013"));
        emit to->textEdited(to->text());
        static_cast<QDialog *>(dialog)->accept();
    });
    w->showDumpRangeDlg();
    QCOMPARE(dialogClass, QStringLiteral("DlgDumpRange"));
    const QStringList files = QDir::current().entryList({QStringLiteral("zordump*")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The name is relative, so the file must be opened before the previous directory is restored.
    QFile file(files.at(0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("DUMP[00480010:480013]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("00480010) ")), qPrintable(text));
    QVERIFY(QDir::setCurrent(previous));
}

int main(int argc, char *argv[])
{
    // QApplication keeps a reference to g_argc, which is what lets setArguments() work later. The
    // real command line goes to qExec() alone, so test options such as a slot name never show up
    // in the arguments the window sees.
    QApplication app(g_argc, g_argv);
    TestRtWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_rt_window.moc"

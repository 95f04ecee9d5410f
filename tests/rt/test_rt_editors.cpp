// The terminal window's response editors, the window built through its
// equipment on the simulated module's session: flag boxes, the status word
// (typed and through its dialog), data words and their checks, "Сбросить",
// the data-word count, the legal table and its pad, and what selecting a
// response must leave alone.
#include "BigNumPad.h"
#include "rtresponseeditor.h"
#include "Num5BitEdit.h"
#include "dlgeditsw.h"
#include "modal_answerer.h"
#include "navtreeitems.h"
#include "panelforms.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"
#include "stdout_capture.h"
#include "dlgeditswform.h"
#include "wordbuffer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QMdiArea>
#include <QSignalSpy>
#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;
using zor::device::RtResponse;

namespace {

// Bits 9-11 and 18-31: the window never changes them.
constexpr std::uint32_t kKeep = 0xFFFC0E00u;

// Flattens the response into one line of text, so a test can compare the states before and after
// with a single string comparison. It covers the entry tag, both halves of the status word,
// rt_des, the legal table, brwarx and the data words; a change to any of these shows up in the
// failure message. Numbers are hexadecimal except the legal table's th and brwarx, which are
// decimal.
QString describe(const RtResponse &r)
{
    QString s = QStringLiteral("%1 sw %2/%3 des %4 lt %5/%6 brwarx %7 words")
                    .arg(r.entry_tag, 0, 16)
                    .arg(r.statusword.wg_pw, 0, 16)
                    .arg(r.statusword.co_da, 0, 16)
                    .arg(r.rt_des, 0, 16)
                    .arg(r.legal_table.th)
                    .arg(r.legal_table.bh, 0, 16)
                    .arg(int(r.brwarx));
    for (const zor::device::wgword &w : r.datawords)
        s += QStringLiteral(" %1/%2").arg(w.wg_pw, 0, 16).arg(w.co_da, 0, 16);
    return s;
}

// Lists the subaddress responses first and the mode-code ones after them, each in stored order.
// Comparing two such lists therefore also catches a response added, removed or moved, not only one
// altered.
QStringList describeAll(const RtConfig *rt)
{
    QStringList all;
    for (const RtResponse *r : rt->responsies.data)
        all << describe(*r);
    for (const RtResponse *r : rt->mc00responsies.data)
        all << describe(*r);
    return all;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a _data
// function, so every case starts with a fresh area, answerer and session. The usual course of a
// test is: add a terminal and its responses, build the window, select an item, act on the editors,
// then compare the response with what was expected.
class TestRtEditors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void flagBoxes_data();
    void flagBoxes();
    void enablingRules();
    void lcmdDwTakesBrwarxOnlyWithWa_data();
    void lcmdDwTakesBrwarxOnlyWithWa();
    void diagnosticLinesOfTheSlots();
    void fieldLineBeforeTheLookup_data();
    void fieldLineBeforeTheLookup();
    void typedCountLinesInOrder();
    void selectors();
    void statusWordTyped();
    void statusWordDialog();
    void wordChecks_data();
    void wordChecks();
    void wordEditLines_data();
    void wordEditLines();
    void resetDataWord();
    void resetStatusWord_data();
    void resetStatusWord();
    void countsPerSection_data();
    void countsPerSection();
    void defaultCountOfAnItemNotCurrent();
    void typedCount();
    void typedCountOfAFileResponse();
    void legalChoices_data();
    void legalChoices();
    void padShowsStoredSet();
    void padLooks();
    void padClosesWithoutAChoice_data();
    void padClosesWithoutAChoice();

    void showingChangesNothing();
    void typedWordsStored();
    void givenStartsFromThePadsSet();
    void countSlotsWithoutResponseItem();
    void connectionsOnceAfterSelections();

private:
    RtWindow *build(RtConfig *rt);
    // Selects the index-th child of a section.
    QTreeWidgetItem *select(RtWindow *w, int section, int index = 0);
    // Moves the hexadecimal editor's cursor to data word k.
    void cursorToWord(RtWindow *w, int k);
    // Whether the lines come in out in this order; why not, when not.
    static QString inOrder(const QString &out, const QStringList &lines);

    // Made in init() and deleted in cleanup(); published to the window code through
    // zor::gui::sharedMdiArea for the length of one test.
    QMdiArea *area_ = nullptr;
    // Answers the modal boxes that the code under test opens. A test queues the answer before the
    // call that opens the box, because that call may not return until the box is closed; records()
    // then tells what was shown.
    zor::test::ModalAnswerer *answerer_ = nullptr;
};

// The shared area has to be set before a test builds its window, and the answerer has to exist
// before anything can open a box. The session is opened last, and a failure to open it fails the
// test here.
void TestRtEditors::init()
{
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    answerer_ = new zor::test::ModalAnswerer;
    QVERIFY(openSession());
}

// The session is closed first, while the area and the answerer still exist. A box that no test had
// asked for fails the test at the comparison below, so a test need not check for stray boxes
// itself. The shared pointer is cleared before the area is deleted, so it does not dangle.
void TestRtEditors::cleanup()
{
    closeSession();
    QCOMPARE(answerer_->unexpected(), 0);
    delete answerer_;
    answerer_ = nullptr;
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
    area_ = nullptr;
}

// Creates the control for the terminal and takes the window from its equipment, the way the
// program gets it. Callers add their responses to the configuration beforehand, so the window
// starts out with them.
RtWindow *TestRtEditors::build(RtConfig *rt)
{
    createControl(rt);
    return static_cast<RtWindow *>(rt->equip()->window());
}

// Section 0 is receive, 1 transmit and 2 mode codes. Making the item current is what loads the
// response into the editors. An index just past the last response reaches the section's add item:
// with one transmit response, select(w, 1, 1) gives the add item.
QTreeWidgetItem *TestRtEditors::select(RtWindow *w, int section, int index)
{
    QTreeWidgetItem *item = w->sectionItem(section)->child(index);
    w->form()->treeWidget->setCurrentItem(item);
    return item;
}

// A word is four hexadecimal digits, so word k begins 4 * k digits from the start: word 1 takes
// four presses of the right key. Going to the head first makes the result independent of where the
// cursor stood.
void TestRtEditors::cursorToWord(RtWindow *w, int k)
{
    HexEditor *he = w->form()->hexEditor;
    he->setCursorAtHead();
    for (int i = 0; i < 4 * k; ++i)
        QTest::keyClick(he, Qt::Key_Right);
}

// Each search starts where the previous match ended, so the lines must follow one another without
// overlapping, though other output may stand between them. An empty result means success;
// otherwise the text names the first line not found and the position searched from.
QString TestRtEditors::inOrder(const QString &out, const QStringList &lines)
{
    int from = 0;
    for (const QString &line : lines) {
        const int at = out.indexOf(line, from);
        if (at < 0)
            return QStringLiteral("no \"%1\" after position %2 in:\n%3").arg(line).arg(from).arg(out);
        from = at + line.size();
    }
    return QString();
}

// ---- flags -----------------------------------------------------------------

void TestRtEditors::flagBoxes_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("inverse");
    struct Box
    {
        const char *name;
        int bit;
        int selector;
        bool inverse;
    };
    // Each row pairs a box with its bit in rt_des and the selector that set_rtdes_val takes for
    // the same bit. Only n_swb_sav_cb is inverse: it is checked while its bit is 0.
    const Box boxes[] = {{"sw_dis_cb", 15, rt_response::SW_DIS, false},
                         {"dbca_cb", 6, rt_response::DBCA, false},
                         {"com_illegal_cb", 17, rt_response::COM_ILLEGAL, false},
                         {"lcmd_dw_cb", 13, rt_response::LCMD_DW, false},
                         {"wrong_ch_cb", 14, rt_response::WRONG_CH, false},
                         {"n_swb_sav_cb", 12, rt_response::SWB_SAV, true},
                         {"wa_cb", 8, rt_response::WA, false}};
    const char *sections[] = {"receive", "transmit", "mode code"};
    for (int s = 0; s < 3; ++s) {
        for (const Box &b : boxes) {
            if (s == 2 && b.bit == 8)
                continue; // no wrap-around for mode codes
            QTest::addRow("%s %s", sections[s], b.name) << s << b.name << b.bit << b.selector << b.inverse;
        }
    }
}

void TestRtEditors::flagBoxes()
{
    QFETCH(int, section);
    QFETCH(QString, box);
    QFETCH(int, bit);
    QFETCH(int, selector);
    QFETCH(bool, inverse);
    // The kKeep bits are set from the start, so a write that rebuilds rt_des instead of changing
    // one bit would lose them and fail the comparisons below. The subaddress responses also carry
    // a count of 2 with two words; the mode-code one has neither.
    RtConfig *rt = addTerminal(5);
    RtResponse *r = section == 2
                        ? addResponse(rt->mc00responsies, 5, true, 0, 2, 0x2800, kKeep)
                        : addResponse(rt->responsies, 5, section == 1, 3, 0, 0x2800, kKeep | 2, {0x1111, 0x2222});
    RtWindow *w = build(rt);
    select(w, section);
    // Selecting alone must write nothing, otherwise the later checks of the modified flag would
    // prove nothing about the click.
    QVERIFY(!rt->is_modified());
    auto *cb = w->findChild<QCheckBox *>(box);
    QVERIFY(cb != nullptr);
    QVERIFY(cb->isEnabled());
    QVERIFY(!cb->isHidden());
    // Bit 12 clear shows n_swb_sav_cb checked.
    QCOMPARE(cb->isChecked(), inverse);

    // The tested bit starts at 0 in every row, so the first click sets it whether the box becomes
    // checked or, for the inverse one, unchecked.
    cb->click();
    QCOMPARE((r->rt_des >> bit) & 1u, 1u);
    QCOMPARE(r->rt_des & kKeep, kKeep);
    QVERIFY(rt->is_modified());
    if (bit == 6 || bit == 13) {
        // Disconnection and the last command word take the count from the
        // command word, and the box cannot be changed.
        QCOMPARE(r->rt_des & 63u, 63u);
        QVERIFY(w->form()->dw_cou_cb->isChecked());
        QVERIFY(!w->form()->dw_cou_cb->isEnabled());
    }

    // The flag is cleared so that only a new write could raise it. The bit is already 1 after the
    // click, and storing 1 again must not count as a modification.
    rt->set_modified(false);
    w->set_rtdes_val(selector, 1);
    QVERIFY(!rt->is_modified()); // the value it holds: nothing changes

    // The second click takes the bit back to 0, which is a real change and marks the configuration
    // modified again.
    cb->click();
    QCOMPARE((r->rt_des >> bit) & 1u, 0u);
    QCOMPARE(r->rt_des & kKeep, kKeep);
    QVERIFY(rt->is_modified());
}

// Walks through the rules in one window, each step starting from the state the step before left.
// The order matters: the boxes are clicked on and off again so that the next rule is seen alone.
void TestRtEditors::enablingRules()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *rx = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63);
    RtResponse *tx = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 63);
    tx->brwarx = true; // a file's oddity: written false with the return
    addResponse(rt->mc00responsies, 5, true, 0, 2, 0x2800, 0);
    RtWindow *w = build(rt);
    Ui_RtWindow *ui = w->form();
    // These are the controls that sw_dis switches off together. dbca_bcstart_cb is among them but
    // has a second condition, handled separately when the others come back.
    const QList<QWidget *> others{ui->dbca_cb,      ui->dbca_bcstart_cb, ui->com_illegal_cb, ui->lcmd_dw_cb,
                                  ui->n_swb_sav_cb, ui->wrong_ch_cb,     ui->wa_cb,          ui->legal_table_gb};

    select(w, 0);
    QVERIFY(!ui->dbca_bcstart_cb->isEnabled());
    // With the status word disabled nothing else applies. sw_dis_cb itself stays enabled, since it
    // is the only way back.
    ui->sw_dis_cb->click();
    for (QWidget *other : others)
        QVERIFY2(!other->isEnabled(), qPrintable(other->objectName()));
    QVERIFY(ui->sw_dis_cb->isEnabled());
    // Everything returns except dbca_bcstart_cb, which also needs dbca to be set, and it is not
    // set yet.
    ui->sw_dis_cb->click();
    for (QWidget *other : others)
        QVERIFY2(other->isEnabled() == (other != ui->dbca_bcstart_cb), qPrintable(other->objectName()));

    // A response that marks the command illegal has no use for a table of legal word counts, so
    // the group is off while the box is checked.
    ui->com_illegal_cb->click();
    QVERIFY(!ui->legal_table_gb->isEnabled());
    ui->com_illegal_cb->click();
    QVERIFY(ui->legal_table_gb->isEnabled());

    // dbca excludes lcmd_dw and wa, and is what makes dbca_bcstart_cb available.
    ui->dbca_cb->click();
    QVERIFY(ui->dbca_bcstart_cb->isEnabled());
    QVERIFY(!ui->lcmd_dw_cb->isEnabled());
    QVERIFY(!ui->wa_cb->isEnabled());
    ui->dbca_bcstart_cb->click();
    // 0xC0 is bit 6 (dbca) together with bit 7 (dbca_bcstart). Clearing dbca must clear both; a
    // bit 7 left behind could not be reached any more, because its box is disabled then.
    QCOMPARE(rx->rt_des & 0xC0u, 0xC0u);
    ui->dbca_cb->click();
    QCOMPARE(rx->rt_des & 0xC0u, 0u);
    QVERIFY(!ui->dbca_bcstart_cb->isChecked());
    QVERIFY(!ui->dbca_bcstart_cb->isEnabled());

    // The return on a receive subaddress takes broadcasts too.
    QVERIFY(!ui->brwarx_cb->isHidden());
    ui->wa_cb->click();
    QVERIFY(ui->brwarx_cb->isChecked());
    QVERIFY(rx->brwarx);
    QCOMPARE(rx->rt_des & 0x100u, 0x100u);
    // lcmd_dw takes the wrap-around off again, and with it the broadcast flag that came with it.
    // The count field goes to 63, the value for a count taken from the command word.
    ui->lcmd_dw_cb->click();
    QVERIFY(!ui->wa_cb->isChecked());
    QCOMPARE(rx->rt_des & 0x100u, 0u);
    QVERIFY(!rx->brwarx);
    QCOMPARE(rx->rt_des & 63u, 63u);
    QVERIFY(!ui->wa_cb->isEnabled());

    // On a transmit subaddress the broadcast box is hidden, so an operator could not correct
    // brwarx there. Setting wa has to write it false, although the response began with true.
    select(w, 1);
    QVERIFY(ui->brwarx_cb->isHidden());
    ui->wa_cb->click();
    QCOMPARE(tx->rt_des & 0x100u, 0x100u);
    QVERIFY(!tx->brwarx);

    // Mode codes have neither wrap-around nor a legal table: the two boxes are hidden and the
    // group is disabled.
    select(w, 2);
    QVERIFY(ui->wa_cb->isHidden());
    QVERIFY(ui->brwarx_cb->isHidden());
    QVERIFY(!ui->legal_table_gb->isEnabled());
}

void TestRtEditors::lcmdDwTakesBrwarxOnlyWithWa_data()
{
    QTest::addColumn<bool>("wa");
    QTest::addColumn<bool>("brwarxAfter");
    QTest::newRow("with wa") << true << false;
    // As a file may hold it: brwarx without wa.  lcmd_dw has no return to
    // take off, so the broadcast flag stays.
    QTest::newRow("without wa") << false << true;
}

void TestRtEditors::lcmdDwTakesBrwarxOnlyWithWa()
{
    QFETCH(bool, wa);
    QFETCH(bool, brwarxAfter);
    RtConfig *rt = addTerminal(5);
    // Both rows start with brwarx set and a count of 63; they differ only in whether the wa bit
    // accompanies it.
    RtResponse *rx = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63 | (wa ? kWa : 0u));
    rx->brwarx = true;
    RtWindow *w = build(rt);
    Ui_RtWindow *ui = w->form();
    select(w, 0);
    QCOMPARE(ui->wa_cb->isChecked(), wa);
    // The combination without wa is shown as it is: selecting the response must not tidy it up.
    QVERIFY(!rt->is_modified());
    ui->lcmd_dw_cb->click();
    QCOMPARE(rx->rt_des & 0x2000u, 0x2000u);
    QCOMPARE(rx->rt_des & kWa, 0u);
    QCOMPARE(rx->brwarx, brwarxAfter);
    QVERIFY(!ui->wa_cb->isChecked());
    QCOMPARE(ui->brwarx_cb->isChecked(), brwarxAfter);

    // With lcmd_dw already set, setting it again changes nothing, the
    // broadcast flag included: the configuration stays unmodified.
    rt->set_modified(false);
    w->lcmd_dw_toggled(true);
    QCOMPARE(rx->brwarx, brwarxAfter);
    QVERIFY(!rt->is_modified());
}

// The slots that print what they were given, as the flag boxes and the
// typed count run them.
void TestRtEditors::diagnosticLinesOfTheSlots()
{
    RtConfig *rt = addTerminal(5);
    // The count starts at 2, so typing 5 is a real change and the slot that stores the count runs.
    addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt);
    Ui_RtWindow *ui = w->form();
    select(w, 1);
    QString out;
    // dw_cou_ne is a composite widget. Typing into its inner line edit produces the edit signals
    // an operator would cause, which setting the value from code would not.
    auto *field = ui->dw_cou_ne->findChild<QLineEdit *>();
    QVERIFY(field != nullptr);
    {
        zor::test::StdoutCapture capture;
        // Selecting all makes the typed digit replace the old count instead of being added to it;
        // Return then finishes the edit, which is when the count is applied.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("5"));
        QTest::keyClick(field, Qt::Key_Return);
        out = capture.text();
    }
    QVERIFY2(out.contains(QLatin1String("set_rtdes_val(DW_COU, 5)\n")), qPrintable(out));
    {
        zor::test::StdoutCapture capture;
        // Each box is clicked twice to get the line for 1 and the line for 0. dbca is clicked on
        // before dbca_bcstart_cb because the latter is disabled without it, and a click on a
        // disabled box does nothing.
        ui->com_illegal_cb->click();
        ui->com_illegal_cb->click();
        ui->sw_dis_cb->click();
        ui->sw_dis_cb->click();
        ui->dbca_cb->click();
        ui->dbca_bcstart_cb->click();
        ui->dbca_cb->click();
        out = capture.text();
    }
    // Only presence is checked here, not order, since the clicks print other lines in between.
    for (const char *line : {"set_rtdes_val(COM_ILLEGAL, 1)\n", "set_rtdes_val(COM_ILLEGAL, 0)\n",
                             "sw_dis_toggled(1)\n", "sw_dis_toggled(0)\n", "RtWindow::dbca_bcstart_toggled TOGGLED\n"})
        QVERIFY2(out.contains(QLatin1String(line)), line);
}

// The line of a written field comes before its response is looked up: also
// when there is none (the add item) or the field is unknown.
void TestRtEditors::fieldLineBeforeTheLookup_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("addItem");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    QTest::newRow("response") << 25 << false << QStringList{QStringLiteral("set_rtdes_val(25, 1)\n")} << QString();
    // The error text is matched only up to "0x", leaving the tag that follows out of the
    // comparison.
    QTest::newRow("add item") << 25 << true
                              << QStringList{QStringLiteral("set_rtdes_val(25, 1)\n"),
                                             QStringLiteral("ERROR: cannot find entry tag 0x")}
                              << QStringLiteral("cannot find entry tag 0x");
    QTest::newRow("unknown field") << 23 << false
                                   << QStringList{QStringLiteral("set_rtdes_val(23, 1)\n"),
                                                  QStringLiteral("ERROR: unknown rt_des bit index 23\n")}
                                   << QStringLiteral("ERROR: unknown rt_des bit index 23\n");
}

void TestRtEditors::fieldLineBeforeTheLookup()
{
    QFETCH(int, selector);
    QFETCH(bool, addItem);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt);
    // The terminal has one transmit response, so child 0 is the response and child 1 the add item.
    select(w, 1, addItem ? 1 : 0);
    // The answer must be queued before set_rtdes_val is called, because the error box may block
    // the call until someone closes it.
    if (!error.isEmpty())
        answerer_->answerNext(QMessageBox::Ok);
    QString out;
    {
        zor::test::StdoutCapture capture;
        w->set_rtdes_val(selector, 1);
        out = capture.text();
    }
    const QString why = inOrder(out, lines);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    if (error.isEmpty()) {
        QCOMPARE(answerer_->records().size(), 0);
        // Selector 25 writes bit 6, so the count of 2 becomes 0x40 | 2 = 0x42, and the count
        // itself is kept.
        QCOMPARE(r->rt_des, 0x42u);
    } else {
        // Polled, so that a box which appears only when the event loop runs is still seen.
        // Whatever the reason for the error, the response must be left as it was, with rt_des
        // still 2.
        QTRY_COMPARE(answerer_->records().size(), 1);
        QCOMPARE(answerer_->records().at(0).title, QStringLiteral("Error"));
        QVERIFY2(answerer_->records().at(0).text.startsWith(error), qPrintable(answerer_->records().at(0).text));
        QCOMPARE(r->rt_des, 2u);
    }
}

// A typed count: the word editors are put on the first word before the
// count is stored.
void TestRtEditors::typedCountLinesInOrder()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt);
    select(w, 1);
    auto *field = w->form()->dw_cou_ne->findChild<QLineEdit *>();
    QVERIFY(field != nullptr);
    QString out;
    {
        zor::test::StdoutCapture capture;
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("3"));
        QTest::keyClick(field, Qt::Key_Return);
        out = capture.text();
    }
    // The expected course for a change from 2 to 3 words: the sizes are reported, the vector grows
    // and the new word, index 2, is reset, the editors load the first word (0x1111), and only then
    // is the count written. Moving the store earlier would change this order and fail here.
    const QString why = inOrder(out, {QStringLiteral("dw_cou_edFin:\nold size = 2\nnew size = 3\n"),
                                      QStringLiteral("response->datawords resized to 3 elements\nreseted word N2\n"),
                                      QStringLiteral("DATA: 0x1111\n"), QStringLiteral("set_rtdes_val(26, 3)\n"),
                                      QStringLiteral("set_rtdes_val(DW_COU, 3)\n")});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(r->rt_des & 63u, 3u);
    QCOMPARE(w->form()->wnr_lb->text(), QStringLiteral("N 0"));
}

void TestRtEditors::selectors()
{
    // set_rtdes_val and get_rtdes_val are called directly, with a known selector, an unknown one
    // and no response selected.
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 0);
    RtWindow *w = build(rt);
    select(w, 0);
    // The plain number 8 is accepted as a selector and sets bit 8, giving 0x100; reading back
    // through rt_response::WA below shows that both reach the same bit.
    w->set_rtdes_val(8, 1);
    QCOMPARE(r->rt_des, 0x100u);
    QVERIFY(rt->is_modified());
    rt->set_modified(false);

    // An unknown selector shows an error box and leaves both the response and the modified flag
    // alone. Reading it also shows a box and returns -1, a value no stored flag can have.
    answerer_->answerNext(QMessageBox::Ok);
    w->set_rtdes_val(23, 1);
    QCOMPARE(r->rt_des, 0x100u);
    QVERIFY(!rt->is_modified());
    answerer_->answerNext(QMessageBox::Ok);
    QCOMPARE(w->get_rtdes_val(23), -1);
    QCOMPARE(w->get_rtdes_val(rt_response::WA), 1);
    QCOMPARE(answerer_->records().size(), 2);
    QCOMPARE(answerer_->records().at(0).title, QStringLiteral("Error"));
    // The two texts differ by the final line break: the setter's has one, the getter's does not.
    QCOMPARE(answerer_->records().at(0).text, QStringLiteral("ERROR: unknown rt_des bit index 23\n"));
    QCOMPARE(answerer_->records().at(1).text, QStringLiteral("ERROR: unknown rt_des bit index 23"));
    QCOMPARE(answerer_->records().at(0).parent.data(), static_cast<QWidget *>(w));

    // A section selected: nothing to write, no box.
    w->form()->treeWidget->setCurrentItem(w->sectionItem(0));
    w->set_rtdes_val(rt_response::WA, 0);
    QCOMPARE(r->rt_des, 0x100u);
    // Here -1 means that there is no response to read. Unlike an unknown selector it is silent, so
    // the number of boxes stays at two.
    QCOMPARE(w->get_rtdes_val(rt_response::WA), -1);
    QCOMPARE(answerer_->records().size(), 2);
}

// ---- status word -----------------------------------------------------------

void TestRtEditors::statusWordTyped()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 0);
    // Bit 16 is the sync of a status word; the lower 16 bits are the word itself. editSW shows
    // only those, hence 0x2800 below.
    r->statusword.co_da = 0x00012800;
    RtWindow *w = build(rt);
    select(w, 1);
    HexWordEdit *sw = w->form()->editSW;
    QCOMPARE(sw->value(), 0x2800);
    sw->selectAll();
    QTest::keyClicks(sw, QStringLiteral("001f"));
    // Typing "001f" replaces the lower 16 bits and must leave bit 16 alone: 0x00012800 becomes
    // 0x0001001F. The coding editor shows the same stored value at once.
    QCOMPARE(r->statusword.co_da, 0x0001001Fu);
    QVERIFY(rt->is_modified());
    QCOMPARE(w->form()->codDataEdit->value(), 0x0001001Fu);
}

// The dialog is opened twice: once cancelled after an edit, which must store nothing, and once
// accepted.
void TestRtEditors::statusWordDialog()
{
    RtConfig *rt = addTerminal(5);
    // 0x2801 is address 5 in the top five bits (5 * 0x800 = 0x2800) with the terminal flag in bit
    // 0, so each field editor has a value other than zero to show.
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2801, 0);
    RtWindow *w = build(rt);
    select(w, 1);

    QString hexText;
    QString binText;
    int address = -1;
    bool terminalFlag = false;
    // The lambda runs while the dialog is open. What it reads is copied into locals and compared
    // after the click, because a failed check inside the lambda would leave only the lambda and
    // not the test.
    answerer_->answerNextWith([&](QWidget *modal) {
        auto *d = qobject_cast<DlgEditSW *>(modal);
        QVERIFY(d != nullptr);
        hexText = d->form()->hexWordEdit->text();
        binText = d->form()->hexWordEdit_2->text();
        address = d->form()->statWordEdit->findChild<Num5BitEdit *>(QStringLiteral("rtAddressEdit"))->value();
        terminalFlag = d->form()->statWordEdit->findChild<QCheckBox *>(QStringLiteral("terminalChBox"))->isChecked();
        // An edit the operator then cancels.
        d->form()->statWordEdit->findChild<QCheckBox *>(QStringLiteral("busyChBox"))->click();
        d->reject();
    });
    w->form()->btnEditSW->click();
    QCOMPARE(hexText, QStringLiteral("2801"));
    QCOMPARE(binText, QStringLiteral("0010100000000001"));
    QCOMPARE(address, 5);
    QVERIFY(terminalFlag);
    QCOMPARE(r->statusword.co_da, 0x00012801u);
    QVERIFY(!rt->is_modified());
    QCOMPARE(answerer_->records().at(0).title, QStringLiteral("Ответное слово"));

    // A field edit reaches the two other editors; accepted, it is stored.
    answerer_->answerNextWith([&](QWidget *modal) {
        auto *d = qobject_cast<DlgEditSW *>(modal);
        d->form()->statWordEdit->findChild<QCheckBox *>(QStringLiteral("busyChBox"))->click();
        hexText = d->form()->hexWordEdit->text();
        binText = d->form()->hexWordEdit_2->text();
        d->accept();
    });
    w->form()->btnEditSW->click();
    // The busy flag is bit 3, so 0x2801 becomes 0x2809 in both the hexadecimal and the binary
    // editor. The stored word gets the same lower half and keeps its sync bit: 0x00012809.
    QCOMPARE(hexText, QStringLiteral("2809"));
    QCOMPARE(binText, QStringLiteral("0010100000001001"));
    QCOMPARE(r->statusword.co_da, 0x00012809u);
    QCOMPARE(w->form()->editSW->value(), 0x2809);
    QVERIFY(rt->is_modified());
    QVERIFY(w->statusWordEditing());
}

// ---- data words ------------------------------------------------------------

void TestRtEditors::wordChecks_data()
{
    // coDa and wgPw are the two halves of the word under test. Each failing row departs from the
    // passing one in a single respect, so a failure points to one rule.
    QTest::addColumn<bool>("statusWord");
    QTest::addColumn<uint>("coDa");
    QTest::addColumn<uint>("wgPw");
    QTest::addColumn<bool>("passes");
    // The terminal's minimum pause is 16 ticks (min_silence 8), the timeout
    // 14 us (gap at most 56).
    QTest::newRow("sw ok") << true << 0x12800u << 0x00080001u << true;
    // Bit 16 must be set in a status word and clear in a data word; the bits above it describe
    // injected errors and must be 0 in both.
    QTest::newRow("sw data sync") << true << 0x02800u << 0x00080001u << false;
    QTest::newRow("sw error type") << true << 0x32800u << 0x00080001u << false;
    QTest::newRow("sw error length") << true << 0x4012800u << 0x00080001u << false;
    // The gap stands in the upper 16 bits of the control word. 0x0007 is one below the least
    // allowed 8, 0x0038 is 56 and just passes, 0x0039 is 57 and fails.
    QTest::newRow("sw gap below") << true << 0x12800u << 0x00070001u << false;
    QTest::newRow("sw gap at most") << true << 0x12800u << 0x00380001u << true;
    QTest::newRow("sw gap above") << true << 0x12800u << 0x00390001u << false;
    // Bit 5 marks a counted word. It must be clear in the status word and set in a data word,
    // which is why 0x21 passes for data and 0x80021 fails here.
    QTest::newRow("sw counted") << true << 0x12800u << 0x00080021u << false;
    QTest::newRow("sw no word") << true << 0x12800u << 0x00080000u << false;
    QTest::newRow("sw gap_lim") << true << 0x12800u << 0x00080041u << false;
    QTest::newRow("dw ok") << false << 0x1234u << 0x21u << true;
    QTest::newRow("dw status sync") << false << 0x11234u << 0x21u << false;
    QTest::newRow("dw error type") << false << 0x21234u << 0x21u << false;
    // A data word follows the one before it without a gap, so even a gap of 1 fails.
    QTest::newRow("dw gap") << false << 0x1234u << 0x10021u << false;
    QTest::newRow("dw not counted") << false << 0x1234u << 0x1u << false;
    QTest::newRow("dw gap_lim") << false << 0x1234u << 0x61u << false;
    QTest::newRow("dw bus b") << false << 0x1234u << 0x23u << false;
}

void TestRtEditors::wordChecks()
{
    QFETCH(bool, statusWord);
    QFETCH(uint, coDa);
    QFETCH(uint, wgPw);
    QFETCH(bool, passes);
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x0001, 0x0002});
    // The word is altered before the window is built, so its first showing already has to colour
    // it by the checks.
    if (statusWord) {
        r->statusword.co_da = coDa;
        r->statusword.wg_pw = wgPw;
    } else {
        r->datawords[1].co_da = coDa;
        r->datawords[1].wg_pw = wgPw;
    }
    RtWindow *w = build(rt);
    const RtWindow::CodData cd{coDa};
    const RtWindow::WgPw pw{wgPw};
    // The checks are called directly before anything is selected: the result depends on the two
    // values and the terminal, not on the current item.
    QCOMPARE(w->test_c9s(statusWord, &cd) && w->test_c9s(statusWord, &pw), passes);
    select(w, 1);
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    if (statusWord) {
        // The status word's result shows in the colour of its line edit. The rest of the test
        // concerns the hexadecimal editor, which holds only data words.
        QCOMPARE(w->form()->editSW->styleSheet(), passes ? QStringLiteral("QLineEdit#editSW{color:blue}")
                                                         : QStringLiteral("QLineEdit#editSW{color:red}"));
        return;
    }
    HexEditor *he = w->form()->hexEditor;
    // On selection a failing word is already red. Word 0 is valid in every row, so a red word 0
    // would mean that the colour had been put on the wrong word.
    QCOMPARE(he->wordColor(1) == red, !passes);
    QVERIFY(he->wordColor(0) != red);
    // A field edit paints the word by the checks.
    cursorToWord(w, 1);
    QCOMPARE(w->form()->wnr_lb->text(), QStringLiteral("N 1"));
    QCOMPARE(w->form()->lbWord->text(), QStringLiteral("Слово данных"));
    QCOMPARE(w->form()->codDataEdit->value(), coDa);
    // The signal is sent with the value the word already holds. That runs the edit slot, which
    // checks and paints the word again, while the stored value stays the same even when it fails
    // the checks.
    emit w->form()->codDataEdit->valueChanged(coDa);
    QCOMPARE(he->wordColor(1), passes ? blue : red);
    QCOMPARE(r->datawords[1].co_da, coDa);
}

// An edit of a word's coding or transmission-control word: the edited word
// is checked first, then the other; a line says which failed (the second with
// its value) or that both passed.  Each check runs once: a failing word's
// fields are printed once, and the word is painted by that one result.
void TestRtEditors::wordEditLines_data()
{
    QTest::addColumn<bool>("statusWord");
    QTest::addColumn<bool>("codData"); // the coding word edited, else the control word
    QTest::addColumn<uint>("coDa");
    QTest::addColumn<uint>("wgPw");
    QTest::addColumn<uint>("typed");
    QTest::addColumn<bool>("passes");
    // Every text in "lines" must appear exactly once and in the given order; none in "absent" may
    // appear. The second list shows that the checks stopped where they should and that no result
    // was printed twice.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("absent");
    // Beginnings of the closing line that is printed when both checks have passed; the failing
    // rows list them as absent.
    const QString wgPwOk = QStringLiteral("test_sw_c9s(&wg_pw_tmp) OK");
    const QString dwOk = QStringLiteral("test_dw_c9s(&wg_pw_tmp) OK");
    // The terminal's minimum pause is 16 ticks (min_silence 8), the timeout
    // 14 us (gap at most 56).
    QTest::newRow("sw control word, both pass")
        << true << false << 0x12800u << 0x80001u << 0x00090000u << true
        << QStringList{QStringLiteral("wgPwChanged 90000\n"), QStringLiteral("wg_pw_s().i = 0x90001\n"),
                       QStringLiteral("test_sw_c9s(&cod_data_tmp) OK on 0x12800\n"
                                      "test_sw_c9s(&wg_pw_tmp) OK on 0x90001\n")}
        << QStringList{QStringLiteral("FAILED")};
    // The edited control word fails with a gap of 7, so the coding word is not checked and its
    // name must not appear in the output.
    QTest::newRow("sw control word fails")
        << true << false << 0x12800u << 0x80001u << 0x00070001u << false
        << QStringList{QStringLiteral("wg_pw_s().i = 0x70001\n"), QStringLiteral("wg_pw.b.gap = 7(7)\n"),
                       QStringLiteral("min_silence / 4 = 2.00, resp_tout = 14\n"),
                       QStringLiteral("test_sw_c9s(&wg_pw_tmp) FAILED\n")}
        << QStringList{QStringLiteral("cod_data_tmp"), wgPwOk};
    // The typed control word is valid, so the check goes on to the coding word. 0x02800 lacks the
    // status sync, and the line gives this value because it is not the word that was edited.
    QTest::newRow("sw coding word fails after a control-word edit")
        << true << false << 0x02800u << 0x80001u << 0x00080001u << false
        << QStringList{QStringLiteral("wg_pw_s().i = 0x80001\n"), QStringLiteral("cod_data.b.c_d = 0\n"),
                       QStringLiteral("test_sw_c9s(&cod_data_tmp) FAILED on 0x2800\n")}
        << QStringList{QStringLiteral("wg_pw_tmp) FAILED"), wgPwOk};
    // The other way round: the typed coding word passes, and the stored control word, with a gap
    // of 7, fails and is printed with its value.
    QTest::newRow("sw control word fails after a coding-word edit")
        << true << true << 0x12800u << 0x70001u << 0x12801u << false
        << QStringList{QStringLiteral("wg_pw.b.word_pause = 1\n"), QStringLiteral("wg_pw.b.gap = 7(7)\n"),
                       QStringLiteral("min_silence / 4 = 2.00, resp_tout = 14\n"),
                       QStringLiteral("test_sw_c9s(&wg_pw_tmp) FAILED on 0x70001\n")}
        << QStringList{QStringLiteral("cd_tmp"), QStringLiteral("cod_data.b"), wgPwOk};
    QTest::newRow("sw coding word fails")
        << true << true << 0x12800u << 0x80001u << 0x02801u << false
        << QStringList{QStringLiteral("cod_data.b.c_d = 0\n"), QStringLiteral("cod_data.b.et = 0\n"),
                       QStringLiteral("cod_data.b.el = 0\n"), QStringLiteral("test_sw_c9s(&cd_tmp) FAILED\n")}
        << QStringList{QStringLiteral("wg_pw"), wgPwOk};
    QTest::newRow("sw coding word, both pass")
        << true << true << 0x12800u << 0x80001u << 0x12801u << true
        << QStringList{QStringLiteral("test_sw_c9s(&cod_data_tmp) OK on 0x12801\n"
                                      "test_sw_c9s(&wg_pw_tmp) OK on 0x80001\n")}
        << QStringList{QStringLiteral("FAILED"), QStringLiteral("cod_data.b"), QStringLiteral("wg_pw.b")};
    // Typed as 0x20, the control word becomes 0x21, since bit 0 is always set before the word is
    // checked and stored.
    QTest::newRow("dw control word, both pass")
        << false << false << 0x1234u << 0x21u << 0x20u << true
        << QStringList{QStringLiteral("wgPwChanged 20\n"), QStringLiteral("wg_pw_s().i = 0x21\n"),
                       QStringLiteral("test_dw_c9s(&cod_data_tmp) OK on 0x1234\n"
                                      "test_dw_c9s(&wg_pw_tmp) OK on 0x21\n")}
        << QStringList{QStringLiteral("FAILED")};
    QTest::newRow("dw control word fails")
        << false << false << 0x1234u << 0x21u << 0x10021u << false
        << QStringList{QStringLiteral("wg_pw_s().i = 0x10021\n"), QStringLiteral("wg_pw.b.gap = 1\n"),
                       QStringLiteral("test_dw_c9s(&wg_pw_tmp) FAILED\n")}
        << QStringList{QStringLiteral("cod_data_tmp"), dwOk};
    QTest::newRow("dw coding word fails after a control-word edit")
        << false << false << 0x21234u << 0x21u << 0x21u << false
        << QStringList{QStringLiteral("wg_pw_s().i = 0x21\n"), QStringLiteral("cod_data.b.et = 1\n"),
                       QStringLiteral("test_dw_c9s(&cod_data_tmp) FAILED on 0x21234\n")}
        << QStringList{QStringLiteral("wg_pw_tmp) FAILED"), dwOk};
    QTest::newRow("dw control word fails after a coding-word edit")
        << false << true << 0x1234u << 0x10021u << 0x1235u << false
        << QStringList{QStringLiteral("wg_pw.b.gap = 1\n"),
                       QStringLiteral("test_dw_c9s(&wg_pw_tmp) FAILED on 0x10021\n")}
        << QStringList{QStringLiteral("cd_tmp"), dwOk};
    // Both words are bad here: 0x31235 has the status sync and an error type, and 0x10021 has a
    // gap. Only the first failure is reported, because the edited word is checked first and ends
    // the run.
    QTest::newRow("dw coding word fails")
        << false << true << 0x1234u << 0x10021u << 0x31235u << false
        << QStringList{QStringLiteral("cod_data.b.c_d = 1\n"), QStringLiteral("test_dw_c9s(&cd_tmp) FAILED\n")}
        << QStringList{QStringLiteral("wg_pw_tmp"), dwOk};
    QTest::newRow("dw coding word, both pass") << false << true << 0x1234u << 0x21u << 0x1235u << true
                                               << QStringList{QStringLiteral("test_dw_c9s(&cod_data_tmp) OK on 0x1235\n"
                                                                             "test_dw_c9s(&wg_pw_tmp) OK on 0x21\n")}
                                               << QStringList{QStringLiteral("FAILED")};
}

void TestRtEditors::wordEditLines()
{
    QFETCH(bool, statusWord);
    QFETCH(bool, codData);
    QFETCH(uint, coDa);
    QFETCH(uint, wgPw);
    QFETCH(uint, typed);
    QFETCH(bool, passes);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x0001, 0x0002});
    // The reference lets the checks after the edit read the stored word whichever kind it is. It
    // stays valid because nothing in this test resizes the vector of data words.
    zor::device::wgword &word = statusWord ? r->statusword : r->datawords[1];
    word.co_da = coDa;
    word.wg_pw = wgPw;
    RtWindow *w = build(rt);
    select(w, 1);
    // A selection starts with the status word in the editors; they turn to a data word only when
    // the cursor is moved to one.
    if (!statusWord)
        cursorToWord(w, 1);
    QCOMPARE(w->statusWordEditing(), statusWord);
    QString out;
    {
        // The capture covers the edit alone, so the lines printed while building and selecting
        // cannot be counted as second occurrences.
        zor::test::StdoutCapture capture;
        if (codData)
            emit w->form()->codDataEdit->valueChanged(typed);
        else
            emit w->form()->wgPwEdit->valueChanged(typed);
        out = capture.text();
    }
    const QString why = inOrder(out, lines);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (const QString &line : lines)
        QVERIFY2(out.count(line) == 1,
                 qPrintable(QStringLiteral("%1 times \"%2\" in:\n%3").arg(out.count(line)).arg(line, out)));
    for (const QString &line : absent)
        QVERIFY2(!out.contains(line), qPrintable(line + QStringLiteral(" in:\n") + out));
    // The word is stored even when it fails; the failure only colours it. A control word is stored
    // with bit 0 set, a coding word exactly as typed.
    QCOMPARE(codData ? word.co_da : word.wg_pw, codData ? typed : typed | 1u);
    if (statusWord)
        QCOMPARE(w->form()->editSW->styleSheet(), passes ? QStringLiteral("QLineEdit#editSW{color:blue}")
                                                         : QStringLiteral("QLineEdit#editSW{color:red}"));
    else
        QCOMPARE(w->form()->hexEditor->wordColor(1), passes ? QColor(Qt::blue) : QColor(Qt::red));
}

// Resetting a data word keeps its 16 data bits and removes everything else that departs from a
// normal word. Word 1 is given an error type, a gap and a missing count mark, so each has to be
// put right.
void TestRtEditors::resetDataWord()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x0001, 0x0002});
    r->datawords[1].co_da = 0x00041234; // error type 2
    r->datawords[1].wg_pw = 0x00050001; // a gap, not counted
    RtWindow *w = build(rt);
    select(w, 1);
    QCOMPARE(w->form()->hexEditor->wordColor(1), QColor(Qt::red));
    cursorToWord(w, 1);
    QVERIFY(w->form()->btnResetCode->isEnabled());
    QString out;
    {
        zor::test::StdoutCapture capture;
        w->form()->btnResetCode->click();
        out = capture.text();
    }
    // The address line is the status word's.
    QVERIFY2(!out.contains(QLatin1String("rtc->rtNumber")), qPrintable(out));
    // 0x00041234 loses its error bits and keeps 0x1234. The control word becomes 0x21: the word is
    // present, counted and has no gap.
    QCOMPARE(r->datawords[1].co_da, 0x1234u);
    QCOMPARE(r->datawords[1].wg_pw, 0x21u);
    // The editors show the stored words.
    QCOMPARE(w->form()->codDataEdit->value(), 0x1234u);
    QCOMPARE(w->form()->wgPwEdit->value(), 0x21u);
    QCOMPARE(w->form()->hexEditor->wordColor(1), QColor(Qt::blue));
    QVERIFY(rt->is_modified());
    // The button works on the word at the cursor only; its neighbour must stay as it was.
    QCOMPARE(r->datawords[0].co_da, 0x0001u);
}

void TestRtEditors::resetStatusWord_data()
{
    QTest::addColumn<uint>("respPause");
    QTest::addColumn<uint>("wgPw");
    QTest::addColumn<bool>("blue");
    // The stored gap is the response pause less 8 ticks: 24 - 8 = 16, which is 0x0010 in the upper
    // half of the control word.
    QTest::newRow("pause 24") << 24u << 0x00100001u << true;
    // A gap of 292 ticks is beyond four times the 14 us timeout.
    QTest::newRow("pause 300") << 300u << 0x01240001u << false;
}

void TestRtEditors::resetStatusWord()
{
    QFETCH(uint, respPause);
    QFETCH(uint, wgPw);
    QFETCH(bool, blue);
    RtConfig *rt = addTerminal(5);
    // Set before the window is built, so the reset takes the gap from this pause and not from the
    // terminal's default.
    rt->resp_pause = respPause;
    // 0x3C07 holds address 7, not the terminal's 5, along with several flag bits. After the reset
    // only the right address may remain, which is 0x2800.
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x3C07, 0);
    r->statusword.co_da = 0x00013C07;
    r->statusword.wg_pw = 0x00090023;
    RtWindow *w = build(rt);
    select(w, 1);
    QVERIFY(w->statusWordEditing());
    QCOMPARE(w->form()->codDataEdit->value(), 0x00013C07u);
    QString out;
    {
        zor::test::StdoutCapture capture;
        w->form()->btnResetCode->click();
        out = capture.text();
    }
    // The address in place, printed before the coding bit (bit 16) is set.
    QVERIFY2(out.contains(QLatin1String("rtc->rtNumber = 5, sw = 2800\n")), qPrintable(out));
    // The status word is made anew, with address 5, no flags and the sync bit. The counted mark
    // and bit 1 of the old control word 0x00090023 go too.
    QCOMPARE(r->statusword.co_da, 0x12800u);
    QCOMPARE(r->statusword.wg_pw, wgPw);
    QCOMPARE(w->form()->codDataEdit->value(), 0x12800u);
    QCOMPARE(w->form()->wgPwEdit->value(), wgPw);
    QCOMPARE(w->form()->editSW->value(), 0x2800);
    // A reset word is still checked. With a pause of 300 the gap exceeds what the timeout allows,
    // and the word stays red.
    QCOMPARE(w->form()->editSW->styleSheet(),
             blue ? QStringLiteral("QLineEdit#editSW{color:blue}") : QStringLiteral("QLineEdit#editSW{color:red}"));
    QVERIFY(rt->is_modified());
}

// ---- counts ----------------------------------------------------------------

void TestRtEditors::countsPerSection_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("tx");
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("des");
    QTest::addColumn<int>("count");
    // The expected number is how many words the terminal itself sends when the count comes from
    // the command word: none on receive, 32 on transmit, one or none for a mode code. dbca brings
    // it down to 0 and lcmd_dw to 1, whatever the direction would give.
    QTest::newRow("receive") << 0 << false << 0 << 3u << 0;
    QTest::newRow("transmit") << 1 << true << 0 << 3u << 32;
    QTest::newRow("mode 18 transmit") << 2 << true << 18 << 0u << 1;
    QTest::newRow("mode 17 receive") << 2 << false << 17 << 0u << 0;
    QTest::newRow("mode 2 transmit") << 2 << true << 2 << 0u << 0;
    QTest::newRow("transmit dbca") << 1 << true << 0 << (63u | 0x40u) << 0;
    QTest::newRow("transmit lcmd_dw") << 1 << true << 0 << (63u | 0x2000u) << 1;
}

void TestRtEditors::countsPerSection()
{
    QFETCH(int, section);
    QFETCH(bool, tx);
    QFETCH(int, code);
    QFETCH(uint, des);
    QFETCH(int, count);
    RtConfig *rt = addTerminal(5);
    // The subaddress responses get three words, a number that fits no expected count, so the
    // vector has to shrink to 0 or grow to 32. The mode-code ones start with none.
    RtResponse *r = section == 2 ? addResponse(rt->mc00responsies, 5, tx, 0, unsigned(code), 0x2800, des)
                                 : addResponse(rt->responsies, 5, tx, 3, 0, 0x2800, des, {0x0A0A, 0x0B0B, 0x0C0C});
    RtWindow *w = build(rt);
    QTreeWidgetItem *item = select(w, section);
    QCOMPARE(w->defaultWordCount(item), count);
    Ui_RtWindow *ui = w->form();
    // 0x2040 is bit 13 (lcmd_dw) together with bit 6 (dbca). With either set the box is fixed, so
    // the test ends after checking what is shown.
    const bool forced = (des & 0x2040u) != 0;
    QCOMPARE(ui->dw_cou_cb->isEnabled(), !forced);
    if (forced) {
        QVERIFY(ui->dw_cou_cb->isChecked());
        QCOMPARE(ui->dw_cou_ne->value(), count);
        return;
    }
    QVERIFY(w->statusWordEditing());
    // Checking the box stores 63 in rt_des, while the number field shows the resulting default
    // count and cannot be edited.
    ui->dw_cou_cb->click();
    QCOMPARE(r->rt_des & 63u, 63u);
    QCOMPARE(ui->dw_cou_ne->value(), count);
    QVERIFY(!ui->dw_cou_ne->isEnabled());
    // The words made again, the editors start at the first one, when there
    // is one, and stay off until a word is clicked.
    QCOMPARE(w->statusWordEditing(), count == 0);
    QCOMPARE(ui->lbWord->text(), count > 0 ? QStringLiteral("Слово данных") : QStringLiteral("Ответное слово"));
    QVERIFY(!ui->codDataEdit->isEnabled());
    QVERIFY(!ui->wgPwEdit->isEnabled());
    // The stored words and the buffer behind the hexadecimal editor must have the same length, or
    // the editor would show words that the response does not hold.
    QCOMPARE(int(r->datawords.size()), count);
    QCOMPARE(w->wordBuffer(item)->size(), count);
    if (count > 0) {
        // Words that were there keep their values, and added ones start at 0 with the control word
        // 0x21. Mode code 18 had no word, so its only one is new.
        QCOMPARE(r->datawords[0].co_da, section == 2 ? 0u : 0x0A0Au);
        QCOMPARE(r->datawords.back().wg_pw, 0x21u);
    }
    QVERIFY(rt->is_modified());
    // Unchecking puts the number shown into the count field, so the response keeps the same number
    // of words, now as an explicit count.
    ui->dw_cou_cb->click();
    QCOMPARE(r->rt_des & 63u, uint(count));
    QVERIFY(ui->dw_cou_ne->isEnabled());
}

void TestRtEditors::typedCount()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt);
    QTreeWidgetItem *item = select(w, 1);
    Num5BitEdit *ne = w->form()->dw_cou_ne;
    QCOMPARE(ne->value(), 2);
    auto *field = ne->findChild<QLineEdit *>();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(r->rt_des & 63u, 5u);
    QCOMPARE(r->datawords.size(), size_t(5));
    QCOMPARE(w->wordBuffer(item)->size(), 5);
    // Growing from 2 to 5 keeps the two old words; the added ones are 0 with the control word of a
    // normal data word.
    QCOMPARE(r->datawords[1].co_da, 0x2222u);
    QCOMPARE(r->datawords[4].co_da, 0u);
    QCOMPARE(r->datawords[4].wg_pw, 0x21u);
    // Leaving the field again without typing changes nothing.
    rt->set_modified(false);
    emit ne->editingFinished();
    QVERIFY(!rt->is_modified());
    QCOMPARE(r->datawords.size(), size_t(5));
}

// A file's response may hold a count other than its number of words:
// typing the number of words applies it.
void TestRtEditors::typedCountOfAFileResponse()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {1, 2, 3, 4, 5});
    RtWindow *w = build(rt);
    select(w, 1);
    Num5BitEdit *ne = w->form()->dw_cou_ne;
    QCOMPARE(ne->value(), 2);
    auto *field = ne->findChild<QLineEdit *>();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(r->rt_des & 63u, 5u);
    QCOMPARE(r->datawords.size(), size_t(5));
    QCOMPARE(r->datawords[4].co_da, 5u);
    // The edit was applied: the flag is clear.
    rt->set_modified(false);
    // setValue is not an operator's edit, so finishing after it must not apply the 3. Had the mark
    // left by typing remained set, the count would drop from 5 to 3 here.
    ne->setValue(3);
    emit ne->editingFinished();
    QCOMPARE(r->rt_des & 63u, 5u);
    QVERIFY(!rt->is_modified());
}

// ---- legal table -----------------------------------------------------------

void TestRtEditors::legalChoices_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<uint>("th");
    QTest::addColumn<uint>("bh");
    QTest::addColumn<bool>("present");
    // th names the kind of rule and bh holds its operand. Kind 1 is an exact count, so bh is
    // simply 7.
    QTest::newRow("exactly 7") << "exactly 7" << 1u << 7u << true;
    // Kind 4 is a range, with the lower bound in the upper half of bh and the upper bound in the
    // lower: 1 and 32 give 0x10020. This range allows every count, so the table is stored but bit
    // 16 of rt_des, which says that a table applies, stays clear.
    QTest::newRow("from 1 to 32") << "from 1 32" << 4u << 0x10020u << false;
    QTest::newRow("from 2 to 32") << "from 2 32" << 4u << 0x20020u << true;
    QTest::newRow("from 3 to 5") << "from 3 5" << 4u << 0x30005u << true;
    QTest::newRow("any") << "any" << 0u << 32u << false;
    QTest::newRow("given, pad untouched") << "given" << 5u << 0u << false;
    // Kind 5 is a mask of forbidden counts, where bit i stands for count i + 1. Allowing 1 and 32
    // leaves bits 0 and 31 clear and the rest set: 0x7FFFFFFE. With all allowed the mask is 0 and
    // bit 16 stays clear.
    QTest::newRow("pad 1 and 32") << "pad 1 32" << 5u << 0x7FFFFFFEu << true;
    QTest::newRow("pad all") << "pad all" << 5u << 0u << false;
    QTest::newRow("pad none") << "pad none" << 5u << 0xFFFFFFFFu << true;
    QTest::newRow("pad cancel") << "pad cancel" << 5u << 0u << false;
}

void TestRtEditors::legalChoices()
{
    QFETCH(QString, action);
    QFETCH(uint, th);
    QFETCH(uint, bh);
    QFETCH(bool, present);
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63);
    if (action == QLatin1String("any"))
        r->legal_table.set_value(1, 4); // something to undo
    RtWindow *w = build(rt);
    select(w, 0);
    Ui_RtWindow *ui = w->form();
    const QStringList words = action.split(' ');
    if (words[0] == QLatin1String("exactly")) {
        // The text is set before the button is clicked, so the click already finds the count to
        // store. For a range the button comes first and the bounds follow; setText does not emit
        // editingFinished, so the signal is sent by hand.
        ui->le_WC_exactly->setText(words[1]);
        ui->rb_WC_exactly->click();
    } else if (words[0] == QLatin1String("from")) {
        ui->rb_WC_from->click();
        ui->le_WC_from->setText(words[1]);
        ui->le_WC_to->setText(words[2]);
        emit ui->le_WC_to->editingFinished();
    } else if (words[0] == QLatin1String("any")) {
        ui->rb_WC_any->click();
    } else {
        ui->rb_WC_given->click();
        QVERIFY(ui->bt_WC_set->isEnabled());
    }
    if (words[0] == QLatin1String("pad")) {
        ui->bt_WC_set->click();
        BigNumPad *pad = w->numPad();
        QVERIFY(pad->isVisible());
        QButtonGroup *buttons = pad->buttons();
        for (int i = 0; i < 32; ++i)
            QVERIFY(buttons->button(i)->isChecked()); // all allowed to begin with
        // Taken by reference, so the check after the cancel reads the window's present set. Button
        // 4 was unchecked on the pad, yet its flag must still be true.
        const std::bitset<32> &flags = w->allowedCounts();
        if (words[1] == QLatin1String("cancel")) {
            buttons->button(4)->click();
            pad->cancelButton()->click();
            QVERIFY(flags[4]);
        } else {
            for (int i = 0; i < 32; ++i) {
                // Button i stands for count i + 1, so counts 1 and 32 are buttons 0 and 31.
                const bool allowed = words[1] == QLatin1String("all")
                                     || (words[1] == QLatin1String("1") && (i == 0 || i == 31));
                // A click toggles, so only the buttons that differ from the wanted state are
                // clicked.
                if (buttons->button(i)->isChecked() != allowed)
                    buttons->button(i)->click();
            }
            pad->applyButton()->click();
        }
        QVERIFY(!pad->isVisible());
    }
    QCOMPARE(r->legal_table.th, th);
    QCOMPARE(r->legal_table.bh, bh);
    QCOMPARE((r->rt_des >> 16) & 1u, present ? 1u : 0u);
    // Choosing a table must not disturb the count field, which shares rt_des with bit 16.
    QCOMPARE(r->rt_des & 63u, 63u);
}

void TestRtEditors::padShowsStoredSet()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63 | (1u << 16));
    // Only bit 0 of the mask is clear, so only count 1 is allowed, and the pad has to open with
    // button 0 alone checked.
    r->legal_table.set_value(5, 0xFFFFFFFEu);
    RtWindow *w = build(rt);
    select(w, 0);
    QVERIFY(w->form()->rb_WC_given->isChecked());
    w->form()->bt_WC_set->click();
    QButtonGroup *buttons = w->numPad()->buttons();
    for (int i = 0; i < 32; ++i)
        QCOMPARE(buttons->button(i)->isChecked(), i == 0);
    w->numPad()->cancelButton()->click();
    // Opening the pad and cancelling it is not an edit.
    QVERIFY(!rt->is_modified());
}

void TestRtEditors::padLooks()
{
    RtConfig *rt = addTerminal(5);
    RtWindow *w = build(rt);
    BigNumPad *pad = w->numPad();
    QCOMPARE(pad->windowTitle(), QStringLiteral("Допустимое количество слов"));
    QCOMPARE(pad->applyButton()->text(), QStringLiteral("Применить"));
    QCOMPARE(pad->cancelButton()->text(), QStringLiteral("Отмена"));
    QVERIFY(pad->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(pad->buttons()->buttons().size(), 32);
    // Any number of counts can be allowed at once, so checking one button must not release
    // another.
    QVERIFY(!pad->buttons()->exclusive());
    auto *grid = qobject_cast<QGridLayout *>(pad->buttons()->button(0)->parentWidget()->layout());
    QVERIFY(grid != nullptr);
    for (int i = 0; i < 32; ++i) {
        auto *b = static_cast<miniButton *>(pad->buttons()->button(i));
        // Labels are the counts in two digits, eight to a row: button 9 reads "10" and stands in
        // row 1, column 1.
        QCOMPARE(b->text(), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(b), &row, &column, &rs, &cs);
        QCOMPARE(row, i / 8);
        QCOMPARE(column, i % 8);
        QCOMPARE(b->size(), QSize(20, 20));
        // state() is 3 on a button not yet checked and 1 once it is checked.
        QCOMPARE(b->state(), 3);
        b->setChecked(true);
        QCOMPARE(b->state(), 1);
    }
}

// Like the number editor's pad, the word-count pad closes on Escape and on
// a click outside it, both as the operator gives them (through the window
// system), and either is a cancel: the counts toggled on it are dropped.
void TestRtEditors::padClosesWithoutAChoice_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("a click outside") << false;
}

void TestRtEditors::padClosesWithoutAChoice()
{
    QFETCH(bool, escape);
    // The pad is window-modal: the answerer must leave its closing to the
    // test.
    answerer_->ignoreClass(QStringLiteral("BigNumPad"));
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63 | (1u << 16));
    r->legal_table.set_value(5, 0xFFFFFFFEu); // count 1 only
    RtWindow *w = build(rt);
    // The events below go through the window system, which delivers them only to windows really
    // shown; hence the waits until the area and later the pad are exposed.
    area_->show();
    w->subWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    QTreeWidgetItem *item = select(w, 0);
    const QString before = describe(*r);
    w->form()->bt_WC_set->click();
    BigNumPad *pad = w->numPad();
    QVERIFY(QTest::qWaitForWindowExposed(pad));
    // Counts 2 and 3 are toggled so that there is something to drop. If closing applied them, both
    // the response and allowedCounts() would differ below.
    pad->buttons()->button(1)->click();
    pad->buttons()->button(2)->click();
    if (escape) {
        // Sent to the window handle and not to the widget, so the key travels the same way as one
        // from the keyboard.
        QTest::keyClick(pad->windowHandle(), Qt::Key_Escape);
    } else {
        // On the current response's row: the click that closes the pad
        // reaches the row afterwards, and choosing it again changes nothing.
        QTreeWidget *tree = w->form()->treeWidget;
        // The centre of the row is taken to screen coordinates, so it can be compared with the
        // pad's frame, and then to those of the top-level window that receives the click. The
        // check that follows makes sure the pad does not cover the point; otherwise the click
        // would land on the pad and test nothing.
        const QPoint global = tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
        QVERIFY(!pad->frameGeometry().contains(global));
        QTest::mouseClick(area_->window()->windowHandle(), Qt::LeftButton, {}, area_->window()->mapFromGlobal(global));
    }
    QTRY_VERIFY(!pad->isVisible());
    QCOMPARE(w->form()->treeWidget->currentItem(), item);
    QCOMPARE(describe(*r), before);
    QVERIFY(!rt->is_modified());
    // The window's working set must be back at the stored one, not only the response unchanged.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(w->allowedCounts()[i], i == 0);

    // Opened again, it shows the stored set, not the one given up.
    w->form()->bt_WC_set->click();
    QVERIFY(pad->isVisible());
    for (int i = 0; i < 32; ++i)
        QCOMPARE(pad->buttons()->button(i)->isChecked(), i == 0);
    pad->cancelButton()->click();
    QVERIFY(!pad->isVisible());
}

// ---- faults ----------------------------------------------------------------

// Selecting responses read from a file loads them into the editors and
// writes nothing: the configuration stays unmodified and loaded.
void TestRtEditors::showingChangesNothing()
{
    // The responses are chosen so that an editor which wrote back what it shows would alter
    // something: open-ended legal tables, counts that do not match the number of words, flags that
    // exclude other fields, and the kKeep bits.
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, false, 1, 0, 0x2800, 4 | (1u << 16))->legal_table.set_value(2, 3);
    RtResponse *to = addResponse(rt->responsies, 5, false, 2, 0, 0x2800, 63 | (1u << 16));
    to->legal_table.th = 3;
    to->legal_table.bh = 5;
    addResponse(rt->responsies, 5, true, 1, 0, 0x2800, 5 | (1u << 13), {0x0101});
    addResponse(rt->responsies, 5, true, 2, 0, 0x2800, 4 | (1u << 6), {0x0202, 0x0303});
    addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 63, {0x0404, 0x0505, 0x0606});
    addResponse(rt->responsies, 5, false, 4, 0, 0x2800, 63 | (1u << 16) | kKeep)->legal_table.set_value(5, 0xF0);
    addResponse(rt->responsies, 5, false, 5, 0, 0x2800, 2 | (1u << 8) | (1u << 15));
    addResponse(rt->mc00responsies, 5, true, 0, 18, 0x2800, 63, {0x1818});
    // Taken before the window is built, so a change made by building it is caught as well as one
    // made by selecting.
    const QStringList before = describeAll(rt);
    RtWindow *w = build(rt);
    RtControl *control = w->control();
    // The terminal is loaded so that the test can also see a loaded state being lost. The button
    // and the status text are read after this, as the state to be kept.
    control->load();
    QVERIFY(control->is_loaded());
    QVERIFY(!rt->is_modified());
    const bool loadEnabled = w->bottomForm()->btnLoad->isEnabled();
    const QString state = w->topForm()->confStatus_lbl->text();
    // The spy counts every signal, so a write that is undone at once would still be noticed, while
    // is_modified() alone would miss it.
    QSignalSpy modified(rt, &zor::core::IConfig::modified_changed);

    // Repeated passes show each response again after the others have left their values in the
    // editors; a slot that reacts to the difference would then write.
    for (int pass = 0; pass < 3; ++pass) {
        for (int s = 0; s < 3; ++s) {
            QTreeWidgetItem *section = w->sectionItem(s);
            for (int i = 0; i < section->childCount(); ++i)
                w->form()->treeWidget->setCurrentItem(section->child(i));
        }
    }
    QCOMPARE(describeAll(rt), before);
    QCOMPARE(modified.count(), 0);
    QVERIFY(!rt->is_modified());
    QVERIFY(control->is_loaded());
    QCOMPARE(w->bottomForm()->btnLoad->isEnabled(), loadEnabled);
    QCOMPARE(w->topForm()->confStatus_lbl->text(), state);

    // The enabling rules hold all the same.
    Ui_RtWindow *ui = w->form();
    select(w, 1, 1); // transmit 2: dbca
    QVERIFY(ui->dbca_cb->isChecked());
    QVERIFY(!ui->lcmd_dw_cb->isEnabled());
    QVERIFY(!ui->dw_cou_cb->isEnabled());
    QVERIFY(ui->dbca_bcstart_cb->isEnabled());
    QCOMPARE(ui->dw_cou_ne->value(), 4);
    select(w, 0, 4); // receive 5: sw_dis
    QVERIFY(!ui->dbca_cb->isEnabled());
    QVERIFY(!ui->legal_table_gb->isEnabled());
    select(w, 0, 0); // receive 1: from 3, no upper bound
    QVERIFY(ui->rb_WC_from->isChecked());
    QCOMPARE(ui->le_WC_from->text(), QStringLiteral("3"));
    // A table with only a lower bound shows 32 as its upper one, and one with only an upper bound
    // shows 1 as its lower. These are filled in for display and must not be stored.
    QCOMPARE(ui->le_WC_to->text(), QStringLiteral("32"));
    QVERIFY(ui->le_WC_from->isEnabled());
    select(w, 0, 1); // receive 2: up to 5
    QCOMPARE(ui->le_WC_from->text(), QStringLiteral("1"));
    QCOMPARE(ui->le_WC_to->text(), QStringLiteral("5"));
    QCOMPARE(describeAll(rt), before);
    QVERIFY(control->is_loaded());
}

// Digits typed into the data words reach the response at once, marked
// modified, the last digit of the last word too.
void TestRtEditors::typedWordsStored()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {0x1111, 0x2222});
    // A second response, needed only to move the selection away and back.
    addResponse(rt->responsies, 5, true, 4, 0, 0x2800, 0);
    RtWindow *w = build(rt);
    QTreeWidgetItem *item = select(w, 1, 0);
    HexEditor *he = w->form()->hexEditor;
    QTest::keyClicks(he, QStringLiteral("abc"));
    // Three of the four digits are typed, so the last digit of 0x1111 remains: 0xABC1. A word is
    // stored as it is typed and not only when it is complete.
    QTRY_COMPARE(r->datawords[0].co_da, 0xABC1u);
    QVERIFY(rt->is_modified());
    QTest::keyClicks(he, QStringLiteral("d"));
    QCOMPARE(r->datawords[0].co_da, 0xABCDu);
    QTest::keyClicks(he, QStringLiteral("9876"));
    QTRY_COMPARE(r->datawords[1].co_da, 0x9876u);
    // Typing digits changes the value only; the control word stays that of a normal data word.
    QCOMPARE(r->datawords[0].wg_pw, kDataWgPw);

    // Another selection and back: the words are those typed.
    select(w, 1, 1);
    w->form()->treeWidget->setCurrentItem(item);
    // The buffer shown after coming back must agree with the response, so nothing typed was lost
    // or replaced by an older copy.
    QCOMPARE(w->wordBuffer(item)->words, (std::vector<ushort>{0xABCD, 0x9876}));
    QCOMPARE(r->datawords[1].co_da, 0x9876u);

    // Delete zeroes a digit and reports no word: stored once the key is
    // handled, or at the next selection when that follows at once.
    rt->set_modified(false);
    he->setCursorAtHead();
    QTest::keyClick(he, Qt::Key_Delete);
    QTRY_COMPARE(r->datawords[0].co_da, 0x0BCDu);
    QVERIFY(rt->is_modified());
    rt->set_modified(false);
    cursorToWord(w, 1);
    QTest::keyClick(he, Qt::Key_Delete);
    // No events are processed between the key and this selection, so the pending change has to be
    // stored by the selection itself: the first digit of 0x9876 is zeroed, giving 0x0876 in the
    // response just left.
    select(w, 1, 1);
    QCOMPARE(r->datawords[1].co_da, 0x0876u);
    QVERIFY(rt->is_modified());
}

// "Заданное" on a response without a set stores the set the pad shows (all
// counts), not the set of a response viewed before.
void TestRtEditors::givenStartsFromThePadsSet()
{
    RtConfig *rt = addTerminal(5);
    // The mask 0xFFFFFFF0 allows counts 1 to 4. It is viewed first, so the window has a narrower
    // set in hand when the second response is selected.
    addResponse(rt->responsies, 5, false, 3, 0, 0x2800, 63 | (1u << 16))->legal_table.set_value(5, 0xFFFFFFF0u);
    RtResponse *other = addResponse(rt->responsies, 5, false, 4, 0, 0x2800, 63);
    RtWindow *w = build(rt);
    select(w, 0, 0);
    select(w, 0, 1);
    w->form()->rb_WC_given->click();
    QCOMPARE(other->legal_table.th, 5u);
    // A mask of 0 forbids nothing, so all counts are allowed and bit 16 stays clear. A set carried
    // over from the first response would show here as 0xFFFFFFF0.
    QCOMPARE(other->legal_table.bh, 0u);
    QCOMPARE(other->rt_des & (1u << 16), 0u);
    w->form()->bt_WC_set->click();
    for (int i = 0; i < 32; ++i)
        QVERIFY(w->numPad()->buttons()->button(i)->isChecked());
    w->numPad()->cancelButton()->click();
}

// The count slots with an add item current do nothing, and show no box.
void TestRtEditors::countSlotsWithoutResponseItem()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {1, 2});
    RtWindow *w = build(rt);
    // A response is current first, so that anything the slots still remembered of it would show as
    // a change in its count or words.
    select(w, 1, 0);
    w->form()->treeWidget->setCurrentItem(w->sectionItem(1)->child(1)); // the add item
    rt->set_modified(false);
    // The slots are called directly, with the add item current and then with the section current.
    // In neither case is there a response to write to, and this must pass silently.
    w->dw_cou_cb_toggled(true);
    w->dw_cou_ne_changed(7);
    w->dw_cou_edFin();
    w->form()->treeWidget->setCurrentItem(w->sectionItem(1)); // a section
    w->dw_cou_cb_toggled(false);
    w->dw_cou_edFin();
    QCOMPARE(r->rt_des, 2u);
    QCOMPARE(r->datawords.size(), size_t(2));
    QCOMPARE(answerer_->records().size(), 0);
}

// After any number of selections each editor reaches its slot once: every
// one of these edits marks the configuration modified exactly once.
void TestRtEditors::connectionsOnceAfterSelections()
{
    RtConfig *rt = addTerminal(5);
    RtResponse *r = addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 2, {1, 2});
    addResponse(rt->responsies, 5, true, 4, 0, 0x2800, 0);
    RtWindow *w = build(rt);
    // Ten selections: if each one connected the editors again, a single edit would reach its slot
    // many times and raise the signal count by more than one.
    for (int i = 0; i < 5; ++i) {
        select(w, 1, 1);
        select(w, 1, 0);
    }
    Ui_RtWindow *ui = w->form();
    // modified_changed is emitted for each edit even when the configuration is already modified,
    // so the count can grow step by step without clearing the flag.
    QSignalSpy modified(rt, &zor::core::IConfig::modified_changed);
    emit ui->codDataEdit->valueChanged(0x00012801u);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(r->statusword.co_da, 0x00012801u);
    // Bit 0 is added to the typed value, and this still makes one modification, not two.
    emit ui->wgPwEdit->valueChanged(0x00080000u);
    QCOMPARE(modified.count(), 2);
    QCOMPARE(r->statusword.wg_pw, 0x00080001u);
    // Only the lower 16 bits come from the text; the sync bit stays, giving 0x00012802.
    emit ui->editSW->textEdited(QStringLiteral("2802"));
    QCOMPARE(modified.count(), 3);
    QCOMPARE(r->statusword.co_da, 0x00012802u);
    cursorToWord(w, 1);
    // Moving to another word loads it into the editors, which must not count as an edit.
    QCOMPARE(modified.count(), 3);
    emit ui->codDataEdit->valueChanged(0x0003u);
    QCOMPARE(modified.count(), 4);
    QCOMPARE(r->datawords[1].co_da, 0x0003u);
    ui->wrong_ch_cb->click();
    QCOMPARE(modified.count(), 5);
}

// The default count of an item follows that item's own response, whichever
// is current.
void TestRtEditors::defaultCountOfAnItemNotCurrent()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 3, 0, 0x2800, 63 | 0x40u); // dbca: none
    addResponse(rt->responsies, 5, true, 4, 0, 0x2800, 63);
    addResponse(rt->responsies, 5, true, 5, 0, 0x2800, 63 | 0x2000u); // lcmd_dw: one
    RtWindow *w = build(rt);
    QTreeWidgetItem *dbca = w->sectionItem(1)->child(0);
    QTreeWidgetItem *plain = w->sectionItem(1)->child(1);
    QTreeWidgetItem *lcmd = w->sectionItem(1)->child(2);
    // The plain response is current first and the dbca one after it. If the count were taken from
    // the current item, the answers for the other items would change with it.
    select(w, 1, 1);
    QCOMPARE(w->defaultWordCount(dbca), 0);
    QCOMPARE(w->defaultWordCount(plain), 32);
    QCOMPARE(w->defaultWordCount(lcmd), 1);
    select(w, 1, 0);
    QCOMPARE(w->defaultWordCount(plain), 32);
    // A section has no response, so the answer is 0 and no error box is shown.
    QCOMPARE(w->defaultWordCount(w->sectionItem(1)), 0);
    QCOMPARE(answerer_->records().size(), 0);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class is declared in this source file and not in a header.
QTEST_MAIN(TestRtEditors)
#include "test_rt_editors.moc"

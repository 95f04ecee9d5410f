// Adding and removing a terminal's responses in its window: one through the
// new-item dialog, every allowed one at once, deleting, and the separate
// mode-code set of subaddress 31; end to end, the responses so made answer
// on the simulated bus.
#include "SDWindow.h"
#include "conffile.h"
#include "devicesession.h"
#include "dlgnewnavitem.h"
#include "hexeditor.h"
#include "modal_answerer.h"
#include "navtreeitems.h"
#include "panelforms.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"
#include "stdout_capture.h"
#include "wordbuffer.h"

#include <libzor/karzor_selftest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "Num5BitEdit.h"

#include <functional>
#include <vector>

using namespace rt_test;
using zor::device::RtConfig;
using zor::device::RtResponse;
using zor::device::RtResponseTable;

namespace {

// Lists a section's child texts in tree order, the closing "Добавить..." item included, so one
// comparison checks both the sorting and the place of the add item.
QStringList childTexts(const QTreeWidgetItem *section)
{
    QStringList texts;
    for (int i = 0; i < section->childCount(); ++i)
        texts << section->child(i)->text(0);
    return texts;
}

// The last child of a section is its add item, not a response, hence the minus one: an empty
// section has one child and counts 0.
int responseCount(const QTreeWidgetItem *section)
{
    return section->childCount() - 1;
}

// The response items of a section (the add item left out).
QList<QTreeWidgetItem *> responseItems(const QTreeWidgetItem *section)
{
    QList<QTreeWidgetItem *> items;
    // The bound i + 1 leaves out the last child, the add item, and gives an empty list for a
    // section that holds nothing else.
    for (int i = 0; i + 1 < section->childCount(); ++i)
        items << section->child(i);
    return items;
}

// Finds a response's item within one section and gives nullptr when there is none. The section
// matters because a tag alone can be ambiguous: 0x2C00 is both transmit subaddress 0 and
// transmitted mode code 0.
QTreeWidgetItem *itemOfTag(const QTreeWidgetItem *section, std::uint16_t tag)
{
    for (QTreeWidgetItem *item : responseItems(section))
        if (navItemTag(item) == tag)
            return item;
    return nullptr;
}

// A response as configure-all names it: its section, tag field and direction.
QString nameOf(RtSection section, unsigned field, unsigned tx)
{
    // Transmit subaddress 4 gives "1/4/1" and received mode code 17 of the shared set "2/17/0".
    // The caller passes the subaddress or the mode code as the field, whichever the section goes
    // by.
    return QStringLiteral("%1/%2/%3").arg(sectionIndex(section)).arg(field).arg(tx);
}

// Names written out, one space between each.
QStringList names(const char *list)
{
    // An empty string would split into one empty name, so the data rows write an empty expectation
    // as QStringList() and do not come here.
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

// Looks a response up in one table by its tag; the first match wins. The pointer still belongs to
// the table and is good only until that response is deleted.
RtResponse *entryOfTag(const RtResponseTable *table, std::uint16_t tag)
{
    // A terminal without a separate subaddress-31 set has a null table; that counts as holding
    // nothing.
    if (table == nullptr)
        return nullptr;
    for (RtResponse *r : table->data)
        if (r->entry_tag == tag)
            return r;
    return nullptr;
}

// Finds a dialog's control by its object name. A missing one ends the whole run through qFatal, so
// callers use the result without a check.
template<class T>
T *child(QWidget *d, const char *name)
{
    T *w = d->findChild<T *>(QLatin1String(name));
    if (w == nullptr)
        qFatal("no %s", name);
    return w;
}

// Fills the new-item dialog as the operator would and presses OK.
std::function<void(QWidget *)> choose(const char *radio, int sa, int code = -1)
{
    // The lambda runs later, when the dialog is open, and holds radio as a bare pointer: the
    // caller must keep that string alive until then. An sa or code of -1 leaves its control
    // untouched.
    return [radio, sa, code](QWidget *w) {
        auto *d = qobject_cast<DlgNewNavItem *>(w);
        QVERIFY(d != nullptr);
        // The kind of response is chosen first, then its number, then OK, in the order an operator
        // works.
        child<QRadioButton>(d, radio)->setChecked(true);
        if (sa >= 0)
            child<Num5BitEdit>(d, "sa_ne")->setValue(sa);
        if (code >= 0) {
            auto *combo = child<QComboBox>(d, "gost_combo");
            // Code 0 is picked by position, the first entry of the list; the other codes are found
            // by the data attached to their entries.
            combo->setCurrentIndex(code == 0 ? 0 : combo->findData(code));
        }
        child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    };
}

} // namespace

// Drives the terminal's window against a simulated module, with init() and cleanup() run around
// each test and each data row. Most tests follow one path: fill the configuration's tables, build
// the window, queue an answer for the modal dialog to come, press a button, then compare the tree
// items, the response tables and the editor's word buffers with one another. Configuration set up
// before the window is built is what the window starts from. An answer must be queued before the
// call that opens the dialog, since that call returns only once the dialog is closed. The
// end-to-end tests go on to load and start the terminal and read its answers from the bus.
class TestRtAdd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addEachType_data();
    void addEachType();
    void addFromTheButtonKeepsTheSectionSorted();
    void cancelledAddAddsNothing();
    void configureAll_data();
    void configureAll();
    void configureAllCancelled();
    void configureAllAfterModeCommandsSwitchedOn();
    void deleteReceiveKeepsTransmit();
    void deleteSubaddress31TagInTheSharedSet();
    void deleteTakesTheItemsOwnEntry();
    void separateSetsCopyEverything();
    void separateSetsOffDiscardsThem();
    void deleteCurrentAndSwitchOffWithSubaddress31Current();
    void endToEndModeCodes();
    void endToEndSeparateSet();
    void addWhileWordsTyped_data();
    void addWhileWordsTyped();
    void deleteCurrentWhileWordsTyped();
    void configureAllWithAResponseCurrent();
    void configureAllAddsWhatTheWindowFindsMissing_data();
    void configureAllAddsWhatTheWindowFindsMissing();
    void deletingAResponseNotShownKeepsTheShownMarks();
    void wordsTypedAfterAChangeOfTheShownResponse_data();
    void wordsTypedAfterAChangeOfTheShownResponse();

private:
    // Gives a terminal already filled with responses its control and window; the terminal's
    // equipment keeps the window, and the tests only borrow the pointer.
    RtWindow *build(RtConfig *rt);
    // Shortcut for the tests that start from a terminal 5 with no responses; differ asks for
    // separate mode-code sets, mcDis switches mode commands off.
    RtWindow *buildTerminal5(bool differ = false, bool mcDis = false);

    // Stands in for the main window's area while a test runs; owned here and deleted in cleanup()
    // after the session is closed.
    QMdiArea *area_ = nullptr;
    // The terminal under test, owned by the configuration. Each test sets it anew, since closing
    // the session empties the configuration.
    RtConfig *rt_ = nullptr;
    // Answers modal dialogs in the operator's place and keeps a record of each, which the tests
    // count to tell whether a question was asked.
    zor::test::ModalAnswerer *answerer_ = nullptr;
};

// Prepares the area and the answerer before the session is opened, so that both are there for any
// window a test builds.
void TestRtAdd::init()
{
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    answerer_ = new zor::test::ModalAnswerer;
    QVERIFY(openSession());
}

// Checks the dialogs first, then takes things down in the reverse order of init().
void TestRtAdd::cleanup()
{
    // Both counts must be 0: a dialog no test announced, or an answer queued for a dialog that did
    // not come, fails the test even when its own checks passed.
    QCOMPARE(answerer_->unexpected(), 0);
    QCOMPARE(answerer_->pending(), 0);
    delete answerer_;
    answerer_ = nullptr;
    // Closing the session destroys the terminals' windows, so it comes before the area is deleted.
    closeSession();
    // A test may have switched mode commands off; they are put back on here so that the setting
    // does not reach the next test.
    currentConfig()->common.mc_dis = false;
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
    area_ = nullptr;
}

// The tables and the flags of rt have to be filled before this call: the tree's items are made
// from what the terminal holds when the window is built.
RtWindow *TestRtAdd::build(RtConfig *rt)
{
    createControl(rt);
    return static_cast<RtWindow *>(rt->equip()->window());
}

RtWindow *TestRtAdd::buildTerminal5(bool differ, bool mcDis)
{
    // Set before the window exists, so that it comes up with mode commands already allowed or
    // forbidden.
    currentConfig()->common.mc_dis = mcDis;
    rt_ = addTerminal(5);
    rt_->differ00and31mc = differ;
    return build(rt_);
}

// A tag is laid out like a command word: terminal from bit 11, direction in bit 10, subaddress
// from bit 5, mode code in the low five bits. Receive 3 on terminal 5 is 0x2800 + 0x60 = 0x2860;
// transmit 4 is 0x2800 + 0x400 + 0x80 = 0x2C80.
void TestRtAdd::addEachType_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("sa");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("text");
    // The low six bits of rtDes are the word count: 0x103F holds 63, which stands for the count
    // from the command word, while the mode codes' 0x1000 and 0x3000 hold 0.
    QTest::addColumn<uint>("rtDes");
    // Data words the new response owns: 32 for a transmit subaddress, one for a mode code that
    // sends data, none where the terminal receives or answers with its status word alone.
    QTest::addColumn<int>("words");

    QTest::newRow("receive 3") << false << "recv_rb" << 3 << -1 << 0 << 0x2860 << "ПА 3" << 0x103Fu << 0;
    QTest::newRow("transmit 4") << false << "send_rb" << 4 << -1 << 1 << 0x2C80 << "ПА 4" << 0x103Fu << 32;
    QTest::newRow("code 16, one set") << false << "mc00n31_rb" << -1 << 16 << 2 << 0x2C10
                                      << "5-1-0-16 Передать векторное слово" << 0x1000u << 1;
    QTest::newRow("code 18") << false << "mc00n31_rb" << -1 << 18 << 2 << 0x2C12
                             << "5-1-0-18 Передать последнюю команду" << 0x3000u << 1;
    // Code 17 brings its data word from the bus controller, so the tag lacks the direction bit
    // (0x2811, not 0x2C11) and the response has no words of its own.
    QTest::newRow("code 17 receives") << false << "mc00n31_rb" << -1 << 17 << 2 << 0x2811
                                      << "5-0-0-17 Синхронизация (с СД)" << 0x1000u << 0;
    QTest::newRow("code 16, subaddress 0")
        << true << "mc00_rb" << -1 << 16 << 2 << 0x2C10 << "5-1-0-16 Передать векторное слово" << 0x1000u << 1;
    // With separate sets the subaddress is part of the tag: 0x2C00 + 0x3E0 for subaddress 31 + 5 =
    // 0x2FE5. The response goes to section 3 and its own table.
    QTest::newRow("code 5, subaddress 31")
        << true << "mc31_rb" << -1 << 5 << 3 << 0x2FE5 << "5-1-31-5 Разблокировать передатчик" << 0x1000u << 0;
}

// Adds one response through the dialog, then checks that the tree item, the table entry, the word
// buffer and the count controls all describe the same new response.
void TestRtAdd::addEachType()
{
    QFETCH(bool, differ);
    QFETCH(QString, radio);
    QFETCH(int, sa);
    QFETCH(int, code);
    QFETCH(int, section);
    QFETCH(int, tag);
    QFETCH(QString, text);
    QFETCH(uint, rtDes);
    QFETCH(int, words);
    RtWindow *w = buildTerminal5(differ);
    QTreeWidgetItem *target = w->sectionItem(section);
    // Held in a local because choose() keeps only the pointer, and the dialog reads it during
    // addNavItem() below.
    const QByteArray radioName = radio.toLatin1();
    answerer_->answerNextWith(choose(radioName.constData(), sa, code));
    QString out;
    {
        // The scope confines the capture to the add itself; the text is taken while the capture
        // still stands.
        zor::test::StdoutCapture capture;
        // The section's last child is its add item, so this is the operator activating
        // "Добавить..." in that section.
        w->addNavItem(target->child(target->childCount() - 1), 0);
        out = capture.text();
    }
    // The status word's reset prints the address in place before it sets
    // the coding bit (bit 16); the whole word follows.
    QVERIFY2(out.contains(QLatin1String("rtc->rtNumber = 5, sw = 2800\n\n\nSTATUSWORD = 12800\n")), qPrintable(out));

    QCOMPARE(answerer_->records().size(), 1);
    QCOMPARE(responseCount(target), 1);
    QTreeWidgetItem *item = target->child(0);
    QCOMPARE(item->text(0), text);
    QCOMPARE(item->toolTip(0), text);
    QCOMPARE(int(navItemTag(item)), tag);
    QCOMPARE(target->child(1)->text(0), QStringLiteral("Добавить..."));
    QCOMPARE(w->form()->treeWidget->currentItem(), item);
    QVERIFY(rt_->is_modified());

    // Receive and transmit subaddresses share one table; the two mode-code sections have a table
    // each, the second one a pointer that may be null.
    const RtResponseTable *table = section <= 1   ? &rt_->responsies
                                   : section == 2 ? &rt_->mc00responsies
                                                  : rt_->mc31responsies;
    QVERIFY(table != nullptr);
    QCOMPARE(table->data.size(), size_t(1));
    const RtResponse *r = table->data.front();
    QCOMPARE(int(r->entry_tag), tag);
    QCOMPARE(r->rt_des, rtDes);
    // The terminal's address, the status word's code bit; the default
    // pause of 16 ticks leaves a gap of 8.
    QCOMPARE(r->statusword.co_da, 0x12800u);
    QCOMPARE(r->statusword.wg_pw, 0x00080001u);
    QCOMPARE(int(r->datawords.size()), words);
    for (const zor::device::wgword &dw : r->datawords) {
        // Here 0x21 is the pause word of a data word that follows the one before without a gap,
        // the rig's kDataWgPw.
        QCOMPARE(dw.wg_pw, 0x21u);
        QCOMPARE(dw.co_da, 0u);
    }
    // A response without words still has a buffer, one of size 0, so the pointer is checked apart
    // from the size.
    QVERIFY(w->wordBuffer(item) != nullptr);
    QCOMPARE(int(w->wordBuffer(item)->words.size()), words);
    // The count editors show the response as made: a subaddress's count
    // from the command word, a mode command's field of 0.
    const bool fromCommand = (rtDes & 63u) == 63u;
    // For transmit 4 the field is 63, so the box is checked, the editor is disabled and shows the
    // 32 words held. For code 16 the field is 0: the editor is enabled and shows 0, although the
    // response holds one word.
    QCOMPARE(w->form()->dw_cou_ne->value(), fromCommand ? words : 0);
    QCOMPARE(w->form()->dw_cou_cb->isChecked(), fromCommand);
    QCOMPARE(w->form()->dw_cou_ne->isEnabled(), !fromCommand);
    QCOMPARE(w->findResponse(std::uint16_t(tag), item), r);
}

// Added in any order, the items come out sorted, the add item last; the
// button starts from the current item's section.
void TestRtAdd::addFromTheButtonKeepsTheSectionSorted()
{
    RtWindow *w = buildTerminal5();
    QTreeWidgetItem *tx = w->sectionItem(1);
    // Neither rising nor falling, so that appending each new item at either end would not give the
    // sorted order by chance.
    for (int sa : {12, 3, 7}) {
        answerer_->answerNextWith(choose("send_rb", sa));
        // The button has no section of its own; making the transmit section's add item current is
        // what directs the add there.
        w->form()->treeWidget->setCurrentItem(tx->child(tx->childCount() - 1));
        w->form()->btnAdd->click();
    }
    QCOMPARE(childTexts(tx), (QStringList{"ПА 3", "ПА 7", "ПА 12", "Добавить..."}));
    // The item added last stays current, not the one that sorts last: 7 came after 12 and 3.
    QCOMPARE(w->form()->treeWidget->currentItem()->text(0), QStringLiteral("ПА 7"));

    QTreeWidgetItem *mc = w->sectionItem(2);
    for (int code : {19, 2, 17, 0}) {
        answerer_->answerNextWith(choose("mc00n31_rb", -1, code));
        // On the first pass child(0) is the add item; later it is the first response of the
        // section. An add may start from either.
        w->addNavItem(mc->child(0), 0);
    }
    QStringList codes;
    for (QTreeWidgetItem *item : responseItems(mc))
        codes << QString::number(tagCode(navItemTag(item)));
    // The order is by mode code, not by whole tag: received code 17 is 0x2811, below code 2's
    // 0x2C02, and would otherwise stand first. Numbers are compared, not texts, or 17 would
    // precede 2.
    QCOMPARE(codes, (QStringList{"0", "2", "17", "19"}));
    QCOMPARE(mc->child(mc->childCount() - 1)->text(0), QStringLiteral("Добавить..."));
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(4));
}

void TestRtAdd::cancelledAddAddsNothing()
{
    RtWindow *w = buildTerminal5();
    // Building the terminal may itself have marked it as changed; cleared here, the flag tells at
    // the end whether the cancelled add touched it.
    rt_->set_modified(false);
    answerer_->answerNextWith([](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
    w->btnAddClicked();
    // One record proves that the dialog did open, so the checks below are about the cancel and not
    // about a button that did nothing.
    QCOMPARE(answerer_->records().size(), 1);
    QVERIFY(rt_->responsies.data.empty());
    for (int s = 0; s < 4; ++s)
        QCOMPARE(responseCount(w->sectionItem(s)), 0);
    QVERIFY(!rt_->is_modified());
}

// With mode commands on, subaddresses 0 and 31 announce a mode command, which leaves 1 to 30; with
// them off all 32 carry data. The 15 mode codes are 0 to 8 and 16 to 21.
void TestRtAdd::configureAll_data()
{
    QTest::addColumn<bool>("mcDis");
    QTest::addColumn<bool>("differ");
    QTest::addColumn<int>("subaddresses");
    QTest::addColumn<int>("mc00");
    QTest::addColumn<int>("mc31");
    QTest::newRow("mode commands, one set") << false << false << 30 << 15 << 0;
    QTest::newRow("mode commands, separate sets") << false << true << 30 << 15 << 15;
    QTest::newRow("no mode commands") << true << false << 32 << 0 << 0;
    // Separate sets mean nothing without mode commands: both mode-code sections stay empty.
    QTest::newRow("no mode commands, separate sets") << true << true << 32 << 0 << 0;
}

// Checks the numbers of items and entries, the question asked, the first and last subaddress, and
// which mode codes receive.
void TestRtAdd::configureAll()
{
    QFETCH(bool, mcDis);
    QFETCH(bool, differ);
    QFETCH(int, subaddresses);
    QFETCH(int, mc00);
    QFETCH(int, mc31);
    RtWindow *w = buildTerminal5(differ, mcDis);
    // The second run asks the same question and must leave each count as it was, since the
    // responses are all there by then.
    for (int run = 0; run < 2; ++run) {
        answerer_->answerNext(QMessageBox::Ok);
        w->form()->btnConfAll->click();
        QCOMPARE(responseCount(w->sectionItem(0)), subaddresses);
        QCOMPARE(responseCount(w->sectionItem(1)), subaddresses);
        QCOMPARE(responseCount(w->sectionItem(2)), mc00);
        QCOMPARE(responseCount(w->sectionItem(3)), mc31);
        // One table holds both directions, hence twice the number of one section: 60 or 64
        // entries.
        QCOMPARE(int(rt_->responsies.data.size()), 2 * subaddresses);
        QCOMPARE(int(rt_->mc00responsies.data.size()), mc00);
        // Without separate sets the pointer may be null, which counts as no entries.
        QCOMPARE(rt_->mc31responsies == nullptr ? 0 : int(rt_->mc31responsies->data.size()), mc31);
    }
    const zor::test::ModalRecord &box = answerer_->records().at(0);
    QCOMPARE(box.title, QStringLiteral("Внимание!"));
    QCOMPARE(box.text, QStringLiteral("В конфигурацию будут добавлены все допустимые ПА и КУ.\nПродолжить?"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);

    QTreeWidgetItem *rx = w->sectionItem(0);
    // The items are sorted, so the first and the last response show the range: 1 to 30 with mode
    // commands, 0 to 31 without.
    QCOMPARE(tagSubaddress(navItemTag(rx->child(0))), mcDis ? 0u : 1u);
    QCOMPARE(tagSubaddress(navItemTag(rx->child(subaddresses - 1))), mcDis ? 31u : 30u);
    QCOMPARE(rx->child(subaddresses)->text(0), QStringLiteral("Добавить..."));
    if (mc00 == 0)
        return;
    // Codes 17, 20 and 21 are the receiving ones.
    QStringList received;
    // Section 2 is walked before section 3, so with separate sets the received codes come out as
    // the same three twice over, in that order.
    for (int s : {2, 3}) {
        for (QTreeWidgetItem *item : responseItems(w->sectionItem(s))) {
            const std::uint16_t tag = navItemTag(item);
            QCOMPARE(tagSubaddress(tag), s == 2 ? 0u : 31u);
            if (tagTx(tag) == 0)
                received << QString::number(tagCode(tag));
        }
    }
    QStringList expected{"17", "20", "21"};
    if (mc31 > 0)
        expected << "17"
                 << "20"
                 << "21";
    QCOMPARE(received, expected);
    QCOMPARE(w->sectionItem(2)->text(0),
             differ ? QStringLiteral("КУ для подадреса 0") : QStringLiteral("КУ для подадресов 0 и 31"));
}

void TestRtAdd::configureAllCancelled()
{
    RtWindow *w = buildTerminal5();
    // Cleared so that a change made by the cancelled run would show.
    rt_->set_modified(false);
    answerer_->answerNext(QMessageBox::Cancel);
    w->btnConfAllClicked();
    QCOMPARE(answerer_->records().size(), 1);
    QVERIFY(rt_->responsies.data.empty());
    QVERIFY(rt_->mc00responsies.data.empty());
    QCOMPARE(responseCount(w->sectionItem(1)), 0);
    QVERIFY(!rt_->is_modified());
}

// Made while mode commands were off, transmit subaddress 0 shares its tag
// with the transmitted mode code 0 added once they are on: each keeps its own
// response, and the separate set copies the mode code's.
void TestRtAdd::configureAllAfterModeCommandsSwitchedOn()
{
    RtWindow *w = buildTerminal5(false, true);
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    // 32 subaddresses in each direction, 0 and 31 among them because mode commands are off.
    QCOMPARE(rt_->responsies.data.size(), size_t(64));

    currentConfig()->common.mc_dis = false;
    currentConfig()->common.set_saved();
    // The window has to follow the change of the common settings: the check box for separate sets
    // is usable once mode commands are allowed.
    QVERIFY(w->form()->cbDiffer0031->isEnabled());
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    // The second run adds the 15 mode codes and leaves subaddresses 0 and 31, made earlier, in
    // their table.
    QCOMPARE(rt_->responsies.data.size(), size_t(64));
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(15));

    const std::uint16_t shared = 0x2C00; // terminal 5, transmit, subaddress 0, code 0
    RtResponse *subaddress0 = entryOfTag(&rt_->responsies, shared);
    RtResponse *code0 = entryOfTag(&rt_->mc00responsies, shared);
    QVERIFY(subaddress0 != nullptr && code0 != nullptr);
    // The two responses behind the one tag are told apart by content: the subaddress has 32 words
    // and the count from the command word, the mode code no words and a count of 0.
    QCOMPARE(subaddress0->datawords.size(), size_t(32));
    QCOMPARE(subaddress0->rt_des, 0x103Fu);
    QCOMPARE(code0->datawords.size(), size_t(0));
    QCOMPARE(code0->rt_des, 0x1000u);
    QTreeWidgetItem *code0Item = itemOfTag(w->sectionItem(2), shared);
    // The item passed along settles which table is searched; with the tag 0x2C00 alone the answer
    // could be either response.
    QCOMPARE(w->findResponse(shared, code0Item), code0);
    QCOMPARE(w->findResponse(shared, itemOfTag(w->sectionItem(1), shared)), subaddress0);
    QCOMPARE(w->wordBuffer(code0Item)->words.size(), size_t(0));

    w->form()->cbDiffer0031->setChecked(true);
    QVERIFY(rt_->mc31responsies != nullptr);
    QCOMPARE(rt_->mc31responsies->data.size(), size_t(15));
    RtResponse *copy = entryOfTag(rt_->mc31responsies, 0x2FE0);
    QVERIFY(copy != nullptr);
    // No words shows that mode code 0 was copied. Had the copy gone by tag into the subaddress
    // table, it would carry 32.
    QCOMPARE(copy->datawords.size(), size_t(0));
    QCOMPARE(entryOfTag(rt_->mc31responsies, 0x2FF0)->datawords.size(), size_t(1));
}

void TestRtAdd::deleteReceiveKeepsTransmit()
{
    rt_ = addTerminal(5);
    // Same terminal and subaddress, opposite directions: the tags 0x2860 and 0x2C60 differ in bit
    // 10 alone, and both entries stand in one table.
    addResponse(rt_->responsies, 5, false, 3, 0, 0x2800, kCountFromCommand);
    RtResponse *transmit = addResponse(rt_->responsies, 5, true, 3, 0, 0x2800, kCountFromCommand, {1, 2});
    RtWindow *w = build(rt_);
    w->form()->treeWidget->setCurrentItem(w->sectionItem(0)->child(0));
    w->form()->btnDelete->click();
    // Deleting asks no question, so no dialog may have been recorded.
    QCOMPARE(answerer_->records().size(), 0);
    QCOMPARE(rt_->responsies.data.size(), size_t(1));
    // Compares pointers: the very same transmit response must survive, not an equal one made anew.
    QCOMPARE(rt_->responsies.data.front(), transmit);
    QCOMPARE(childTexts(w->sectionItem(0)), QStringList{"Добавить..."});
    QCOMPARE(childTexts(w->sectionItem(1)), (QStringList{"ПА 3", "Добавить..."}));
    QVERIFY(rt_->is_modified());

    // Delete does nothing on a section or an add item.
    rt_->set_modified(false);
    // One response is left in the transmit section at child(0), so child(1) is its add item.
    // Neither that item nor the section itself names a response to delete.
    for (QTreeWidgetItem *item : {w->sectionItem(1), w->sectionItem(1)->child(1)}) {
        w->form()->treeWidget->setCurrentItem(item);
        w->btnDeleteClicked();
    }
    QCOMPARE(rt_->responsies.data.size(), size_t(1));
    QVERIFY(!rt_->is_modified());
}

// A file may hold a subaddress-31 tag in the shared set while there is no
// separate one: the delete takes it from the table its item stands in.
void TestRtAdd::deleteSubaddress31TagInTheSharedSet()
{
    qvo::io::ConfFile file(currentConfig());
    file.load(fixture("sa31_in_shared_set.zorcfg"));
    QCOMPARE(currentConfig()->rt.size(), size_t(1));
    rt_ = currentConfig()->rt.front();
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(2));
    RtWindow *w = build(rt_);
    // No separate set came with the file, so a delete that chose its table by the tag's subaddress
    // 31 would go to a table that is not there.
    QVERIFY(rt_->mc31responsies == nullptr);
    // 0x2FE2 is transmit, subaddress 31, code 2; its item is looked for in section 2 because its
    // entry stands in the shared table.
    QTreeWidgetItem *item = itemOfTag(w->sectionItem(2), 0x2FE2);
    QVERIFY(item != nullptr);
    w->form()->treeWidget->setCurrentItem(item);
    w->btnDeleteClicked();
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(1));
    QCOMPARE(int(rt_->mc00responsies.data.front()->entry_tag), 0x2C04);
    QCOMPARE(responseCount(w->sectionItem(2)), 1);
    QCOMPARE(answerer_->records().size(), 0);
}

// Two entries of one subaddress and direction (one under a stale address):
// each item's delete removes its own.
void TestRtAdd::deleteTakesTheItemsOwnEntry()
{
    rt_ = addTerminal(5);
    // The entry carries address 6 in the table of terminal 5: its tag is 0x3000 + 0x400 + 0x60 =
    // 0x3460, while the proper one is 0x2C60. Subaddress and direction are the same.
    RtResponse *stale = addResponse(rt_->responsies, 6, true, 3, 0, 0x3000, kCountFromCommand);
    addResponse(rt_->responsies, 5, true, 3, 0, 0x2800, kCountFromCommand);
    RtWindow *w = build(rt_);
    QTreeWidgetItem *own = itemOfTag(w->sectionItem(1), 0x2C60);
    QVERIFY(own != nullptr);
    w->form()->treeWidget->setCurrentItem(own);
    w->btnDeleteClicked();
    QCOMPARE(rt_->responsies.data.size(), size_t(1));
    // A delete that matched subaddress and direction alone would find the stale entry first,
    // because it was added first.
    QCOMPARE(rt_->responsies.data.front(), stale);
    QTreeWidgetItem *left = itemOfTag(w->sectionItem(1), 0x3460);
    QVERIFY(left != nullptr);
    // The entry left over is still found through its own item, under its unchanged tag.
    QCOMPARE(w->findResponse(0x3460, left), stale);
}

void TestRtAdd::separateSetsCopyEverything()
{
    // Each value set on the first response differs from what a new one would get, so a field left
    // out of the copy shows up as a default.
    rt_ = addTerminal(5);
    RtResponse *a = addResponse(rt_->mc00responsies, 5, true, 0, 16, 0x2801, 0x2000 | 0x3F, {0xABCD});
    a->legal_table.set_value(1, 7);
    a->statusword.wg_pw = 0x00300001;
    addResponse(rt_->mc00responsies, 5, false, 0, 17, 0x2804, 0x103F);
    RtWindow *w = build(rt_);
    rt_->set_modified(false);
    w->form()->cbDiffer0031->setChecked(true);

    QVERIFY(rt_->differ00and31mc);
    QVERIFY(!w->sectionItem(3)->isHidden());
    QCOMPARE(w->sectionItem(2)->text(0), QStringLiteral("КУ для подадреса 0"));
    QVERIFY(rt_->mc31responsies != nullptr);
    QCOMPARE(rt_->mc31responsies->data.size(), size_t(2));
    // The copy has the subaddress in its tag changed from 0 to 31, which adds 0x3E0: 0x2C10
    // becomes 0x2FF0, and received code 17 goes from 0x2811 to 0x2BF1.
    const RtResponse *copy = entryOfTag(rt_->mc31responsies, 0x2FF0);
    QVERIFY(copy != nullptr);
    QCOMPARE(copy->rt_des, 0x203Fu);
    QCOMPARE(copy->statusword.co_da, 0x12801u);
    QCOMPARE(copy->statusword.wg_pw, 0x00300001u);
    QCOMPARE(copy->legal_table.type(), 1);
    QCOMPARE(copy->legal_table.get_value(1), 7u);
    QCOMPARE(copy->datawords.size(), size_t(1));
    QCOMPARE(copy->datawords.front().co_da, 0xABCDu);
    QCOMPARE(copy->datawords.front().wg_pw, kDataWgPw);
    QVERIFY(entryOfTag(rt_->mc31responsies, 0x2BF1) != nullptr);
    QCOMPARE(childTexts(w->sectionItem(3)),
             (QStringList{"5-1-31-16 Передать векторное слово", "5-0-31-17 Синхронизация (с СД)", "Добавить..."}));
    QTreeWidgetItem *item = itemOfTag(w->sectionItem(3), 0x2FF0);
    // The new item has a word buffer of its own, filled from the copied response, and
    // findResponse() leads from it to the copy rather than to the original.
    QCOMPARE(w->wordBuffer(item)->words, std::vector<ushort>{0xABCD});
    QCOMPARE(w->findResponse(0x2FF0, item), copy);
    QVERIFY(rt_->is_modified());
}

void TestRtAdd::separateSetsOffDiscardsThem()
{
    rt_ = addTerminal(5);
    rt_->differ00and31mc = true;
    // The window is built with the flag set, so the table has to be there beforehand; the terminal
    // holds it from here on.
    rt_->mc31responsies = new RtResponseTable;
    addResponse(rt_->mc00responsies, 5, true, 0, 2, 0x2800, 0x103F);
    // The status 0x2802 marks the responses of the separate set, against 0x2800 in the shared one,
    // so the last check can tell where a response came from.
    addResponse(*rt_->mc31responsies, 5, true, 31, 2, 0x2802, 0x103F);
    addResponse(*rt_->mc31responsies, 5, true, 31, 16, 0x2802, 0x103F, {7});
    RtWindow *w = build(rt_);
    QCOMPARE(responseCount(w->sectionItem(3)), 2);
    rt_->set_modified(false);
    w->form()->cbDiffer0031->setChecked(false);
    QVERIFY(!rt_->differ00and31mc);
    QVERIFY(rt_->mc31responsies == nullptr);
    // The section is hidden and emptied, not removed: its add item stays for the next time the
    // sets are separated.
    QVERIFY(w->sectionItem(3)->isHidden());
    QCOMPARE(childTexts(w->sectionItem(3)), QStringList{"Добавить..."});
    QCOMPARE(w->sectionItem(2)->text(0), QStringLiteral("КУ для подадресов 0 и 31"));
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(1));
    QVERIFY(rt_->is_modified());

    // On again, the subaddress-31 set starts as a copy of the shared one.
    w->form()->cbDiffer0031->setChecked(true);
    QCOMPARE(rt_->mc31responsies->data.size(), size_t(1));
    // One entry with the shared set's status: neither the 0x12802 nor the second response of the
    // discarded set has come back.
    QCOMPARE(rt_->mc31responsies->data.front()->statusword.co_da, 0x12800u);
}

// Run under the address sanitizer: the editor must not keep words of an item
// that is gone.
void TestRtAdd::deleteCurrentAndSwitchOffWithSubaddress31Current()
{
    RtWindow *w = buildTerminal5(true);
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    QTreeWidgetItem *code16 = itemOfTag(w->sectionItem(3), 0x2FF0);
    QVERIFY(code16 != nullptr);
    w->form()->treeWidget->setCurrentItem(code16);
    w->form()->btnDelete->click();
    // 15 mode codes less the one deleted.
    QCOMPARE(rt_->mc31responsies->data.size(), size_t(14));
    QVERIFY(entryOfTag(rt_->mc31responsies, 0x2FF0) == nullptr);
    QVERIFY(w->form()->treeWidget->currentItem() != nullptr);
    // Grabbing the editor makes it paint and so read its words; a buffer left over from the
    // deleted item would be touched here.
    w->form()->hexEditor->grab();

    QTreeWidgetItem *code19 = itemOfTag(w->sectionItem(3), 0x2FF3);
    // Current on purpose: switching the sets back together takes away the very item whose words
    // the editor shows.
    w->form()->treeWidget->setCurrentItem(code19);
    w->form()->cbDiffer0031->setChecked(false);
    QVERIFY(rt_->mc31responsies == nullptr);
    QCOMPARE(responseCount(w->sectionItem(3)), 0);
    w->form()->hexEditor->grab();

    // The window goes on working: a delete of a response elsewhere.
    w->form()->treeWidget->setCurrentItem(w->sectionItem(1)->child(0));
    w->form()->btnDelete->click();
    // 60 subaddress responses less this one; the mode-code deletes before it were in another
    // table.
    QCOMPARE(rt_->responsies.data.size(), size_t(59));
    w->form()->hexEditor->grab();
}

// Configure-all on terminal 5: mode codes 16 and 19 answer with the status
// word and one data word, code 2 with the status word alone.
void TestRtAdd::endToEndModeCodes()
{
    RtWindow *w = buildTerminal5();
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    RtControl *control = w->control();
    // The responses are loaded into the module first and the terminal started after; both steps
    // are checked, as an exchange with a stopped terminal would say nothing about the responses.
    control->load();
    QVERIFY(control->is_loaded());
    control->start();
    QVERIFY(control->is_running());
    for (unsigned code : {16u, 19u}) {
        // For subaddress 0 the count argument is the mode code, since a mode command carries its
        // code in the word count field.
        const Answer a = exchange(5, true, 0, code);
        QCOMPARE(a.result, VI_SUCCESS);
        QCOMPARE(a.status, ViUInt16(0x2800));
        // The one word is the zero a new response starts with. The word after it still has the
        // 0xEEEE it was filled with, so exactly one came.
        QCOMPARE(a.data[0], ViUInt16(0));
        QCOMPARE(a.data[1], ViUInt16(0xEEEE));
    }
    const Answer a = exchange(5, true, 0, 2);
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
    // Code 2 has no data word, so even the first place keeps its fill value.
    QCOMPARE(a.data[0], ViUInt16(0xEEEE));
    // A transmit subaddress sends what the command word asks.
    const Answer b = exchange(5, true, 7, 3);
    QCOMPARE(b.result, VI_SUCCESS);
    // The response holds 32 words, but its count comes from the command: three are sent and the
    // fourth place stays as filled.
    QCOMPARE(std::vector<ViUInt16>(b.data.begin(), b.data.begin() + 4), (std::vector<ViUInt16>{0, 0, 0, 0xEEEE}));
}

// With separate sets a subaddress-31 mode command is answered from its own
// set.
void TestRtAdd::endToEndSeparateSet()
{
    RtWindow *w = buildTerminal5(true);
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    // One status bit set in the separate set's code 2, before the load, is the sole difference
    // from its twin in the shared set.
    entryOfTag(rt_->mc31responsies, 0x2FE2)->statusword.co_da = 0x12802;
    RtControl *control = w->control();
    control->load();
    control->start();
    QVERIFY(control->is_running());
    Answer a = exchange(5, true, 31, 2);
    // The driver reports a status word with more in it than the address as a warning, so this
    // result belongs to a good answer with the bit 0x0002 set.
    QCOMPARE(a.result, KARZOR_WARN_STATUS_BITS);
    QCOMPARE(a.status, ViUInt16(0x2802));
    // The same mode code through subaddress 0 comes from the shared set, whose status has no such
    // bit.
    a = exchange(5, true, 0, 2);
    QCOMPARE(a.result, VI_SUCCESS);
    QCOMPARE(a.status, ViUInt16(0x2800));
}

// Words typed for one response and not yet stored (only in the editor's
// buffer) reach that response when another is added; the new one gets the
// defaults of any add: count from the command word with the status word as
// configured, the terminal's status word, zero data words.
void TestRtAdd::addWhileWordsTyped_data()
{
    // The values in the rows carry their type with a cast or a u suffix, because Qt Test wants
    // each one to be of exactly its column's type.
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("sa");
    QTest::addColumn<uint>("code");
    QTest::addColumn<uint>("tx");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("tag");
    QTest::addColumn<uint>("rtDes");
    QTest::addColumn<int>("words");
    QTest::newRow("receive 3") << uint(DlgNewNavItem::RECV) << 3u << 0u << 0u << 0 << 0x2860 << 0x103Fu << 0;
    QTest::newRow("transmit 4") << uint(DlgNewNavItem::SEND) << 4u << 0u << 1u << 1 << 0x2C80 << 0x103Fu << 32;
    QTest::newRow("code 18") << uint(DlgNewNavItem::MC00N31) << 0u << 18u << 1u << 2 << 0x2C12 << 0x3000u << 1;
    QTest::newRow("code 2") << uint(DlgNewNavItem::MC00N31) << 0u << 2u << 1u << 2 << 0x2C02 << 0x1000u << 0;
    QTest::newRow("code 17") << uint(DlgNewNavItem::MC00N31) << 0u << 17u << 0u << 2 << 0x2811 << 0x1000u << 0;
}

// Goes round the dialog's controls by handing the chosen status straight to doAddNavItem(), and
// looks at both sides of the add: the response left and the response made.
void TestRtAdd::addWhileWordsTyped()
{
    QFETCH(uint, type);
    QFETCH(uint, sa);
    QFETCH(uint, code);
    QFETCH(uint, tx);
    QFETCH(int, section);
    QFETCH(int, tag);
    QFETCH(uint, rtDes);
    QFETCH(int, words);
    rt_ = addTerminal(5);
    // A count of its own: the count box is unchecked while it is shown.
    RtResponse *old = addResponse(rt_->responsies, 5, true, 7, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt_);
    QTreeWidgetItem *oldItem = w->sectionItem(1)->child(0);
    w->form()->treeWidget->setCurrentItem(oldItem);
    // Delete zeroes the digit at the cursor and reports no word: the edit
    // is only in the buffer until the key's handling is over.
    QTest::keyClick(w->form()->hexEditor, Qt::Key_Delete);
    // The cursor is on the first digit, so 0x1111 becomes 0x0111 in the buffer while the response
    // below still has 0x1111. That gap is the state the test needs.
    QCOMPARE(w->wordBuffer(oldItem)->words, (std::vector<ushort>{0x0111, 0x2222}));
    QCOMPARE(old->datawords[0].co_da, 0x1111u);
    rt_->set_modified(false);

    // The dialog is not shown and no answer is queued; the status filled in here says what the
    // operator would have chosen, the direction included.
    DlgNewNavItem dlg(w);
    DlgNewNavItem::Status status;
    status.setType(type);
    status.setSa(sa);
    status.setCode(code);
    status.setTx(tx);
    w->doAddNavItem(&dlg, &status);

    // The add makes another item current, so the typed word must be stored before the editor
    // leaves the old buffer.
    QCOMPARE(old->datawords[0].co_da, 0x0111u);
    QCOMPARE(old->datawords[1].co_da, 0x2222u);
    // The old response keeps its own count of 2; the count controls, set for the new response,
    // must not write back into the old one.
    QCOMPARE(old->rt_des, 2u);
    QVERIFY(rt_->is_modified());

    const RtResponseTable *table = section <= 1 ? &rt_->responsies : &rt_->mc00responsies;
    const RtResponse *r = entryOfTag(table, std::uint16_t(tag));
    QVERIFY(r != nullptr);
    QCOMPARE(r->rt_des, rtDes);
    QCOMPARE(r->statusword.co_da, 0x12800u);
    QCOMPARE(r->statusword.wg_pw, 0x00080001u);
    QCOMPARE(int(r->datawords.size()), words);
    for (const zor::device::wgword &dw : r->datawords) {
        QCOMPARE(dw.co_da, 0u);
        QCOMPARE(dw.wg_pw, 0x21u);
    }
    QTreeWidgetItem *item = itemOfTag(w->sectionItem(section), std::uint16_t(tag));
    QVERIFY(item != nullptr);
    QCOMPARE(w->form()->treeWidget->currentItem(), item);
    QCOMPARE(w->wordBuffer(item)->words, std::vector<ushort>(size_t(words), 0));
    // Receive 3 and code 18 both show 0, though for different reasons: the first has no words, the
    // second has one word but a count field of 0.
    QCOMPARE(w->form()->dw_cou_ne->value(), (rtDes & 63u) == 63u ? words : 0);

    // Back on the old response: the typed words, stored.
    w->form()->treeWidget->setCurrentItem(oldItem);
    // oldItem is still the same tree item: an add does not rebuild the items that were there.
    QCOMPARE(w->wordBuffer(oldItem)->words, (std::vector<ushort>{0x0111, 0x2222}));
    QCOMPARE(old->datawords[0].co_da, 0x0111u);
    QCOMPARE(old->datawords.size(), size_t(2));
}

// Run under the address sanitizer: a response deleted while its words are
// typed leaves the editor nothing of its buffer; the next one edits its own.
void TestRtAdd::deleteCurrentWhileWordsTyped()
{
    rt_ = addTerminal(5);
    addResponse(rt_->responsies, 5, true, 7, 0, 0x2800, 2, {0x1111, 0x2222});
    RtResponse *next = addResponse(rt_->responsies, 5, true, 8, 0, 0x2800, 3, {0x3333, 0x4444, 0x5555});
    RtWindow *w = build(rt_);
    HexEditor *he = w->form()->hexEditor;
    w->form()->treeWidget->setCurrentItem(w->sectionItem(1)->child(0));
    // Leaves 0x0111 in the buffer alone, so the delete below meets an edit that has not been
    // stored.
    QTest::keyClick(he, Qt::Key_Delete);
    w->form()->btnDelete->click();
    QCOMPARE(rt_->responsies.data.size(), size_t(1));
    QCOMPARE(responseCount(w->sectionItem(1)), 1);
    QTreeWidgetItem *current = w->form()->treeWidget->currentItem();
    // The selection moves to the response that remains, which has become the first child.
    QCOMPARE(current, w->sectionItem(1)->child(0));
    he->grab();
    // Lets anything still queued by the key press run now, so that a late store would be seen by
    // the next check.
    QCoreApplication::processEvents();
    // The digits typed for the deleted one landed nowhere.
    QCOMPARE(next->datawords[0].co_da, 0x3333u);

    he->setFocus();
    QTest::keyClicks(he, QStringLiteral("1234"));
    // Four digits make one whole word. It reaches the response through the event loop, hence the
    // waiting comparison; the buffer has it at once.
    QTRY_COMPARE(next->datawords[0].co_da, 0x1234u);
    QCOMPARE(w->wordBuffer(current)->words, (std::vector<ushort>{0x1234, 0x4444, 0x5555}));
    he->grab();
}

// Run under the address sanitizer: configure-all with a response current
// and its words typed stores them, leaves the editor on a live buffer, and
// the window goes on editing and deleting.
void TestRtAdd::configureAllWithAResponseCurrent()
{
    rt_ = addTerminal(5);
    RtResponse *old = addResponse(rt_->responsies, 5, true, 7, 0, 0x2800, 2, {0x1111, 0x2222});
    RtWindow *w = build(rt_);
    HexEditor *he = w->form()->hexEditor;
    QTreeWidgetItem *oldItem = w->sectionItem(1)->child(0);
    w->form()->treeWidget->setCurrentItem(oldItem);
    QTest::keyClick(he, Qt::Key_Delete);
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    // 60 in all, the one already there included: transmit subaddress 7 is kept with its two words
    // and not made again.
    QCOMPARE(rt_->responsies.data.size(), size_t(60));
    QCOMPARE(rt_->mc00responsies.data.size(), size_t(15));
    QCOMPARE(old->datawords[0].co_da, 0x0111u);
    QCOMPARE(old->datawords.size(), size_t(2));
    QTreeWidgetItem *current = w->form()->treeWidget->currentItem();
    QVERIFY(current != nullptr);
    // The mode codes are added after the subaddresses, so the current item ends up among them.
    QCOMPARE(current->parent(), w->sectionItem(2));
    he->grab();

    // A transmit response of 32 words: typed, then deleted while typed.
    QTreeWidgetItem *tx1 = itemOfTag(w->sectionItem(1), 0x2C20);
    QVERIFY(tx1 != nullptr);
    w->form()->treeWidget->setCurrentItem(tx1);
    he->grab();
    // Two digits and a Delete leave the word half typed when its response is deleted.
    QTest::keyClicks(he, QStringLiteral("12"));
    QTest::keyClick(he, Qt::Key_Delete);
    w->form()->btnDelete->click();
    QVERIFY(entryOfTag(&rt_->responsies, 0x2C20) == nullptr);
    he->grab();
    QCoreApplication::processEvents();

    w->form()->treeWidget->setCurrentItem(oldItem);
    // The earlier response still has the word stored before configure-all ran, and its buffer
    // agrees.
    QCOMPARE(w->wordBuffer(oldItem)->words, (std::vector<ushort>{0x0111, 0x2222}));
    he->grab();
}

void TestRtAdd::configureAllAddsWhatTheWindowFindsMissing_data()
{
    QTest::addColumn<bool>("mcDis");
    QTest::addColumn<bool>("differ");
    // What each table gains, in the order added: section/field/direction
    // (nameOf), the receive and transmit subaddresses sharing one table.
    QTest::addColumn<QStringList>("subaddresses");
    // Each list lacks what the test puts in beforehand: no 1/3/1 among the subaddresses, no 2/20/0
    // in the shared set. 0/3/0 and 2/17/0 are there, since only their opposite directions exist
    // already.
    QTest::addColumn<QStringList>("mc00");
    QTest::addColumn<QStringList>("mc31");
    QTest::newRow("mode commands, one set")
        << false << false
        << names("0/1/0 1/1/1 0/2/0 1/2/1 0/3/0 0/4/0 1/4/1 0/5/0 1/5/1 0/6/0 1/6/1 0/7/0 1/7/1 0/8/0 1/8/1 0/9/0 "
                 "1/9/1 0/10/0 1/10/1 0/11/0 1/11/1 0/12/0 1/12/1 0/13/0 1/13/1 0/14/0 1/14/1 0/15/0 1/15/1 "
                 "0/16/0 1/16/1 0/17/0 1/17/1 0/18/0 1/18/1 0/19/0 1/19/1 0/20/0 1/20/1 0/21/0 1/21/1 0/22/0 "
                 "1/22/1 0/23/0 1/23/1 0/24/0 1/24/1 0/25/0 1/25/1 0/26/0 1/26/1 0/27/0 1/27/1 0/28/0 1/28/1 "
                 "0/29/0 1/29/1 0/30/0 1/30/1")
        << names("2/0/1 2/1/1 2/2/1 2/3/1 2/4/1 2/5/1 2/6/1 2/7/1 2/8/1 2/16/1 2/17/0 2/18/1 2/19/1 2/21/0")
        << QStringList();
    // The separate set lacks 3/2/1, which it already has, and gains 3/20/0, which stands in the
    // shared set alone: each set is completed for itself.
    QTest::newRow("mode commands, separate sets")
        << false << true
        << names("0/1/0 1/1/1 0/2/0 1/2/1 0/3/0 0/4/0 1/4/1 0/5/0 1/5/1 0/6/0 1/6/1 0/7/0 1/7/1 0/8/0 1/8/1 0/9/0 "
                 "1/9/1 0/10/0 1/10/1 0/11/0 1/11/1 0/12/0 1/12/1 0/13/0 1/13/1 0/14/0 1/14/1 0/15/0 1/15/1 "
                 "0/16/0 1/16/1 0/17/0 1/17/1 0/18/0 1/18/1 0/19/0 1/19/1 0/20/0 1/20/1 0/21/0 1/21/1 0/22/0 "
                 "1/22/1 0/23/0 1/23/1 0/24/0 1/24/1 0/25/0 1/25/1 0/26/0 1/26/1 0/27/0 1/27/1 0/28/0 1/28/1 "
                 "0/29/0 1/29/1 0/30/0 1/30/1")
        << names("2/0/1 2/1/1 2/2/1 2/3/1 2/4/1 2/5/1 2/6/1 2/7/1 2/8/1 2/16/1 2/17/0 2/18/1 2/19/1 2/21/0")
        << names("3/0/1 3/1/1 3/3/1 3/4/1 3/5/1 3/6/1 3/7/1 3/8/1 3/16/1 3/17/0 3/18/1 3/19/1 3/20/0 3/21/0");
    // Subaddresses 0 and 31 come in as ordinary ones. 1/0/1 is absent because transmit 0 was there
    // already, and no mode code is added to either set.
    QTest::newRow("no mode commands")
        << true << false
        << names("0/0/0 0/1/0 1/1/1 0/2/0 1/2/1 0/3/0 0/4/0 1/4/1 0/5/0 1/5/1 0/6/0 1/6/1 0/7/0 1/7/1 0/8/0 1/8/1 "
                 "0/9/0 1/9/1 0/10/0 1/10/1 0/11/0 1/11/1 0/12/0 1/12/1 0/13/0 1/13/1 0/14/0 1/14/1 0/15/0 1/15/1 "
                 "0/16/0 1/16/1 0/17/0 1/17/1 0/18/0 1/18/1 0/19/0 1/19/1 0/20/0 1/20/1 0/21/0 1/21/1 0/22/0 "
                 "1/22/1 0/23/0 1/23/1 0/24/0 1/24/1 0/25/0 1/25/1 0/26/0 1/26/1 0/27/0 1/27/1 0/28/0 1/28/1 "
                 "0/29/0 1/29/1 0/30/0 1/30/1 0/31/0 1/31/1")
        << QStringList() << QStringList();
}

// "Конфигурировать все ПА и КУ" adds every allowed response the terminal
// lacks, table by table in the order of the subaddresses and mode codes,
// and leaves those it has: transmitted subaddress 3 (and 0, allowed only
// without mode commands), received mode code 20 and, in the separate set,
// transmitted mode code 2.  A second run adds nothing.
void TestRtAdd::configureAllAddsWhatTheWindowFindsMissing()
{
    QFETCH(bool, mcDis);
    QFETCH(bool, differ);
    QFETCH(QStringList, subaddresses);
    QFETCH(QStringList, mc00);
    QFETCH(QStringList, mc31);
    currentConfig()->common.mc_dis = mcDis;
    rt_ = addTerminal(5);
    rt_->differ00and31mc = differ;
    // Transmitted subaddress 3 stands; received 3 is still to be made.
    addResponse(rt_->responsies, 5, true, 3, 0, 0x2800, 0);
    // Its tag, 0x2C00, is also that of transmitted mode code 0. With mode commands on, 2/0/1 is
    // still expected, so the subaddress table must not answer for the mode codes.
    addResponse(rt_->responsies, 5, true, 0, 0, 0x2800, 0);
    // Received mode code 20 stands; transmitted 17 (reserved) is not the
    // received one.
    addResponse(rt_->mc00responsies, 5, false, 0, 20, 0x2800, 0);
    // Tag 0x2C11 against the 0x2811 of the received code: a comparison by mode code alone would
    // take 17 for present.
    addResponse(rt_->mc00responsies, 5, true, 0, 17, 0x2800, 0);
    if (differ) {
        rt_->mc31responsies = new RtResponseTable;
        addResponse(*rt_->mc31responsies, 5, true, 31, 2, 0x2800, 0);
    }
    RtWindow *w = build(rt_);
    // Indexes the terminal's three tables as 0 for subaddresses, 1 for the shared mode codes and 2
    // for the separate set, the last possibly null.
    const auto table = [this](int t) {
        return t == 0 ? &rt_->responsies : t == 1 ? &rt_->mc00responsies : rt_->mc31responsies;
    };
    const auto tableSize = [&table](int t) { return table(t) == nullptr ? std::size_t(0) : table(t)->data.size(); };
    // New responses are appended, so those from index before[t] on are what the run added, in the
    // order it added them.
    const std::size_t before[] = {tableSize(0), tableSize(1), tableSize(2)};

    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    QStringList added[3];
    for (int t = 0; t < 3; ++t) {
        for (std::size_t i = before[t]; i < tableSize(t); ++i) {
            const std::uint16_t tag = table(t)->data[i]->entry_tag;
            // The table settles the section for mode codes; the subaddress table serves two
            // sections, and there the tag's direction decides.
            const RtSection section = t == 2       ? RtSection::ModeCodes31
                                      : t == 1     ? RtSection::ModeCodes0
                                      : tagTx(tag) ? RtSection::Transmit
                                                   : RtSection::Receive;
            added[t] << nameOf(section, t == 0 ? tagSubaddress(tag) : tagCode(tag), tagTx(tag));
        }
    }
    QCOMPARE(added[0], subaddresses);
    QCOMPARE(added[1], mc00);
    QCOMPARE(added[2], mc31);

    const std::size_t after[] = {tableSize(0), tableSize(1), tableSize(2)};
    answerer_->answerNext(QMessageBox::Ok);
    w->btnConfAllClicked();
    // Sizes are enough here: the second run may add nothing to any table.
    for (int t = 0; t < 3; ++t)
        QCOMPARE(tableSize(t), after[t]);
}

// Deleting responses that are not shown (the separate subaddress-31 set
// switched off) leaves the hexadecimal editor on the words it shows: the
// words that fail their checks stay red, an edited word stays blue.
void TestRtAdd::deletingAResponseNotShownKeepsTheShownMarks()
{
    rt_ = addTerminal(5);
    rt_->differ00and31mc = true;
    // Three words for three different marks: the first will be edited, the second and third fail a
    // check because of the bits set below.
    RtResponse *shown = addResponse(rt_->responsies, 5, true, 7, 0, 0x2800, 3, {0x1111, 0x2222, 0x3333});
    shown->datawords[1].co_da |= 0x00020000; // an error type: red
    shown->datawords[2].wg_pw = 0x00100021;  // a gap: red
    rt_->mc31responsies = new RtResponseTable;
    // These two go when the sets are joined again, while the response shown stands in another
    // table.
    addResponse(*rt_->mc31responsies, 5, true, 31, 16, 0x2800, 1, {0x0031});
    addResponse(*rt_->mc31responsies, 5, true, 31, 19, 0x2800, 1, {0x0032});
    RtWindow *w = build(rt_);
    HexEditor *he = w->form()->hexEditor;
    QTreeWidgetItem *item = itemOfTag(w->sectionItem(1), 0x2CE0);
    QVERIFY(item != nullptr);
    w->form()->treeWidget->setCurrentItem(item);
    // The edit applies to the word at the cursor, so the cursor goes to word 0 first.
    he->setCursorAtHead();
    // Acts as the word's own editor reporting a value. It is the 0x1111 already there, so word 0
    // turns blue for having been edited, not for a new value.
    emit w->form()->codDataEdit->valueChanged(0x1111);
    const QList<QColor> marks{QColor(Qt::blue), QColor(Qt::red), QColor(Qt::red)};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(he->wordColor(uint(i)), marks[i]);

    w->form()->cbDiffer0031->setChecked(false);
    QCOMPARE(responseCount(w->sectionItem(3)), 0);
    QVERIFY(rt_->mc31responsies == nullptr);
    // The selection has not moved, so the editor is not filled again: marks lost in the deletion
    // would stay lost.
    QCOMPARE(w->form()->treeWidget->currentItem(), item);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(he->wordColor(uint(i)), marks[i]);
    // Still on the shown response's words: digits typed reach its buffer.
    he->setFocus();
    he->setCursorAtHead();
    QTest::keyClicks(he, QStringLiteral("abcd"));
    QCOMPARE(w->wordBuffer(item)->words.front(), ushort(0xABCD));
}

void TestRtAdd::wordsTypedAfterAChangeOfTheShownResponse_data()
{
    QTest::addColumn<QString>("path");
    // The name of the row is also its value; the test picks its set-up and its action by it.
    for (const char *path : {"address", "separate set on", "separate set off", "delete", "configure all"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

// Every path that re-tags the response shown or takes it away: the digits
// typed afterwards reach the response the window then shows, and are there
// when it is chosen again.
void TestRtAdd::wordsTypedAfterAChangeOfTheShownResponse()
{
    QFETCH(QString, path);
    rt_ = addTerminal(5);
    addResponse(rt_->responsies, 5, true, 7, 0, 0x2800, 2, {0x1111, 0x2222});
    addResponse(rt_->responsies, 5, true, 8, 0, 0x2800, 3, {0x3333, 0x4444, 0x5555});
    // Mode code 16 is there for "separate set on", which shows this response while it is being
    // copied, and as another item to choose at the end.
    addResponse(rt_->mc00responsies, 5, true, 0, 16, 0x2800, 1, {0x0016});
    if (path == QLatin1String("separate set off")) {
        rt_->differ00and31mc = true;
        rt_->mc31responsies = new RtResponseTable;
        addResponse(*rt_->mc31responsies, 5, true, 31, 16, 0x2802, 1, {0x0031});
    }
    RtWindow *w = build(rt_);
    QTreeWidget *tree = w->form()->treeWidget;
    HexEditor *he = w->form()->hexEditor;
    // Each path starts on the response it affects: the one being copied, the one being discarded,
    // or, for the other three, transmit subaddress 7.
    QTreeWidgetItem *start = path == QLatin1String("separate set on")    ? itemOfTag(w->sectionItem(2), 0x2C10)
                             : path == QLatin1String("separate set off") ? itemOfTag(w->sectionItem(3), 0x2FF0)
                                                                         : itemOfTag(w->sectionItem(1), 0x2CE0);
    QVERIFY(start != nullptr);
    tree->setCurrentItem(start);

    if (path == QLatin1String("address")) {
        w->topForm()->rtnr_edt->setValue(6);
        // Changing the address re-tags the responses: subaddress 7 goes from 0x2CE0 to 0x34E0. The
        // items stay, which is why the tag is read from the current item from here on.
        w->rtNumChanged(6);
        QCOMPARE(rt_->rt_number(), 6u);
    } else if (path == QLatin1String("separate set on")) {
        w->form()->cbDiffer0031->setChecked(true);
        QCOMPARE(responseCount(w->sectionItem(3)), 1);
    } else if (path == QLatin1String("separate set off")) {
        w->form()->cbDiffer0031->setChecked(false);
        QVERIFY(rt_->mc31responsies == nullptr);
    } else if (path == QLatin1String("delete")) {
        w->form()->btnDelete->click();
        QCOMPARE(rt_->responsies.data.size(), size_t(1));
    } else {
        answerer_->answerNext(QMessageBox::Ok);
        w->btnConfAllClicked();
        // The two transmit responses made above count among the 60.
        QCOMPARE(rt_->responsies.data.size(), size_t(60));
    }

    // The response the window shows now; one with no words to type into
    // gives way to a transmit response that has them.
    QTreeWidgetItem *current = tree->currentItem();
    if (current == nullptr || w->wordBuffer(current) == nullptr || w->wordBuffer(current)->size() == 0) {
        // The loop does not stop at the first match, so the last transmit response with words is
        // taken.
        for (QTreeWidgetItem *item : responseItems(w->sectionItem(1)))
            if (w->wordBuffer(item)->size() > 0)
                current = item;
        tree->setCurrentItem(current);
    }
    QVERIFY(current != nullptr && w->wordBuffer(current) != nullptr);
    // The item's present tag is used, so the response is found after a change of address as well.
    const RtResponse *shown = w->findResponse(navItemTag(current), current);
    QVERIFY(shown != nullptr);
    QVERIFY(!shown->datawords.empty());

    he->setFocus();
    he->setCursorAtHead();
    QTest::keyClicks(he, QStringLiteral("abcd"));
    QCOMPARE(w->wordBuffer(current)->words.front(), ushort(0xABCD));
    // The buffer has the word at once, the response after the event loop has run. The mask drops
    // the coding bits above the 16 data bits.
    QTRY_COMPARE_WITH_TIMEOUT(shown->datawords.front().co_da & 0xFFFFu, 0xABCDu, 60000);

    // Another response chosen and this one again: the words come back from
    // the response.
    QTreeWidgetItem *other = itemOfTag(w->sectionItem(2), rt_response::retagged(0x2C10, rt_->rt_number()));
    // With separate sets switched on, the shared code 16 may itself be the one shown; a transmit
    // response then serves as the other.
    if (other == current)
        other = responseItems(w->sectionItem(1)).front();
    QVERIFY(other != nullptr && other != current);
    // Leaving and coming back fills the buffer anew from the response, so the typed word is there
    // only if it was stored.
    tree->setCurrentItem(other);
    tree->setCurrentItem(current);
    QCOMPARE(w->wordBuffer(current)->words.front(), ushort(0xABCD));
    QCOMPARE(shown->datawords.front().co_da & 0xFFFFu, 0xABCDu);
}

QTEST_MAIN(TestRtAdd)
#include "test_rt_add.moc"

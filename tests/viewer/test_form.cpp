// The viewer's form: six pages, 48 labelled register edits bound to their
// word or register numbers, sizes, fonts, buddies, focus chain, texts and the
// order in which the text step applies them; renders of both register pages.
#include "look_check.h"
#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "ui_kd4window.h"

#include <QDir>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>
#include <QtTest>

#include <set>

namespace {

// The double space after "widget" is part of the checked text. masksAndHelpTexts compares the
// whole string and textStepOrder uses it as a lookup key, so tidying it here makes both tests
// fail.
const char kWhatsThis[] = "The smarty line edit widget  for pretty edit memory blocks.";

// One row of a register page: label, its text, the edit beside it and the
// address the edit must end with.
struct Row
{
    const char *label;
    const char *text;
    const char *edit;
    int addr;
    // Empty for address 0 on both pages, where no address text is looked up. Word 22 has two
    // entries, "22" and then "16"; the later one counts, since hexadecimal 16 is the 22 in addr.
    QStringList addrTexts; // address texts in the order the text step gives them
};

// The 16-bit page, in the order in which the form creates (and the text
// step visits) the rows: left box 00, 08, 01, 09 ..., then right box 10, 18 ...
const QList<Row> &rows16()
{
    // The order of these rows is itself tested: textStepOrder takes indexes 0 to 15 as the left
    // box and 16 to 31 as the right one, so sorting the rows by address would break it. The
    // numbers in the edit names do not follow the addresses; word 8, for instance, sits in
    // SmartyLEdit16_13.
    static const QList<Row> rows = {
        {"label", "00 com_cfg", "SmartyLEdit16", 0, {}},
        {"label_10", "08 wg_bc_pt", "SmartyLEdit16_13", 8, {"8"}},
        {"label_2", "01 mez_id", "SmartyLEdit16_2", 1, {"1"}},
        {"label_12", "09 wm_pt", "SmartyLEdit16_15", 9, {"9"}},
        {"label_3", "02 rtena", "SmartyLEdit16_3", 2, {"2"}},
        {"label_11", "0A bc_pt", "SmartyLEdit16_9", 10, {"a"}},
        {"label_4", "03 time_tag_lsb", "SmartyLEdit16_4", 3, {"3"}},
        {"label_9", "0B bm_pt", "SmartyLEdit16_11", 11, {"b"}},
        {"label_5", "04 time_tag_msb", "SmartyLEdit16_5", 4, {"4"}},
        {"label_14", "0C rt_bm_rules", "SmartyLEdit16_14", 12, {"c"}},
        {"label_6", "05 creg", "SmartyLEdit16_6", 5, {"5"}},
        {"label_16", "0D acntrl_1", "SmartyLEdit16_12", 13, {"d"}},
        {"label_7", "06 tx_cntrl_a", "SmartyLEdit16_7", 6, {"6"}},
        {"label_15", "0E acntrl_2", "SmartyLEdit16_16", 14, {"e"}},
        {"label_8", "07 tx_cntrl_b", "SmartyLEdit16_8", 7, {"7"}},
        {"label_13", "0F bm_mask", "SmartyLEdit16_10", 15, {"f"}},
        {"label_17", "10 com_cfg", "SmartyLEdit16_17", 16, {"10"}},
        {"label_18", "18 wg_bc_pt", "SmartyLEdit16_18", 24, {"18"}},
        {"label_19", "11 mez_cmd", "SmartyLEdit16_19", 17, {"11"}},
        {"label_20", "19 wm_pt", "SmartyLEdit16_20", 25, {"19"}},
        {"label_21", "12 rtena", "SmartyLEdit16_21", 18, {"12"}},
        {"label_22", "1A bc_pt", "SmartyLEdit16_22", 26, {"1a"}},
        {"label_23", "13 time_tag_lsb", "SmartyLEdit16_23", 19, {"13"}},
        {"label_24", "1B bm_pt", "SmartyLEdit16_24", 27, {"1b"}},
        {"label_25", "14 time_tag_msb", "SmartyLEdit16_25", 20, {"14"}},
        {"label_26", "1C rt_bm_rules", "SmartyLEdit16_26", 28, {"1c"}},
        {"label_27", "15 creg", "SmartyLEdit16_27", 21, {"15"}},
        {"label_28", "1D acntrl_1", "SmartyLEdit16_28", 29, {"1d"}},
        {"label_29", "16 tx_cntrl_a", "SmartyLEdit16_29", 22, {"22", "16"}},
        {"label_30", "1E acntrl_2", "SmartyLEdit16_30", 30, {"1e"}},
        {"label_31", "17 tx_cntrl_b", "SmartyLEdit16_31", 23, {"17"}},
        {"label_32", "1F bm_mask", "SmartyLEdit16_32", 31, {"1f"}},
    };
    return rows;
}

// The 32-bit page: left grid rows 00 to 07, right grid rows 08 to 0F.
const QList<Row> &rows32()
{
    // As on the 16-bit page, the widget names do not follow the addresses: register 4 is in
    // SmartyLEdit32_6 and register 15 in SmartyLEdit32_9. Match rows by addr, and keep them in
    // this order for textStepOrder.
    static const QList<Row> rows = {
        {"label_33", "00 com_cfg", "SmartyLEdit32", 0, {}},
        {"label_34", "01 ----------", "SmartyLEdit32_2", 1, {"1"}},
        {"label_36", "02 rtena", "SmartyLEdit32_4", 2, {"2"}},
        {"label_35", "03 time_tag_lsb", "SmartyLEdit32_3", 3, {"3"}},
        {"label_40", "04 time_tag_msb", "SmartyLEdit32_6", 4, {"4"}},
        {"label_37", "05 creg", "SmartyLEdit32_5", 5, {"5"}},
        {"label_39", "06 tx_cntrl_a", "SmartyLEdit32_7", 6, {"6"}},
        {"label_38", "07 tx_cntrl_b", "SmartyLEdit32_8", 7, {"7"}},
        {"label_48", "08 wg_bc_pt", "SmartyLEdit32_11", 8, {"8"}},
        {"label_41", "09 wm_pt", "SmartyLEdit32_10", 9, {"9"}},
        {"label_46", "0A bc_pt", "SmartyLEdit32_12", 10, {"a"}},
        {"label_44", "0B bm_pt", "SmartyLEdit32_14", 11, {"b"}},
        {"label_42", "0C rt_bm_rules", "SmartyLEdit32_15", 12, {"c"}},
        {"label_47", "0D acntrl_1", "SmartyLEdit32_16", 13, {"d"}},
        {"label_45", "0E acntrl_2", "SmartyLEdit32_13", 14, {"e"}},
        {"label_43", "0F bm_mask", "SmartyLEdit32_9", 15, {"f"}},
    };
    return rows;
}

// Records every lookup of the text step and translates nothing.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        // Each entry reads context|source|disambiguation|n, with "-" for a missing disambiguation
        // and -1 when no plural is asked for, as in "Kd4Window|Form|-|-1". textStepOrder builds
        // its expected list in the same format, so the two must change together.
        lookups << QStringLiteral("%1|%2|%3|%4")
                       .arg(QString::fromUtf8(context), QString::fromUtf8(sourceText),
                            disambiguation ? QString::fromUtf8(disambiguation) : QStringLiteral("-"))
                       .arg(n);
        // A null string tells Qt that this translator has no answer, so the lookup falls back to
        // the source text and the form still shows its normal texts while being recorded.
        return QString();
    }
    // A translator without a loaded file reports itself as empty, and installTranslator then
    // treats the installation as having failed. Answering false makes it count as a real one.
    bool isEmpty() const override { return false; }
    // Mutable because translate() is const in the base class, yet has to append here.
    mutable QStringList lookups;
};

template<class T>
T *child(QWidget *root, const char *name)
{
    T *w = root->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

// The width that a line edit gives its text (inside frame and margins).
int textRoom(QLineEdit *edit)
{
    // The option that QLineEdit fills for itself is not publicly reachable, so the same frame
    // option is rebuilt here by hand and the style is asked for the contents rectangle that
    // results.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins m = edit->textMargins();
    // With a contents rectangle 36 pixels wide and no text margins, this gives 36 - 4 = 32 pixels
    // for the digits.
    return r.width() - m.left() - m.right() - 2 * 2; // QLineEdit keeps 2 pixels each side
}

} // namespace

// Every test builds its own form on a fresh widget, so no typed value, focus or current page
// carries over from one test to the next. Qt Test runs the private slots and feeds the cases of a
// slot ending in _data to the slot of the same name.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void objectNameIsKeptOrSet();
    void tree();
    void rowsAreBoundToTheirAddresses_data();
    void rowsAreBoundToTheirAddresses();
    void everyAddressOncePerPage();
    void typedValuesLeaveWithTheEditsAddress();
    void masksAndHelpTexts();
    void register01IsEmptyAndReadOnly();
    void fontsAndSizes();
    void editSizesSurviveResizing();
    void tabOrderOfPage0();
    void pagesAndTexts();
    void textStepOrder();
    void renderRegisterPages();
};

void TestForm::objectNameIsKeptOrSet()
{
    // The form names its widget only if the name is still empty. The first widget has none and
    // receives the form's name; the second keeps the one it was given beforehand.
    QWidget plain;
    Ui_Kd4Window ui;
    ui.setupUi(&plain);
    QCOMPARE(plain.objectName(), QString("Kd4Window"));

    QWidget named;
    named.setObjectName("viewer");
    Ui_Kd4Window ui2;
    ui2.setupUi(&named);
    QCOMPARE(named.objectName(), QString("viewer"));
}

void TestForm::tree()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    QCOMPARE(w.size(), QSize(708, 346));
    QCOMPARE(ui.tabs->parentWidget(), &w);
    QCOMPARE(ui.tabs->minimumSize(), QSize(60, 20));
    // 48 labels stand against 32 + 16 edits, one label for each edit.
    QCOMPARE(w.findChildren<QLabel *>().size(), 48);
    QCOMPARE(w.findChildren<SmartyLineEdit16 *>().size(), 32);
    QCOMPARE(w.findChildren<SmartyLineEdit32 *>().size(), 16);

    // Group boxes carry the 16-bit page; the 32-bit page carries its labels,
    // edits and button directly.
    QCOMPARE(ui.gbxLow->findChildren<SmartyLineEdit16 *>().size(), 16);
    QCOMPARE(ui.gbxHigh->findChildren<SmartyLineEdit16 *>().size(), 16);
    for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>())
        QCOMPARE(e->parentWidget(), ui.tabR32);
    QCOMPARE(ui.bDump->parentWidget(), ui.tabR32);

    // 32-bit page: two grids, the spacer, then the button column.
    QCOMPARE(ui.horizontalLayout_2->count(), 4);
    QCOMPARE(ui.horizontalLayout_2->itemAt(0)->layout(), ui.gridLayout_3);
    QCOMPARE(ui.horizontalLayout_2->itemAt(1)->layout(), ui.gridLayout_4);
    QVERIFY(ui.horizontalLayout_2->itemAt(2)->spacerItem());
    // The spacer reports the size it was created with, so this can be checked without showing the
    // form.
    QCOMPARE(ui.horizontalLayout_2->itemAt(2)->sizeHint(), QSize(216, 20));
    QCOMPARE(ui.horizontalLayout_2->itemAt(3)->layout(), ui.verticalLayout_2);
    QCOMPARE(ui.verticalLayout_2->itemAt(0)->widget(), ui.bDump);
    QCOMPARE(ui.verticalLayout_2->itemAt(1)->sizeHint(), QSize(20, 40));
    // The expanding spacer below the button takes up the spare height, which keeps the button at
    // the top of its column; editSizesSurviveResizing checks the effect on screen.
    QCOMPARE(ui.verticalLayout_2->itemAt(1)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // Grid cells: a label in an even column, its edit right of it.
    int row = -1, col = -1, rs = 0, cs = 0;
    // The points are written as (column, row). Word 0F is the eighth row of the second label and
    // edit pair in its box, hence column 3, row 7.
    ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(ui.SmartyLEdit16_10), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(3, 7));
    // Word 1E lies six rows below word 18, and its label takes the even column of the second pair:
    // column 2, row 6.
    ui.gridLayout_2->getItemPosition(ui.gridLayout_2->indexOf(ui.label_30), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(2, 6));
    ui.gridLayout_4->getItemPosition(ui.gridLayout_4->indexOf(ui.SmartyLEdit32_9), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(1, 7));
    ui.gridLayout_3->getItemPosition(ui.gridLayout_3->indexOf(ui.label_40), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(0, 4));

    // The memory pages are left empty for the window to fill.
    for (QWidget *page : {ui.tabRAM1, ui.tabRAM2, ui.tabRAM3, ui.tabRAM4}) {
        // A layout left here would get in the way, because Qt refuses to set a second layout on a
        // widget that already has one.
        QVERIFY(!page->layout());
        QVERIFY(page->children().isEmpty());
    }
}

void TestForm::rowsAreBoundToTheirAddresses_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("addr");
    QTest::addColumn<bool>("wide");
    // Cases are named after the edit, which is unique across both pages, so a failure points
    // straight at the widget. The last column tells the test which edit class to search for.
    for (const Row &r : rows16())
        QTest::newRow(r.edit) << r.label << QString::fromUtf8(r.text) << r.edit << r.addr << false;
    for (const Row &r : rows32())
        QTest::newRow(r.edit) << r.label << QString::fromUtf8(r.text) << r.edit << r.addr << true;
}

void TestForm::rowsAreBoundToTheirAddresses()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, edit);
    QFETCH(int, addr);
    QFETCH(bool, wide);

    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    auto *l = w.findChild<QLabel *>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    // The two searches return different pointer types, so both are cast to the common base class
    // to give the conditional expression a single type.
    SmartyLineEdit *e = wide ? static_cast<SmartyLineEdit *>(w.findChild<SmartyLineEdit32 *>(edit))
                             : static_cast<SmartyLineEdit *>(w.findChild<SmartyLineEdit16 *>(edit));
    QVERIFY(e);
    QCOMPARE(l->buddy(), e);
    QCOMPARE(e->addr(), addr);
    // The label's number is the edit's address.
    bool ok = false;
    // The first two characters are read as hexadecimal: "0A bc_pt" gives 10 and "1C rt_bm_rules"
    // gives 28.
    QCOMPARE(text.left(2).toInt(&ok, 16), addr);
    // Needed for the rows at address 0: a failed conversion also returns 0 and would pass the
    // comparison above unnoticed.
    QVERIFY(ok);
    // The address text is lower-case hexadecimal without leading zeros, so word 26 must read "1a".
    QCOMPARE(e->AddrValue16(), QString::number(addr, 16));

    // The label stands left of its edit in the same grid row.
    auto *grid = qobject_cast<QGridLayout *>(e->parentWidget()->layout());
    // In a group box the edit's parent has the grid as its own layout. On the 32-bit page the
    // grids are nested in a horizontal layout, so the cast gives null and the address picks the
    // grid: register 7 is in the left one, register 8 in the right one.
    if (!grid)
        grid = addr < 8 ? ui.gridLayout_3 : ui.gridLayout_4;
    int lr, lc, er, ec, rs, cs;
    // Checked before the positions are read, because indexOf gives -1 for a widget outside the
    // grid and the position variables would then stay unset.
    QVERIFY(grid->indexOf(l) >= 0 && grid->indexOf(e) >= 0);
    grid->getItemPosition(grid->indexOf(l), &lr, &lc, &rs, &cs);
    grid->getItemPosition(grid->indexOf(e), &er, &ec, &rs, &cs);
    QCOMPARE(er, lr);
    QCOMPARE(ec, lc + 1);
}

void TestForm::everyAddressOncePerPage()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    // A set drops duplicates and keeps its values sorted. 32 distinct integers with 0 as the
    // smallest and 31 as the largest can only be 0 to 31 without a gap; the same reasoning covers
    // the 16 registers.
    std::set<int> words, regs;
    for (SmartyLineEdit16 *e : w.findChildren<SmartyLineEdit16 *>())
        words.insert(e->addr());
    for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>())
        regs.insert(e->addr());
    QCOMPARE(int(words.size()), 32);
    QCOMPARE(*words.begin(), 0);
    QCOMPARE(*words.rbegin(), 31);
    QCOMPARE(int(regs.size()), 16);
    QCOMPARE(*regs.begin(), 0);
    QCOMPARE(*regs.rbegin(), 15);
}

// Every edit, the two without an address text included, hands a typed value
// on with its own address: its address counts as set.
void TestForm::typedValuesLeaveWithTheEditsAddress()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The page must be the current one, since edits on a hidden page cannot take the keyboard
    // focus.
    ui.tabs->setCurrentIndex(0);
    for (const Row &r : rows16()) {
        auto *e = w.findChild<SmartyLineEdit16 *>(r.edit);
        // The spy is created before typing, so the count of one below also proves that the four
        // digits alone send nothing and that Return sends the value just once.
        QSignalSpy spy(e, &SmartyLineEdit16::update_value16);
        e->setFocus();
        // With an input mask the cursor can stand on any blank position; starting at 0 makes the
        // digits fill the field from the left.
        e->setCursorPosition(0);
        QTest::keyClicks(e, "1a2B");
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), r.addr);
        QCOMPARE(spy.at(0).at(1).toInt(), 0x1A2B);
    }
    ui.tabs->setCurrentIndex(1);
    for (const Row &r : rows32()) {
        auto *e = w.findChild<SmartyLineEdit32 *>(r.edit);
        if (r.addr == 1)
            continue; // read-only, see register01IsEmptyAndReadOnly
        QSignalSpy spy(e, &SmartyLineEdit32::update_value32);
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, "89abCDEF");
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), r.addr);
        // The top bit of this value is set, so read as an int it is negative (-1985229329). The
        // cast back to unsigned makes it comparable with the typed digits.
        QCOMPARE(quint32(spy.at(0).at(1).toInt()), 0x89ABCDEFu);
    }
}

void TestForm::masksAndHelpTexts()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    for (SmartyLineEdit16 *e : w.findChildren<SmartyLineEdit16 *>()) {
        // H accepts one hexadecimal digit and the part after the semicolon sets the character
        // shown for blanks. An untouched edit therefore displays four underscores, although its
        // text() is empty.
        QCOMPARE(e->inputMask(), QString("HHHH;_"));
        QCOMPARE(e->toolTip(), QString("line edit"));
        QCOMPARE(e->whatsThis(), QString(kWhatsThis));
        QCOMPARE(e->displayText(), QString("____"));
    }
    for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>()) {
        QCOMPARE(e->inputMask(), QString("HHHHHHHH;_"));
        QCOMPARE(e->toolTip(), QString("line edit"));
        QCOMPARE(e->whatsThis(), QString(kWhatsThis));
        QCOMPARE(e->displayText(), QString("________"));
    }
    // Four hexadecimal digits and no more; other characters are refused.
    ui.SmartyLEdit16_5->setFocus();
    QTest::keyClicks(ui.SmartyLEdit16_5, "g1z2f3e4d");
    // g and z are refused without using up a position; 1, 2, f and 3 fill the mask, and e, 4 and d
    // find no place left.
    QCOMPARE(ui.SmartyLEdit16_5->text(), QString("12f3"));
    QTest::keyClicks(ui.SmartyLEdit32_5, "0123456789");
    QCOMPARE(ui.SmartyLEdit32_5->text(), QString("01234567"));
}

void TestForm::register01IsEmptyAndReadOnly()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    QCOMPARE(ui.label_34->text(), QString("01 ----------"));
    QVERIFY(ui.SmartyLEdit32_2->isReadOnly());
    QCOMPARE(ui.SmartyLEdit32_2->text(), QString());
    // Adds one for each read-only edit on either page, so the total of 1 shows that register 01 is
    // the sole exception.
    int readOnly = 0;
    for (QLineEdit *e : w.findChildren<QLineEdit *>())
        readOnly += e->isReadOnly();
    QCOMPARE(readOnly, 1);

    QSignalSpy spy(ui.SmartyLEdit32_2, &SmartyLineEdit32::update_value32);
    QTest::keyClicks(ui.SmartyLEdit32_2, "12345678");
    QTest::keyClick(ui.SmartyLEdit32_2, Qt::Key_Return);
    QCOMPARE(ui.SmartyLEdit32_2->text(), QString());
    QCOMPARE(spy.size(), 0);
    // Being read-only stops the keyboard but not the program: a value set from code still appears,
    // padded with zeros to eight digits.
    ui.SmartyLEdit32_2->set_value32(1, 0x1553);
    QCOMPARE(ui.SmartyLEdit32_2->text(), QString("00001553"));

    // Only the 32-bit page blanks the name of register 01; words 01 and 11 on the 16-bit page keep
    // theirs.
    QCOMPARE(ui.label_2->text(), QString("01 mez_id"));
    QCOMPARE(ui.label_19->text(), QString("11 mez_cmd"));
}

// Both fonts carry an explicit point size: the edits and the window have
// fixed pixel sizes, and this platform's default font (and its stand-in for
// Courier New) is wider than the one they were drawn for, so four and eight
// digits and the register names would be cut off (see renderRegisterPages).
void TestForm::fontsAndSizes()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    // A default-constructed font carries the application's settings. Family and slant must still
    // match it, which shows that the form overrides nothing but size and weight on the labels.
    const QFont defaults;
    for (QLabel *l : w.findChildren<QLabel *>()) {
        QCOMPARE(l->font().pointSize(), 8);
        QVERIFY(l->font().bold());
        // bold() is already true for weights somewhat below or above this one, so the exact number
        // is checked as well.
        QCOMPARE(l->font().weight(), 75);
        QCOMPARE(l->font().family(), defaults.family());
        QCOMPARE(l->font().italic(), defaults.italic());
    }
    for (SmartyLineEdit16 *e : w.findChildren<SmartyLineEdit16 *>()) {
        // Equal minimum and maximum sizes fix the edit, so the layout cannot stretch or squeeze
        // it.
        QCOMPARE(e->minimumSize(), QSize(40, 20));
        QCOMPARE(e->maximumSize(), QSize(40, 20));
        QCOMPARE(e->font().family(), QString("Courier New"));
        QCOMPARE(e->font().pointSize(), 8);
        QCOMPARE(e->font().bold(), defaults.bold());
    }
    for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>()) {
        // SmartyLEdit32_10 alone has no minimum width of its own. Its grid column still gets at
        // least 60 pixels from the other edits in it, which is why editSizesSurviveResizing can
        // demand 60 of every edit.
        QCOMPARE(e->minimumSize(), e == ui.SmartyLEdit32_10 ? QSize(0, 20) : QSize(60, 20));
        QCOMPARE(e->maximumSize(), QSize(66, 20));
        QCOMPARE(e->font().family(), QString("Courier New"));
        QCOMPARE(e->font().pointSize(), 8);
        const QSizePolicy p = e->sizePolicy();
        // Both branches expect Expanding by Fixed. They differ in the control type, which also
        // takes part in the comparison: a plain QLineEdit sets it, while a policy built from two
        // values leaves it at the default.
        if (e == ui.SmartyLEdit32_11)
            QCOMPARE(p, QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
        else
            QCOMPARE(p, QLineEdit().sizePolicy());
    }
}

void TestForm::editSizesSurviveResizing()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The design size, one much larger and one smaller, so that both stretching and squeezing
    // would show.
    for (const QSize size : {QSize(708, 346), QSize(1400, 800), QSize(560, 300)}) {
        w.resize(size);
        for (int page : {0, 1}) {
            ui.tabs->setCurrentIndex(page);
            // A page that was hidden is laid out only once it is shown and its events have run;
            // measuring earlier would read old sizes.
            QCoreApplication::processEvents();
            if (page == 0) {
                for (SmartyLineEdit16 *e : w.findChildren<SmartyLineEdit16 *>())
                    QCOMPARE(e->size(), QSize(40, 20));
            } else {
                for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>()) {
                    QVERIFY2(e->width() >= 60 && e->width() <= 66, qPrintable(e->objectName()));
                    QCOMPARE(e->height(), 20);
                }
                // Grids at the left, the button at the top right.
                QVERIFY(ui.bDump->geometry().right() > ui.SmartyLEdit32_9->geometry().right());
                // The button and the edits share the same parent page, so their coordinates can be
                // compared directly.
                QVERIFY(ui.bDump->y() <= ui.SmartyLEdit32->y());
            }
        }
    }
}

void TestForm::tabOrderOfPage0()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    ui.tabs->setCurrentIndex(0);
    w.show();
    // Exposure is not enough here: the application has a focus widget only while one of its
    // windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Starting on the tab bar makes the first Tab press enter the page, so the edit for word 00
    // has to be the first one visited.
    ui.tabs->tabBar()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.tabs->tabBar()));

    // Tab runs down each column before moving to the next: words 00 to 07, 08 to 0F, 10 to 17,
    // then 18 to 1F. This differs from the creation order in rows16(), which alternates between
    // the two columns, so the form has to set the chain explicitly.
    const QStringList expected = {"SmartyLEdit16",    "SmartyLEdit16_2",  "SmartyLEdit16_3",  "SmartyLEdit16_4",
                                  "SmartyLEdit16_5",  "SmartyLEdit16_6",  "SmartyLEdit16_7",  "SmartyLEdit16_8",
                                  "SmartyLEdit16_13", "SmartyLEdit16_15", "SmartyLEdit16_9",  "SmartyLEdit16_11",
                                  "SmartyLEdit16_14", "SmartyLEdit16_12", "SmartyLEdit16_16", "SmartyLEdit16_10",
                                  "SmartyLEdit16_17", "SmartyLEdit16_19", "SmartyLEdit16_21", "SmartyLEdit16_23",
                                  "SmartyLEdit16_25", "SmartyLEdit16_27", "SmartyLEdit16_29", "SmartyLEdit16_31",
                                  "SmartyLEdit16_18", "SmartyLEdit16_20", "SmartyLEdit16_22", "SmartyLEdit16_24",
                                  "SmartyLEdit16_26", "SmartyLEdit16_28", "SmartyLEdit16_30", "SmartyLEdit16_32"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("(none)"));
    }
    QCOMPARE(visited, expected);
    // In word order the left column of the left box is words 00 to 07.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(w.findChild<SmartyLineEdit16 *>(expected.at(i))->addr(), i);
}

void TestForm::pagesAndTexts()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    QCOMPARE(ui.tabs->count(), 6);
    // The form opens on the 32-bit page. Tests that need the 16-bit page on screen therefore
    // select index 0 themselves.
    QCOMPARE(ui.tabs->currentIndex(), 1);
    QCOMPARE(ui.tabs->currentWidget(), ui.tabR32);
    const QList<QWidget *> pages = {ui.tabR16, ui.tabR32, ui.tabRAM1, ui.tabRAM2, ui.tabRAM3, ui.tabRAM4};
    const QStringList titles = {QStringLiteral("Регистры 16 бит"), QStringLiteral("Регистры 32 бит"),
                                QStringLiteral("ОЗУ 1"),           QStringLiteral("ОЗУ 2"),
                                QStringLiteral("ОЗУ 3"),           QStringLiteral("ОЗУ 4")};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(ui.tabs->widget(i), pages.at(i));
        QCOMPARE(ui.tabs->tabText(i), titles.at(i));
    }
    QCOMPARE(w.windowTitle(), QString("Form"));
    QCOMPARE(ui.gbxLow->title(), QStringLiteral("Младшие половины"));
    QCOMPARE(ui.gbxHigh->title(), QStringLiteral("Старшие половины"));
    QCOMPARE(ui.bDump->text(), QStringLiteral("Дамп"));
}

// The text step goes through the translation lookup ("Kd4Window" context, no
// disambiguation, no plural) in the order the form creates the widgets.
void TestForm::textStepOrder()
{
    RecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);
    QCoreApplication::processEvents(); // the application's own lookups on a new translator
    // Drops whatever the installation itself caused, so the list starts with the form's first
    // lookup.
    recorder.lookups.clear();
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    // Taken out as soon as the form is built, so nothing looked up during the comparisons can add
    // to the list.
    QCoreApplication::removeTranslator(&recorder);

    QStringList expected;
    auto add = [&](const QString &text) { expected << QStringLiteral("Kd4Window|%1|-|-1").arg(text); };
    // Covers the rows from from up to but not including to. Each gives its label text, tool tip,
    // help text and mask, then its address texts; word 22 thus gives six lookups, the last two
    // being "22" and "16".
    auto addRows = [&](const QList<Row> &rows, int from, int to, const char *mask) {
        for (int i = from; i < to; ++i) {
            add(QString::fromUtf8(rows.at(i).text));
            add("line edit");
            add(kWhatsThis);
            add(mask);
            for (const QString &a : rows.at(i).addrTexts)
                add(a);
        }
    };
    add("Form");
    add(QStringLiteral("Младшие половины"));
    addRows(rows16(), 0, 16, "HHHH;_");
    add(QStringLiteral("Старшие половины"));
    addRows(rows16(), 16, 32, "HHHH;_");
    // Box titles come before their rows, but a tab title comes after everything on its page,
    // because the page is added to the tab widget with its contents already in place.
    add(QStringLiteral("Регистры 16 бит"));
    addRows(rows32(), 0, 16, "HHHHHHHH;_");
    add(QStringLiteral("Дамп"));
    add(QStringLiteral("Регистры 32 бит"));
    for (int i = 1; i <= 4; ++i)
        add(QStringLiteral("ОЗУ %1").arg(i));

    // Qt's own widgets look up their texts too (the tab bar's scroll buttons).
    const QStringList formLookups = recorder.lookups.filter(QRegularExpression("^Kd4Window\\|"));
    // The list has 249 entries: 32 x 4 + 32 address texts for the words, 16 x 4 + 15 for the
    // registers, and 10 titles and captions.
    QCOMPARE(formLookups, expected);
    // Register 01's empty text is set without the lookup, after its mask.
    QCOMPARE(ui.SmartyLEdit32_2->text(), QString());
}

void TestForm::renderRegisterPages()
{
    QWidget w;
    Ui_Kd4Window ui;
    ui.setupUi(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Sample values as the refresh shows them: the widest digits.
    for (SmartyLineEdit16 *e : w.findChildren<SmartyLineEdit16 *>())
        e->set_value16(e->addr(), e->addr() == 1 ? 0x1553 : 0xDB08 + e->addr());
    // The sum is formed unsigned because the value does not fit a positive int, and is then
    // converted for the setter; register 15 shows D0BE0F0F. Register 01 stays empty.
    for (SmartyLineEdit32 *e : w.findChildren<SmartyLineEdit32 *>())
        if (e->addr() != 1)
            e->set_value32(e->addr(), int(0xD0BE0F00u + unsigned(e->addr())));

    // Clipped widgets are collected and reported only at the end, so one clipped text does not
    // keep the second page from being rendered and measured.
    QStringList cut;
    for (int page : {0, 1}) {
        ui.tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QWidget *shown = ui.tabs->currentWidget();
        for (QLineEdit *e : shown->findChildren<QLineEdit *>()) {
            // The samples are as long as the mask allows. The eight-digit mask is tested for
            // because the four-digit one is a prefix of it, and checking for that would match both
            // kinds.
            const QString sample = e->inputMask().startsWith("HHHHHHHH") ? "DDDDDDDD" : "DDDD";
            const int need = e->fontMetrics().horizontalAdvance(sample);
            if (need > textRoom(e))
                cut << QStringLiteral("%1 (%2 > %3)").arg(e->objectName()).arg(need).arg(textRoom(e));
        }
        // A label counts as cut if it is too narrow for its whole text or too low for one line of
        // its font.
        for (QLabel *l : shown->findChildren<QLabel *>())
            if (l->width() < l->fontMetrics().horizontalAdvance(l->text()) || l->height() < l->fontMetrics().height())
                cut << l->objectName();
        QVERIFY(zor::test::saveRender(&w, page == 0 ? "viewer_page0_r16" : "viewer_page1_r32", true));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

// QTEST_MAIN supplies main() with an application object for the widgets. The class with Q_OBJECT
// is defined in this source file, so its generated meta-object code has to be included below it.
QTEST_MAIN(TestForm)
#include "test_form.moc"

// The new-item dialog of the terminal window: what it shows by the terminal's
// and the common settings, the section it starts on, the duplicate boxes, the
// packed answer and the mode-code names.
#include "SDWindow.h"
#include "devicesession.h"
#include "dlgnewnavitem.h"
#include "modal_answerer.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "stdout_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "Num5BitEdit.h"

using namespace rt_test;
using zor::device::RtConfig;

// Drives the new-item dialog through its real child widgets, without ever showing it. Each test
// has build() make a terminal in the session opened by init(), constructs the dialog on that
// terminal's window, sets controls by object name and, where an answer is wanted, clicks OK
// through ok(). The result is then read from result() and from status(), whose word packs section
// type, subaddress, direction, code and a reserve flag. Code 2 in the mode-code set is there for
// the duplicate checks, so tests that enter codes freely build without it.
class TestRtNewNavItem : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around every data row, not just every function, so each row
    // gets its own MDI area and session.
    void init();
    void cleanup();

    // QtTest finds the table by name: a slot with the suffix _data fills the rows for the slot of
    // the same name without it, so the two must be renamed together.
    void visibilityAndRange_data();
    void visibilityAndRange();
    void selectSection_data();
    void selectSection();
    void duplicateSubaddress();
    void duplicateModeCode();
    void comparisonLines();
    void packing_data();
    void packing();
    void directionFollowsTheCode_data();
    void directionFollowsTheCode();
    void modeCodeName_data();
    void modeCodeName();

private:
    // A terminal with transmit subaddress 5 and, unless code2 is false, the
    // transmitted mode code 2 in the subaddress-0 set.
    RtWindow *build(bool differ, bool mcDis = false, bool code2 = true);
    // Looks a widget up by object name at any depth. A missing name or a wrong type ends the whole
    // run through qFatal, so callers use the result without a null check.
    template<class T>
    static T *child(DlgNewNavItem *d, const char *name)
    {
        T *w = d->findChild<T *>(QLatin1String(name));
        if (w == nullptr)
            qFatal("no %s", name);
        return w;
    }
    // The click is synchronous: any message box the dialog raises runs inside this call, so its
    // answer has to be queued beforehand. Clicking a disabled button does nothing in Qt.
    static void ok(DlgNewNavItem *d) { child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click(); }

    // Created in init() and deleted in cleanup(); the application reaches it through
    // sharedMdiArea.
    QMdiArea *area_ = nullptr;
    // The terminal of the latest build() call; this class never deletes it.
    RtConfig *rt_ = nullptr;
};

void TestRtNewNavItem::init()
{
    area_ = new QMdiArea;
    zor::gui::sharedMdiArea = area_;
    QVERIFY(openSession());
}

// Undoes init() in reverse: the session closes while the area still exists, and the shared pointer
// is cleared before the delete so that it never dangles.
void TestRtNewNavItem::cleanup()
{
    closeSession();
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
}

// The settings and responses are in place before createControl(), and the window is fetched only
// after it. Writing mc_dis on each call keeps one row's value from carrying over into the next.
RtWindow *TestRtNewNavItem::build(bool differ, bool mcDis, bool code2)
{
    currentConfig()->common.mc_dis = mcDis;
    rt_ = addTerminal(5);
    rt_->differ00and31mc = differ;
    addResponse(rt_->responsies, 5, true, 5, 0, 0, 0);
    if (code2)
        addResponse(rt_->mc00responsies, 5, true, 0, 2, 0, 0);
    createControl(rt_);
    return static_cast<RtWindow *>(rt_->equip()->window());
}

// The flags mc00, mc31 and mc00n31 tell which mode-code buttons are offered: the joint one for one
// set, the two single ones for separate sets, none with mode commands off. Subaddresses 0 and 31
// are selectable as ordinary ones only in that last case; otherwise the range is 1 to 30.
void TestRtNewNavItem::visibilityAndRange_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<bool>("mcDis");
    QTest::addColumn<bool>("mc00");
    QTest::addColumn<bool>("mc31");
    QTest::addColumn<bool>("mc00n31");
    QTest::addColumn<int>("saMin");
    QTest::addColumn<int>("saMax");
    QTest::newRow("one set") << false << false << false << false << true << 1 << 30;
    QTest::newRow("separate sets") << true << false << true << true << false << 1 << 30;
    QTest::newRow("one set, mode commands off") << false << true << false << false << false << 0 << 31;
    QTest::newRow("separate sets, mode commands off") << true << true << false << false << false << 0 << 31;
}

void TestRtNewNavItem::visibilityAndRange()
{
    QFETCH(bool, differ);
    QFETCH(bool, mcDis);
    QFETCH(bool, mc00);
    QFETCH(bool, mc31);
    QFETCH(bool, mc00n31);
    QFETCH(int, saMin);
    QFETCH(int, saMax);
    DlgNewNavItem d(build(differ, mcDis));
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // child, whereas isHidden() reports only an explicit hide.
    QCOMPARE(!child<QRadioButton>(&d, "mc00_rb")->isHidden(), mc00);
    QCOMPARE(!child<QRadioButton>(&d, "mc31_rb")->isHidden(), mc31);
    QCOMPARE(!child<QRadioButton>(&d, "mc00n31_rb")->isHidden(), mc00n31);
    // The widgets for entering a mode code disappear together, exactly when mode commands are off,
    // whichever way the sets are split.
    for (const char *name : {"tx_cb", "mc_lbl", "mc_ne", "mcnr_lbl", "gost_combo", "reserv_cb"})
        QVERIFY2(child<QWidget>(&d, name)->isHidden() == mcDis, name);
    auto *sa = child<Num5BitEdit>(&d, "sa_ne");
    QCOMPARE(sa->minValue(), saMin);
    QCOMPARE(sa->maxValue(), saMax);
    QCOMPARE(sa->value(), saMin);
    QCOMPARE(child<QComboBox>(&d, "gost_combo")->count(), 15);
    // No section has been chosen yet, so the dialog cannot be accepted; selectSection() checks
    // that OK becomes available after a choice.
    QVERIFY(!child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
}

// Sections 0 and 1 are receive and transmit. Section 2 is the joint mode-code set or, with
// separate sets, the one for subaddress 0; section 3 is used only with separate sets.
void TestRtNewNavItem::selectSection_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("button");
    QTest::addColumn<unsigned>("type");
    QTest::newRow("receive") << false << 0 << "recv_rb" << unsigned(DlgNewNavItem::RECV);
    QTest::newRow("transmit") << false << 1 << "send_rb" << unsigned(DlgNewNavItem::SEND);
    QTest::newRow("0 and 31") << false << 2 << "mc00n31_rb" << unsigned(DlgNewNavItem::MC00N31);
    QTest::newRow("0") << true << 2 << "mc00_rb" << unsigned(DlgNewNavItem::MC00);
    QTest::newRow("31") << true << 3 << "mc31_rb" << unsigned(DlgNewNavItem::MC31);
}

void TestRtNewNavItem::selectSection()
{
    QFETCH(bool, differ);
    QFETCH(int, section);
    QFETCH(QString, button);
    QFETCH(unsigned, type);
    RtWindow *w = build(differ);
    DlgNewNavItem d(w);
    d.selectSection(w->sectionItem(section));
    QVERIFY(d.findChild<QRadioButton *>(button)->isChecked());
    QCOMPARE(d.sectionItem(), w->sectionItem(section));
    QCOMPARE(d.status().type(), type);
    QVERIFY(child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    // The subaddress editor and the code list exclude each other: sections 0 and 1 take a
    // subaddress, the later ones a mode code.
    const bool subaddress = section < 2;
    QCOMPARE(child<QWidget>(&d, "sa_ne")->isEnabled(), subaddress);
    QCOMPARE(child<QWidget>(&d, "gost_combo")->isEnabled(), !subaddress);
}

// A subaddress counts as a duplicate only within its direction. build() has put 5 in the transmit
// section, so adding 5 there is refused, while the same number in the receive section is accepted.
void TestRtNewNavItem::duplicateSubaddress()
{
    RtWindow *w = build(false);
    {
        DlgNewNavItem d(w);
        d.selectSection(w->sectionItem(1));
        child<Num5BitEdit>(&d, "sa_ne")->setValue(5);
        zor::test::ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        ok(&d);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Такой ПА в разделе уже есть"));
        QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The refused 5 does not reach the answer: the word is the bare type, without 5 << 3 in
        // it.
        QCOMPARE(d.status().word, std::uint32_t(DlgNewNavItem::SEND));
    }
    DlgNewNavItem d(w);
    d.selectSection(w->sectionItem(0));
    child<Num5BitEdit>(&d, "sa_ne")->setValue(5);
    // Nothing is queued here, and the empty record list below proves that no box came up.
    zor::test::ModalAnswerer answerer;
    ok(&d);
    QCOMPARE(answerer.records().size(), 0);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Type 1 (receive) in the low three bits and subaddress 5 from bit 3 give 0x29; the direction
    // bit stays clear.
    QCOMPARE(d.status().word, std::uint32_t(1 | (5 << 3)));
}

// Mode codes are also compared together with their direction: transmitted code 2 already exists
// and is refused, but code 2 entered by hand as received is a new item.
void TestRtNewNavItem::duplicateModeCode()
{
    RtWindow *w = build(false);
    {
        DlgNewNavItem d(w);
        d.selectSection(w->sectionItem(2));
        // Index 2 of the list is code 2 as transmitted, the very item build() added.
        child<QComboBox>(&d, "gost_combo")->setCurrentIndex(2);
        zor::test::ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        ok(&d);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Такая КУ в разделе уже есть"));
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    DlgNewNavItem d(w);
    d.selectSection(w->sectionItem(2));
    // With reserve on, the code and direction come from mc_ne and tx_cb instead of the list.
    child<QCheckBox>(&d, "reserv_cb")->setChecked(true);
    child<Num5BitEdit>(&d, "mc_ne")->setValue(2);
    child<QCheckBox>(&d, "tx_cb")->setChecked(false);
    zor::test::ModalAnswerer answerer;
    ok(&d);
    QCOMPARE(answerer.records().size(), 0);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // MC00N31, sa 0, tx 0, code 2, reserved.
    QCOMPARE(d.status().word, std::uint32_t(0x4404));
}

// The dialog and "Конфигурировать все ПА и КУ" ask the terminal's one rule,
// which prints each comparison alike: the value sought, the tag's field and
// the tag's direction.
void TestRtNewNavItem::comparisonLines()
{
    RtWindow *w = build(false);
    // Declared outside the blocks so that the captured text outlives each capture and can go into
    // the failure messages.
    QString out;
    {
        DlgNewNavItem d(w);
        d.selectSection(w->sectionItem(1));
        child<Num5BitEdit>(&d, "sa_ne")->setValue(7);
        zor::test::ModalAnswerer answerer;
        zor::test::StdoutCapture capture;
        ok(&d);
        out = capture.text();
        QCOMPARE(answerer.records().size(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    QVERIFY2(out.contains(QLatin1String("looking for (7 =? 5) && TX == 0x1\n5 != 7, 1 != 1\n")), qPrintable(out));
    // The reversed order would mean that the tag's field was printed as the value sought.
    QVERIFY2(!out.contains(QLatin1String("looking for (5 =? 7)")), qPrintable(out));
    {
        zor::test::ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        zor::test::StdoutCapture capture;
        // This walks over the subaddresses itself: 1 is reported as free and 5 as already
        // existing, in the same wording as the dialog's.
        w->btnConfAllClicked();
        out = capture.text();
        QCOMPARE(answerer.records().size(), 1);
    }
    QVERIFY2(out.contains(QLatin1String("looking for (1 =? 5) && TX == 0x1\nOK, 5 != 1, 1 != 1\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("looking for (5 =? 5) && TX == 0x1\nSA = 5 with TX = 1 is already exist\n")),
             qPrintable(out));
}

void TestRtNewNavItem::packing_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("sa");
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<bool>("reserve");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("tx");
    QTest::addColumn<std::uint32_t>("word");
    // The word holds the type in bits 0 to 2, the subaddress from bit 3, the direction in bit 8,
    // the code from bit 9 and reserve in bit 14. Here type 0, 7 << 3 = 0x38 and 0x100 make 0x138.
    QTest::newRow("transmit subaddress 7") << false << 1 << 7 << 0 << false << 0 << true << std::uint32_t(0x138);
    QTest::newRow("code 2 on subaddress 0") << true << 2 << 0 << 2 << false << 0 << true << std::uint32_t(0x502);
    // 0x4000 for reserve, 17 << 9 = 0x2200, 31 << 3 = 0xF8 and type 3 add up to 0x62FB. The 31
    // comes from the section, not from the sa column, which mode-code rows ignore.
    QTest::newRow("reserve 17 on subaddress 31") << true << 3 << 0 << 0 << true << 17 << false << std::uint32_t(0x62FB);
}

void TestRtNewNavItem::packing()
{
    QFETCH(bool, differ);
    QFETCH(int, section);
    QFETCH(int, sa);
    QFETCH(int, comboIndex);
    QFETCH(bool, reserve);
    QFETCH(int, code);
    QFETCH(bool, tx);
    QFETCH(std::uint32_t, word);
    // Without the existing code 2, the row that adds it on subaddress 0 meets no duplicate.
    RtWindow *w = build(differ, false, false);
    DlgNewNavItem d(w);
    d.selectSection(w->sectionItem(section));
    if (section < 2)
        child<Num5BitEdit>(&d, "sa_ne")->setValue(sa);
    else
        child<QComboBox>(&d, "gost_combo")->setCurrentIndex(comboIndex);
    // The tx column matters only here; otherwise the direction follows from the section or from
    // the chosen code.
    if (reserve) {
        child<QCheckBox>(&d, "reserv_cb")->setChecked(true);
        child<Num5BitEdit>(&d, "mc_ne")->setValue(code);
        child<QCheckBox>(&d, "tx_cb")->setChecked(tx);
    }
    zor::test::ModalAnswerer answerer;
    ok(&d);
    QCOMPARE(answerer.records().size(), 0);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.status().word, word);
}

void TestRtNewNavItem::directionFollowsTheCode_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<std::uint32_t>("word");
    // MC00N31 = 4, sa 0; tx bit 8; code bits 9..13.
    QTest::newRow("receive, then a mode code, combo untouched") << "recv" << std::uint32_t(0x104);
    // Code 17 is a received one, so the direction bit must be clear again after the detour through
    // transmit: 17 << 9 = 0x2200, plus type 4.
    QTest::newRow("receive code chosen, then transmit, then a mode code") << "send" << std::uint32_t(0x2204);
    QTest::newRow("reserve switched off") << "reserve" << std::uint32_t(0x504);
}

// Other controls may change the direction on the way, but the packed bit has to match the mode
// code finally in force. Each case disturbs it differently and then returns to the list's code.
void TestRtNewNavItem::directionFollowsTheCode()
{
    QFETCH(QString, case_);
    QFETCH(std::uint32_t, word);
    RtWindow *w = build(false, false, false);
    DlgNewNavItem d(w);
    auto *combo = child<QComboBox>(&d, "gost_combo");
    if (case_ == QLatin1String("recv")) {
        child<QRadioButton>(&d, "recv_rb")->setChecked(true);
        child<QRadioButton>(&d, "mc00n31_rb")->setChecked(true);
    } else if (case_ == QLatin1String("send")) {
        child<QRadioButton>(&d, "mc00n31_rb")->setChecked(true);
        combo->setCurrentIndex(10); // code 17, received
        child<QRadioButton>(&d, "send_rb")->setChecked(true);
        child<QRadioButton>(&d, "mc00n31_rb")->setChecked(true);
    } else {
        child<QRadioButton>(&d, "mc00n31_rb")->setChecked(true);
        combo->setCurrentIndex(2);
        child<QCheckBox>(&d, "reserv_cb")->setChecked(true);
        child<QCheckBox>(&d, "tx_cb")->setChecked(false);
        // Leaving reserve drops the direction cleared by hand and takes that of code 2 from the
        // list again, hence 0x100 in the expected 0x504.
        child<QCheckBox>(&d, "reserv_cb")->setChecked(false);
    }
    ok(&d);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Compared as hex strings so that a failure prints the words in the base in which their fields
    // can be read.
    QCOMPARE(QString::number(d.status().word, 16), QString::number(word, 16));
}

// The words are laid out as command words: the code in the low five bits, the direction in bit 10,
// the terminal address from bit 11. So 0x2811 is address 5, received, code 17, and 0x2C11 differs
// only in direction, yet has another name.
void TestRtNewNavItem::modeCodeName_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("name");
    QTest::newRow("17 received") << 0x2811 << QStringLiteral("Синхронизация (с СД)");
    QTest::newRow("17 transmitted") << 0x2C11 << QStringLiteral("Резерв");
    QTest::newRow("1 transmitted") << 0x0401 << QStringLiteral("Синхронизация");
    QTest::newRow("reserved code 9") << 0x0409 << QStringLiteral("Резерв");
    QTest::newRow("21 received") << 0x0015 << QStringLiteral("Разблокировать i-й передатчик");
}

void TestRtNewNavItem::modeCodeName()
{
    QFETCH(int, word);
    QFETCH(QString, name);
    QCOMPARE(DlgNewNavItem::modeCodeName(std::uint16_t(word)), name);
}

QTEST_MAIN(TestRtNewNavItem)
#include "test_rt_newnavitem.moc"

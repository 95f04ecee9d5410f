// The command-word and status-word field editors: how a word is shown, and
// that each operator action reports the whole new word exactly once while
// setValue reports nothing.
#include "CmdWordFieldsEdit.h"
#include "StatWordFieldsEdit.h"
#include "pads_test_support.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace pads_test;

namespace {

// This lookup and the two after it return null for an unknown object name, and their callers
// dereference the result at once. Renaming a child widget therefore crashes the test instead of
// failing a check.
Num5BitEdit *num(QWidget *w, const char *name)
{
    return w->findChild<Num5BitEdit *>(QLatin1String(name));
}

QCheckBox *box(QWidget *w, const char *name)
{
    return w->findChild<QCheckBox *>(QLatin1String(name));
}

QComboBox *combo(QWidget *w, const char *name)
{
    return w->findChild<QComboBox *>(QLatin1String(name));
}

// Types into the line edit inside the number field, as the operator would. Focus comes first and
// the selection second, so that the digits replace the old number. The callers that expect one
// report pass a single digit.
void typeInto(Num5BitEdit *e, const QString &digits)
{
    QLineEdit *line = e->findChild<QLineEdit *>();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, digits);
}

// Everything the command-word editor shows, to compare with a fresh editor.
QString shownCmd(CmdWordFieldsEdit *w)
{
    // Disabled fields are described as well as enabled ones, because they go on showing the word.
    // For 0x0C25 the text is "addr 1 dir 1 sa 1 mode 0 count 5 (on) code 5 (off) data 0 (off)":
    // the same five low bits appear both as count and as code.
    return QStringLiteral("addr %1 dir %2 sa %3 mode %4 count %5 (%6) code %7 (%8) data %9 (%10)")
        .arg(num(w, "rtAddressEdit")->value())
        .arg(combo(w, "trCmBox")->currentIndex())
        .arg(num(w, "subAddressEdit")->value())
        .arg(box(w, "modeCmdChBox")->isChecked())
        .arg(num(w, "dataCntEdit")->value())
        .arg(num(w, "dataCntEdit")->isEnabled() ? "on" : "off")
        .arg(combo(w, "modeCmdCmBox")->currentIndex())
        .arg(combo(w, "modeCmdCmBox")->isEnabled() ? "on" : "off")
        .arg(box(w, "modeCmdWithDataChBox")->isChecked())
        .arg(box(w, "modeCmdWithDataChBox")->isEnabled() ? "on" : "off");
}

// The handler is registered before the arrow is pressed, because the pad appears as a result of
// those mouse events. The lambda keeps its own copy of the text, while timedOut points to a
// variable of the caller that must outlive the pad.
void pickFromPad(Num5BitEdit *e, const QString &text, bool *timedOut)
{
    onNextNumberPad([text](QWidget *pad) { padButton(pad, text)->click(); }, timedOut);
    QToolButton *arrow = e->findChild<QToolButton *>();
    QTest::mousePress(arrow, Qt::LeftButton);
    QTest::mouseRelease(arrow, Qt::LeftButton);
}

// The choice is made by a real click in the popup list. Calling setCurrentIndex() would not emit
// activated(), the signal a combo box sends for a choice made by the operator.
void chooseInList(QComboBox *c, int index)
{
    c->showPopup();
    QAbstractItemView *view = c->view();
    const QModelIndex item = view->model()->index(index, 0);
    // Scrolling comes before the rectangle is computed: row 17 of 32 may lie outside the visible
    // part of the list, and a click outside the viewport would select nothing.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

} // namespace

// Each test function, and each data row, gets a fresh window from init() and loses it in
// cleanup(), so no editor state passes from one row to the next.
class TestWordFieldsEdit : public QObject
{
    Q_OBJECT
    QWidget *m_window = nullptr;

private slots:
    void initTestCase() { quietPlatformWarnings(); }
    void init()
    {
        m_window = new QWidget;
        m_window->resize(300, 300);
        m_window->show();
        // Typed keys and focus changes need an active window. The exposure check below then makes
        // a window that never appears fail in init(), before any input is sent to it.
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    // Deleting the window also deletes the editors created with new as its children, which is why
    // the tests never delete them. An editor on the stack with this parent is destroyed earlier,
    // at the end of its test, and removes itself from the window.
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    // ---- command word ----

    void cmdDefaults()
    {
        CmdWordFieldsEdit w;
        QCOMPARE(w.value(), ushort(0));
        // Word 0 has subaddress 0, which counts as a mode command: the mode box is checked, the
        // count is disabled and the code list is enabled. A count field of 0 stands for 32 words,
        // hence "count 32".
        QCOMPARE(shownCmd(&w), QStringLiteral("addr 0 dir 0 sa 0 mode 1 count 32 (off) code 0 (on) data 0 (on)"));
        QCOMPARE(combo(&w, "modeCmdCmBox")->currentText(), QStringLiteral("Принять управление интерфейсом"));
        // One entry per value of the five-bit code, with the row equal to the code. Row 22 shows
        // this in its own text, as 10110 is 22 in binary.
        QCOMPARE(combo(&w, "modeCmdCmBox")->count(), 32);
        QCOMPARE(combo(&w, "modeCmdCmBox")->itemText(5), QStringLiteral("Разблокироват передатчик"));
        QCOMPARE(combo(&w, "modeCmdCmBox")->itemText(22), QStringLiteral("резерв (двоичн. 10110)"));
        QCOMPARE(combo(&w, "trCmBox")->itemText(1), QStringLiteral("передача данных"));
        QCOMPARE(num(&w, "dataCntEdit")->minValue(), 1);
        QCOMPARE(num(&w, "dataCntEdit")->maxValue(), 32);
        QVERIFY(num(&w, "rtAddressEdit")->wrapping());
        QCOMPARE(w.property("value").toUInt(), 0u);
    }

    // The words split into address in bits 11 to 15, direction in bit 10, subaddress in bits 5 to
    // 9 and count or code in bits 0 to 4. 0xFBE2 is 11111 0 11111 00010, which gives address 31,
    // receive, subaddress 31 and code 2.
    void cmdSetValueShowsSilently_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mode command 2 to RT 31")
            << 0xFBE2 << "addr 31 dir 0 sa 31 mode 1 count 2 (off) code 2 (on) data 0 (on)";
        QTest::newRow("transmit 5 words from sa 1")
            << 0x0C25 << "addr 1 dir 1 sa 1 mode 0 count 5 (on) code 5 (off) data 0 (off)";
        // The low five bits are 0 and read as 32 words. With subaddress 1 this is no mode command,
        // so the count is enabled and the code list is not.
        QTest::newRow("32 words") << 0x0820 << "addr 1 dir 0 sa 1 mode 0 count 32 (on) code 0 (off) data 0 (off)";
        // Subaddress 0 marks a mode command just as 31 does. Code 17 is 10001 in binary, and its
        // top bit, bit 4 of the word, is what the data box shows.
        QTest::newRow("mode code with data, sa 0")
            << 0x0411 << "addr 0 dir 1 sa 0 mode 1 count 17 (off) code 17 (on) data 1 (on)";
    }
    void cmdSetValueShowsSilently()
    {
        QFETCH(int, word);
        QFETCH(QString, shown);
        // Starting from 0x0825, a plain receive of 5 words at subaddress 1, makes each row change
        // what is displayed. A setValue that updated the word but not the fields would be noticed.
        CmdWordFieldsEdit w(0x0825, m_window);
        QSignalSpy modified(&w, &CmdWordFieldsEdit::valueModified);
        w.setValue(ushort(word));
        QCOMPARE(w.value(), ushort(word));
        QCOMPARE(shownCmd(&w), shown);
        QCOMPARE(modified.count(), 0);
    }

    void cmdOperatorActions_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<int>("result");
        // Checking the box puts 31 into the subaddress: 31 << 5 = 0x3E0, so 0x0825 becomes 0x0BE5.
        // Address, direction and the low five bits stay as they were.
        QTest::newRow("check mode box") << 0x0825 << "modeBox"
                                        << "" << 0x0BE5;
        QTest::newRow("uncheck mode box from sa 31") << 0x0BE5 << "modeBox"
                                                     << "" << 0x0825;
        // Unchecking gives subaddress 1 here too, although the start was 0 and not 31. Returning
        // to 0 would still be a mode command, and the box could not stay unchecked.
        QTest::newRow("uncheck mode box from sa 0") << 0x0805 << "modeBox"
                                                    << "" << 0x0825;
        QTest::newRow("check data flag") << 0x0BE5 << "dataBox"
                                         << "" << 0x0BF5;
        QTest::newRow("clear data flag") << 0x0BF5 << "dataBox"
                                         << "" << 0x0BE5;
        // 32 does not fit into five bits and is stored as 0, so 0x0825 becomes 0x0820.
        QTest::newRow("32 words from the pad") << 0x0825 << "countPad"
                                               << "32" << 0x0820;
        QTest::newRow("7 words typed") << 0x0825 << "countType"
                                       << "7" << 0x0827;
        QTest::newRow("transmit") << 0x0825 << "direction"
                                  << "1" << 0x0C25;
        QTest::newRow("receive") << 0x0C25 << "direction"
                                 << "0" << 0x0825;
        // The row number is written to bits 0 to 4: 0x0BE0 | 17 = 0x0BF1. This also sets bit 4, so
        // the data box must become checked with the same single report.
        QTest::newRow("mode code 17") << 0x0BE0 << "code"
                                      << "17" << 0x0BF1;
        QTest::newRow("subaddress 0 typed") << 0x08A5 << "subType"
                                            << "0" << 0x0805;
        QTest::newRow("subaddress 7 typed") << 0x0805 << "subType"
                                            << "7" << 0x08E5;
        QTest::newRow("address 3 typed") << 0x0825 << "addrType"
                                         << "3" << 0x1825;
        // 30 << 11 = 0xF000, and the lower 11 bits keep 0x025. The expected word is above 0x7FFF,
        // so the table holds int and the test narrows it to ushort.
        QTest::newRow("address 30 from the pad") << 0x0825 << "addrPad"
                                                 << "30" << 0xF025;
    }
    void cmdOperatorActions()
    {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(QString, arg);
        QFETCH(int, result);
        // The window is already visible at this point, and Qt does not show children added to it
        // later, so the editor is shown explicitly. It belongs to the window and goes with it in
        // cleanup().
        auto *w = new CmdWordFieldsEdit(ushort(start), m_window);
        w->show();
        QSignalSpy modified(w, &CmdWordFieldsEdit::valueModified);
        bool timedOut = false;
        if (action == QLatin1String("modeBox"))
            box(w, "modeCmdChBox")->click();
        else if (action == QLatin1String("dataBox"))
            box(w, "modeCmdWithDataChBox")->click();
        else if (action == QLatin1String("countPad"))
            pickFromPad(num(w, "dataCntEdit"), arg, &timedOut);
        else if (action == QLatin1String("addrPad"))
            pickFromPad(num(w, "rtAddressEdit"), arg, &timedOut);
        else if (action == QLatin1String("countType"))
            typeInto(num(w, "dataCntEdit"), arg);
        else if (action == QLatin1String("subType"))
            typeInto(num(w, "subAddressEdit"), arg);
        else if (action == QLatin1String("addrType"))
            typeInto(num(w, "rtAddressEdit"), arg);
        else if (action == QLatin1String("direction"))
            chooseInList(combo(w, "trCmBox"), arg.toInt());
        else if (action == QLatin1String("code"))
            chooseInList(combo(w, "modeCmdCmBox"), arg.toInt());
        // The timeout is checked first, so a pad that never appeared is reported as that and not
        // as a wrong number of signals. Actions without a pad leave the flag false.
        QVERIFY(!timedOut);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(result));
        QCOMPARE(w->value(), ushort(result));
        // Every view of the word follows the edit.
        CmdWordFieldsEdit fresh(ushort(result), nullptr);
        // Comparing with a fresh editor catches dependent fields that were not refreshed. Typing
        // subaddress 0, for instance, must also check the mode box, disable the count and enable
        // the code list.
        QCOMPARE(shownCmd(w), shownCmd(&fresh));
    }

    // The earlier subaddress is not remembered: 5 becomes 31 when the box is checked, and 1, not
    // 5, when it is cleared.
    void cmdUncheckAlwaysGivesSubaddressOne()
    {
        auto *w = new CmdWordFieldsEdit(0x08A5, m_window); // subaddress 5
        box(w, "modeCmdChBox")->click();                   // becomes 31
        QCOMPARE((w->value() >> 5) & 31, 31);
        box(w, "modeCmdChBox")->click();
        QCOMPARE((w->value() >> 5) & 31, 1);
        QCOMPARE(w->value(), ushort(0x0825));
    }

    // ---- status word ----

    void statDefaultsAndSetValue()
    {
        StatWordFieldsEdit w;
        QCOMPARE(w.value(), ushort(0));
        QCOMPARE(num(&w, "rtAddressEdit")->value(), 0);
        const QList<QCheckBox *> boxes = w.findChildren<QCheckBox *>();
        // Eleven flags in bits 0 to 10 and a five-bit address in bits 11 to 15 fill the 16-bit
        // word, so 0xFFFF has to check every box and show address 31.
        QCOMPARE(boxes.size(), 11);
        for (QCheckBox *b : boxes)
            QVERIFY(!b->isChecked());
        QSignalSpy modified(&w, &StatWordFieldsEdit::valueModified);
        w.setValue(0xFFFF);
        QCOMPARE(w.value(), ushort(0xFFFF));
        QCOMPARE(num(&w, "rtAddressEdit")->value(), 31);
        for (QCheckBox *b : boxes)
            QVERIFY2(b->isChecked(), qPrintable(b->objectName()));
        QCOMPARE(modified.count(), 0);
        QCOMPARE(box(&w, "errorChBox")->text(), QStringLiteral("ошибка в сообщениии"));
    }

    void statFlagBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bit");
        // The position of a name in this array is the bit its box controls, from bit 0 for
        // terminalChBox to bit 10 for errorChBox. Changing the order changes what the test
        // demands.
        const char *names[11] = {"terminalChBox",  "dynBCAcceptChBox", "subsysChBox",  "busyChBox",
                                 "broadcastChBox", "reserv3ChBox",     "reserv2ChBox", "reserv1ChBox",
                                 "srvReqChBox",    "instrChBox",       "errorChBox"};
        for (int bit = 0; bit < 11; ++bit)
            QTest::newRow(names[bit]) << QString::fromLatin1(names[bit]) << bit;
    }
    void statFlagBoxes()
    {
        QFETCH(QString, name);
        QFETCH(int, bit);
        // A non-zero address (5 << 11 = 0x2800) shows that toggling a flag leaves the upper bits
        // alone. For bit 10 the first report is 0x2C00, and the second click brings back 0x2800.
        auto *w = new StatWordFieldsEdit(0x2800, m_window); // address 5
        QSignalSpy modified(w, &StatWordFieldsEdit::valueModified);
        QCheckBox *b = w->findChild<QCheckBox *>(name);
        // click() works on an enabled button that is not visible, so this editor need not be
        // shown.
        b->click();
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(0x2800 | (1 << bit)));
        b->click();
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified.at(1).at(0).value<ushort>(), ushort(0x2800));
    }

    void statSpecificEdits()
    {
        auto *w = new StatWordFieldsEdit(0xFFFF, m_window);
        QSignalSpy modified(w, &StatWordFieldsEdit::valueModified);
        box(w, "errorChBox")->click();
        QCOMPARE(modified.count(), 1);
        // Clearing bit 10 takes 0x0400 from 0xFFFF and leaves 0xFBFF.
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(0xFBFF));

        w->setValue(0xF801);
        // The spy is emptied before each new step, so that index 0 is the first report of that
        // step. Address 31 is then replaced by 0, and bit 0 of 0xF801 must remain.
        modified.clear();
        typeInto(num(w, "rtAddressEdit"), QStringLiteral("0"));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(0x0001));

        w->setValue(0);
        modified.clear();
        // Three clicks in a row build on each other: bit 7 gives 0x80, bit 6 makes it 0xC0 and bit
        // 5 makes it 0xE0. Each report carries the whole word so far, not just the changed bit.
        box(w, "reserv1ChBox")->click();
        box(w, "reserv2ChBox")->click();
        box(w, "reserv3ChBox")->click();
        QCOMPARE(modified.count(), 3);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(0x0080));
        QCOMPARE(modified.at(1).at(0).value<ushort>(), ushort(0x00C0));
        QCOMPARE(modified.at(2).at(0).value<ushort>(), ushort(0x00E0));

        w->setValue(5 << 11);
        modified.clear();
        box(w, "busyChBox")->click();
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort((5 << 11) | 0x0008));
    }

    void statAddressFromPad()
    {
        auto *w = new StatWordFieldsEdit(0x0404, m_window);
        w->show();
        QSignalSpy modified(w, &StatWordFieldsEdit::valueModified);
        bool timedOut = false;
        // 31 << 11 = 0xF800 joins the flags already set in bits 2 and 10, giving 0xFC04. A
        // two-digit number chosen on the pad still makes one report.
        pickFromPad(num(w, "rtAddressEdit"), QStringLiteral("31"), &timedOut);
        QVERIFY(!timedOut);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).value<ushort>(), ushort(0xFC04));
    }
};

QTEST_MAIN(TestWordFieldsEdit)
#include "test_word_fields_edit.moc"

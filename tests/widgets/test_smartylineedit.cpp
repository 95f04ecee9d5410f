// Register edit fields: the lock cycle, refreshes, Return and Escape, and the
// recv codes, as the register viewer drives them.
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>

#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"

namespace {

// The tests see the lock through this colour: red while the operator's text is protected from
// refreshes, blue once the field is unlocked.
QColor textColour(const QLineEdit &e)
{
    return e.palette().color(QPalette::Text);
}

// Sends the event itself instead of using QTest::keyClick, because the caller wants to know
// afterwards whether the key was accepted. An ignored key press would travel on to the parent
// widget.
bool pressKey(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &ev);
    return ev.isAccepted();
}

// The operator clears the field and types: textEdited fires, as it does for
// real keystrokes.
void typeText(QLineEdit &e, const QString &text)
{
    // Clears by key press because setText does not emit textEdited, which is what locks the field.
    // With an empty text the Delete key is the only edit made.
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Delete);
    QTest::keyClicks(&e, text);
}

} // namespace

// Each field has an address, a text and a lock. Refreshes write the text while the field is
// unlocked, typing locks it, and Return or Escape unlocks it. Return reports the value by the
// update signal, whereas Escape and recv code 2 use send with the address and code 1.
class TestSmartyLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void addressTexts_data();
    void addressTexts();
    void lockCycle16();
    void lockCycle32WithInputMask();
    void escapeUnlocksAndSendsCode1();
    void setValue16_data();
    void setValue16();
    void setValue32_data();
    void setValue32();
    void refreshWithSameValueKeepsTextCursor();
    void returnWithoutValidAddress();
    void fieldWithoutAddressUsesZero();
    void recvCodes();
    void recvCode3ReadsTheText();
    void renderFields();
};

void TestSmartyLineEdit::addressTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hexText");

    QTest::newRow("hex 1f") << "1f" << true << 31 << "31"
                            << "1f";
    QTest::newRow("hex upper 1F") << "1F" << true << 31 << "31"
                                  << "1f";
    QTest::newRow("dec 31") << "31" << false << 31 << "31"
                            << "1f";
    QTest::newRow("dec 0") << "0" << false << 0 << "0"
                           << "0";
    // The text is rebuilt from the number, so the leading zero is lost: "0100" becomes 256 and
    // reads back as "100".
    QTest::newRow("hex 0100") << "0100" << true << 256 << "256"
                              << "100";
    // The same text is 31 when read as hex, but as decimal it is no number and the address falls
    // to 0.
    QTest::newRow("dec not a number") << "1f" << false << 0 << "0"
                                      << "0";
    QTest::newRow("hex not a number") << "zz" << true << 0 << "0"
                                      << "0";
    QTest::newRow("empty") << "" << true << 0 << "0"
                           << "0";
}

void TestSmartyLineEdit::addressTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(int, addr);
    QFETCH(QString, dec);
    QFETCH(QString, hexText);

    SmartyLineEdit16 e;
    e.setAddrValue16("7"); // a previous address must not survive a bad text
    if (hex)
        e.setProperty("AddrValue16", text);
    else
        e.setProperty("AddrValue", text);
    QCOMPARE(e.addr(), addr);
    QCOMPARE(e.AddrValue(), dec);
    QCOMPARE(e.AddrValue16(), hexText);
    // Read back as a property too, since the address is also set by property name.
    QCOMPARE(e.property("AddrValue").toString(), dec);
}

void TestSmartyLineEdit::lockCycle16()
{
    SmartyLineEdit16 e;
    e.setAddrValue16("1f");
    QSignalSpy updates(&e, &SmartyLineEdit16::update_value16);
    QSignalSpy sends(&e, &SmartyLineEdit::send);

    // Code 1 sent to the field's own address unlocks it and gives it the blue colour before
    // anything was typed.
    e.recv(31, 1);
    QCOMPARE(textColour(e), QColor(Qt::blue));
    e.set_value16(31, 0x1234);
    QCOMPARE(e.text(), QString("1234"));
    e.set_value16(30, 0x7777); // another register's refresh
    QCOMPARE(e.text(), QString("1234"));

    // A keystroke locks; a refresh now leaves the operator's text alone.
    typeText(e, "ab");
    QCOMPARE(textColour(e), QColor(Qt::red));
    e.set_value16(31, 0x5555);
    QCOMPARE(e.text(), QString("ab"));
    e.setText("ab"); // setText never locks or unlocks
    QCOMPARE(textColour(e), QColor(Qt::red));

    // Return sends the typed value and unlocks.
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toInt(), 31);
    QCOMPARE(updates.at(0).at(1).toInt(), 0xAB);
    QCOMPARE(textColour(e), QColor(Qt::blue));
    // Return reports through update_value16 alone; send is left for Escape and code 2.
    QCOMPARE(sends.count(), 0);

    // The register now holds 0xAB: the text already shows that number and
    // stays; another number replaces it in full.
    e.set_value16(31, 0xAB);
    // Numbers are compared, not texts: "ab" already means 0xAB, so it keeps its short lower-case
    // form. 0xAC differs and is written anew as four upper-case digits.
    QCOMPARE(e.text(), QString("ab"));
    e.set_value16(31, 0xAC);
    QCOMPARE(e.text(), QString("00AC"));

    // Return with more than 16 bits typed sends the low 16 bits.
    typeText(e, "12345");
    QTest::keyClick(&e, Qt::Key_Return);
    // 0x12345 & 0xFFFF = 0x2345.
    QCOMPARE(updates.last().at(1).toInt(), 0x2345);

    // Return on an empty field of a valid address sends 0.
    typeText(e, "");
    e.setText("");
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(updates.last().at(0).toInt(), 31);
    // An empty text is not a number and counts as 0, but the address is valid, so the update is
    // still sent.
    QCOMPARE(updates.last().at(1).toInt(), 0);
}

void TestSmartyLineEdit::lockCycle32WithInputMask()
{
    SmartyLineEdit32 e;
    e.setInputMask("HHHHHHHH;_");
    e.setAddrValue("4");
    QSignalSpy updates(&e, &SmartyLineEdit32::update_value32);

    e.set_value32(4, 0x0BADF00D);
    QCOMPARE(e.text(), QString("0BADF00D"));
    // Under an input mask typed characters replace those at the cursor. From position 0, "ff"
    // turns "0BADF00D" into "ffADF00D", and the other six digits stay.
    e.setCursorPosition(0);
    QTest::keyClicks(&e, "ff");
    QCOMPARE(textColour(e), QColor(Qt::red));
    e.set_value32(4, 0);
    // The field is locked, so the refresh with 0 was dropped.
    QCOMPARE(e.text(), QString("ffADF00D"));
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toInt(), 4);
    // The signal carries an int, in which this pattern is negative; the cast compares the 32 bits.
    QCOMPARE(quint32(updates.at(0).at(1).toInt()), 0xFFADF00Du);
    QCOMPARE(textColour(e), QColor(Qt::blue));
    e.set_value32(4, int(0xFFADF00Du));
    // Kept in the operator's mixed case, because it already reads as the refreshed number.
    QCOMPARE(e.text(), QString("ffADF00D"));
    e.set_value32(4, 0x12);
    QCOMPARE(e.text(), QString("00000012"));
}

void TestSmartyLineEdit::escapeUnlocksAndSendsCode1()
{
    // A dialog closes on Escape by default, so it shows whether the field keeps the key to itself.
    QDialog dlg;
    auto *layout = new QHBoxLayout(&dlg);
    auto *e = new SmartyLineEdit16(&dlg);
    layout->addWidget(e);
    e->setAddrValue16("a");
    QSignalSpy updates(e, &SmartyLineEdit16::update_value16);
    QSignalSpy sends(e, &SmartyLineEdit::send);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    // Shown so that the check on isVisible below means something.
    dlg.show();

    e->set_value16(10, 0x10);
    typeText(*e, "99");
    QCOMPARE(textColour(*e), QColor(Qt::red));
    QVERIFY(pressKey(e, Qt::Key_Escape));
    QCOMPARE(textColour(*e), QColor(Qt::blue));
    QCOMPARE(sends.count(), 1);
    QCOMPARE(sends.at(0).at(0).toInt(), 10);
    QCOMPARE(sends.at(0).at(1).toInt(), 1);
    // Escape drops the typed value: no update goes out, just the send with the address and code 1.
    QCOMPARE(updates.count(), 0);
    QCOMPARE(rejected.count(), 0); // Escape went no further than the field
    QVERIFY(dlg.isVisible());
    QCOMPARE(e->text(), QString("99")); // until the next refresh
    e->set_value16(10, 0x10);
    QCOMPARE(e->text(), QString("0010"));
}

void TestSmartyLineEdit::setValue16_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("plain") << "" << false << 5 << 0x12 << "0012";
    QTest::newRow("upper-case") << "" << false << 5 << 0xbeef << "BEEF";
    // Only the low 16 bits are shown: 0x1ABCD & 0xFFFF = 0xABCD. In the next row -1 has all bits
    // set and gives FFFF.
    QTest::newRow("bits above 15 cut") << "" << false << 5 << 0x1ABCD << "ABCD";
    QTest::newRow("negative") << "" << false << 5 << -1 << "FFFF";
    QTest::newRow("zero") << "1234" << false << 5 << 0 << "0000";
    QTest::newRow("same number kept") << "00ab" << false << 5 << 0xAB << "00ab";
    QTest::newRow("same number short text kept") << "ab" << false << 5 << 0xAB << "ab";
    QTest::newRow("other address") << "1234" << false << 6 << 0x99 << "1234";
    // In recv -1 means every field, but here it is compared like another address and matches none.
    QTest::newRow("broadcast address is not a refresh") << "1234" << false << -1 << 0x99 << "1234";
    QTest::newRow("locked") << "1234" << true << 5 << 0x99 << "1234";
    // The field has no input mask here, so setText accepts "xyz". It cannot be read as a number,
    // so no value counts as already shown.
    QTest::newRow("not a number replaced") << "xyz" << false << 5 << 0x99 << "0099";
}

void TestSmartyLineEdit::setValue16()
{
    QFETCH(QString, before);
    QFETCH(bool, locked);
    QFETCH(int, addr);
    QFETCH(int, value);
    QFETCH(QString, after);

    SmartyLineEdit16 e;
    e.setAddrValue("5");
    // The locked rows must be typed, since setText does not lock.
    if (locked)
        typeText(e, before);
    else
        e.setText(before);
    e.set_value16(addr, value);
    QCOMPARE(e.text(), after);
}

void TestSmartyLineEdit::setValue32_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("plain") << "" << false << 5 << 0x12 << "00000012";
    QTest::newRow("minus one") << "" << false << 5 << -1 << "FFFFFFFF";
    // The cast keeps the bit pattern, so the int is negative but must still print as 80000000.
    QTest::newRow("bit 31") << "" << false << 5 << int(0x80000000u) << "80000000";
    // Holds only if the text is read as an unsigned 32-bit number: ffffffff does not fit an int,
    // yet it is the same pattern as -1.
    QTest::newRow("same pattern kept") << "ffffffff" << false << 5 << -1 << "ffffffff";
    QTest::newRow("other address") << "1234" << false << 6 << 1 << "1234";
    QTest::newRow("locked") << "1234" << true << 5 << 1 << "1234";
}

void TestSmartyLineEdit::setValue32()
{
    QFETCH(QString, before);
    QFETCH(bool, locked);
    QFETCH(int, addr);
    QFETCH(int, value);
    QFETCH(QString, after);

    SmartyLineEdit32 e;
    e.setAddrValue("5");
    if (locked)
        typeText(e, before);
    else
        e.setText(before);
    // The same order as in the 16-bit test: address first, then the text, then the refresh under
    // test.
    e.set_value32(addr, value);
    QCOMPARE(e.text(), after);
}

void TestSmartyLineEdit::refreshWithSameValueKeepsTextCursor()
{
    SmartyLineEdit16 e;
    e.setAddrValue16("2");
    e.set_value16(2, 0x1234);
    e.setCursorPosition(1);
    e.set_value16(2, 0x1234);
    // setText would have moved the cursor to the end, so position 1 proves that a refresh with an
    // equal number leaves the text untouched.
    QCOMPARE(e.cursorPosition(), 1);
    e.set_value16(2, 0x1235);
    QCOMPARE(e.text(), QString("1235"));
}

void TestSmartyLineEdit::returnWithoutValidAddress()
{
    SmartyLineEdit16 e;
    e.setAddrValue16("zz");
    QCOMPARE(e.addr(), 0);
    QSignalSpy updates(&e, &SmartyLineEdit16::update_value16);
    typeText(e, "12");
    QCOMPARE(textColour(e), QColor(Qt::red));
    QTest::keyClick(&e, Qt::Key_Return);
    // An address text that cannot be read gives address 0 but blocks the update, so Return unlocks
    // the field without writing to register 0.
    QCOMPARE(updates.count(), 0);
    QCOMPARE(textColour(e), QColor(Qt::blue));
    e.set_value16(0, 0x42); // refreshes for address 0 still reach it
    QCOMPARE(e.text(), QString("0042"));
}

void TestSmartyLineEdit::fieldWithoutAddressUsesZero()
{
    SmartyLineEdit32 e;
    QSignalSpy updates(&e, &SmartyLineEdit32::update_value32);
    typeText(e, "C0000");
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(updates.count(), 1);
    // A field whose address was never set does send, to address 0. This is a different case from a
    // bad address text, although both stand for 0.
    QCOMPARE(updates.at(0).at(0).toInt(), 0);
    // 0xC0000 needs 20 bits, so it would come out as 0 if this field cut to 16 bits.
    QCOMPARE(updates.at(0).at(1).toInt(), 0xC0000);
}

void TestSmartyLineEdit::recvCodes()
{
    SmartyLineEdit16 a;
    SmartyLineEdit16 b;
    SmartyLineEdit32 c;
    a.setAddrValue16("1");
    b.setAddrValue16("2");
    c.setAddrValue16("3");
    QSignalSpy sendA(&a, &SmartyLineEdit::send);
    QSignalSpy sendB(&b, &SmartyLineEdit::send);
    QSignalSpy sendC(&c, &SmartyLineEdit::send);
    QSignalSpy updA(&a, &SmartyLineEdit16::update_value16);

    typeText(b, "77"); // b is locked
    // Calls recv by name on the base type, which works only while it is known to Qt's meta-object
    // system; the direct call on c covers the ordinary way.
    for (SmartyLineEdit *f : {static_cast<SmartyLineEdit *>(&a), static_cast<SmartyLineEdit *>(&b)})
        QMetaObject::invokeMethod(f, "recv", Q_ARG(int, -1), Q_ARG(int, 0));
    c.recv(-1, 0);
    QCOMPARE(a.text(), QString("F0F0"));
    QCOMPARE(b.text(), QString("F0F0")); // also when locked
    QCOMPARE(c.text(), QString("F0F0F0F0"));
    // Code 0 replaces the text but leaves the lock alone, so b is still red and is passed over by
    // code 2 below.
    QCOMPARE(textColour(b), QColor(Qt::red));

    // Code 2: every unlocked field sends (own address, 1).
    a.recv(-1, 2);
    b.recv(-1, 2);
    c.recv(-1, 2);
    QCOMPARE(sendA.count(), 1);
    QCOMPARE(sendA.at(0).at(0).toInt(), 1);
    QCOMPARE(sendA.at(0).at(1).toInt(), 1);
    // b is still locked: asking for its value again would be pointless while the operator is
    // typing.
    QCOMPARE(sendB.count(), 0);
    QCOMPARE(sendC.count(), 1);
    QCOMPARE(sendC.at(0).at(0).toInt(), 3);

    // Code 1 unlocks; a named address only reaches its own field.
    a.recv(2, 1);
    b.recv(2, 1);
    // The message for address 2 unlocked b. The same call on a, whose address is 1, had no effect.
    QCOMPARE(textColour(b), QColor(Qt::blue));
    // Now that b is unlocked, code 2 gets an answer from it.
    b.recv(2, 2);
    QCOMPARE(sendB.count(), 1);
    a.recv(2, 0);
    a.setText("0001");
    a.recv(2, 0);
    // Code 0 for address 2 did not reach a, or its text would be F0F0 again.
    QCOMPARE(a.text(), QString("0001"));

    // Unknown codes do nothing.
    a.recv(1, 7);
    a.recv(1, -1);
    QCOMPARE(a.text(), QString("0001"));
    QCOMPARE(sendA.count(), 1);
    // Codes 0, 1 and 2 and the unknown ones must not report a register value.
    QCOMPARE(updA.count(), 0);
}

void TestSmartyLineEdit::recvCode3ReadsTheText()
{
    SmartyLineEdit32 c;
    // The text is hex, so the address is 16, as the checks and the recv calls below expect.
    c.setAddrValue16("10");
    QSignalSpy upd32(&c, &SmartyLineEdit32::update_value32);
    c.setText("80000000");
    c.recv(-1, 3);
    QCOMPARE(upd32.count(), 1);
    QCOMPARE(upd32.at(0).at(0).toInt(), 16);
    // 0x80000000 is above the largest int, so the text must be read as unsigned and its bits
    // passed on unchanged.
    QCOMPARE(quint32(upd32.at(0).at(1).toInt()), 0x80000000u);

    SmartyLineEdit16 a;
    a.setAddrValue16("10");
    QSignalSpy upd16(&a, &SmartyLineEdit16::update_value16);
    a.setText("12345"); // code 3 passes the number unmasked
    a.recv(16, 3);
    a.setText("junk");
    a.recv(16, 3);
    QCOMPARE(upd16.count(), 2);
    // Return would cut this to 0x2345; code 3 passes all of 0x12345 even from a 16-bit field.
    QCOMPARE(upd16.at(0).at(1).toInt(), 0x12345);
    // A text that is no number still gives an update, with the value 0.
    QCOMPARE(upd16.at(1).at(1).toInt(), 0);
}

void TestSmartyLineEdit::renderFields()
{
    QWidget w;
    auto *layout = new QHBoxLayout(&w);
    auto *f16 = new SmartyLineEdit16(&w);
    auto *f16locked = new SmartyLineEdit16(&w);
    auto *f32 = new SmartyLineEdit32(&w);
    f16->setInputMask("HHHH;_");
    f16locked->setInputMask("HHHH;_");
    f32->setInputMask("HHHHHHHH;_");
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(f16), static_cast<QLineEdit *>(f16locked), static_cast<QLineEdit *>(f32)})
        layout->addWidget(e);
    f16->setAddrValue16("1");
    f16locked->setAddrValue16("2");
    f32->setAddrValue16("3");
    f16->set_value16(1, 0xBEEF);
    f16locked->set_value16(2, 0x1234);
    f32->set_value32(3, int(0xDEADBEEFu));
    // The two keys overwrite the first two digits, so "1234" becomes "9934", and they lock the
    // field.
    f16locked->setCursorPosition(0);
    QTest::keyClicks(f16locked, "99");
    w.resize(360, 40);
    // grab renders the widget and its children into a pixmap without showing a window.
    const QImage img = w.grab().toImage();
    // The picture goes to the working directory, so the test needs write access there.
    QVERIFY(img.save("smartylineedit_fields.png"));

    // Locked text is red, unlocked blue.
    auto hasColour = [&](QWidget *field, QColor c) {
        // Geometry is given in the parent's coordinates, which match the pixels of the image at a
        // device pixel ratio of 1.
        const QRect r = field->geometry();
        // QRect's bottom() and right() are the last row and column inside the field, hence <= in
        // both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y) == c)
                    return true;
        return false;
    };
    // The match is exact, so at least one pixel of the text must have the full colour; blended
    // edge pixels do not count.
    QVERIFY(hasColour(f16, Qt::blue));
    QVERIFY(!hasColour(f16, Qt::red));
    QVERIFY(hasColour(f16locked, Qt::red));
    QVERIFY(hasColour(f32, Qt::blue));
}

// Creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(TestSmartyLineEdit)
#include "test_smartylineedit.moc"

// BinWordEdit and HexWordEdit: widths, masks, clamping and wrapping inside the
// word, typing under the input mask, upper-case hexadecimal input and the
// undefined mode of masked editors.

#include "BinWordEdit.h"
#include "HexWordEdit.h"

#include <QSignalSpy>
#include <QtTest>

// Both editors are tested mainly through what they share with IntEdit: the value, the range,
// wrapping and the valueEdited signal. setValue must never cause that signal, while keys typed by
// the operator must.
class TestWordEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The binary editor reports every read-back on the debug output.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    }

    void binWidths_data()
    {
        QTest::addColumn<int>("bits"); // 0: the one-argument constructor (16 bits)
        QTest::addColumn<qlonglong>("init");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("max");

        QTest::newRow("default") << -1 << 0LL << 0LL << QString(16, '0') << 65535LL;
        // Without a width the word has 16 bits, and higher bits are cut off: 0x12345 becomes
        // 0x2345, not the maximum 65535.
        QTest::newRow("value only: low 16 bits") << 0 << 0x12345LL << 0x2345LL << "0010001101000101" << 65535LL;
        QTest::newRow("4 bits") << 4 << 5LL << 5LL << "0101" << 15LL;
        // The starting value is masked to the width: 0x1f & 0xf = 15.
        QTest::newRow("4 bits, value cut") << 4 << 0x1fLL << 15LL << "1111" << 15LL;
        QTest::newRow("1 bit") << 1 << 1LL << 1LL << "1" << 1LL;
        // Values are compared as qlonglong, because 2^31 would turn negative in a 32-bit int. The
        // same holds for the largest 32-bit word, 4294967295.
        QTest::newRow("32 bits, 2^31") << 32 << 0x80000000LL << 2147483648LL << "1" + QString(31, '0') << 4294967295LL;
        QTest::newRow("32 bits, all ones") << 32 << 0xffffffffLL << 4294967295LL << QString(32, '1') << 4294967295LL;
    }

    void binWidths()
    {
        QFETCH(int, bits);
        QFETCH(qlonglong, init);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QFETCH(qlonglong, max);

        // The width column selects the constructor: -1 takes the one without arguments, 0 the one
        // with a value alone, and a positive number the one with width and value.
        std::unique_ptr<BinWordEdit> e;
        if (bits < 0)
            e.reset(new BinWordEdit);
        else if (bits == 0)
            e.reset(new BinWordEdit(unsigned(init), nullptr));
        else
            e.reset(new BinWordEdit(unsigned(bits), unsigned(init), nullptr));
        QCOMPARE(e->value(), value);
        QCOMPARE(e->text(), text);
        QCOMPARE(e->minValue(), 0);
        QCOMPARE(e->maxValue(), max);
        // The length of the expected text doubles as the expected number of digits. The field
        // always shows the full width, so 5 in 4 bits is "0101" with 4 digits.
        QCOMPARE(e->digitsAmount(), text.length());
        QCOMPARE(e->maxLength(), text.length());
        // 'B' in a Qt input mask stands for one required binary digit, 'H' in the hexadecimal test
        // for one required hexadecimal digit. The mask does the filtering, which is why no
        // validator may be set.
        QCOMPARE(e->inputMask(), QString(text.length(), 'B'));
        QVERIFY(!e->validator());
    }

    void hexWidths_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<qlonglong>("init");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("max");

        QTest::newRow("default") << -1 << 0LL << 0LL << "0000" << 65535LL;
        QTest::newRow("value only: low 16 bits") << 0 << 0x1abcdLL << 0xabcdLL << "abcd" << 65535LL;
        QTest::newRow("16 bits") << 16 << 43981LL << 43981LL << "abcd" << 65535LL;
        // Each hexadecimal digit covers four bits: a 4-bit word shows one digit, 12 bits show
        // three and 32 bits show eight. Leading zeros are kept, so 0xa in 8 bits reads "0a".
        QTest::newRow("4 bits") << 4 << 0x1fLL << 15LL << "f" << 15LL;
        QTest::newRow("8 bits, zero-filled") << 8 << 0xaLL << 10LL << "0a" << 255LL;
        QTest::newRow("12 bits") << 12 << 0x123LL << 0x123LL << "123" << 4095LL;
        QTest::newRow("32 bits, all ones") << 32 << 0xffffffffLL << 4294967295LL << "ffffffff" << 4294967295LL;
        QTest::newRow("32 bits, 2^31") << 32 << 0x80000000LL << 2147483648LL << "80000000" << 4294967295LL;
    }

    void hexWidths()
    {
        QFETCH(int, bits);
        QFETCH(qlonglong, init);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QFETCH(qlonglong, max);

        std::unique_ptr<HexWordEdit> e;
        if (bits < 0)
            e.reset(new HexWordEdit);
        else if (bits == 0)
            e.reset(new HexWordEdit(unsigned(init), nullptr));
        else
            e.reset(new HexWordEdit(unsigned(bits), unsigned(init), nullptr));
        QCOMPARE(e->value(), value);
        QCOMPARE(e->text(), text);
        QCOMPARE(e->maxValue(), max);
        QCOMPARE(e->digitsAmount(), text.length());
        QCOMPARE(e->inputMask(), QString(text.length(), 'H'));
        QVERIFY(!e->validator());
    }

    // Values outside the word go to the nearer end without wrapping and to the opposite end with
    // it. Wrapping is not a modulo: 300 in 4 bits gives 0 and not 300 % 16 = 12, and -5 in 16 bits
    // gives 65535 and not 65531.
    void clampOrWrapInsideTheWord_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("bin 4, 300 clamps") << false << 4 << false << 300LL << 15LL << "1111";
        QTest::newRow("bin 4, 300 wraps") << false << 4 << true << 300LL << 0LL << "0000";
        QTest::newRow("bin 4, -1 clamps") << false << 4 << false << -1LL << 0LL << "0000";
        QTest::newRow("bin 4, -1 wraps") << false << 4 << true << -1LL << 15LL << "1111";
        QTest::newRow("hex 32, max") << true << 32 << false << 4294967295LL << 4294967295LL << "ffffffff";
        // 2^32 is one above the largest word and needs the 64-bit argument. Cut to 32 bits on the
        // way in it would be 0, and the clamping row would fail.
        QTest::newRow("hex 32, 2^32 clamps") << true << 32 << false << 4294967296LL << 4294967295LL << "ffffffff";
        QTest::newRow("hex 32, 2^32 wraps") << true << 32 << true << 4294967296LL << 0LL << "00000000";
        QTest::newRow("hex 16, -5 wraps") << true << 16 << true << -5LL << 65535LL << "ffff";
    }

    void clampOrWrapInsideTheWord()
    {
        QFETCH(bool, hex);
        QFETCH(int, bits);
        QFETCH(bool, wrapping);
        QFETCH(qlonglong, set);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);

        std::unique_ptr<IntEdit> e;
        if (hex)
            e.reset(new HexWordEdit(unsigned(bits), 0u, nullptr));
        else
            e.reset(new BinWordEdit(unsigned(bits), 0u, nullptr));
        // Wrapping is set before the value, since it decides how setValue treats a number outside
        // the range.
        e->setWrapping(wrapping);
        QSignalSpy spy(e.get(), &IntEdit::valueEdited);
        e->setValue(set);
        QCOMPARE(e->value(), value);
        QCOMPARE(e->text(), text);
        QCOMPARE(spy.count(), 0);
    }

    // The range follows from the number of bits and cannot be narrowed. After setMaxValue(10) the
    // maximum is still 255, and the value 0x80, which is above 10, is not pulled down.
    void rangeStaysTheWord()
    {
        HexWordEdit e(8u, 0x80u, nullptr);
        e.setMaxValue(10);
        QCOMPARE(e.maxValue(), 255);
        QCOMPARE(e.value(), 0x80);
        e.setRange(5, 6);
        QCOMPARE(e.minValue(), 0);
        QCOMPARE(e.maxValue(), 255);
    }

    void setBitsNumber()
    {
        BinWordEdit e(0x1234u, nullptr);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // Narrowing cuts the value and does not clamp it: 0x1234 keeps its low four bits, 4, where
        // clamping would give 15. Digits, mask and maximum change along with the width.
        e.setBitsNumber(4);
        QCOMPARE(e.value(), 4);
        QCOMPARE(e.text(), QStringLiteral("0100"));
        QCOMPARE(e.maxValue(), 15);
        QCOMPARE(e.digitsAmount(), 4);
        QCOMPARE(e.inputMask(), QStringLiteral("BBBB"));
        // The width hint is saved before the word grows to 32 bits, because the later call
        // replaces it.
        const int narrow = e.sizeHint().width();
        e.setBitsNumber(32);
        // Widening pads with zeros; the bits lost at 4 bits do not come back.
        QCOMPARE(e.text(), QStringLiteral("00000000000000000000000000000100"));
        QCOMPARE(e.maxValue(), 4294967295LL);
        QVERIFY(e.sizeHint().width() > narrow);
        e.setValue(0xffffffffLL);
        QCOMPARE(e.value(), 4294967295LL);
        QCOMPARE(spy.count(), 0);
    }

    // A typed capital letter stays as typed until Return, which rewrites the text in lower case.
    // That rewriting changes no value, so the number of reports stays at one.
    void hexTypedUpperCase()
    {
        HexWordEdit e(16u, 43981u, nullptr);
        QCOMPARE(e.text(), QStringLiteral("abcd"));
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // With the cursor at 0 the key overwrites the first digit, as masked fields do: abcd
        // becomes Fbcd instead of growing to five characters.
        e.setCursorPosition(0);
        QTest::keyClicks(&e, QStringLiteral("F"));
        QCOMPARE(e.text(), QStringLiteral("Fbcd"));
        QCOMPARE(e.value(), 0xFBCD);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toLongLong(), 0xFBCDLL);
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), QStringLiteral("fbcd"));
        QCOMPARE(e.value(), 0xFBCD);
        QCOMPARE(spy.count(), 1);
    }

    void typingUnderTheMask_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qlonglong>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed"); // "\b" stands for Backspace
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("edits"); // -1: a refused key may report the unchanged value

        // 5 is 0101; a 1 typed over the first digit makes 1101, which is 13.
        QTest::newRow("bin: 1 over the first digit") << false << 4 << 5LL << 0 << "1" << 13LL << 1;
        QTest::newRow("bin: digit 2 is not binary") << false << 4 << 5LL << 0 << "2" << 5LL << -1;
        QTest::newRow("bin 32: top bit") << false << 32 << 0LL << 0 << "1" << 2147483648LL << 1;
        // Backspace at position 4 blanks the last digit. The remaining "abc" is read as 0xabc, so
        // a blank at the end shortens the number and does not count as a zero, which would give
        // 0xabc0.
        QTest::newRow("hex: blank read as shorter number") << true << 16 << 0xabcdLL << 4 << "\b" << 0xabcLL << 1;
        QTest::newRow("hex: g is not hexadecimal") << true << 16 << 0xabcdLL << 0 << "g" << 0xabcdLL << -1;
        // Capital and small letters are both accepted, and each of the eight keys is reported
        // separately.
        QTest::newRow("hex 32: all digits") << true << 32 << 0LL << 0 << "DEADbeef" << 0xdeadbeefLL << 8;
    }

    void typingUnderTheMask()
    {
        QFETCH(bool, hex);
        QFETCH(int, bits);
        QFETCH(qlonglong, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(qlonglong, value);
        QFETCH(int, edits);

        std::unique_ptr<IntEdit> e;
        if (hex)
            e.reset(new HexWordEdit(unsigned(bits), unsigned(start), nullptr));
        else
            e.reset(new BinWordEdit(unsigned(bits), unsigned(start), nullptr));
        e->setCursorPosition(cursor);
        QSignalSpy spy(e.get(), &IntEdit::valueEdited);
        // Characters are sent one by one so that '\b' can be turned into a press of the Backspace
        // key.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(e.get(), Qt::Key_Backspace);
            else
                QTest::keyClicks(e.get(), QString(c));
        }
        QCOMPARE(e->value(), value);
        if (edits >= 0)
            QCOMPARE(spy.count(), edits);
        // Even where the number of reports is left open, the last one must carry the expected
        // value. A refused key may repeat the old number but not send a different one.
        if (!spy.isEmpty())
            QCOMPARE(spy.last().at(0).toLongLong(), value);
    }

    void binaryReadBackIsReported()
    {
        // initTestCase has switched debug output off, so it is turned on here; without it the
        // announced messages would never arrive.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
        BinWordEdit e(4u, 5u, nullptr);
        e.setCursorPosition(0);
        // Each ignoreMessage() call accounts for one message, and an announced message that does
        // not come fails the test. Two calls therefore demand two read-backs for a single key.
        QTest::ignoreMessage(QtDebugMsg, "BinWordEdit::textFlush: text `1101'");
        QTest::ignoreMessage(QtDebugMsg, "BinWordEdit::textFlush: text `1101'"); // textEdited, then textChanged
        QTest::keyClicks(&e, QStringLiteral("1"));
        // The filter is global to the process, so it is put back before the last check, which
        // could leave the test early.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        QCOMPARE(e.value(), 13);
    }

    void spinningInsideTheWord()
    {
        HexWordEdit e(8u, 0xffu, nullptr);
        // Stepping with the arrow keys is switched on here, before the first key is sent.
        e.setSpin(true);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        QTest::keyClick(&e, Qt::Key_Up);
        // At 0xff without wrapping the Up key leaves the value alone but still counts as an edit.
        // The second press, with wrapping, goes to 0, so the spy ends at two reports.
        QCOMPARE(e.value(), 0xff);
        e.setWrapping(true);
        QTest::keyClick(&e, Qt::Key_Up);
        QCOMPARE(e.value(), 0);
        QCOMPARE(e.text(), QStringLiteral("00"));
        QCOMPARE(spy.count(), 2);
    }

    void undefinedDropsAndRestoresTheMask()
    {
        HexWordEdit e(16u, 0x12u, nullptr);
        e.setUndefValueText(QStringLiteral("не задано"));
        e.setValueUndefined(true);
        // The mask has to go while the value is undefined, because under HHHH the field could not
        // hold free text like this.
        QVERIFY(e.inputMask().isEmpty());
        QCOMPARE(e.text(), QStringLiteral("не задано"));
        // A value set in the undefined state is stored but not displayed. It appears when the
        // state ends, so the text then is "beef" and not the earlier "0012".
        e.setValue(0xbeef);
        QCOMPARE(e.text(), QStringLiteral("не задано"));
        e.setValueUndefined(false);
        QCOMPARE(e.inputMask(), QStringLiteral("HHHH"));
        QCOMPARE(e.text(), QStringLiteral("beef"));
        QCOMPARE(e.value(), 0xbeef);
        QVERIFY(!e.isReadOnly());

        // The binary editor has to keep its value through the same cycle: 3 comes back as 0011,
        // under a four-digit mask.
        BinWordEdit b(4u, 3u, nullptr);
        b.setValueUndefined(true);
        QVERIFY(b.inputMask().isEmpty());
        QCOMPARE(b.text(), QString());
        b.setValueUndefined(false);
        QCOMPARE(b.text(), QStringLiteral("0011"));
        QCOMPARE(b.inputMask(), QStringLiteral("BBBB"));
    }
};

// The .moc include below has to follow the class, since the generated code refers to its full
// definition.
QTEST_MAIN(TestWordEdit)
#include "test_wordedit.moc"

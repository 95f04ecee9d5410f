// DoubleByIntEdit: the integer value shown and typed as value x factor with a
// fixed number of decimals.

#include "DoubleByIntEdit.h"

#include <QDoubleValidator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// The tests drive the editor through its setters, setText and simulated keys, then compare the
// text, the integer and the valueEdited signal. Value to text multiplies by the factor and rounds
// to the decimals; text to value divides by the factor, rounds to the nearest integer and keeps to
// the range. Since the text is rounded, a round trip can change the integer, and many rows pin
// down exactly that. Expected texts depend on the default locale, which is shared by the whole
// process and set again before each test.
class TestDoubleByIntEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. Without it the Russian
    // locale set by systemLocaleDecimalComma would stay on, and properties() would read "1,5"
    // instead of "1.5".
    void init() { QLocale::setDefault(QLocale::c()); }

    void defaults()
    {
        DoubleByIntEdit e;
        QCOMPARE(e.factor(), 1.0);
        QCOMPARE(e.floatingDecimals(), 2);
        QCOMPARE(e.value(), 0);
        QCOMPARE(e.maxValue(), 99);
        QCOMPARE(e.text(), QStringLiteral("0.00"));
        QCOMPARE(e.maxLength(), 5); // "99.00"
        QVERIFY(qobject_cast<const QDoubleValidator *>(e.validator()));
    }

    void display_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value"); // the value read back from the text

        QTest::newRow("quarter, 2 decimals") << 0.25 << 2 << 7LL << "1.75" << 7LL;
        // 7 x 0.25 = 1.75 is shown as "2", and 2 / 0.25 = 8, so lowering the decimals moves the
        // value from 7 to 8.
        QTest::newRow("quarter, 0 decimals reads back rounded") << 0.25 << 0 << 7LL << "2" << 8LL;
        // 1.75 is shown as "1.8", and 1.8 / 0.25 = 7.2 rounds back to 7.
        QTest::newRow("quarter, 1 decimal") << 0.25 << 1 << 7LL << "1.8" << 7LL;
        QTest::newRow("one") << 1.0 << 2 << 5LL << "5.00" << 5LL;
        QTest::newRow("tenth") << 0.1 << 1 << 123LL << "12.3" << 123LL;
        QTest::newRow("two and a half") << 2.5 << 0 << 4LL << "10" << 4LL;
        QTest::newRow("large gap") << 0.25 << 2 << 2000000000LL << "500000000.00" << 2000000000LL;
        QTest::newRow("negative value") << 0.5 << 1 << -3LL << "-1.5" << -3LL;
    }

    void display()
    {
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(qlonglong, set);
        QFETCH(QString, text);
        QFETCH(qlonglong, value);

        DoubleByIntEdit e;
        // The range is widened before the value is set, because the default maximum of 99 would
        // not admit 123 or 2000000000, and one row needs -3.
        e.setRange(-100, 2000000000);
        e.setFactor(factor);
        e.setValue(set);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        // The decimals change last, with the value already in place, so this call has to format
        // the text anew. The spy shows that it does so without valueEdited, even in the row where
        // the value read back changes.
        e.setFloatingDecimals(decimals);
        QCOMPARE(e.text(), text);
        QCOMPARE(e.value(), value);
        QCOMPARE(spy.count(), 0);
    }

    void typing_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<QString>("typed"); // typed over the whole selected text
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value");

        QTest::newRow("2.00 is 8 quarters") << 0.25 << 2 << 99LL << "2.00"
                                            << "2.00" << 8LL;
        // 2.3 / 0.25 = 9.2, which rounds to 9.
        QTest::newRow("nearest integer") << 0.25 << 2 << 99LL << "2.3"
                                         << "2.3" << 9LL;
        // 2.125 / 0.25 = 8.5 lies exactly between two integers and goes up to 9.
        QTest::newRow("halves upward") << 0.25 << 3 << 99LL << "2.125"
                                       << "2.125" << 9LL;
        // The scaled maximum is 99 x 0.25 = 24.75. The "3" is accepted as 12, then the "0" would
        // make 30 and is dropped, so the text stays "3".
        QTest::newRow("above the scaled maximum is refused") << 0.25 << 2 << 99LL << "30"
                                                             << "3" << 12LL;
        // The "5" would be a second decimal and is dropped; the remaining 1.2 / 0.25 = 4.8 rounds
        // to 5.
        QTest::newRow("too many decimals are refused") << 0.25 << 1 << 99LL << "1.25"
                                                       << "1.2" << 5LL;
        QTest::newRow("large gap in microseconds") << 0.25 << 2 << 2000000000LL << "1000.5"
                                                   << "1000.5" << 4002LL;
    }

    void typing()
    {
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(qlonglong, max);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(qlonglong, value);

        DoubleByIntEdit e;
        e.setMaxValue(max);
        e.setFactor(factor);
        e.setFloatingDecimals(decimals);
        // A value of 1 differs from every expected result, so a passing row proves that the typing
        // changed it.
        e.setValue(1);
        QSignalSpy spy(&e, &IntEdit::valueEdited);
        const QString before = e.text();
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete); // an empty field is never accepted
        QCOMPARE(e.text(), before);
        QCOMPARE(spy.count(), 0);
        e.selectAll();
        QTest::keyClicks(&e, typed);
        QCOMPARE(e.text(), text);
        QCOMPARE(e.value(), value);
        QVERIFY(spy.count() >= 1);
        QCOMPARE(spy.last().at(0).toLongLong(), value);
        // Return replaces the typed text by the formatted value: "2.3" was taken as 9 and becomes
        // "2.25". Until then the text stays as typed.
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), QLocale().toString(double(value) * factor, 'f', decimals));
    }

    void factorTooSmallFallsBackToOne_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("tiny") << 1e-12;
        QTest::newRow("tiny negative") << -5e-11;
    }

    // A factor this near zero cannot serve as a divisor when text is read back, so 1.0 takes its
    // place. The integer 40 is kept and only its text changes, from "10.00" to "40.00".
    void factorTooSmallFallsBackToOne()
    {
        QFETCH(double, factor);
        DoubleByIntEdit e;
        e.setFactor(0.25);
        e.setValue(40);
        QCOMPARE(e.text(), QStringLiteral("10.00"));
        // The expected message must be registered before the call that prints it; the test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setFactor.*too close to zero")));
        e.setFactor(factor);
        QCOMPARE(e.factor(), 1.0);
        QCOMPARE(e.text(), QStringLiteral("40.00"));
        QCOMPARE(e.value(), 40);
    }

    // A negative factor turns the scaled range round: 99 becomes -49.5, below the 0 that value 0
    // gives. Typing must still be accepted between those ends.
    void negativeFactorKeepsAWorkingRange()
    {
        DoubleByIntEdit e;
        e.setFactor(-0.5);
        e.setValue(10);
        QCOMPARE(e.text(), QStringLiteral("-5.00"));
        QCOMPARE(e.value(), 10);
        // Selects just the "5" of "-5.00", so the key makes "-7.00", and -7 / -0.5 = 14.
        e.setSelection(1, 1);
        QTest::keyClicks(&e, QStringLiteral("7"));
        QCOMPARE(e.text(), QStringLiteral("-7.00"));
        QCOMPARE(e.value(), 14);
    }

    void roundedEndsOfTheRangeStayShown_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<QString>("text");

        // "25" read back is 25 / 0.25 = 100, one above the maximum, and has to be brought back to
        // 99.
        QTest::newRow("max 24.75 shown as 25") << 0.25 << 0 << 0LL << 99LL << 99LL << "25";
        QTest::newRow("max 24.75 shown as 24.8") << 0.25 << 1 << 0LL << 99LL << 99LL << "24.8";
        // 0.3 is below the scaled minimum of 0.33, yet 0.3 x 3 = 0.9 rounds to 1.
        QTest::newRow("min 0.33 shown as 0.3") << 1.0 / 3 << 1 << 1LL << 10LL << 1LL << "0.3";
        // "-1" reads back as -4 and is brought back to the minimum of -3.
        QTest::newRow("min -0.75 shown as -1") << 0.25 << 0 << -3LL << 5LL << -3LL << "-1";
    }

    void roundedEndsOfTheRangeStayShown()
    {
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        QFETCH(qlonglong, set);
        QFETCH(QString, text);

        DoubleByIntEdit e;
        e.setRange(min, max);
        e.setFactor(factor);
        e.setFloatingDecimals(decimals);
        e.setValue(set);
        QCOMPARE(e.text(), text); // the text always shows the value ...
        QCOMPARE(e.value(), set); // ... and reading it back stays in the range

        // The rounded end read back gives the end of the range.
        e.setValue(set == min ? max : min);
        // The value was just moved to the other end of the range, so the result can only come from
        // reading this text.
        e.setText(text);
        QCOMPARE(e.value(), set);
        // Only the maximum is typed by keys as well. "25" must be accepted although it exceeds
        // 24.75, because it is how the editor itself shows 99.
        if (set == max) {
            e.setValue(min);
            e.selectAll();
            QTest::keyClicks(&e, text);
            QCOMPARE(e.text(), text);
            QCOMPARE(e.value(), set);
        }
    }

    void negativeDecimalsBecomeZero()
    {
        DoubleByIntEdit e;
        e.setValue(12);
        e.setFloatingDecimals(-3);
        QCOMPARE(e.floatingDecimals(), 0);
        QCOMPARE(e.text(), QStringLiteral("12"));
        // With no decimals the longest text is "99", without a point, hence two characters.
        QCOMPARE(e.maxLength(), 2);
    }

    void systemLocaleDecimalComma()
    {
        // The default locale is changed before the editor is constructed, so both its formatting
        // and its validator can pick up the comma.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        DoubleByIntEdit e;
        e.setFactor(0.25);
        e.setValue(7);
        QCOMPARE(e.text(), QStringLiteral("1,75"));
        e.selectAll();
        QTest::keyClicks(&e, QStringLiteral("2,5"));
        QCOMPARE(e.value(), 10);
    }

    void properties()
    {
        DoubleByIntEdit e;
        // setProperty returns true only for a property declared in the class; an unknown name
        // would become a dynamic property and return false.
        QVERIFY(e.setProperty("factor", 0.5));
        QVERIFY(e.setProperty("floatingDecimals", 1));
        e.setValue(3);
        QCOMPARE(e.text(), QStringLiteral("1.5"));
        QCOMPARE(e.property("factor").toDouble(), 0.5);
        QCOMPARE(e.property("floatingDecimals").toInt(), 1);
    }
};

QTEST_MAIN(TestDoubleByIntEdit)
#include "test_doublebyintedit.moc"

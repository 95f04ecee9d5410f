// MultiBaseIntEdit: a hexadecimal and a binary editor of one width that always
// hold the same value, switched by the buttons "16" and "2".

#include "BinWordEdit.h"
#include "HexWordEdit.h"
#include "MultiBaseIntEdit.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The pointers are borrowed from the MultiBaseIntEdit and stay null where partsOf() finds no
// match. setWeight() replaces the children, so a Parts taken before it must not be used
// afterwards.
struct Parts
{
    HexWordEdit *hex = nullptr;
    BinWordEdit *bin = nullptr;
    QToolButton *b16 = nullptr;
    QToolButton *b2 = nullptr;
};

Parts partsOf(const MultiBaseIntEdit &m)
{
    Parts p;
    // The search is recursive, and an editor is accepted only when it is the sole one of its type.
    // A leftover from a rebuild makes the size 2, leaves the pointer null and fails the caller's
    // QVERIFY.
    const auto hexes = m.findChildren<HexWordEdit *>();
    const auto bins = m.findChildren<BinWordEdit *>();
    if (hexes.size() == 1)
        p.hex = hexes.first();
    if (bins.size() == 1)
        p.bin = bins.first();
    const auto buttons = m.findChildren<QToolButton *>();
    // With two buttons of the same text the later one wins silently, which is why
    // setWeightRebuilds() also counts the buttons.
    for (QToolButton *b : buttons) {
        if (b->text() == QLatin1String("16"))
            p.b16 = b;
        else if (b->text() == QLatin1String("2"))
            p.b2 = b;
    }
    return p;
}

// Needs all four pointers set. isVisibleTo(&m) is used because the tests do not show m:
// isVisible() would be false for both editors.
bool showsHex(const MultiBaseIntEdit &m, const Parts &p)
{
    return p.hex->isVisibleTo(&m) && p.hex->isEnabled() && !p.bin->isVisibleTo(&m) && !p.bin->isEnabled()
           && p.b16->isChecked() && !p.b2->isChecked();
}

// Not the negation of showsHex(): in a mixed state, such as both editors visible, both functions
// return false.
bool showsBin(const MultiBaseIntEdit &m, const Parts &p)
{
    return p.bin->isVisibleTo(&m) && p.bin->isEnabled() && !p.hex->isVisibleTo(&m) && !p.hex->isEnabled()
           && p.b2->isChecked() && !p.b16->isChecked();
}

// A real slot with a qint64 parameter, needed because SLOT() looks the method up by its signature
// text in the meta-object.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<qint64> got;
public slots:
    void take(qint64 n) { got.append(n); }
};

} // namespace

class TestMultiBaseIntEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void defaults()
    {
        QWidget host;
        // A parent alone must not turn the editor into a window of its own. The host is on the
        // stack and deletes the child.
        QCOMPARE((new MultiBaseIntEdit(&host))->windowType(), Qt::Widget);

        MultiBaseIntEdit m;
        QCOMPARE(m.weight(), MultiBaseIntEdit::B32);
        const Parts p = partsOf(m);
        QVERIFY(p.hex && p.bin && p.b16 && p.b2);
        QCOMPARE(p.hex->text(), QStringLiteral("00000000"));
        QCOMPARE(p.bin->text(), QString(32, '0'));
        // 2^32 - 1 does not fit a signed 32-bit int, so the limit has to travel as a 64-bit value.
        QCOMPARE(p.hex->maxValue(), 4294967295LL);
        QVERIFY(showsHex(m, p));
        QVERIFY(p.b16->isCheckable() && p.b2->isCheckable());
        QCOMPARE(m.value(), 0);
    }

    void typingKeepsBothEqualWithoutEcho_data()
    {
        QTest::addColumn<bool>("inBinary");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("value");
        // Typing overwrites the leading digit: "0000" becomes "A000", which is 0xa000. In the
        // binary row the first of 16 digits is bit 15, so "1" gives 0x8000.
        QTest::newRow("hex") << false << "A" << 0xa000LL;
        QTest::newRow("binary") << true << "1" << 0x8000LL;
    }

    void typingKeepsBothEqualWithoutEcho()
    {
        QFETCH(bool, inBinary);
        QFETCH(QString, typed);
        QFETCH(qlonglong, value);

        MultiBaseIntEdit m(nullptr, MultiBaseIntEdit::B16);
        const Parts p = partsOf(m);
        // The inactive editor is disabled, so the binary one has to be switched in before it can
        // take keys. This comes before the spies, which then record the typing alone.
        if (inBinary)
            p.b2->click();
        IntEdit *typedIn = inBinary ? static_cast<IntEdit *>(p.bin) : p.hex;
        IntEdit *other = inBinary ? static_cast<IntEdit *>(p.hex) : p.bin;

        QSignalSpy outer(&m, &MultiBaseIntEdit::valueEdited);
        QSignalSpy fromOther(other, &IntEdit::valueEdited);
        typedIn->setCursorPosition(0);
        QTest::keyClicks(typedIn, typed);

        QCOMPARE(typedIn->value(), value);
        QCOMPARE(other->value(), value);
        QCOMPARE(m.value(), value);
        QCOMPARE(outer.count(), 1);
        QCOMPARE(outer.at(0).at(0).toLongLong(), value);
        // The other editor takes the new value silently. If it reported too, the change could
        // travel back to the editor being typed in, or reach the outer signal twice.
        QCOMPARE(fromOther.count(), 0);
    }

    void buttonsSwitchTheBase()
    {
        MultiBaseIntEdit m(nullptr, MultiBaseIntEdit::B8);
        m.setValue(0x5a);
        const Parts p = partsOf(m);
        QVERIFY(showsHex(m, p));
        QCOMPARE(p.hex->text(), QStringLiteral("5a"));

        p.b2->click();
        QVERIFY(showsBin(m, p));
        QCOMPARE(p.bin->text(), QStringLiteral("01011010"));

        p.b2->click(); // the checked button switches back
        QVERIFY(showsHex(m, p));

        // Either button toggles: clicking the checked "16" leads to binary, just as clicking the
        // checked "2" led back to hexadecimal.
        p.b16->click();
        QVERIFY(showsBin(m, p));
        p.b2->click();
        QVERIFY(showsBin(m, p) == false);
        QVERIFY(showsHex(m, p));
        QCOMPARE(m.value(), 0x5a);
    }

    void setValueNeverSignals_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("hexText");

        QTest::newRow("16 bits") << 16 << 0x1234LL << 0x1234LL << "1234";
        // Too large a value goes to the maximum and is not cut to its low bits: 0x12345 gives
        // ffff, not 2345.
        QTest::newRow("16 bits, clamped") << 16 << 0x12345LL << 0xffffLL << "ffff";
        QTest::newRow("32 bits, top") << 32 << 0xffffffffLL << 0xffffffffLL << "ffffffff";
        QTest::newRow("4 bits, negative clamps") << 4 << -1LL << 0LL << "0";
    }

    void setValueNeverSignals()
    {
        QFETCH(int, weight);
        QFETCH(qlonglong, set);
        QFETCH(qlonglong, value);
        QFETCH(QString, hexText);

        MultiBaseIntEdit m(nullptr, MultiBaseIntEdit::WeightEnum(weight));
        QSignalSpy spy(&m, &MultiBaseIntEdit::valueEdited);
        m.setValue(set);
        const Parts p = partsOf(m);
        QCOMPARE(m.value(), value);
        QCOMPARE(p.hex->value(), value);
        QCOMPARE(p.bin->value(), value);
        QCOMPARE(p.hex->text(), hexText);
        QCOMPARE(spy.count(), 0);
    }

    void setWeightRebuilds_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("bits");
        // The weight goes down to a multiple of four, one hexadecimal digit per four bits: 13
        // gives 12 bits and 3 digits, 7 gives 4 bits and 1 digit.
        QTest::newRow("13 rounds to 12") << 13 << 12;
        QTest::newRow("7 rounds to 4") << 7 << 4;
        QTest::newRow("32") << 32 << 32;
        QTest::newRow("16") << 16 << 16;
    }

    void setWeightRebuilds()
    {
        QFETCH(int, weight);
        QFETCH(int, bits);

        MultiBaseIntEdit m;
        // A nonzero value and the binary page make the reset visible. The row "32" repeats the
        // default weight and still expects 0 and the hexadecimal page.
        m.setValue(0x1234);
        partsOf(m).b2->click();
        m.setWeight(weight);
        QCOMPARE(int(m.weight()), bits);
        const Parts p = partsOf(m); // exactly one of each: the old ones are gone
        QVERIFY(p.hex && p.bin && p.b16 && p.b2);
        QCOMPARE(m.findChildren<QToolButton *>().size(), 2);
        QCOMPARE(p.hex->digitsAmount(), bits / 4);
        QCOMPARE(p.bin->digitsAmount(), bits);
        QCOMPARE(m.value(), 0);
        QVERIFY(showsHex(m, p));

        // The new editors are connected, once.
        QSignalSpy spy(&m, &MultiBaseIntEdit::valueEdited);
        p.hex->setCursorPosition(0);
        QTest::keyClicks(p.hex, QStringLiteral("1"));
        // A missing connection would give 0 here, a doubled one 2.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(p.bin->value(), p.hex->value());
    }

    void weightProperty()
    {
        MultiBaseIntEdit m;
        // setProperty() returns true only for a property declared in the class; an undeclared name
        // would become a dynamic property and return false.
        QVERIFY(m.setProperty("weight", QVariant::fromValue(MultiBaseIntEdit::B16)));
        QCOMPARE(m.weight(), MultiBaseIntEdit::B16);
        QCOMPARE(m.property("weight").value<MultiBaseIntEdit::WeightEnum>(), MultiBaseIntEdit::B16);
        m.setWeight(MultiBaseIntEdit::B24);
        QCOMPARE(partsOf(m).hex->text(), QStringLiteral("000000"));
    }

    void connectBySignature()
    {
        MultiBaseIntEdit m(nullptr, MultiBaseIntEdit::B16);
        Receiver r;
        QVERIFY(QObject::connect(&m, SIGNAL(valueEdited(qint64)), &r, SLOT(take(qint64))));
        m.setValue(3);
        const Parts p = partsOf(m);
        // The text is "0003", so position 3 stands before the last digit and "7" replaces it,
        // giving 7. The 3 set by setValue() must not appear in the list.
        p.hex->setCursorPosition(3);
        QTest::keyClicks(p.hex, QStringLiteral("7"));
        QCOMPARE(r.got, QList<qint64>{7});

        // The inner editors answer the same signature.
        for (QObject *inner : {static_cast<QObject *>(p.hex), static_cast<QObject *>(p.bin)})
            QVERIFY(QObject::connect(inner, SIGNAL(valueEdited(qint64)), &r, SLOT(take(qint64))));
    }
};

QTEST_MAIN(TestMultiBaseIntEdit)
#include "test_multibaseintedit.moc"

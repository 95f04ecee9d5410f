// The number selection table: its 32 buttons, the one-click and two-click
// strategies, and state exchange as 32 flags.
#include "pads_test_support.h"
#include "selnumtable.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QtTest>

// Tests the table without the address panel. The rules checked here are those the panel builds on:
// a click reports its number and new state, and setState reports nothing.
class TestSelNumTable : public QObject
{
    Q_OBJECT

    static QList<bool> states(const SelNumTable &t)
    {
        bool flags[32];
        t.getState(flags);
        return QList<bool>(flags, flags + 32);
    }

private slots:
    void initTestCase() { pads_test::quietPlatformWarnings(); }

    void newTable()
    {
        SelNumTable t;
        // This is the number of buttons: the table's own size() hides the one of QWidget, which
        // would return a QSize.
        QCOMPARE(t.size(), 32);
        QCOMPARE(states(t), QVector<bool>(32, false).toList());
        for (int n = 0; n < 32; ++n) {
            // Pads to two digits with zeros, so 7 gives "07". The literals "00" and "31" below
            // check the ends without relying on the same formula.
            QCOMPARE(t.button(n)->text(), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
            QCOMPARE(t.button(n)->val(), n);
            QVERIFY(t.button(n)->isCheckable());
            QVERIFY(t.button(n)->isFlat());
        }
        QCOMPARE(t.button(0)->text(), QStringLiteral("00"));
        QCOMPARE(t.button(31)->text(), QStringLiteral("31"));
        // focusWidget names the child that would take the focus, so this works without showing the
        // table. The cast gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(t.focusWidget(), static_cast<QWidget *>(t.button(0)));
        QCOMPARE(t.checkedStrategy(), SelNumBtn::enSetCheckedOneClick);
        QCOMPARE(t.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // Eight rows of four.
        auto *grid = qobject_cast<QGridLayout *>(t.layout());
        QVERIFY(grid);
        int row, col, rs, cs;
        // Row and column follow from four buttons to a row: 13 / 4 = 3 and 13 % 4 = 1.
        grid->getItemPosition(grid->indexOf(t.button(13)), &row, &col, &rs, &cs);
        QCOMPARE(row, 3);
        QCOMPARE(col, 1);
        SelNumBtn lone;
        // A button made without a number carries -1.
        QCOMPARE(lone.text(), QStringLiteral("-1"));
    }

    void oneClickToggles()
    {
        SelNumTable t;
        QSignalSpy selected(&t, &SelNumTable::selected);
        // The signal is overloaded, so the variant with number and state has to be picked by its
        // argument types.
        QSignalSpy clicked(&t, QOverload<int, bool>::of(&SelNumTable::clicked));
        t.button(5)->click();
        QVERIFY(t.button(5)->isChecked());
        t.button(5)->click();
        QVERIFY(!t.button(5)->isChecked());
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(0).at(0).toInt(), 5);
        QCOMPARE(clicked.count(), 2);
        // The flag is the state after the click: true first, false second. The extra parentheses
        // keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(clicked.at(0), (QList<QVariant>{5, true}));
        QCOMPARE(clicked.at(1), (QList<QVariant>{5, false}));
    }

    // Sequences of clicks under the two-click strategy; "preset" numbers are
    // checked by setState first.  After each click: the clicked button's state.
    void twoClicks_data()
    {
        QTest::addColumn<QList<int>>("preset");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<bool>>("after");
        QTest::newRow("checked by a click, one click unchecks")
            << QList<int>{} << QList<int>{7, 7} << QList<bool>{true, false};
        // A check made by setState does not count as a click, so the first click keeps it and the
        // second one clears it.
        QTest::newRow("checked by setState, two clicks uncheck")
            << QList<int>{7} << QList<int>{7, 7} << QList<bool>{true, false};
        QTest::newRow("setState, first click keeps") << QList<int>{7} << QList<int>{7} << QList<bool>{true};
        // The click on 8 makes the next click on 7 a first one again, so 7 stays checked; the
        // fourth click repeats the third and clears it.
        QTest::newRow("another click resets the counter")
            << QList<int>{} << QList<int>{7, 8, 7, 7} << QList<bool>{true, true, true, false};
        QTest::newRow("recheck after uncheck") << QList<int>{} << QList<int>{3, 3, 3} << QList<bool>{true, false, true};
    }
    void twoClicks()
    {
        QFETCH(QList<int>, preset);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<bool>, after);
        SelNumTable t;
        t.setCheckedStrategy(SelNumBtn::enSetCheckedTwoClicks);
        QCOMPARE(t.checkedStrategy(), SelNumBtn::enSetCheckedTwoClicks);
        // The table must hand the strategy on to its buttons; the last one stands for them.
        QCOMPARE(t.button(31)->checkedStrategy(), SelNumBtn::enSetCheckedTwoClicks);
        bool flags[32] = {};
        for (int n : preset)
            flags[n] = true;
        t.setState(flags);
        // Created after setState, so that it counts the clicks alone.
        QSignalSpy clicked(&t, QOverload<int, bool>::of(&SelNumTable::clicked));
        for (int i = 0; i < clicks.size(); ++i) {
            t.button(clicks[i])->click();
            QCOMPARE(t.button(clicks[i])->isChecked(), after[i]);
            // A click that leaves the button checked is still reported. The panel needs this to
            // notice that another terminal was chosen.
            QCOMPARE(clicked.count(), i + 1);
            QCOMPARE(clicked.at(i), (QList<QVariant>{clicks[i], after[i]}));
        }
    }

    void stateRoundTripIsSilent()
    {
        SelNumTable t;
        QSignalSpy selected(&t, &SelNumTable::selected);
        QSignalSpy clicked(&t, QOverload<int, bool>::of(&SelNumTable::clicked));
        bool in[32];
        // Sets 0, 3, 6 and so on up to 30, and also 31, which is no multiple of 3, so that the
        // last flag is covered too.
        for (int n = 0; n < 32; ++n)
            in[n] = (n % 3 == 0) || n == 31;
        t.setState(in);
        const QList<bool> out = states(t);
        QCOMPARE(out, QList<bool>(in, in + 32));
        // Loading flags must not look like clicks, or a panel that refreshes its tables from a
        // model would take it for user edits.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(clicked.count(), 0);
    }

    void backgroundColourAndChoose()
    {
        SelNumTable t;
        t.setBackgroundBtnColor(9, Qt::yellow);
        QCOMPARE(t.button(9)->palette().color(t.button(9)->backgroundRole()), QColor(Qt::yellow));
        QVERIFY(t.button(8)->palette().color(t.button(8)->backgroundRole()) != QColor(Qt::yellow));
        // Flat buttons usually draw no background of their own, so the palette colour shows only
        // if Qt fills the background first.
        QVERIFY(t.button(9)->autoFillBackground());
        // choose moves the focus to the button of that number.
        t.choose(17);
        QCOMPARE(t.focusWidget(), static_cast<QWidget *>(t.button(17)));
    }
};

QTEST_MAIN(TestSelNumTable)
#include "test_selnumtable.moc"

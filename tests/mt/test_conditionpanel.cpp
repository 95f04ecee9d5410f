// The command-word condition panel on its own: its form, the 98 flags in and
// out, the all/none buttons of each table and the "Код КУ" menu.
#include "conditionpanel.h"
#include "filter_dialog_support.h"
#include "pads_test_support.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace filter_dialog_test;

namespace {

// Every entry false.
CommandWordFilter clearedCondition()
{
    // The fills are needed because shownAndReadBack uses a default-made CommandWordFilter as the
    // condition with every entry true; without them this would return that same condition.
    CommandWordFilter c;
    std::fill(std::begin(c.rt), std::end(c.rt), false);
    std::fill(std::begin(c.tx), std::end(c.tx), false);
    std::fill(std::begin(c.sa), std::end(c.sa), false);
    std::fill(std::begin(c.wc), std::end(c.wc), false);
    return c;
}

// A condition in which every table holds a pattern of its own, with entries
// 0 and 31 different.
CommandWordFilter mixedCondition()
{
    CommandWordFilter c;
    for (int n = 0; n < 32; ++n) {
        c.rt[n] = n % 3 == 0;      // 0, 3, .. 30
        c.sa[n] = n % 2 == 1;      // 1, 3, .. 31
        c.wc[n] = n < 5 || n > 28; // 0..4, 29..31
    }
    // 31 % 3 is 1, so the loop left this entry false. Setting it makes the last number button
    // count too: the table now holds 0, 3, .. 30 and 31, twelve entries.
    c.rt[31] = true;
    // The loop set this entry because 0 < 5. Clearing it leaves 1..4 and 29..31, seven entries.
    c.wc[0] = false;
    // The two direction entries get opposite values, so a panel that swapped them would give a
    // different condition.
    c.tx[0] = true;
    c.tx[1] = false;
    return c;
}

// Wraps one condition in a filter of its own and returns that filter's text. The tests compare
// these texts instead of the structures, so a failed QCOMPARE prints both conditions in readable
// form.
QString conditionText(const CommandWordFilter &c)
{
    MtFilter f;
    f.command_word_filter = {c};
    return filterText(f);
}

} // namespace

// Qt Test runs the private slots one by one, and a slot with a matching _data slot once per row.
// Each test builds its own ConditionPanel, so no choice or click carries over from one test to the
// next.
class TestConditionPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pads_test::quietPlatformWarnings();
        // Set before any panel is built, so that each one is laid out with this font and not with
        // the platform's default.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void form()
    {
        ConditionPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("ConditionPanel"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(panel.minimumSize(), QSize(0, 0));
        for (const char *name : {"selRT", "selSA", "selNDW"}) {
            auto *t = panel.findChild<SelNumTable *>(QLatin1String(name));
            // QVERIFY2 leaves the test function when the table is not found, so the pointer is not
            // used when null, and the message names the table that is missing.
            QVERIFY2(t, name);
            QCOMPARE(t->toolTip(), QStringLiteral("Select Number Table"));
            QCOMPARE(t->whatsThis(), QStringLiteral("Number choose table."));
        }
        auto *mcode = panel.findChild<QToolButton *>(QStringLiteral("tbMCode"));
        QCOMPARE(mcode->text(), QStringLiteral("Код КУ"));
        QCOMPARE(mcode->arrowType(), Qt::DownArrow);
        QCOMPARE(mcode->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The add button's picture is the panel's own.
        auto *add = panel.findChild<QToolButton *>(QStringLiteral("tbAdd"));
        QVERIFY(!add->icon().isNull());
        QCOMPARE(add->text(), QStringLiteral("Добавить (ИЛИ)"));
        QCOMPARE(panel.findChild<QToolButton *>(QStringLiteral("tbDel"))->text(), QStringLiteral("Удалить"));
    }

    void addAndDeleteNeverShow()
    {
        ConditionPanel panel;
        // A child of a hidden window reports isVisible() as false whatever its own state. The
        // panel has to be on screen, or the two checks below would pass for any button.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The button must exist before its visibility means anything; a null result ends the test
        // here.
        QVERIFY(buttonWithText(&panel, QStringLiteral("Удалить")));
        QVERIFY(!buttonWithText(&panel, QStringLiteral("Удалить"))->isVisible());
        QVERIFY(!buttonWithText(&panel, QStringLiteral("Добавить (ИЛИ)"))->isVisible());
    }

    void shownAndReadBack_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("every entry true") << 0;
        QTest::newRow("every entry false") << 1;
        QTest::newRow("mixed, entries 0 and 31 differ") << 2;
    }
    void shownAndReadBack()
    {
        QFETCH(int, which);
        // Row 0 shows the default condition, row 1 the cleared one, and any other value the mixed
        // one.
        const CommandWordFilter shown = which == 0   ? CommandWordFilter()
                                        : which == 1 ? clearedCondition()
                                                     : mixedCondition();
        ConditionPanel panel;
        panel.setFilter(shown);
        // The target starts out opposite to what is shown: all false for rows 0 and 2, all true
        // for row 1. A flag that getFilter failed to write would keep its opposite value and show
        // up in the comparison.
        CommandWordFilter back = which == 1 ? CommandWordFilter() : clearedCondition();
        panel.getFilter(back);
        QCOMPARE(conditionText(back), conditionText(shown));
    }

    // What the operator sees: the number buttons under each heading and the
    // two direction boxes.
    void showsEachFieldInItsPlace()
    {
        ConditionPanel panel;
        panel.resize(panel.sizeHint());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setFilter(mixedCondition());
        // Reads the buttons themselves and not getFilter. If setFilter and getFilter mixed up two
        // tables in the same way, the round trip in shownAndReadBack would still match, but the
        // numbers under the headings would not.
        auto checkedNumbers = [](SelNumTable *t) {
            QList<int> on;
            for (int n = 0; n < 32; ++n)
                if (t->button(n)->isChecked())
                    on << n;
            return on;
        };
        QCOMPARE(checkedNumbers(tableUnder(&panel, QStringLiteral("ОУ"))),
                 (QList<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 31}));
        QCOMPARE(checkedNumbers(tableUnder(&panel, QStringLiteral("ПА / Режим"))),
                 (QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31}));
        QCOMPARE(checkedNumbers(tableUnder(&panel, QStringLiteral("Число СД"))), (QList<int>{1, 2, 3, 4, 29, 30, 31}));
        // The mixed condition has tx[0] true and tx[1] false, so this ties entry 0 to "Прием" and
        // entry 1 to "Передача".
        QVERIFY(qobject_cast<QCheckBox *>(buttonWithText(&panel, QStringLiteral("Прием")))->isChecked());
        QVERIFY(!qobject_cast<QCheckBox *>(buttonWithText(&panel, QStringLiteral("Передача")))->isChecked());
    }

    // Each "все" / "ни один" acts on the table above it and on nothing else.
    void allAndNone_data()
    {
        // The button is given by object name. The flag serves twice: it selects the label the
        // button must carry and the value its table must hold after the click.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table"); // RT, SA or WC
        QTest::addColumn<bool>("on");
        QTest::newRow("все under ОУ") << "allRT"
                                      << "RT" << true;
        QTest::newRow("ни один under ОУ") << "noneRT"
                                          << "RT" << false;
        QTest::newRow("все under ПА") << "allSA"
                                      << "SA" << true;
        QTest::newRow("ни один under ПА") << "noneSA"
                                          << "SA" << false;
        QTest::newRow("все under Число СД") << "allNDW"
                                            << "WC" << true;
        QTest::newRow("ни один under Число СД") << "noneNDW"
                                                << "WC" << false;
    }
    void allAndNone()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(bool, on);
        ConditionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The mixed condition gives both kinds of button something to change. In RT, for example,
        // "все" has to set the 20 entries that are off and "ни один" has to clear the 12 that are
        // on.
        panel.setFilter(mixedCondition());
        auto *b = panel.findChild<QPushButton *>(button);
        QCOMPARE(b->text(), on ? QStringLiteral("все") : QStringLiteral("ни один"));
        QTest::mouseClick(b, Qt::LeftButton);

        CommandWordFilter expected = mixedCondition();
        // Points into expected, so the fill below changes just one table of it. For allRT all 32
        // RT entries become true, while SA keeps its odd numbers, WC its seven entries, and the
        // directions stay as they were.
        bool *changed = table == QLatin1String("RT")   ? expected.rt
                        : table == QLatin1String("SA") ? expected.sa
                                                       : expected.wc;
        std::fill(changed, changed + 32, on);
        CommandWordFilter got;
        panel.getFilter(got);
        QCOMPARE(conditionText(got), conditionText(expected));
    }

    void modeCodeMenuListsTheDefinedCodes()
    {
        ConditionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QStringList texts;
        bool timedOut = false;
        // The handler has to be in place before the click that opens the menu, since texts and
        // timedOut are read as soon as the click returns.
        onNextMenu(
            [&](QMenu *menu) {
                for (QAction *a : menu->actions())
                    texts << a->text();
                menu->close();
            },
            &timedOut);
        QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("tbMCode")), Qt::LeftButton);
        QVERIFY(!timedOut);
        // In "Передать ОC" the last letter is a Latin C; in the names of
        // codes 20 and 21 the "i" is Latin.
        const QStringList expected{
            QStringLiteral("Принять управление интерфейсом"),
            QStringLiteral("Синхронизация"),
            QStringLiteral("Передать О") + QLatin1Char('C'),
            QStringLiteral("Начать самоконтроль ОУ"),
            QStringLiteral("Блокировать передатчик"),
            QStringLiteral("Разблокировать передатчик"),
            QStringLiteral("Блокировать признак неисправности ОУ"),
            QStringLiteral("Разблокировать признак неисправности ОУ"),
            QStringLiteral("Установить ОУ в исходное состояние"),
            QStringLiteral("Передать векторное слово"),
            QStringLiteral("Синхронизация (с СД)"),
            QStringLiteral("Передать последнюю команду"),
            QStringLiteral("Передать слово ВСК ОУ"),
            QStringLiteral("Блокировать ") + QLatin1Char('i') + QStringLiteral("-й передатчик"),
            QStringLiteral("Разблокировать ") + QLatin1Char('i') + QStringLiteral("-й передатчик"),
        };
        // Comparing the lists checks order and count as well as wording: 15 entries, codes 0 to 8
        // and then 16 to 21. A separator without text would add an empty string and fail here.
        QCOMPARE(texts, expected);
    }

    // A choice toggles its code in the word-count table and touches nothing
    // else; the same choice again restores the table; Escape changes nothing.
    void modeCodeMenuToggles()
    {
        ConditionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setFilter(mixedCondition());
        auto *mcode = panel.findChild<QToolButton *>(QStringLiteral("tbMCode"));
        bool timedOut = false;
        // Opens the menu, picks the entry with this text and tells whether it was there. The
        // handler writes to the local variable found by reference, so it must have run before the
        // lambda returns.
        auto choose = [&](const QString &text) {
            bool found = false;
            onNextMenu(
                [&](QMenu *menu) {
                    found = clickMenuItem(menu, text);
                    // With no such entry nothing has been clicked, so the menu is closed here;
                    // choose then returns false and the caller's QVERIFY fails.
                    if (!found)
                        menu->close();
                },
                &timedOut);
            QTest::mouseClick(mcode, Qt::LeftButton);
            return found;
        };

        CommandWordFilter expected = mixedCondition();
        // Entry 16 lies outside 1..4 and 29..31, so it starts false and the first choice has to
        // set it.
        expected.wc[16] = true;
        QVERIFY(choose(QStringLiteral("Передать векторное слово")));
        QVERIFY(!timedOut);
        CommandWordFilter got;
        panel.getFilter(got);
        QCOMPARE(conditionText(got), conditionText(expected));

        QVERIFY(choose(QStringLiteral("Передать векторное слово")));
        panel.getFilter(got);
        QCOMPARE(conditionText(got), conditionText(mixedCondition()));

        // Code 4 is set in the mixed table: the menu clears it.
        expected = mixedCondition();
        expected.wc[4] = false;
        QVERIFY(choose(QStringLiteral("Блокировать передатчик")));
        panel.getFilter(got);
        QCOMPARE(conditionText(got), conditionText(expected));

        // The expected condition is still the one with code 4 cleared, so this also shows that
        // Escape keeps the earlier choice.
        onNextMenu([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); }, &timedOut);
        QTest::mouseClick(mcode, Qt::LeftButton);
        QVERIFY(!timedOut);
        panel.getFilter(got);
        QCOMPARE(conditionText(got), conditionText(expected));
    }
};

// Supplies main() with the application object that must exist before any widget is made. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestConditionPanel)
#include "test_conditionpanel.moc"

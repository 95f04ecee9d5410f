// The search-and-filter dialog: which field each widget sets, the all/none
// buttons, filters through setFilter and getFilter in both modes (the empty
// command-word vector and counts beyond the spin box included), the two
// modes, and runs through exec.
#include "conditionpanel.h"
#include "filter_dialog_support.h"
#include "modal_answerer.h"
#include "pads_test_support.h"
#include "searchandfilterdialog.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QtTest>

#include <functional>
#include <vector>

using namespace filter_dialog_test;
using zor::test::ModalAnswerer;

namespace {

// The default filter with every switch on.
MtFilter switchesOn()
{
    // Actions are clicked from this state, and a disabled widget ignores clicks: with a group box
    // or the filter switch off, a click inside would change nothing. The fields not set here keep
    // MtFilter's defaults.
    MtFilter f;
    f.enable_filter = f.errors_only = f.check_channel = f.check_format = f.check_command_word = f.check_status_bits =
        true;
    return f;
}

// A command-word condition unlike the default: a pattern per table, entries
// 0 and 31 different.
CommandWordFilter mixedCondition()
{
    CommandWordFilter c;
    // Entry 0 gives rt true, sa true, wc false; entry 31 gives 31 % 3 = 1, so rt false, 31 odd, so
    // sa false, and 31 % 5 = 1, so wc true. A table read in reverse or shifted by one therefore
    // comes back different.
    for (int n = 0; n < 32; ++n) {
        c.rt[n] = n % 3 != 1;
        c.sa[n] = n % 2 == 0;
        c.wc[n] = n % 5 == 1;
    }
    // Index 0 belongs to "Прием" and index 1 to "Передача", as the actions below show; unequal
    // values reveal a swap.
    c.tx[0] = false;
    c.tx[1] = true;
    return c;
}

// Every field unlike the default: switches inverted, arrays in patterns of
// their own with entries 0 and 31 (0 and 10 for formats) different.
MtFilter inverted()
{
    MtFilter f;
    f.errors_only = true;
    f.check_channel = true;
    f.chA = false;
    f.chB = false;
    f.check_format = true;
    const bool formats[11] = {false, true, false, false, true, true, false, true, false, false, true};
    // std::copy does not check the destination: accept_formats needs room for all eleven entries,
    // and a change in the number of formats has to be made here too.
    std::copy(std::begin(formats), std::end(formats), f.accept_formats);
    f.check_command_word = true;
    // One condition only, because the dialog shows and writes just element 0 of the vector.
    f.command_word_filter = {mixedCondition()};
    f.check_status_bits = true;
    // Bits 0, 3, 5, 8 and 10 are set. Clearing bit 10 takes away 0x0400 and gives 0x0129, the
    // value filterRuns expects after its edit.
    f.status_bits = 0x0529;
    // Lies inside the spin box's range of 0 to 99, so it comes back unclamped.
    f.additional = 42;
    return f;
}

// Builds the dialog as the trace viewer does, in a mode, and shows it.
struct ShownDialog
{
    // The mode and the filter are set before show, so the window first appears in its final
    // layout. A failed check in here would not end the calling test, so the result of the wait is
    // kept in exposed, and each test verifies it before it clicks.
    explicit ShownDialog(SearchAndFilterDialog::Mode mode, const MtFilter &filter)
    {
        dialog.setMode(mode);
        dialog.setFilter(filter);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        exposed = QTest::qWaitForWindowExposed(&dialog);
    }
    // Reads into a fresh default filter, so a field that getFilter left alone would look like the
    // default. roundTrip covers that case by filling its target with other values first.
    MtFilter read()
    {
        MtFilter f;
        dialog.getFilter(f);
        return f;
    }
    SearchAndFilterDialog dialog;
    bool exposed = false;
};

// Returns the first group box whose title matches exactly, or null; clickGroupBox turns the null
// into a test failure.
QGroupBox *groupBoxTitled(QWidget *root, const QString &title)
{
    for (QGroupBox *g : root->findChildren<QGroupBox *>())
        if (g->title() == title)
            return g;
    return nullptr;
}

// Clicks the button showing the text; a check box on its text, where it
// reacts (a box stretched by its layout ignores the rest of its width).
void clickText(QWidget *root, const QString &text)
{
    QAbstractButton *b = buttonWithText(root, text);
    // A failed check returns from this helper only. The failure is recorded, but the calling test
    // runs on to its own comparison.
    QVERIFY2(b, qPrintable(text));
    QPoint at = b->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(b)) {
        QStyleOptionButton option;
        // initFrom copies the widget's state, rectangle and font metrics but not its label. The
        // text has to be set by hand, since the style works out the clickable rectangle from the
        // label's width.
        option.initFrom(box);
        option.text = box->text();
        at = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    }
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
}

// The heading picks one of the number tables, because the same numbers appear under several
// headings; a prefix such as "Число СД" is what the actions pass.
void clickNumber(QWidget *root, const QString &heading, int number)
{
    SelNumTable *t = tableUnder(root, heading);
    QVERIFY2(t, qPrintable(heading));
    QTest::mouseClick(t->button(number), Qt::LeftButton);
}

void clickGroupBox(QWidget *root, const QString &title)
{
    QGroupBox *g = groupBoxTitled(root, title);
    QVERIFY2(g, qPrintable(title));
    clickGroupBoxCheck(g);
}

// One thing the operator does, and what it must change in the filter.
struct Action
{
    // Doubles as the data row's name, so it should stay unique within the table.
    const char *name;
    std::function<void(QWidget *)> act;
    // Applied to a copy of switchesOn(), the same state the dialog was opened with, so it
    // describes just the difference the action makes.
    std::function<void(MtFilter &)> change;
};

// The table is built on first use and then stays fixed, so the index stored in a data row means
// the same action when the test runs. The status rows start from eleven set bits, 0x07FF, and
// clear one each: "ОШС" bit 10 (0x03FF), "ЗО" bit 8 (0x06FF), "ПГК" bit 4 (0x07EF) and "НОУ" bit 0
// (0x07FE).
const std::vector<Action> &actions()
{
    static const std::vector<Action> all{
        {"Применить фильтр", [](QWidget *d) { clickText(d, QStringLiteral("Применить фильтр")); },
         [](MtFilter &f) { f.enable_filter = false; }},
        {"Только при наличии ошибок", [](QWidget *d) { clickText(d, QStringLiteral("Только при наличии ошибок")); },
         [](MtFilter &f) { f.errors_only = false; }},
        {"А", [](QWidget *d) { clickText(d, QStringLiteral("А")); }, [](MtFilter &f) { f.chA = false; }},
        {"Б", [](QWidget *d) { clickText(d, QStringLiteral("Б")); }, [](MtFilter &f) { f.chB = false; }},
        {"ОШС", [](QWidget *d) { clickText(d, QStringLiteral("ОШС")); }, [](MtFilter &f) { f.status_bits = 0x03FF; }},
        {"ЗО", [](QWidget *d) { clickText(d, QStringLiteral("ЗО")); }, [](MtFilter &f) { f.status_bits = 0x06FF; }},
        {"ПГК", [](QWidget *d) { clickText(d, QStringLiteral("ПГК")); }, [](MtFilter &f) { f.status_bits = 0x07EF; }},
        {"НОУ", [](QWidget *d) { clickText(d, QStringLiteral("НОУ")); }, [](MtFilter &f) { f.status_bits = 0x07FE; }},
        {"НЕФОРМАТНАЯ", [](QWidget *d) { clickText(d, QStringLiteral("НЕФОРМАТНАЯ")); },
         [](MtFilter &f) { f.accept_formats[0] = false; }},
        {"КШОУ (Формат 1)", [](QWidget *d) { clickText(d, QStringLiteral("КШОУ (Формат 1)")); },
         [](MtFilter &f) { f.accept_formats[1] = false; }},
        {"КУ (Формат 4)", [](QWidget *d) { clickText(d, QStringLiteral("КУ (Формат 4)")); },
         [](MtFilter &f) { f.accept_formats[4] = false; }},
        {"ОУОУ ГРУППОВАЯ (Формат 8)", [](QWidget *d) { clickText(d, QStringLiteral("ОУОУ ГРУППОВАЯ (Формат 8)")); },
         [](MtFilter &f) { f.accept_formats[8] = false; }},
        {"КУ С СД ГРУППОВАЯ (Формат 10)",
         [](QWidget *d) { clickText(d, QStringLiteral("КУ С СД ГРУППОВАЯ (Формат 10)")); },
         [](MtFilter &f) { f.accept_formats[10] = false; }},
        {"group box Шина", [](QWidget *d) { clickGroupBox(d, QStringLiteral("Шина")); },
         [](MtFilter &f) { f.check_channel = false; }},
        {"group box Формат команды", [](QWidget *d) { clickGroupBox(d, QStringLiteral("Формат команды")); },
         [](MtFilter &f) { f.check_format = false; }},
        {"group box Параметры КС", [](QWidget *d) { clickGroupBox(d, QStringLiteral("Параметры КС")); },
         [](MtFilter &f) { f.check_command_word = false; }},
        {"group box Флаги ОС", [](QWidget *d) { clickGroupBox(d, QStringLiteral("Флаги ОС")); },
         [](MtFilter &f) { f.check_status_bits = false; }},
        {"05 under ОУ", [](QWidget *d) { clickNumber(d, QStringLiteral("ОУ"), 5); },
         [](MtFilter &f) { f.command_word_filter[0].rt[5] = false; }},
        {"31 under ПА / Режим управления", [](QWidget *d) { clickNumber(d, QStringLiteral("ПА / Режим"), 31); },
         [](MtFilter &f) { f.command_word_filter[0].sa[31] = false; }},
        {"00 under Число СД / Код КУ", [](QWidget *d) { clickNumber(d, QStringLiteral("Число СД"), 0); },
         [](MtFilter &f) { f.command_word_filter[0].wc[0] = false; }},
        {"Прием", [](QWidget *d) { clickText(d, QStringLiteral("Прием")); },
         [](MtFilter &f) { f.command_word_filter[0].tx[0] = false; }},
        {"Передача", [](QWidget *d) { clickText(d, QStringLiteral("Передача")); },
         [](MtFilter &f) { f.command_word_filter[0].tx[1] = false; }},
        {"7 typed into the spin box",
         [](QWidget *d) {
             auto *spin = d->findChild<QSpinBox *>();
             QVERIFY(spin);
             auto *line = spin->findChild<QLineEdit *>();
             // Selecting everything first makes the typed digit replace the shown number instead
             // of being inserted into it.
             line->selectAll();
             QTest::keyClicks(line, QStringLiteral("7"));
             // Tab moves the focus on and so ends the edit; the typed number then counts even if
             // the box does not follow each keystroke.
             QTest::keyClick(line, Qt::Key_Tab);
         },
         [](MtFilter &f) { f.additional = 7; }},
    };
    return all;
}

// One filter through setFilter and getFilter: shown (after an optional
// earlier one), read back into `before`, and what must come back.
struct RoundTrip
{
    const char *name;
    // The filters are given as functions, so every run gets its own fresh copy to alter. roundTrip
    // overwrites enable_filter in each of them, so the value set here does not matter.
    std::function<MtFilter()> shown;
    // Chosen to differ from the expected result in most rows: a field that getFilter forgets to
    // write then keeps this value and fails the comparison.
    std::function<MtFilter()> before;
    std::function<MtFilter()> expected;
    std::function<MtFilter()> earlier; // may be empty
};

const std::vector<RoundTrip> &roundTrips()
{
    static const std::vector<RoundTrip> all{
        {"default", [] { return MtFilter(); }, inverted, [] { return MtFilter(); }, {}},
        {"every switch inverted", inverted, [] { return MtFilter(); }, inverted, {}},
        {"status bits 11..15 dropped",
         [] {
             MtFilter f;
             f.status_bits = 0xFFFF;
             return f;
         },
         inverted,
         [] {
             MtFilter f;
             // Bits 0 to 10 are the eleven that have a check box: 0xFFFF without 0xF800 leaves
             // 0x07FF.
             f.status_bits = 0x07FF;
             return f;
         },
         {}},
        {"additional 0",
         [] {
             MtFilter f = inverted();
             f.additional = 0;
             return f;
         },
         [] { return MtFilter(); },
         [] {
             MtFilter f = inverted();
             f.additional = 0;
             return f;
         },
         {}},
        {"additional 99",
         [] {
             MtFilter f;
             f.additional = 99;
             return f;
         },
         inverted,
         [] {
             MtFilter f;
             f.additional = 99;
             return f;
         },
         {}},
        {"additional 100",
         [] {
             MtFilter f;
             // One above the spin box's maximum, so it is shown and read back as 99.
             f.additional = 100;
             return f;
         },
         inverted,
         [] {
             MtFilter f;
             f.additional = 99;
             return f;
         },
         {}},
        {"additional 2^31",
         [] {
             MtFilter f;
             // This value does not fit a 32-bit signed int. Converted before being limited it
             // would turn negative and end up as 0 in the spin box; the expected 99 requires
             // limiting the unsigned value first.
             f.additional = 2147483648u;
             return f;
         },
         inverted,
         [] {
             MtFilter f;
             f.additional = 99;
             return f;
         },
         {}},
        {"additional 2^32-1",
         [] {
             MtFilter f;
             // The same trap at the far end of the range: as a signed int this would be -1 and
             // show as 0, not 99.
             f.additional = 4294967295u;
             return f;
         },
         inverted,
         [] {
             MtFilter f;
             f.additional = 99;
             return f;
         },
         {}},
        // Only element 0 is shown and written; the others of the filter read
        // into stay as they were.
        {"three conditions",
         [] {
             MtFilter f = inverted();
             CommandWordFilter second;
             second.rt[7] = false;
             CommandWordFilter third;
             third.wc[1] = false;
             f.command_word_filter = {mixedCondition(), second, third};
             return f;
         },
         [] {
             MtFilter f;
             CommandWordFilter second;
             second.sa[2] = false;
             CommandWordFilter third;
             third.tx[0] = false;
             f.command_word_filter = {CommandWordFilter(), second, third};
             return f;
         },
         [] {
             MtFilter f = inverted();
             // These two come from the filter read into (sa[2] and tx[0] cleared), not from the
             // one shown (rt[7] and wc[1] cleared).
             CommandWordFilter second;
             second.sa[2] = false;
             CommandWordFilter third;
             third.tx[0] = false;
             f.command_word_filter = {mixedCondition(), second, third};
             return f;
         },
         {}},
        // An empty vector accepts every command word: shown as the condition
        // that accepts every value.
        {"empty vector shown",
         [] {
             MtFilter f = inverted();
             f.command_word_filter.clear();
             return f;
         },
         [] { return MtFilter(); },
         [] {
             MtFilter f = inverted();
             f.command_word_filter = {CommandWordFilter()};
             return f;
         },
         {}},
        {"empty vector read into",
         inverted,
         [] {
             MtFilter f;
             // With no element 0 to write to, getFilter has to create one, and the result then
             // holds exactly the one condition shown.
             f.command_word_filter.clear();
             return f;
         },
         inverted,
         {}},
        {"a second filter replaces the first", [] { return MtFilter(); }, inverted, [] { return MtFilter(); },
         inverted},
    };
    return all;
}

// Keeps the order of the names passed in, so expected lists must use that order. A name with no
// widget is left out just like a hidden one. isVisible also depends on the parents, so the dialog
// has to be shown first.
QStringList visibleNames(QWidget *root, const QStringList &names)
{
    QStringList visible;
    for (const QString &name : names) {
        auto *w = root->findChild<QWidget *>(name);
        if (w && w->isVisible())
            visible << name;
    }
    return visible;
}

// The widgets that "Применить фильтр" switches on and off; its own box, cbEnable, is therefore not
// among them. Comparisons against this list depend on its order.
const QStringList kCriteria{QStringLiteral("cbErrors"),       QStringLiteral("groupBoxCH"),
                            QStringLiteral("groupBoxFormat"), QStringLiteral("groupBoxCW"),
                            QStringLiteral("groupBoxSW"),     QStringLiteral("edAdditional")};

// Works on a dialog that was never shown too, since isEnabled does not depend on visibility. Each
// name must exist in the form, because the found widget is used without a null check.
QStringList enabledCriteria(QWidget *root)
{
    QStringList enabled;
    for (const QString &name : kCriteria)
        if (root->findChild<QWidget *>(name)->isEnabled())
            enabled << name;
    return enabled;
}

} // namespace

// Each test builds its own dialog, so no widget state passes from one to the next. Expected and
// actual filters are compared through filterText, which makes a mismatch readable in the test log.
class TestSearchAndFilterDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pads_test::quietPlatformWarnings();
        // Text widths decide the layout's minimum size and where the check boxes react, so the
        // font is set here rather than taken from the desktop.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void form()
    {
        SearchAndFilterDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("SearchAndFilterDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск и фильтр"));
        // The form's own size, seen before any setMode; both mode tests check that setMode or
        // showing moves away from it.
        QCOMPARE(dialog.size(), QSize(703, 620));
        auto *panel = dialog.findChild<ConditionPanel *>();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), dialog.findChild<QWidget *>(QStringLiteral("groupBoxCW")));
        QCOMPARE(panel->pos(), QPoint(4, 4));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("bOK"));
        // The default button is what lets Return accept the dialog right after opening, which
        // filterRuns relies on.
        QVERIFY(ok->isDefault());
        QVERIFY(ok->autoDefault());
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("edAdditional"));
        QCOMPARE(spin->minimum(), 0);
        // The additional counts beyond this limit in roundTrips() are expected to come back as 99.
        QCOMPARE(spin->maximum(), 99);
        // Before any setFilter the criteria are disabled, as the unchecked
        // "Применить фильтр" says.
        QCOMPARE(enabledCriteria(&dialog), QStringList());
    }

    void eachWidgetSetsItsField_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < actions().size(); ++i)
            QTest::newRow(actions()[i].name) << int(i);
    }
    void eachWidgetSetsItsField()
    {
        QFETCH(int, index);
        const Action &action = actions()[std::size_t(index)];
        ShownDialog shown(SearchAndFilterDialog::Mode::Filter, switchesOn());
        QVERIFY(shown.exposed);
        action.act(&shown.dialog);
        MtFilter expected = switchesOn();
        action.change(expected);
        // The whole filter is compared, not just the field the action aims at, so a side effect on
        // another field fails as well.
        QCOMPARE(filterText(shown.read()), filterText(expected));
    }

    // Each of the five pairs changes its own set only, and never the check
    // of a group box.
    void allAndNone_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        // The five pairs share two captions, so the buttons are looked up by object name; the
        // first letter decides which caption is expected, "все" for allFMT and "ни один" for
        // noneFMT.
        for (const char *name :
             {"allFMT", "noneFMT", "allSWF", "noneSWF", "allRT", "noneRT", "allSA", "noneSA", "allNDW", "noneNDW"})
            QTest::newRow(name) << QString::fromLatin1(name)
                                << (name[0] == 'a' ? QStringLiteral("все") : QStringLiteral("ни один"));
    }
    void allAndNone()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        // The group box holding the button is checked (an unchecked one
        // disables its contents), every other one unchecked, so that a change
        // of any check shows.
        MtFilter start = inverted();
        // With the filter off, filter mode disables all the criteria and the button would ignore
        // the click.
        start.enable_filter = true;
        start.check_channel = false;
        start.check_format = button.endsWith(QLatin1String("FMT"));
        start.check_status_bits = button.endsWith(QLatin1String("SWF"));
        // The remaining suffixes, RT, SA and NDW, belong to the command-word box. For allSA the
        // two checks above are false, so this one is true.
        start.check_command_word = !start.check_format && !start.check_status_bits;
        ShownDialog shown(SearchAndFilterDialog::Mode::Filter, start);
        QVERIFY(shown.exposed);
        auto *b = shown.dialog.findChild<QPushButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        QTest::mouseClick(b, Qt::LeftButton);

        MtFilter expected = start;
        // Each set starts out mixed, so both "all" and "none" have something to change; a button
        // that did nothing would fail in either case.
        const bool on = button.startsWith(QLatin1String("all"));
        CommandWordFilter &c = expected.command_word_filter[0];
        if (button.endsWith(QLatin1String("FMT")))
            std::fill(std::begin(expected.accept_formats), std::end(expected.accept_formats), on);
        else if (button.endsWith(QLatin1String("SWF")))
            expected.status_bits = on ? 0x07FF : 0x0000;
        else if (button.endsWith(QLatin1String("RT")))
            std::fill(std::begin(c.rt), std::end(c.rt), on);
        else if (button.endsWith(QLatin1String("SA")))
            std::fill(std::begin(c.sa), std::end(c.sa), on);
        else
            std::fill(std::begin(c.wc), std::end(c.wc), on);
        QCOMPARE(filterText(shown.read()), filterText(expected));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("index");
        // Every round trip runs in both modes with the filter on and off: twelve entries give 2 x
        // 2 x 12 = 48 rows.
        for (int mode : {0, 1})
            for (bool enabled : {true, false})
                for (std::size_t i = 0; i < roundTrips().size(); ++i)
                    QTest::addRow("%s, filter %s: %s", mode == 0 ? "search" : "filter", enabled ? "on" : "off",
                                  roundTrips()[i].name)
                        << mode << enabled << int(i);
    }
    void roundTrip()
    {
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QFETCH(int, index);
        const RoundTrip &trip = roundTrips()[std::size_t(index)];
        SearchAndFilterDialog dialog;
        // The cast needs the enumerators to keep their values, Search as 0 and Filter as 1, or the
        // row names above would name the wrong mode.
        dialog.setMode(SearchAndFilterDialog::Mode(mode));
        if (trip.earlier) {
            MtFilter earlier = trip.earlier();
            // The opposite switch makes the second setFilter change the box as well as the
            // criteria; a leftover from the first filter would show.
            earlier.enable_filter = !enabled;
            dialog.setFilter(earlier);
        }
        MtFilter shown = trip.shown();
        shown.enable_filter = enabled;
        dialog.setFilter(shown);
        MtFilter got = trip.before();
        // Starts opposite to the shown value, so the comparison passes only if getFilter writes
        // the switch, in search mode too, where its box is hidden.
        got.enable_filter = !enabled;
        dialog.getFilter(got);
        MtFilter expected = trip.expected();
        expected.enable_filter = enabled;
        QCOMPARE(filterText(got), filterText(expected));
    }

    void filterMode()
    {
        MtFilter start;
        start.enable_filter = false;
        ShownDialog shown(SearchAndFilterDialog::Mode::Filter, start);
        QVERIFY(shown.exposed);
        SearchAndFilterDialog &dialog = shown.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Фильтрация сообщений"));
        const QStringList all{QStringLiteral("cbEnable"),     QStringLiteral("cbErrors"),
                              QStringLiteral("groupBoxCH"),   QStringLiteral("groupBoxFormat"),
                              QStringLiteral("groupBoxCW"),   QStringLiteral("groupBoxSW"),
                              QStringLiteral("panelAddMsgs"), QStringLiteral("bNext"),
                              QStringLiteral("bClose"),       QStringLiteral("bOK"),
                              QStringLiteral("bCancel")};
        QStringList expectedVisible = all;
        expectedVisible.removeAll(QStringLiteral("bNext"));
        expectedVisible.removeAll(QStringLiteral("bClose"));
        QCOMPARE(visibleNames(&dialog, all), expectedVisible);
        // These two buttons exist in the dialog but stay hidden; the lookup has to find them, as
        // its result is used directly.
        QVERIFY(!buttonWithText(&dialog, QStringLiteral("Удалить"))->isVisible());
        QVERIFY(!buttonWithText(&dialog, QStringLiteral("Добавить (ИЛИ)"))->isVisible());

        // Shown but disabled while the filter is off; "Применить фильтр"
        // switches them.
        for (const QString &name : kCriteria)
            QVERIFY2(dialog.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        QCOMPARE(enabledCriteria(&dialog), QStringList());
        clickText(&dialog, QStringLiteral("Применить фильтр"));
        QCOMPARE(enabledCriteria(&dialog), kCriteria);
        clickText(&dialog, QStringLiteral("Применить фильтр"));
        QCOMPARE(enabledCriteria(&dialog), QStringList());
        // setFilter switches them as well.
        start.enable_filter = true;
        // The dialog is already open here, so the criteria must follow a filter set from code, not
        // just a click on the box.
        dialog.setFilter(start);
        QCOMPARE(enabledCriteria(&dialog), kCriteria);

        // At its smallest acceptable size rather than the form's 703 x 620:
        // not below what the layout needs, and no larger.
        QVERIFY(dialog.size() != QSize(703, 620));
        QCOMPARE(dialog.size(), dialog.layout()->totalMinimumSize());
    }

    void searchMode()
    {
        MtFilter start;
        start.enable_filter = false;
        ShownDialog shown(SearchAndFilterDialog::Mode::Search, start);
        QVERIFY(shown.exposed);
        SearchAndFilterDialog &dialog = shown.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск сообщений"));
        const QStringList all{QStringLiteral("cbEnable"),     QStringLiteral("cbErrors"),
                              QStringLiteral("groupBoxCH"),   QStringLiteral("groupBoxFormat"),
                              QStringLiteral("groupBoxCW"),   QStringLiteral("groupBoxSW"),
                              QStringLiteral("panelAddMsgs"), QStringLiteral("bNext"),
                              QStringLiteral("bClose"),       QStringLiteral("bOK"),
                              QStringLiteral("bCancel")};
        // Hidden in this mode are the filter switch, the additional messages panel and the OK and
        // cancel buttons; the dialog is left through bClose instead.
        QCOMPARE(visibleNames(&dialog, all),
                 (QStringList{QStringLiteral("cbErrors"), QStringLiteral("groupBoxCH"),
                              QStringLiteral("groupBoxFormat"), QStringLiteral("groupBoxCW"),
                              QStringLiteral("groupBoxSW"), QStringLiteral("bNext"), QStringLiteral("bClose")}));
        QVERIFY(!buttonWithText(&dialog, QStringLiteral("Удалить"))->isVisible());
        QVERIFY(!buttonWithText(&dialog, QStringLiteral("Добавить (ИЛИ)"))->isVisible());

        // Editable whatever the hidden box holds, which getFilter returns.
        QCOMPARE(enabledCriteria(&dialog), kCriteria);
        QCOMPARE(shown.read().enable_filter, false);
        start.enable_filter = true;
        dialog.setFilter(start);
        QCOMPARE(enabledCriteria(&dialog), kCriteria);
        QCOMPARE(shown.read().enable_filter, true);
        // Back to off after on: a setFilter that disabled the criteria when the switch goes off
        // would be caught here, though the first check passed.
        start.enable_filter = false;
        dialog.setFilter(start);
        QCOMPARE(enabledCriteria(&dialog), kCriteria);
        QCOMPARE(shown.read().enable_filter, false);

        QVERIFY(dialog.size() != QSize(703, 620));
        QCOMPARE(dialog.size(), dialog.layout()->totalMinimumSize());
        // The rows of the filter mode leave no room behind.
        ShownDialog filter(SearchAndFilterDialog::Mode::Filter, start);
        // Both dialogs sit at their smallest size with the same filter, so the difference in
        // height comes from the rows that search mode hides.
        QVERIFY(dialog.height() < filter.dialog.height());
    }

    // Filter mode through exec: how the dialog ends, and what it leaves in
    // its widgets.
    void filterRuns_data()
    {
        QTest::addColumn<QString>("how");
        // The values exec returns: 1 is QDialog::Accepted, 0 is QDialog::Rejected.
        QTest::addColumn<int>("result");
        QTest::newRow("ОК") << "ОК" << 1;
        QTest::newRow("Return right after opening") << "Return" << 1;
        QTest::newRow("Отмена") << "Отмена" << 0;
        QTest::newRow("Escape") << "Escape" << 0;
        QTest::newRow("close button") << "close" << 0;
    }
    void filterRuns()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        SearchAndFilterDialog dialog;
        dialog.setMode(SearchAndFilterDialog::Mode::Filter);
        MtFilter start = inverted();
        start.enable_filter = true;
        dialog.setFilter(start);

        ModalAnswerer answerer;
        // Only the runs that end in a rejection edit a widget first, to show what a cancel does
        // with the edit.
        const bool edit = result == 0;
        // exec does not return until the dialog closes, so the clicks have to be arranged before
        // it is called.
        answerer.answerNextWith([how, edit](QWidget *w) {
            // Taken before the edit below can move the focus, so the key goes to the widget that
            // had it on opening, or to the dialog itself if none did.
            QWidget *keys = w->focusWidget() ? w->focusWidget() : w;
            if (edit)
                clickText(w, QStringLiteral("ОШС"));
            if (how == QLatin1String("Return"))
                QTest::keyClick(keys, Qt::Key_Return);
            else if (how == QLatin1String("Escape"))
                QTest::keyClick(keys, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                w->close();
            else
                clickText(w, how);
        });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.records().size(), 1);

        // Unchanged after OK; after a cancel the widgets keep the edit.
        MtFilter expected = start;
        if (edit)
            expected.status_bits = 0x0129; // "ОШС", bit 10, cleared
        MtFilter got;
        // Reading works after the dialog has closed, since its widgets live on. A cancel does not
        // restore them, so the caller must go by exec's result before using this filter.
        dialog.getFilter(got);
        QCOMPARE(filterText(got), filterText(expected));
    }

    void searchRun()
    {
        SearchAndFilterDialog dialog;
        dialog.setMode(SearchAndFilterDialog::Mode::Search);
        dialog.setFilter(MtFilter());
        QSignalSpy next(&dialog, &SearchAndFilterDialog::findNext);
        QList<bool> openAtEach;
        // The slot runs directly inside the emission, so it records whether the dialog is open at
        // that very moment; the spy counts signals but cannot tell this.
        connect(&dialog, &SearchAndFilterDialog::findNext, this, [&] { openAtEach << dialog.isVisible(); });
        ModalAnswerer answerer;
        answerer.answerNextWith([](QWidget *w) {
            // Repeated clicks show that a search step leaves the dialog open: had the first one
            // closed it, the signal count or the recorded visibility would be wrong.
            for (int i = 0; i < 3; ++i)
                clickText(w, QStringLiteral("Найти далее"));
            clickText(w, QStringLiteral("Закрыть"));
        });
        // "Закрыть" ends the run as a rejection, so in search mode the result says nothing about
        // whether a search was made.
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(next.count(), 3);
        QCOMPARE(openAtEach, (QList<bool>{true, true, true}));
    }
};

QTEST_MAIN(TestSearchAndFilterDialog)
#include "test_searchandfilterdialog.moc"

// CodDataEdit: the consistency rules of validateValue over every error type
// and its limits (each validated word validates to itself), the pages and sync
// combo boxes that follow the word, the operator's edits on every page, the
// bit number kept while typing, the shift encoding of the half-bit page, and
// the icon size from millimetres.

#include "BinWordEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "cod_data_edit.h"
#include "syncpattern_icon_size.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Makes validateValue callable from the tests: the using-declaration republishes it as public and
// adds no behaviour, so the tests still run the code of CodDataEdit itself.
class Opened : public CodDataEdit
{
public:
    using CodDataEdit::CodDataEdit;
    using CodDataEdit::validateValue;
};

// Packs the fields into a 32-bit word: value in bits 0-15, cd in bit 16, et in 17-19, bn in 20-25,
// el in 26-31. For example word(0, 7, 17, 42) is 0xA91E0000.
uint word(uint cd, uint et, uint bn, uint el, uint value = 0)
{
    // Only value is masked. The callers keep the other fields inside their widths, since a bn of
    // 64 would spill into el and an et of 8 into bn.
    return (el << 26) | (bn << 20) | (et << 17) | (cd << 16) | (value & 0xFFFF);
}
uint cdOf(uint w)
{
    return (w >> 16) & 1;
}
// Three bits, so the result is 0 to 7 whatever the rest of the word holds.
uint etOf(uint w)
{
    return (w >> 17) & 7;
}
// Six bits, 0 to 63. The mask is what removes el, which lies directly above bn.
uint bnOf(uint w)
{
    return (w >> 20) & 63;
}

// The operator's pick of one item: one key press that moves onto it, which
// makes the combo box emit activated() as a choice from its list does.
void choose(QComboBox *c, int item)
{
    // The starting item is set by code to a neighbour of the wanted one, so the key press really
    // moves even when the wanted item was current already. Setting it by code does not emit
    // activated(), so a test that expects exactly one valueChanged also proves that this first
    // move goes unreported.
    if (item > 0) {
        c->setCurrentIndex(item - 1);
        QTest::keyClick(c, Qt::Key_Down);
    } else {
        // Item 0 has no neighbour above it, so it is reached from item 1 with Up. The combo box
        // therefore needs at least two items.
        c->setCurrentIndex(1);
        QTest::keyClick(c, Qt::Key_Up);
    }
    // A failure here is recorded for the running test but returns only from this helper; the test
    // itself goes on.
    QCOMPARE(c->currentIndex(), item);
}

// Pointers to the child editors of one CodDataEdit, looked up once by object name or button text.
// The widget owns them, so an Editors object must not be used after its widget is gone. A lookup
// that finds nothing leaves a null pointer; newEditor checks most of them.
struct Editors
{
    // The index into sync is the c_d bit: sync[0] is shown for c_d 0 and sync[1] for c_d 1.
    QComboBox *error = nullptr, *wordLength = nullptr, *sync[2] = {nullptr, nullptr};
    BinWordEdit *addedBits = nullptr;
    IntEdit *bitNumber = nullptr, *halfBit = nullptr;
    DoubleByIntEdit *shift = nullptr;
    QRadioButton *dataSync = nullptr, *commandSync = nullptr;
    QGroupBox *page[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    HexWordEdit *mainHex = nullptr;

    explicit Editors(CodDataEdit &w)
    {
        error = w.findChild<QComboBox *>("errorCombo");
        wordLength = w.findChild<QComboBox *>("wordLengthCombo");
        sync[0] = w.findChild<QComboBox *>("syncCombo0");
        sync[1] = w.findChild<QComboBox *>("syncCombo1");
        addedBits = w.findChild<BinWordEdit *>("addedBitsEdit");
        bitNumber = w.findChild<IntEdit *>("bitNumberEdit");
        halfBit = w.findChild<IntEdit *>("halfBitEdit");
        shift = w.findChild<DoubleByIntEdit *>("shiftEdit");
        // The two radio buttons are told apart by their labels, so a changed label leaves the
        // matching pointer null.
        for (QRadioButton *b : w.findChildren<QRadioButton *>()) {
            if (b->text() == QStringLiteral("СД(0)"))
                dataSync = b;
            else if (b->text() == QStringLiteral("КС/ОС(1)"))
                commandSync = b;
        }
        for (int i = 0; i < 5; ++i)
            page[i] = w.findChild<QGroupBox *>(QStringLiteral("page%1").arg(i));
        // Two lookups: the editor by its object name, then the hex editor inside it. The first
        // must succeed, because the second is called on its result.
        mainHex = w.findChild<MultiBaseIntEdit *>("main_word_ed_")->findChild<HexWordEdit *>();
    }

    // Returns the number of the one visible page, -1 when none is visible and 99 when several are,
    // so comparing with a page number also proves that the other pages are hidden.
    int shownPage(CodDataEdit &w) const
    {
        int shown = -1;
        // isVisibleTo asks whether the page would be visible if w were, so this also works for a
        // widget that was never shown. Once shown has left -1, each further visible page turns it
        // into 99.
        for (int i = 0; i < 5; ++i)
            if (page[i]->isVisibleTo(&w))
                shown = shown == -1 ? i : 99;
        return shown;
    }
};

void click(QAbstractButton *b)
{
    // Aims near the left edge, at the indicator. A radio button reacts only over its indicator and
    // label, and the default click position, the centre, can miss both when the button is
    // stretched wide.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

} // namespace

// QtTest runs the private slots in the order of declaration, and a slot named X_data fills the
// table for X. Each test builds its own editor, so no word or focus is carried from one to the
// next.
class TestCodDataEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots and silences qDebug output of the default category for the
    // whole process.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void validateValue_data()
    {
        QTest::addColumn<uint>("in");
        QTest::addColumn<uint>("out");
        // A row gives the expected bn and el only. c_d, et and the low 16 bits have no expected
        // column because validation must leave them as they are.
        struct Row
        {
            const char *name;
            uint et, bn, el, outBn, outEl;
        };
        // The rules behind the rows: et 0 and 1 clear bn and el. For et 2, bn is cut to three bits
        // and 0 or 4 becomes 1; el keeps bn - 4 low bits, so bn 6 with el 7 gives 3. For et 3, a
        // bn other than 1-3 or 5-7 becomes 1. For et 4-6, bn is limited to 4..20. For et 7, bn is
        // limited to 40 and el is a sign bit of 32 plus a magnitude of at most 25.
        const Row rows[] = {
            {"et0 bn el cleared", 0, 63, 63, 0, 0},
            {"et0 clean", 0, 0, 0, 0, 0},
            {"et1 bn el cleared", 1, 5, 1, 0, 0},
            {"et2 bn 0 is -1", 2, 0, 5, 1, 0},
            {"et2 bn 4 is -1", 2, 4, 7, 1, 0},
            {"et2 bn 8 is -1", 2, 8, 0, 1, 0},
            {"et2 bn 12 is -1", 2, 12, 0, 1, 0},
            {"et2 -3 has no added bits", 2, 3, 2, 3, 0},
            {"et2 -2 clean", 2, 2, 0, 2, 0},
            {"et2 +1 keeps one added bit", 2, 5, 7, 5, 1},
            {"et2 +2 keeps two added bits", 2, 6, 7, 6, 3},
            {"et2 +3 keeps three added bits", 2, 7, 7, 7, 7},
            {"et2 +3 el above 7", 2, 7, 63, 7, 7},
            {"et2 bn 13 is +1", 2, 13, 6, 5, 0},
            {"et3 bn 0", 3, 0, 0, 1, 0},
            {"et3 bn 4", 3, 4, 0, 1, 0},
            {"et3 bn 8", 3, 8, 0, 1, 0},
            {"et3 bn 63", 3, 63, 9, 1, 0},
            {"et3 bn 7 el cleared", 3, 7, 5, 7, 0},
            {"et3 bn 1", 3, 1, 0, 1, 0},
            {"et3 bn 5", 3, 5, 0, 5, 0},
            {"et4 bn 0", 4, 0, 0, 4, 0},
            {"et4 bn 3", 4, 3, 0, 4, 0},
            {"et5 bn 4", 5, 4, 0, 4, 0},
            {"et5 bn 2", 5, 2, 0, 4, 0},
            {"et5 bn 25", 5, 25, 0, 20, 0},
            {"et6 bn 20", 6, 20, 0, 20, 0},
            {"et6 bn 21", 6, 21, 0, 20, 0},
            {"et6 bn 63 el 9", 6, 63, 9, 20, 0},
            {"et7 half-bit 0 negative", 7, 0, 10, 0, 57},
            {"et7 half-bit 0 zero", 7, 0, 32, 0, 32},
            {"et7 half-bit 0 positive", 7, 0, 42, 0, 42},
            {"et7 half-bit 40 positive", 7, 40, 42, 40, 25},
            {"et7 half-bit 40 zero", 7, 40, 32, 40, 25},
            {"et7 half-bit 40 negative", 7, 40, 10, 40, 10},
            {"et7 half-bit 40 negative zero", 7, 40, 0, 40, 0},
            {"et7 magnitude 30 positive", 7, 20, 62, 20, 57},
            {"et7 magnitude 30 negative", 7, 20, 30, 20, 25},
            {"et7 magnitude 25 positive", 7, 20, 57, 20, 57},
            {"et7 magnitude 25 negative", 7, 20, 25, 20, 25},
            {"et7 magnitude 31 at half-bit 0", 7, 0, 63, 0, 57},
            {"et7 half-bit 50 positive", 7, 50, 42, 40, 25},
            {"et7 half-bit 63 negative", 7, 63, 10, 40, 10},
            {"et7 half-bit 41 magnitude 31", 7, 41, 63, 40, 25},
        };
        // Every row runs with both c_d values, as no rule depends on that bit. The value 0xA5C3 is
        // not zero, so a validation that clears the low half would be noticed.
        for (const Row &r : rows)
            for (uint cd : {0u, 1u})
                QTest::newRow(qPrintable(QStringLiteral("%1, c_d %2").arg(r.name).arg(cd)))
                    << word(cd, r.et, r.bn, r.el, 0xA5C3) << word(cd, r.et, r.outBn, r.outEl, 0xA5C3);
    }

    // validateValue corrects its argument in place and returns true only when nothing had to be
    // changed, hence the comparison with in == out.
    void validateValue()
    {
        QFETCH(uint, in);
        QFETCH(uint, out);
        Opened w;
        qint64 v = in;
        QCOMPARE(w.validateValue(v), in == out);
        QCOMPARE(uint(v), out);
        // A validated word validates to itself.
        qint64 again = v;
        QVERIFY(w.validateValue(again));
        QCOMPARE(uint(again), out);
    }

    // Goes through all 2 * 8 * 64 * 64 = 65536 combinations of the four fields. A rule that needs
    // two passes to settle, such as limiting the half-bit after judging the sign of the shift,
    // would show up here.
    void everyValidatedWordValidatesToItself()
    {
        Opened w;
        for (uint cd = 0; cd < 2; ++cd)
            for (uint et = 0; et < 8; ++et)
                for (uint bn = 0; bn < 64; ++bn)
                    for (uint el = 0; el < 64; ++el) {
                        qint64 v = word(cd, et, bn, el, 0x1234);
                        // The result is ignored on purpose: the word may or may not have needed a
                        // correction. Only the second pass must report no change.
                        w.validateValue(v);
                        qint64 again = v;
                        // QFAIL with the fields in its text is used because the loop has no data
                        // rows that would name the failing combination.
                        if (!w.validateValue(again) || again != v)
                            QFAIL(qPrintable(QStringLiteral("c_d %1 et %2 bn %3 el %4: %5 then %6")
                                                 .arg(cd)
                                                 .arg(et)
                                                 .arg(bn)
                                                 .arg(el)
                                                 .arg(v, 0, 16)
                                                 .arg(again, 0, 16)));
                        // The mask 0x1FFFF covers the value and c_d, bits 0 to 16. et is compared
                        // by itself, which leaves only bn and el free to change.
                        if ((v & 0x1FFFF) != (word(cd, et, bn, el, 0x1234) & 0x1FFFF) || etOf(uint(v)) != et)
                            QFAIL("value, c_d or et changed");
                    }
    }

    // Checks the state before any word is set. It also proves that the lookups in Editors find
    // their widgets, which the later tests rely on without checking again.
    void newEditor()
    {
        CodDataEdit w;
        Editors e(w);
        QVERIFY(e.error && e.wordLength && e.sync[0] && e.sync[1] && e.addedBits && e.bitNumber && e.halfBit && e.shift
                && e.dataSync && e.commandSync);
        QCOMPARE(w.value(), 0u);
        QCOMPARE(e.shownPage(w), 0);
        QVERIFY(e.dataSync->isChecked());
        QCOMPARE(e.error->currentIndex(), 0);
        QCOMPARE(e.error->currentText(), QStringLiteral("Нет(0x0)"));
        // On page 0 the unused fields are found by their full object names, so the two spaces
        // before the bracket in the first one count.
        auto *bn = w.findChild<BinWordEdit *>(QStringLiteral("Не используется  [ bn ]"));
        auto *el = w.findChild<BinWordEdit *>(QStringLiteral("Не используется [ el ]"));
        QVERIFY(bn && el);
        // Both unused fields are shown but cannot be edited, since et 0 and et 1 always clear
        // them.
        QVERIFY(!bn->isEnabled() && !el->isEnabled());
        QCOMPARE(bn->text(), QStringLiteral("000000"));
        // The parts are listed from the lowest bit up. Their lengths 16 + 1 + 3 + 6 + 6 add up to
        // 32 and match the shifts in word().
        const EditStructData::WordPartList d = w.wordDescription();
        QCOMPARE(d.size(), 5);
        const QList<quint32> lengths{16, 1, 3, 6, 6};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(d[i].len, lengths[i]);
        QVERIFY(d[0].name.isEmpty());
    }

    // A caller may pass any word: it is corrected before it is stored and shown. Nothing is
    // emitted even when the stored word differs from the one passed, so the caller has to read
    // value() to learn about a correction.
    void setValueValidatesShowsAndNeverEmits()
    {
        CodDataEdit w;
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        w.setValue(word(0, 0, 63, 63, 0x4321));
        QCOMPARE(w.value(), word(0, 0, 0, 0, 0x4321));
        // Half-bit 50 is limited to 40. There the forward shift 42 (+0.10) is not allowed and
        // becomes 25, which the shift editor shows as -25 hundredths.
        w.setValue(word(1, 7, 50, 42, 0xFFFF));
        QCOMPARE(w.value(), word(1, 7, 40, 25, 0xFFFF));
        QCOMPARE(Editors(w).halfBit->value(), 40);
        QCOMPARE(Editors(w).shift->value(), -25);
        QCOMPARE(spy.size(), 0);
    }

    // The words are valid already, so the test can expect setValue to keep them exactly. Types 0
    // and 1 share page 0, types 4, 5 and 6 share page 3, and types 2, 3 and 7 have a page of their
    // own.
    void pagesAndSyncCombosFollowTheWord_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("syncShown"); // -1 when page 2 is not shown
        QTest::addColumn<int>("syncItem");
        for (uint cd : {0u, 1u}) {
            const QString c = QStringLiteral(", c_d %1").arg(cd);
            QTest::newRow(qPrintable("et0" + c)) << word(cd, 0, 0, 0) << 0 << -1 << -1;
            QTest::newRow(qPrintable("et1" + c)) << word(cd, 1, 0, 0) << 0 << -1 << -1;
            QTest::newRow(qPrintable("et2" + c)) << word(cd, 2, 6, 1) << 1 << -1 << -1;
            // The sync items skip bn 4: bn 1 to 3 are items 0 to 2, and bn 5 to 7 are items 3 to
            // 5. So bn 7 is item 5.
            QTest::newRow(qPrintable("et3 bn 1" + c)) << word(cd, 3, 1, 0) << 2 << int(cd) << 0;
            QTest::newRow(qPrintable("et3 bn 3" + c)) << word(cd, 3, 3, 0) << 2 << int(cd) << 2;
            QTest::newRow(qPrintable("et3 bn 5" + c)) << word(cd, 3, 5, 0) << 2 << int(cd) << 3;
            QTest::newRow(qPrintable("et3 bn 7" + c)) << word(cd, 3, 7, 0) << 2 << int(cd) << 5;
            QTest::newRow(qPrintable("et4" + c)) << word(cd, 4, 9, 0) << 3 << -1 << -1;
            QTest::newRow(qPrintable("et5" + c)) << word(cd, 5, 9, 0) << 3 << -1 << -1;
            QTest::newRow(qPrintable("et6" + c)) << word(cd, 6, 9, 0) << 3 << -1 << -1;
            QTest::newRow(qPrintable("et7" + c)) << word(cd, 7, 9, 42) << 4 << -1 << -1;
        }
    }

    void pagesAndSyncCombosFollowTheWord()
    {
        // This local variable hides the helper function word() for the rest of the test.
        QFETCH(uint, word);
        QFETCH(int, page);
        QFETCH(int, syncShown);
        QFETCH(int, syncItem);
        CodDataEdit w;
        // Needed for the isVisible checks below, which are false for children of a window that is
        // not shown.
        w.show();
        Editors e(w);
        w.setValue(word);
        QCOMPARE(w.value(), word);
        QCOMPARE(e.shownPage(w), page);
        QCOMPARE(e.error->currentIndex(), int(etOf(word)));
        QCOMPARE(e.commandSync->isChecked(), bool(cdOf(word)));
        if (syncShown >= 0) {
            QVERIFY(e.sync[syncShown]->isVisible());
            QVERIFY(!e.sync[1 - syncShown]->isVisible());
            // Both combo boxes get the same item although only one is visible, so switching c_d
            // afterwards finds the other one on the same bn.
            QCOMPARE(e.sync[0]->currentIndex(), syncItem);
            QCOMPARE(e.sync[1]->currentIndex(), syncItem);
        }
    }

    // The patterns for c_d 1 are the bitwise complements of those for c_d 0, and the number in
    // brackets is bn. The order of the items matters, because the widget and these tests go from
    // item to bn by position.
    void syncPatternItems()
    {
        CodDataEdit w;
        Editors e(w);
        const char *const texts[2][6] = {
            {"100111 (0x1)", "010111 (0x2)", "001111 (0x3)", "000011 (0x5)", "000101 (0x6)", "000110 (0x7)"},
            {"011000 (0x1)", "101000 (0x2)", "110000 (0x3)", "111100 (0x5)", "111010 (0x6)", "111001 (0x7)"}};
        for (int cd = 0; cd < 2; ++cd)
            for (int i = 0; i < 6; ++i)
                QCOMPARE(e.sync[cd]->itemText(i), QString::fromLatin1(texts[cd][i]));
        // The lengths run from +3 down to -3. In terms of bn that is 7, 6, 5 for the positive ones
        // and then 1, 2, 3 for the negative ones.
        const QStringList lengths{"+3", "+2", "+1", "-1", "-2", "-3"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(e.wordLength->itemText(i), lengths[i]);
    }

    // Follows bn and c_d through the two ways the operator can change them on page 2. The low half
    // 0x77 must survive both.
    void syncChoiceAndSyncButtons()
    {
        CodDataEdit w;
        w.show();
        Editors e(w);
        w.setValue(word(1, 3, 1, 0, 0x77));
        QVERIFY(e.sync[1]->isVisible() && !e.sync[0]->isVisible());
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        choose(e.sync[1], 3); // 111100 (0x5)
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toUInt(), word(1, 3, 5, 0, 0x77));
        click(e.dataSync);
        QCOMPARE(spy.size(), 2);
        // Only the c_d bit has changed. bn stays 5 because it is taken from the word and not from
        // the combo box that has just appeared, which still stands on another item.
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 3, 5, 0, 0x77));
        QVERIFY(e.sync[0]->isVisible() && !e.sync[1]->isVisible());
        // The item of the newly shown combo box is not changed by the click...
        QCOMPARE(e.sync[0]->currentIndex(), 0);
        // ...but showing the word sets both.
        w.setValue(w.value());
        QCOMPARE(e.sync[0]->currentText(), QStringLiteral("000011 (0x5)"));
        QCOMPARE(spy.size(), 2);
    }

    // A new error type is combined with the bn and el left over from the old one, and the result
    // is validated. The expected words follow from the validation rules.
    void choosingAnErrorType_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<int>("et");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<int>("page");
        QTest::newRow("type 2 on bn 0") << word(0, 0, 0, 0, 0x1111) << 2 << word(0, 2, 1, 0, 0x1111) << 1;
        QTest::newRow("type 3 on bn 0") << word(1, 0, 0, 0, 0x1111) << 3 << word(1, 3, 1, 0, 0x1111) << 2;
        QTest::newRow("type 4 on bn 0") << word(0, 0, 0, 0, 0) << 4 << word(0, 4, 4, 0, 0) << 3;
        // Half-bit 0 can only be shifted forward: a forced sign comes with the full 0.25 us.
        QTest::newRow("type 7 on bn 0") << word(0, 0, 0, 0, 0) << 7 << word(0, 7, 0, 57, 0) << 4;
        QTest::newRow("type 0 from 7") << word(0, 7, 17, 42, 5) << 0 << word(0, 0, 0, 0, 5) << 0;
        QTest::newRow("type 1 from 3") << word(1, 3, 5, 0, 5) << 1 << word(1, 1, 0, 0, 5) << 0;
        // bn 40 is above the limit of 20 for type 6, and el is cleared because that type does not
        // use it.
        QTest::newRow("type 6 from 7 with half-bit 40") << word(0, 7, 40, 25, 0) << 6 << word(0, 6, 20, 0, 0) << 3;
        // bn 39 is binary 100111, and its low three bits give 7, that is +3. el 42 is binary
        // 101010, and its low three bits give 2.
        QTest::newRow("type 2 from 7 with half-bit 39") << word(0, 7, 39, 42, 0) << 2 << word(0, 2, 7, 2, 0) << 1;
    }

    void choosingAnErrorType()
    {
        QFETCH(uint, start);
        QFETCH(int, et);
        QFETCH(uint, expected);
        QFETCH(int, page);
        CodDataEdit w;
        w.show();
        Editors e(w);
        w.setValue(start);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        choose(e.error, et);
        // One choice gives one signal, carrying the corrected word; the uncorrected combination is
        // never reported first.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toUInt(), expected);
        QCOMPARE(w.value(), expected);
        QCOMPARE(e.shownPage(w), page);
        if (page == 1)
            QCOMPARE(e.wordLength->currentIndex(), int(bnOf(expected) <= 3 ? bnOf(expected) + 2 : 7 - bnOf(expected)));
        if (page == 3)
            QCOMPARE(e.bitNumber->value(), qlonglong(bnOf(expected)));
    }

    // Walks through the lengths in sequence, each step starting from the word the previous one
    // left. The added-bits editor has as many digits as there are added bits and is enabled only
    // for the positive lengths.
    void wordLengthPage()
    {
        CodDataEdit w;
        w.show();
        Editors e(w);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        choose(e.error, 2);
        QCOMPARE(w.value(), word(0, 2, 1, 0));
        QCOMPARE(e.wordLength->currentText(), QStringLiteral("-1"));
        QVERIFY(!e.addedBits->isEnabled());

        choose(e.wordLength, 1); // +2
        QCOMPARE(w.value(), word(0, 2, 6, 0));
        QVERIFY(e.addedBits->isEnabled());
        QVERIFY(!e.addedBits->isReadOnly());
        QCOMPARE(e.addedBits->text(), QStringLiteral("00"));

        // The cursor goes to the first digit because typing overwrites the digits from there: 00
        // becomes 11, which is el 3.
        e.addedBits->setCursorPosition(0);
        QTest::keyClicks(e.addedBits, "11");
        QCOMPARE(w.value(), word(0, 2, 6, 3));

        choose(e.wordLength, 0); // +3: the added bits stay
        QCOMPARE(w.value(), word(0, 2, 7, 3));
        QCOMPARE(e.addedBits->text(), QStringLiteral("011"));
        e.addedBits->setCursorPosition(0);
        // Overwrites the leading 0 of 011, so el becomes 7 and the next step has bits to lose.
        QTest::keyClick(e.addedBits, '1');
        QCOMPARE(w.value(), word(0, 2, 7, 7));

        // +1 keeps only one added bit: the word reported and the editor agree.
        spy.clear();
        // Item 2 is +1, bn 5. Of el 7 only the lowest bit is left, so the signal must already
        // carry el 1.
        choose(e.wordLength, 2);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 2, 5, 1));
        QCOMPARE(e.addedBits->text(), QStringLiteral("1"));
        QCOMPARE(e.addedBits->value(), 1);

        // A shortened word has no added bits: el falls back to 0 and the editor is locked.
        choose(e.wordLength, 4); // -2
        QCOMPARE(w.value(), word(0, 2, 2, 0));
        QVERIFY(!e.addedBits->isEnabled());
        QVERIFY(e.addedBits->isReadOnly());

        // A word shown from outside sets the page up the same way.
        w.setValue(word(1, 2, 6, 2));
        QCOMPARE(e.wordLength->currentText(), QStringLiteral("+2"));
        QVERIFY(e.addedBits->isEnabled());
        QVERIFY(!e.addedBits->isReadOnly());
        QCOMPARE(e.addedBits->text(), QStringLiteral("10"));
    }

    // While the bit number editor has the focus, a number outside 4..20 is accepted, because it
    // may be the beginning of a longer one: 2 on the way to 20. The limits are applied when the
    // focus leaves.
    void bitNumberKeptWhileTypingThenValidated()
    {
        CodDataEdit w;
        w.show();
        // Focus changes reach a widget only in the active window, so the test has to wait for
        // activation before it can rely on setFocus.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Editors e(w);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        w.setValue(word(0, 5, 2, 0));
        QCOMPARE(w.value(), word(0, 5, 4, 0));
        QCOMPARE(e.bitNumber->text(), QStringLiteral("4"));

        e.bitNumber->setFocus();
        QTRY_VERIFY(e.bitNumber->hasFocus());
        // With the old text selected the typed 2 replaces the 4 and is not added to it.
        e.bitNumber->selectAll();
        QTest::keyClick(e.bitNumber, '2');
        QCOMPARE(w.value(), word(0, 5, 2, 0));
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 5, 2, 0));

        // A word with bit number 0 arriving meanwhile: kept, shown within the range, no abort.
        w.setValue(word(0, 5, 0, 0));
        QCOMPARE(w.value(), word(0, 5, 0, 0));
        QCOMPARE(e.bitNumber->value(), 1);

        // Leaving the editor corrects the word by itself, so it must be reported: bit number 0
        // becomes 4 with exactly one more signal.
        const int before = spy.size();
        e.error->setFocus();
        QTRY_VERIFY(!e.bitNumber->hasFocus());
        QCOMPARE(spy.size(), before + 1);
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 5, 4, 0));
        QCOMPARE(w.value(), word(0, 5, 4, 0));
        QCOMPARE(e.bitNumber->text(), QStringLiteral("4"));

        // Without the focus the limits apply at once again, here the upper one.
        w.setValue(word(0, 5, 25, 0));
        QCOMPARE(w.value(), word(0, 5, 20, 0));
        QCOMPARE(e.bitNumber->value(), 20);
    }

    // Leaving the bit number editor triggers a validation meant for types 4 to 6. It must not
    // touch a word of another type that has replaced the edited one.
    void leavingTheBitNumberEditorKeepsAnotherTypesWord()
    {
        CodDataEdit w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Editors e(w);
        w.setValue(word(0, 4, 9, 0));
        e.bitNumber->setFocus();
        QTRY_VERIFY(e.bitNumber->hasFocus());
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // The caller shows another word: page 3 goes away and takes the focus with it.
        w.setValue(word(0, 7, 17, 42));
        QTRY_VERIFY(!e.bitNumber->hasFocus());
        // Gives queued events a chance to run before the signals are counted, so that a late
        // report is not missed.
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
        QCOMPARE(w.value(), word(0, 7, 17, 42));
    }

    // One step is 0.01. el holds the magnitude in its low five bits, with 32 added for a shift
    // forward or zero, so +0.10 is 42 and -0.10 is 10.
    void shiftEncoding_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<int>("steps"); // Up (+) or Down (-) presses in the shift editor
        QTest::addColumn<uint>("el");
        QTest::addColumn<QString>("shown");
        QTest::newRow("-0.10") << word(0, 7, 17, 32) << -10 << 10u << "-0.10";
        QTest::newRow("+0.10") << word(0, 7, 17, 32) << 10 << 42u << "0.10";
        QTest::newRow("back to 0") << word(0, 7, 17, 33) << -1 << 32u << "0.00";
        // el 1 is -0.01, and one step up gives zero. It is written as 32, never as the negative
        // zero 0.
        QTest::newRow("negative 0 up to 0") << word(0, 7, 17, 1) << 1 << 32u << "0.00";
        // The shift is already at its limit, so the word stays the same, but the key press is
        // still reported once.
        QTest::newRow("-0.25 at the end") << word(0, 7, 17, 25) << -1 << 25u << "-0.25";
        // One step down from zero would be -0.01, which half-bit 0 does not allow. Validation
        // replaces it with the full shift forward, 32 + 25 = 57.
        QTest::newRow("half-bit 0 cannot go back") << word(0, 7, 0, 32) << -1 << 57u << "0.25";
        // One step up from -0.01 gives zero, encoded as 32. That counts as forward, which half-bit
        // 40 does not allow, so the result is the full shift back, 25.
        QTest::newRow("half-bit 40 cannot go forward") << word(0, 7, 40, 1) << 1 << 25u << "-0.25";
    }

    void shiftEncoding()
    {
        QFETCH(uint, start);
        QFETCH(int, steps);
        QFETCH(uint, el);
        QFETCH(QString, shown);
        CodDataEdit w;
        w.show();
        Editors e(w);
        w.setValue(start);
        QCOMPARE(w.value(), start);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(e.shift, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        // Every key press gives one signal, including those whose result was corrected or did not
        // move.
        QCOMPARE(spy.size(), qAbs(steps));
        // Replaces only the six bits of el in the starting word; the half-bit, et, c_d and value
        // must be unchanged.
        const uint expected = (start & ~(63u << 26)) | (el << 26);
        QCOMPARE(spy.last().at(0).toUInt(), expected);
        QCOMPARE(w.value(), expected);
        // The editor writes the number with the decimal separator of the system locale, so the
        // expected text is formatted the same way and is not fixed to a point.
        QCOMPARE(e.shift->text(), QLocale::system().toString(shown.toDouble(), 'f', 2));
    }

    // The reverse direction: with bit 32 set the shift is el - 32, otherwise it is -el. So 57
    // shows as 25 and 25 as -25.
    void shiftShownFromTheWord_data()
    {
        QTest::addColumn<uint>("el");
        QTest::addColumn<int>("shift");
        QTest::newRow("el 10") << 10u << -10;
        QTest::newRow("el 42") << 42u << 10;
        QTest::newRow("el 32") << 32u << 0;
        QTest::newRow("el 57") << 57u << 25;
        QTest::newRow("el 25") << 25u << -25;
    }

    void shiftShownFromTheWord()
    {
        QFETCH(uint, el);
        QFETCH(int, shift);
        CodDataEdit w;
        // Half-bit 12 lies between the ends 0 and 40, so neither sign is forced and every el is
        // kept.
        w.setValue(word(0, 7, 12, el));
        QCOMPARE(Editors(w).shift->value(), qlonglong(shift));
        QCOMPARE(Editors(w).halfBit->value(), 12);
    }

    // The first key makes the half-bit 4, where the forward shift may stay. The second makes it
    // 40, where it may not. Only the last signal is compared for that reason.
    void halfBitTypedTo40ForcesANegativeShift()
    {
        CodDataEdit w;
        w.show();
        Editors e(w);
        w.setValue(word(0, 7, 39, 42));
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        e.halfBit->selectAll();
        QTest::keyClicks(e.halfBit, "40");
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 7, 40, 25));
        QCOMPARE(e.shift->value(), -25);
    }

    // The main editor holds the whole word as eight hex digits, the highest first. Position 7 is
    // the last digit, so 0x1230 becomes 0x123F and the other fields stay.
    void mainEditorLowHalfChangesOnlyTheValue()
    {
        CodDataEdit w;
        w.show();
        Editors e(w);
        w.setValue(word(1, 7, 17, 42, 0x1230));
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        e.mainHex->setCursorPosition(7);
        QTest::keyClick(e.mainHex, 'f');
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), word(1, 7, 17, 42, 0x123F));
        QCOMPARE(e.shownPage(w), 4);
    }

    void mainEditorWordIsValidated()
    {
        CodDataEdit w;
        w.show();
        Editors e(w);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // bn 3 without an error type: cleared.
        e.mainHex->setCursorPosition(2);
        QTest::keyClick(e.mainHex, '3');
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0u);
        QCOMPARE(e.mainHex->text(), QStringLiteral("00000000"));
        // et 7 typed: half-bit 0 needs a forward shift.
        e.mainHex->setCursorPosition(3);
        QTest::keyClick(e.mainHex, 'e');
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 7, 0, 57));
        QCOMPARE(e.shownPage(w), 4);
        QCOMPARE(e.shift->value(), 25);
        // Then a half-bit of 48 with a forward shift of 0.24: half-bit 40, shifted back.
        e.mainHex->setCursorPosition(1);
        QTest::keyClick(e.mainHex, '3');
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.last().at(0).toUInt(), word(0, 7, 40, 25));
        QCOMPARE(e.halfBit->value(), 40);
        QCOMPARE(e.shift->value(), -25);
    }

    // The picture is 10 by 5 mm and pixels are cut off, not rounded: at 100 dpi, 10 / 25.4 * 100 =
    // 39.37 gives 39 and 19.69 gives 19. Where the desktop or the resolution is unusable, the size
    // for 96 dpi, 37 by 18, is expected.
    void iconSizeFromMillimetres_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("800x600 at 100 dpi") << QSize(800, 600) << 100.0 << 100.0 << QSize(39, 19);
        QTest::newRow("1920x1080 at 96 dpi") << QSize(1920, 1080) << 96.0 << 96.0 << QSize(37, 18);
        QTest::newRow("3840x2160 at 192 dpi") << QSize(3840, 2160) << 192.0 << 192.0 << QSize(75, 37);
        QTest::newRow("no resolution") << QSize(1920, 1080) << 0.0 << 0.0 << QSize(37, 18);
        QTest::newRow("negative resolution") << QSize(1920, 1080) << -96.0 << 96.0 << QSize(37, 18);
        QTest::newRow("under a millimetre") << QSize(1, 1) << 100.0 << 100.0 << QSize(37, 18);
        QTest::newRow("no desktop") << QSize() << 96.0 << 96.0 << QSize(37, 18);
        QTest::newRow("not a number") << QSize(800, 600) << qQNaN() << qInf() << QSize(37, 18);
    }

    void iconSizeFromMillimetres()
    {
        QFETCH(QSize, desktop);
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        QFETCH(QSize, expected);
        QCOMPARE(qvo::gui::iconSizeFromMillimetres(10.0, 5.0, desktop, dpiX, dpiY), expected);
    }

    // The expected size is computed and not written as numbers, since it may differ between
    // machines. It only has to be positive and the same for all four widgets.
    void syncPicturesUseTheScreensSize()
    {
        CodDataEdit w;
        Editors e(w);
        const QSize size = qvo::gui::iconSizeFromMillimetres(10.0, 5.0);
        QVERIFY(size.width() > 0 && size.height() > 0);
        QCOMPARE(e.dataSync->iconSize(), size);
        QCOMPARE(e.commandSync->iconSize(), size);
        QCOMPARE(e.sync[0]->iconSize(), size);
        QCOMPARE(e.sync[1]->iconSize(), size);
    }

    // The tag argument selects the functions for CodDataEdit by type, so no editor has to be
    // created to read its description.
    void designerDescription()
    {
        QCOMPARE(QString::fromUtf8(designerIncludeFile(DesignerTag<CodDataEdit>())), QStringLiteral("cod_data_edit.h"));
        const QString xml = QString::fromUtf8(designerDomXml(DesignerTag<CodDataEdit>()));
        QVERIFY(xml.startsWith("<widget class=\"CodDataEdit\" name=\"codDataEdit\">\n"));
        QVERIFY(xml.contains("<string>Editor for cod_data</string>"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCodDataEdit)
#include "test_coddataedit.moc"

// WgPwEdit: the word shown by a new editor, the operator's actions on every
// field (bus, pause counting, timeout, pause, main editor forcing bit 0), the
// silent setValue, the five editors that rt_mode() locks, and the layout order.

#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "wg_pw_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Non-owning pointers into the child widgets of one WgPwEdit. They stay valid only while that
// editor lives, and a lookup that finds nothing leaves its pointer null. newEditorShowsWordOne
// checks them for null; the other tests dereference them without checking.
struct Editors
{
    QRadioButton *busA = nullptr, *busB = nullptr, *own = nullptr, *other = nullptr;
    QComboBox *sameBus = nullptr, *startEnd = nullptr;
    QCheckBox *esync = nullptr;
    IntEdit *gapLim = nullptr;
    DoubleByIntEdit *gap = nullptr;
    MultiBaseIntEdit *main = nullptr;
    HexWordEdit *mainHex = nullptr;
};

// Finds a radio button by its visible caption, compared as UTF-8 and in full, including the "(0)"
// or "(1)" suffix. A changed caption therefore gives null here rather than a wrong button.
QRadioButton *radio(WgPwEdit &w, const char *text)
{
    for (QRadioButton *b : w.findChildren<QRadioButton *>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

// Combines three kinds of lookup: radio buttons by caption, named children by object name, and the
// check box by type alone. The last one relies on the sync box being the check box that
// findChild() reaches, so a second QCheckBox in the editor would make it ambiguous.
Editors editorsOf(WgPwEdit &w)
{
    Editors e;
    e.busA = radio(w, "А(0)");
    e.busB = radio(w, "Б(1)");
    e.own = radio(w, "Своего(0)");
    e.other = radio(w, "Другого абонента(1)");
    e.sameBus = w.findChild<QComboBox *>(QStringLiteral("sameBusCombo"));
    e.startEnd = w.findChild<QComboBox *>(QStringLiteral("startEndCombo"));
    e.esync = w.findChild<QCheckBox *>();
    e.gapLim = w.findChild<IntEdit *>(QStringLiteral("gapLimEdit"));
    e.gap = w.findChild<DoubleByIntEdit *>(QStringLiteral("gapEdit"));
    e.main = w.findChild<MultiBaseIntEdit *>(QStringLiteral("main_word_ed_"));
    // The hexadecimal field is searched for inside the main editor, so a HexWordEdit elsewhere in
    // the widget cannot be picked up by mistake. The guard keeps a missing main editor from being
    // dereferenced.
    e.mainHex = e.main ? e.main->findChild<HexWordEdit *>() : nullptr;
    return e;
}

} // namespace

class TestWgPwEdit : public QObject
{
    Q_OBJECT

private slots:
    // The rule switches off debug output of the default logging category for the whole run;
    // warnings still appear.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void newEditorShowsWordOne()
    {
        WgPwEdit w;
        const Editors e = editorsOf(w);
        // QVERIFY leaves the test on failure, so the checks below never touch a null pointer.
        // e.main needs no term of its own, because mainHex can be non-null only when main was
        // found.
        QVERIFY(e.busA && e.busB && e.own && e.other && e.sameBus && e.startEnd && e.esync && e.gapLim && e.gap
                && e.mainHex);
        // A new editor holds 1 rather than 0: bit 0 is set although no field on the form stands
        // for it. The remaining 31 bits are clear, which is what the field checks below read back.
        QCOMPARE(w.value(), 1u);
        QCOMPARE(e.mainHex->text(), QStringLiteral("00000001"));
        QVERIFY(e.busA->isChecked());
        QVERIFY(e.own->isChecked());
        QCOMPARE(e.sameBus->currentText(), QStringLiteral("Этой же(0)"));
        QVERIFY(!e.esync->isChecked());
        QCOMPARE(e.esync->text(), QStringLiteral("От сигнала sync_in_1  [ cou_esync ]"));
        QCOMPARE(e.startEnd->currentText(), QStringLiteral("Конца сегмента(0)"));
        QCOMPARE(e.gapLim->value(), 0);
        QCOMPARE(e.gap->value(), 0);
    }

    void description()
    {
        WgPwEdit w;
        const EditStructData::WordPartList d = w.wordDescription();
        const QStringList expected{"word_pause",
                                   "Шина [ ch_b_a ]",
                                   "От сегмента [ cou_aact ]",
                                   "По шине [ cou_alt_same_ ]",
                                   "От сигнала sync_in_1  [ cou_esync ]",
                                   "От момента [cou_start_end]",
                                   "Таймаут [ gap_lim ]",
                                   "Интервал [ gap ]"};
        // Parts are listed from bit 0 upwards: six single bits, then 10 bits of timeout starting
        // at bit 6 and 16 bits of pause starting at bit 16. 6 + 10 + 16 = 32, so the description
        // covers the whole word, and the shifts used in the other tests follow from it.
        const QList<quint32> lengths{1, 1, 1, 1, 1, 1, 10, 16};
        // The size is compared before the loop, because a failed QCOMPARE returns and so keeps the
        // loop from indexing past the end of expected and lengths.
        QCOMPARE(d.size(), expected.size());
        for (int i = 0; i < d.size(); ++i) {
            QCOMPARE(d[i].name, expected[i]);
            QCOMPARE(d[i].len, lengths[i]);
        }
    }

    // "word" is what setValue receives and "shown" is what the editor then holds. The two differ
    // in bit 0 alone: 5 << 16 comes back as 0x00050001, and 0 comes back as 1.
    void setValueShowsAndNeverEmits_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<uint>("shown");
        QTest::newRow("pause 5, bit 0 clear") << (5u << 16) << ((5u << 16) | 1u);
        QTest::newRow("all ones") << 0xFFFFFFFFu << 0xFFFFFFFFu;
        QTest::newRow("zero") << 0u << 1u;
        // 0x1F6 is binary 1 1111 0110: bits 1, 2, 4 and 5 are set, bit 3 is clear, and 0x1F7 >> 6
        // = 7 is the timeout. Leaving bit 3 clear between set neighbours would expose a field that
        // reads the wrong bit.
        QTest::newRow("bus B, other segment, sync, start, timeout 7") << 0x1F6u << 0x1F7u;
    }

    void setValueShowsAndNeverEmits()
    {
        QFETCH(uint, word);
        QFETCH(uint, shown);
        WgPwEdit w;
        const Editors e = editorsOf(w);
        // The spy is attached after construction and before setValue, so it counts exactly what
        // the call under test emits.
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        w.setValue(word);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(w.value(), shown);
        // Each field is compared with its own bits of the shown word: bits 1 to 5 singly, bits 6
        // to 15 through the mask 1023, and the pause as the upper 16 bits.
        QCOMPARE(e.busB->isChecked(), bool(shown & 2));
        QCOMPARE(e.other->isChecked(), bool(shown & 4));
        QCOMPARE(e.sameBus->currentIndex(), int((shown >> 3) & 1));
        QCOMPARE(e.esync->isChecked(), bool(shown & 16));
        QCOMPARE(e.startEnd->currentIndex(), int((shown >> 5) & 1));
        QCOMPARE(e.gapLim->value(), qlonglong((shown >> 6) & 1023));
        QCOMPARE(e.gap->value(), qlonglong(shown >> 16));
    }

    void pauseShownInMicroseconds()
    {
        WgPwEdit w;
        w.setValue(5u << 16);
        // One count of the pause is 0.25 µs, so 5 counts read as 1.25. The expected text is built
        // with the system locale, because its decimal separator may be a comma.
        QCOMPARE(editorsOf(w).gap->text(), QLocale::system().toString(1.25, 'f', 2));
    }

    // Each row starts from a known word, performs one operator action and gives the resulting word
    // and the number of valueChanged signals. Starting from all ones when a bit is cleared, and
    // from 1 when it is set, shows that the neighbouring bits survive.
    void operatorActions_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<int>("emissions");
        QTest::newRow("bus B") << 1u << "busB" << 3u << 1;
        QTest::newRow("bus A") << 0xFFFFFFFFu << "busA" << 0xFFFFFFFDu << 1;
        QTest::newRow("other segment") << 1u << "other" << 5u << 1;
        QTest::newRow("own segment") << 0xFFFFFFFFu << "own" << 0xFFFFFFFBu << 1;
        QTest::newRow("other bus") << 1u << "sameBusDown" << 9u << 1;
        QTest::newRow("same bus") << 0xFFFFFFFFu << "sameBusUp" << 0xFFFFFFF7u << 1;
        QTest::newRow("sync_in_1 ticked") << 1u << "esync" << 0x11u << 1;
        QTest::newRow("sync_in_1 cleared") << 0xFFFFFFFFu << "esync" << 0xFFFFFFEFu << 1;
        QTest::newRow("from segment start") << 1u << "startEndDown" << 0x21u << 1;
        QTest::newRow("from segment end") << 0xFFFFFFFFu << "startEndUp" << 0xFFFFFFDFu << 1;
        // Four digits are typed and each keystroke reports, which makes four signals: the field
        // passes through 1, 10 and 102 before 1023. The final word is 1023 << 6 = 0xFFC0 plus bit
        // 0.
        QTest::newRow("timeout 1023") << 1u << "gapLim1023" << 0xFFC1u << 4;
        QTest::newRow("timeout 0 on all ones") << 0xFFFFFFFFu << "gapLim0" << 0xFFFF003Fu << 1;
        QTest::newRow("pause up to 65535") << 0xFFFE0001u << "gapUp" << 0xFFFF0001u << 1;
        // Stepping up from 65535 neither wraps nor carries into another field, yet the key press
        // is still reported once with the unchanged word.
        QTest::newRow("pause up at the end stays") << 0xFFFF0001u << "gapUp" << 0xFFFF0001u << 1;
        QTest::newRow("pause down to 0") << 0x00010001u << "gapDown" << 1u << 1;
        // Typing 0 over the last digit would make the word 0; bit 0 is put back, so the value
        // reported is 1. The signal comes even though the word is the same as before the key
        // press. The next row does the same with 2, which becomes 3.
        QTest::newRow("main editor 0 gives 1") << 1u << "main0" << 1u << 1;
        QTest::newRow("main editor clears bit 0") << 3u << "main2" << 3u << 1;
        QTest::newRow("main editor sets the pause") << 1u << "mainPause" << 0x10000001u << 1;
    }

    void operatorActions()
    {
        QFETCH(uint, start);
        QFETCH(QString, action);
        QFETCH(uint, expected);
        QFETCH(int, emissions);
        WgPwEdit w;
        // Showing the window makes the layout give the buttons their real sizes, and the click
        // points below are computed from those heights.
        w.show();
        const Editors e = editorsOf(w);
        w.setValue(start);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // Clicks go 5 pixels from the left edge, where the indicator is. A radio button or check
        // box stretched by its layout reacts on the indicator and label, so a click at the centre
        // could land on empty space and do nothing.
        if (action == "busA")
            QTest::mouseClick(e.busA, Qt::LeftButton, {}, QPoint(5, e.busA->height() / 2));
        else if (action == "busB")
            QTest::mouseClick(e.busB, Qt::LeftButton, {}, QPoint(5, e.busB->height() / 2));
        else if (action == "own")
            QTest::mouseClick(e.own, Qt::LeftButton, {}, QPoint(5, e.own->height() / 2));
        else if (action == "other")
            QTest::mouseClick(e.other, Qt::LeftButton, {}, QPoint(5, e.other->height() / 2));
        else if (action == "sameBusDown")
            QTest::keyClick(e.sameBus, Qt::Key_Down);
        else if (action == "sameBusUp")
            QTest::keyClick(e.sameBus, Qt::Key_Up);
        else if (action == "esync")
            QTest::mouseClick(e.esync, Qt::LeftButton, {}, QPoint(5, e.esync->height() / 2));
        else if (action == "startEndDown")
            QTest::keyClick(e.startEnd, Qt::Key_Down);
        else if (action == "startEndUp")
            QTest::keyClick(e.startEnd, Qt::Key_Up);
        else if (action == "gapLim1023") {
            // Selecting the old text first makes the typed digits replace it instead of being
            // added to it.
            e.gapLim->selectAll();
            QTest::keyClicks(e.gapLim, "1023");
        } else if (action == "gapLim0") {
            e.gapLim->selectAll();
            QTest::keyClicks(e.gapLim, "0");
        } else if (action == "gapUp") {
            e.gap->setFocus();
            QTest::keyClick(e.gap, Qt::Key_Up);
        } else if (action == "gapDown") {
            QTest::keyClick(e.gap, Qt::Key_Down);
        } else if (action == "main0") {
            // Position 7 is the last of the eight hexadecimal digits, which holds bits 0 to 3. The
            // typed key overwrites that digit, since the field works under an input mask.
            e.mainHex->setCursorPosition(7);
            QTest::keyClick(e.mainHex, '0');
        } else if (action == "main2") {
            e.mainHex->setCursorPosition(7);
            QTest::keyClick(e.mainHex, '2');
        } else if (action == "mainPause") {
            // Position 0 is the leading digit, bits 28 to 31, so typing 1 turns 00000001 into
            // 10000001, a pause of 0x1000 counts.
            e.mainHex->setCursorPosition(0);
            QTest::keyClick(e.mainHex, '1');
        } else {
            // A misspelt action name in the data table ends here instead of passing on as an
            // action that did nothing.
            QFAIL("unknown action");
        }
        // The count is compared first: every row expects at least one signal, so spy.last() below
        // is not reached with an empty list.
        QCOMPARE(spy.size(), emissions);
        QCOMPARE(spy.last().at(0).toUInt(), expected);
        QCOMPARE(w.value(), expected);
        // Every field shows the word that was reported.
        QCOMPARE(e.busB->isChecked(), bool(expected & 2));
        QCOMPARE(e.other->isChecked(), bool(expected & 4));
        QCOMPARE(e.sameBus->currentIndex(), int((expected >> 3) & 1));
        QCOMPARE(e.esync->isChecked(), bool(expected & 16));
        QCOMPARE(e.startEnd->currentIndex(), int((expected >> 5) & 1));
        QCOMPARE(e.gapLim->value(), qlonglong((expected >> 6) & 1023));
        QCOMPARE(e.gap->value(), qlonglong(expected >> 16));
        QCOMPARE(e.mainHex->text().toUInt(nullptr, 16), expected);
    }

    // Seven widgets make up the five locked fields, because the bus and the segment choice are two
    // radio buttons each. The pause, the start/end choice and the main editor must stay usable.
    void rtModeLocksFiveEditors()
    {
        WgPwEdit w;
        w.show();
        Editors e = editorsOf(w);
        const QList<QWidget *> locked{e.busA, e.busB, e.own, e.other, e.sameBus, e.esync, e.gapLim};
        const QList<QWidget *> open{e.gap, e.startEnd, e.main, e.mainHex};
        // Being enabled beforehand is checked too; otherwise a widget that was disabled from the
        // start would pass as locked by rt_mode().
        for (QWidget *x : locked + open)
            QVERIFY(x->isEnabled());
        w.rt_mode();
        for (QWidget *x : locked)
            QVERIFY2(!x->isEnabled(), qPrintable(x->objectName()));
        for (QWidget *x : open)
            QVERIFY2(x->isEnabled(), qPrintable(x->objectName()));
        // The locked bits can still be changed through the main editor.
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // Typing 3 over the last digit of 00000001 sets bit 1. The disabled bus button must still
        // follow the word, so locking stops the operator's input but not the display.
        e.mainHex->setCursorPosition(7);
        QTest::keyClick(e.mainHex, '3');
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 3u);
        QVERIFY(e.busB->isChecked());
        QVERIFY(!e.busB->isEnabled());
    }

    void layoutTopToBottom()
    {
        WgPwEdit w;
        w.show();
        // The size and the pending events are settled before any position is read; otherwise the
        // geometry could still be the one from before the layout ran.
        w.resize(w.sizeHint());
        QCoreApplication::processEvents();
        const Editors e = editorsOf(w);
        auto *box = w.findChild<QGroupBox *>(QStringLiteral("pauseCountBox"));
        QVERIFY(box);
        QCOMPARE(box->title(), QStringLiteral("Отсчет паузы"));
        // Positions are mapped into the editor's own coordinates, because y() of widgets with
        // different parents cannot be compared. The result is the top edge of each widget.
        auto y = [&w](QWidget *x) { return x->mapTo(&w, QPoint(0, 0)).y(); };
        QVERIFY(y(e.main) < y(e.busA));
        QVERIFY(y(e.busA) < y(e.gap));
        QVERIFY(y(e.gap) < y(box));
        QVERIFY(y(box) < y(e.own));
        QVERIFY(y(e.own) < y(e.sameBus));
        QVERIFY(y(e.sameBus) < y(e.esync));
        QVERIFY(y(e.esync) < y(e.startEnd));
        QVERIFY(y(e.startEnd) < y(e.gapLim));
        // The two sets of radio buttons: bus in one row with its label, segment below its label.
        QCOMPARE(y(e.busA), y(e.busB));
        QCOMPARE(y(e.own), y(e.other));
        QCOMPARE(box->layout()->contentsMargins(), QMargins(2, 1, 2, 1));
        QCOMPARE(box->layout()->spacing(), 4);
    }

    void designerDescription()
    {
        QCOMPARE(QString::fromUtf8(designerIncludeFile(DesignerTag<WgPwEdit>())), QStringLiteral("wg_pw_edit.h"));
        const QString xml = QString::fromUtf8(designerDomXml(DesignerTag<WgPwEdit>()));
        // The opening tag is compared from the first character, including its line break, while
        // the tooltip text and the size are merely searched for and may stand anywhere in the XML.
        QVERIFY(xml.startsWith("<widget class=\"WgPwEdit\" name=\"wgPwEdit\">\n"));
        QVERIFY(xml.contains("<string>Editor for wg_pw</string>"));
        QVERIFY(xml.contains("<width>100</width>") && xml.contains("<height>100</height>"));
    }
};

// QTEST_MAIN creates a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWgPwEdit)
#include "test_wgpwedit.moc"

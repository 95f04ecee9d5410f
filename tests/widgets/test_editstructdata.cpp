// EditStructData: offsets from a description, default editors, field edits
// that touch only their own bits, setValue that never reports, the standard
// setters, the refused second description, a correcting subclass, and the
// WordPartList meta-type with its data-stream form.

#include "BinWordEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "edit_struct_data.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using WordPart = EditStructData::WordPart;
using WordPartList = EditStructData::WordPartList;

namespace {

// Opens the protected interface that the tests look through.
class Probe : public EditStructData
{
public:
    using EditStructData::EditStructData;
    using EditStructData::findPos;
    using EditStructData::partChanged;

    // Looks through the descendants by object name, since a default editor carries the name of its
    // part, and asks findPos which part the object belongs to. 0xDEAD comes back when no object
    // has the name. It lies far outside 0 to 31, so it cannot pass for a real offset.
    quint32 offsetOf(const QString &name) const
    {
        for (QObject *o : findChildren<QObject *>())
            if (o->objectName() == name)
                return findPos(o).off;
        return 0xDEADu;
    }
};

// A subclass with its own editors and the four standard setters, as the
// control-word editors are built: combo (2 bits at 0), check (bit 2),
// number (5 bits at 3), button group (bit 8), and a check without setter (bit 9).
class WithSetters : public EditStructData
{
public:
    QComboBox *combo = nullptr;
    QCheckBox *check = nullptr;
    IntEdit *number = nullptr;
    QButtonGroup *group = nullptr;
    QCheckBox *plain = nullptr;

    // The order of the appends fixes the bit layout: a part starts where the one before it ends,
    // so the lengths 2, 1, 5, 1, 1 give the offsets 0, 2, 3, 8, 9. Inserting or moving a part
    // shifts the bits of those after it.
    explicit WithSetters(QWidget *parent = nullptr) : EditStructData(parent)
    {
        // static_cast checks nothing at run time, so this relies on the base constructor having
        // installed a QVBoxLayout.
        auto *outer = static_cast<QVBoxLayout *>(layout());
        WordPartList parts;
        combo = new QComboBox(this);
        combo->addItems({"c0", "c1", "c2", "c3"});
        outer->addWidget(combo);
        // The signature written as text picks the int form of the signal, which in Qt 5 also has a
        // QString overload.
        connect(combo, SIGNAL(currentIndexChanged(int)), this, SLOT(onComboBoxChanged(int)));
        WordPart pc("combo", 2, combo);
        pc.set = comboPartSetter;
        parts << pc;

        WordPart pk("check", 1, nullptr);
        // The cast holds because a part of length 1 gets a check box. The editor and the setter
        // must be stored in the part before the append, because the list keeps a copy and later
        // changes to pk would not reach it.
        pk.wdg = check = static_cast<QCheckBox *>(createWidgetFor(pk, false, outer, nullptr));
        pk.set = checkPartSetter;
        parts << pk;

        number = new IntEdit(this);
        // Five bits hold 0 to 31, so the range keeps the number inside its own field.
        number->setRange(0, 31);
        outer->addWidget(number);
        connect(number, &IntEdit::valueEdited, this, &WithSetters::onSeveralBitsChanged);
        WordPart pn("number", 5, number);
        pn.set = numberPartSetter;
        parts << pn;

        WordPart pg("group", 1, nullptr);
        // The button ids double as field values: "one" has id 1 and stands for bit 8 set, and
        // after setValue the checked id equals the field.
        pg.wdg = group = static_cast<QButtonGroup *>(createRadioButtonGroup(pg, outer, {"zero", "one"}, nullptr));
        pg.set = buttonGroupPartSetter;
        parts << pg;

        WordPart pp("plain", 1, nullptr);
        pp.wdg = plain = static_cast<QCheckBox *>(createWidgetFor(pp, false, outer, nullptr));
        parts << pp;

        // Comes last because a description is accepted only once, so the editors and setters have
        // to be in the list by now.
        emplaceWordDescription(std::move(parts));
    }
};

// Forces bit 0 of every word to 1.
class BitZeroForced : public EditStructData
{
public:
    using EditStructData::EditStructData;

protected:
    // The result tells the caller whether v was acceptable as given. False means v was replaced
    // through the reference: 0x10 turns into 0x11 and gives false, while 0x11 passes untouched and
    // gives true.
    bool validateValue(qint64 &v) override
    {
        if (v & 1)
            return true;
        v |= 1;
        return false;
    }
};

// Makes parts without editors, which leaves it to the widget to create default ones. List order is
// bit order from bit 0 upward, so {"a", 5}, {"flag", 1} puts flag at bit 5.
WordPartList describe(const QList<QPair<QString, quint32>> &fields)
{
    WordPartList d;
    for (const auto &f : fields)
        d << WordPart(f.first, f.second, nullptr);
    return d;
}

// Goes through the object name of the main editor first, so a HexWordEdit elsewhere in the widget
// is not picked up. Gives null if either step finds nothing.
HexWordEdit *mainHex(EditStructData &w)
{
    auto *main = w.findChild<MultiBaseIntEdit *>(QStringLiteral("main_word_ed_"));
    return main ? main->findChild<HexWordEdit *>() : nullptr;
}

// Overwrites one digit of a masked editor as the operator does.
void typeDigitAt(QLineEdit *e, int pos, char digit)
{
    // Positions count from the left, so the lowest digit has the highest position: 7 in the
    // eight-digit hex editor, 9 in a ten-digit binary one.
    e->setCursorPosition(pos);
    QTest::keyClick(e, digit);
}

} // namespace

class TestEditStructData : public QObject
{
    Q_OBJECT

private slots:
    // Only debug messages of the default category are silenced. Warnings have to keep coming,
    // because several tests wait for them with ignoreMessage.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void freshEditorHasOnlyTheMainEditor()
    {
        EditStructData w;
        w.show();
        QCOMPARE(w.findChildren<QCheckBox *>().size(), 0);
        QCOMPARE(w.findChildren<QLabel *>().size(), 0);
        QCOMPARE(w.findChildren<MultiBaseIntEdit *>().size(), 1);
        QCOMPARE(w.value(), 0u);
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // Position 7 is the lowest hex digit, so typing a there makes the word 0x0000000A. One
        // keystroke must give exactly one signal.
        typeDigitAt(mainHex(w), 7, 'a');
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0xAu);
        QCOMPARE(w.value(), 0xAu);
    }

    // An expected offset is the sum of the lengths before it. For 16, 1, 3, 6, 6 that is 0, 16,
    // 17, 20, 26, and the last part ends at 32, exactly filling the word.
    void offsetsFromDescription_data()
    {
        QTest::addColumn<QList<quint32>>("lengths");
        QTest::addColumn<QList<quint32>>("offsets");
        QTest::newRow("1 3 4") << QList<quint32>{1, 3, 4} << QList<quint32>{0, 1, 4};
        QTest::newRow("cod_data") << QList<quint32>{16, 1, 3, 6, 6} << QList<quint32>{0, 16, 17, 20, 26};
        QTest::newRow("wg_pw") << QList<quint32>{1, 1, 1, 1, 1, 1, 10, 16} << QList<quint32>{0, 1, 2, 3, 4, 5, 6, 16};
        QTest::newRow("whole word") << QList<quint32>{32} << QList<quint32>{0};
    }

    void offsetsFromDescription()
    {
        QFETCH(QList<quint32>, lengths);
        QFETCH(QList<quint32>, offsets);
        Probe w;
        WordPartList d;
        for (int i = 0; i < lengths.size(); ++i)
            d << WordPart(QStringLiteral("f%1").arg(i), lengths[i], nullptr);
        w.setWordDescription(d);
        for (int i = 0; i < lengths.size(); ++i)
            QCOMPARE(w.offsetOf(QStringLiteral("f%1").arg(i)), offsets[i]);

        // What is read back holds names and lengths only. The offsets worked out inside and the
        // editors that were created are not handed out, so the list looks just like the one passed
        // in.
        const WordPartList back = w.wordDescription();
        QCOMPARE(back.size(), lengths.size());
        for (int i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].name, QStringLiteral("f%1").arg(i));
            QCOMPARE(back[i].len, lengths[i]);
            QCOMPARE(back[i].off, WordPart::unassigned);
            QVERIFY(!back[i].wdg);
            QVERIFY(!back[i].set);
        }
    }

    void defaultEditors()
    {
        EditStructData w;
        w.setWordDescription(describe({{"one", 1}, {"wide", 7}}));
        w.show();
        // The geometry checks below need a finished layout: the widget takes its preferred size
        // and the pending layout events are processed before positions are read.
        w.resize(w.sizeHint());
        QCoreApplication::processEvents();
        auto *check = w.findChild<QCheckBox *>(QStringLiteral("one"));
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("one"));
        auto *bin = w.findChild<BinWordEdit *>(QStringLiteral("wide"));
        QVERIFY(bin);
        QCOMPARE(bin->digitsAmount(), 7);
        QCOMPARE(bin->text(), QStringLiteral("0000000"));
        QLabel *label = nullptr;
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->text() == QLatin1String("wide"))
                label = l;
        QVERIFY(label);
        // The label stands to the left of its editor, on the same row, below the check box.
        QVERIFY(label->geometry().right() < bin->geometry().left());
        QVERIFY(qAbs(label->geometry().center().y() - bin->geometry().center().y()) < bin->height());
        QVERIFY(check->geometry().bottom() < bin->geometry().top());
    }

    // A digit position p in an editor of n digits is bit n - 1 - p of the field, plus the field's
    // offset in the word. For b, position 9 is bit 0 of the field and bit 6 of the word, 0x40;
    // position 0 is bit 15, 0x8000.
    void fieldEditChangesOnlyItsOwnBits_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("digit"); // position typed into a binary editor, -1 for a click
        QTest::addColumn<uint>("expected");
        // Description: a 5 bits at 0, flag 1 bit at 5, b 10 bits at 6, c 16 bits at 16.
        QTest::newRow("tick flag on 0") << 0u << "flag" << -1 << 0x20u;
        QTest::newRow("clear flag on all ones") << 0xFFFFFFFFu << "flag" << -1 << 0xFFFFFFDFu;
        QTest::newRow("b lowest digit on 0") << 0u << "b" << 9 << 0x40u;
        QTest::newRow("b highest digit on 0") << 0u << "b" << 0 << 0x8000u;
        QTest::newRow("b lowest digit on all ones") << 0xFFFFFFFFu << "b" << 9 << 0xFFFFFFBFu;
        QTest::newRow("c highest digit on 0x0000FFFF") << 0x0000FFFFu << "c" << 0 << 0x8000FFFFu;
        QTest::newRow("a middle digit on 0xFFFFFFE0") << 0xFFFFFFE0u << "a" << 2 << 0xFFFFFFE4u;
    }

    void fieldEditChangesOnlyItsOwnBits()
    {
        QFETCH(uint, start);
        QFETCH(QString, editor);
        QFETCH(int, digit);
        QFETCH(uint, expected);
        EditStructData w;
        w.setWordDescription(describe({{"a", 5}, {"flag", 1}, {"b", 10}, {"c", 16}}));
        w.show();
        w.setValue(start);
        if (digit < 0) {
            auto *check = w.findChild<QCheckBox *>(editor);
            QVERIFY(check);
            // Default editors have no setter, so show the field as the word has it.
            check->setChecked(!((start >> 5) & 1));
            check->setChecked((start >> 5) & 1);
            // The spy is created only now, so signals caused by preparing the check box are not
            // counted. Only the click is.
            QSignalSpy spy(&w, &EditStructData::valueChanged);
            // The click goes near the left edge, where the indicator is. A check box stretched by
            // its layout does not react to a click on the empty space right of its text.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toUInt(), expected);
        } else {
            auto *bin = w.findChild<BinWordEdit *>(editor);
            QVERIFY(bin);
            const quint32 off = editor == "a" ? 0 : editor == "b" ? 6 : 16;
            // The edit reports the whole field, so the editor must first show the field's current
            // bits. With the word all ones, b has to read 1111111111; typing 0 at position 9 then
            // clears bit 6 alone and gives 0xFFFFFFBF.
            bin->setValue((start >> off) & IntEdit::mask_from_bits_num(bin->digitsAmount()));
            QSignalSpy spy(&w, &EditStructData::valueChanged);
            // Typing the opposite of the shown digit guarantees that the edit changes the field.
            const char now = bin->text().at(digit) == QLatin1Char('1') ? '0' : '1';
            typeDigitAt(bin, digit, now);
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toUInt(), expected);
        }
        QCOMPARE(w.value(), expected);
    }

    void setValueNeverEmitsAndRefreshesPartsWithSetters_data()
    {
        QTest::addColumn<uint>("word");
        QTest::newRow("zero") << 0u;
        QTest::newRow("all fields set") << 0x3FFu;
        // Group 1, number 19, check 1 and combo 2 add up to 0x19E, and the upper half is all ones:
        // 0xFFFF019E. The bits above the described ten must be kept in the word as well.
        QTest::newRow("mixed") << ((1u << 8) | (19u << 3) | (1u << 2) | 2u | 0xFFFF0000u);
    }

    void setValueNeverEmitsAndRefreshesPartsWithSetters()
    {
        QFETCH(uint, word);
        WithSetters w;
        w.show();
        // Bit 9 is 0 in two of the rows, yet the box must stay ticked: without a setter, setValue
        // has no way to update an editor, and what it shows can differ from the word.
        w.plain->setChecked(true); // no setter: keeps what it shows
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        QSignalSpy comboSpy(w.combo, SIGNAL(currentIndexChanged(int)));
        w.setValue(word);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(w.value(), word);
        QCOMPARE(w.combo->currentIndex(), int(word & 3));
        QCOMPARE(w.check->isChecked(), bool((word >> 2) & 1));
        QCOMPARE(w.number->value(), qlonglong((word >> 3) & 31));
        QCOMPARE(w.group->checkedId(), int((word >> 8) & 1));
        QVERIFY(w.plain->isChecked());
        // The combo setter keeps the combo box silent, so onComboBoxChanged never runs.
        QCOMPARE(comboSpy.size(), 0);
    }

    void standardEditorsReportTheirField()
    {
        WithSetters w;
        w.show();
        // No field covers the upper half, so 0xABCD must survive the edits that follow.
        w.setValue(0xABCD0000u);
        QSignalSpy spy(&w, &EditStructData::valueChanged);

        // setCurrentIndex emits currentIndexChanged just as a choice by hand does, so it can stand
        // for the operator here.
        w.combo->setCurrentIndex(3); // the operator's choice reaches onComboBoxChanged
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toUInt(), 0xABCD0003u);

        w.group->button(1)->click();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.last().at(0).toUInt(), 0xABCD0103u);

        // Selecting everything first makes the typed 9 replace the shown 0. The field becomes 9 <<
        // 3 = 0x48 and the word 0xABCD014B, with the two earlier edits still in it.
        w.number->selectAll();
        QTest::keyClicks(w.number, "9");
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.last().at(0).toUInt(), 0xABCD0103u | (9u << 3));
    }

    void secondDescriptionWarnsAndKeepsTheFirst()
    {
        EditStructData w;
        w.setWordDescription(describe({{"first", 4}}));
        // The expected message has to be registered before the call that logs it. The text is
        // compared exactly, so rewording the warning in the widget fails this test.
        QTest::ignoreMessage(QtWarningMsg,
                             "EditStructData::setWordDescription: description should be setted only once");
        w.setWordDescription(describe({{"second", 4}}));
        QTest::ignoreMessage(QtWarningMsg,
                             "EditStructData::emplaceWordDescription: description should be setted only once");
        w.emplaceWordDescription(describe({{"third", 1}}));
        const WordPartList d = w.wordDescription();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].name, QStringLiteral("first"));
        // The refusal comes before any editor is made, so the rejected parts leave no widgets
        // behind.
        QVERIFY(!w.findChild<BinWordEdit *>(QStringLiteral("second")));
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("third")));
    }

    // The three ways to fail: a part of length 0, a sum of 17 + 16 = 33 bits, and a single part
    // that is too long by itself.
    void descriptionThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<WordPartList>("desc");
        QTest::newRow("zero width") << describe({{"a", 4}, {"z", 0}});
        QTest::newRow("33 bits") << describe({{"a", 17}, {"b", 16}});
        QTest::newRow("part over 32") << describe({{"huge", 40}});
    }

    void descriptionThatDoesNotFitIsRefused()
    {
        QFETCH(WordPartList, desc);
        EditStructData w;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not fit a 32-bit word"));
        w.setWordDescription(desc);
        QVERIFY(w.wordDescription().isEmpty());
        QCOMPARE(w.findChildren<QCheckBox *>().size(), 0);
        // Only direct children count, so a binary editor nested inside the main editor does not
        // disturb the check.
        QCOMPARE(w.findChildren<BinWordEdit *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
        // Still open for a sound description.
        w.setWordDescription(describe({{"ok", 1}}));
        // A refused description does not use up the single chance to set one.
        QCOMPARE(w.wordDescription().size(), 1);
    }

    void correctingSubclass()
    {
        BitZeroForced w;
        w.show();
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        // The correction applies to setValue too, and stays silent: 0x10 is stored as 0x11 without
        // a signal.
        w.setValue(0x10);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(w.value(), 0x11u);
        // The operator clears bit 0 in the main editor: shown and reported set.
        typeDigitAt(mainHex(w), 7, '0');
        // The typed digit makes 0x10, which is corrected back to 0x11. The word ends as it began,
        // but the edit is still reported once.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0x11u);
        QCOMPARE(w.value(), 0x11u);
        QCOMPARE(mainHex(w)->text(), QStringLiteral("00000011"));
    }

    void streamFormat()
    {
        const WordPartList list = describe({{"a", 1}, {"b", 31}});
        QByteArray ours, expected;
        {
            QDataStream out(&ours, QIODevice::WriteOnly);
            out << list;
            QDataStream ref(&expected, QIODevice::WriteOnly);
            // The stream form is a quint32 count, then name and length for each part. Offsets,
            // editors and setters are left out. The comparison is byte for byte, so a changed
            // field order or type shows up here.
            ref << quint32(2) << QString("a") << quint32(1) << QString("b") << quint32(31);
        }
        QCOMPARE(ours, expected);

        WordPartList back;
        QDataStream in(&ours, QIODevice::ReadOnly);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].name, QStringLiteral("a"));
        QCOMPARE(back[1].len, 31u);
        for (const WordPart &p : back) {
            QCOMPARE(p.off, WordPart::unassigned);
            QVERIFY(!p.wdg);
            QVERIFY(!p.set);
        }
    }

    void truncatedStreamGivesNoParts()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The count promises three parts but only one follows. The read must drop that
            // complete part too, so that callers never get half a description.
            out << quint32(3) << QString("a") << quint32(1);
        }
        WordPartList back;
        QDataStream in(&bytes, QIODevice::ReadOnly);
        in >> back;
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(back.isEmpty());
    }

    void metaTypeAndVariantRoundTrip()
    {
        // The type has to be known under its short name as well, and both names must lead to the
        // same id.
        const int id = QMetaType::type("WordPartList");
        QVERIFY(id != QMetaType::UnknownType);
        QCOMPARE(id, qMetaTypeId<WordPartList>());
        QCOMPARE(QMetaType::type("EditStructData::WordPart"), qMetaTypeId<WordPart>());

        const QVariant v = QVariant::fromValue(describe({{"x", 3}, {"y", 29}}));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // A QVariant with a user type writes the type's name and then the value through the
            // registered stream operators, so the round trip also needs those registered.
            out << v;
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        QVariant back;
        QDataStream in(&bytes, QIODevice::ReadOnly);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.userType(), id);
        const WordPartList list = back.value<WordPartList>();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("x"));
        QCOMPARE(list[1].len, 29u);
    }

    void descriptionThroughTheProperty()
    {
        const QMetaObject &mo = EditStructData::staticMetaObject;
        const QMetaProperty prop = mo.property(mo.indexOfProperty("wordDescription"));
        QVERIFY(prop.isValid());
        QVERIFY(prop.isWritable());
        // The type name in the property declaration must resolve to the registered meta-type, or a
        // QVariant holding a WordPartList could not be assigned through setProperty.
        QCOMPARE(prop.userType(), qMetaTypeId<WordPartList>());

        EditStructData w;
        QVERIFY(w.setProperty("wordDescription", QVariant::fromValue(describe({{"p", 2}, {"q", 1}}))));
        QVERIFY(w.findChild<BinWordEdit *>(QStringLiteral("p")));
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("q")));
        const WordPartList read = w.property("wordDescription").value<WordPartList>();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].name, QStringLiteral("p"));
        QCOMPARE(read[0].len, 2u);
        QCOMPARE(read[1].name, QStringLiteral("q"));
    }

    void oldStyleConnectionByQuint32Signature()
    {
        EditStructData w;
        w.setWordDescription(describe({{"low", 1}}));
        w.show();
        // Text signatures are matched by spelling, and quint32 is not treated as uint. The spy is
        // valid only while the signal is declared with quint32.
        QSignalSpy spy(&w, SIGNAL(valueChanged(quint32)));
        QVERIFY(spy.isValid());
        w.findChild<QCheckBox *>(QStringLiteral("low"))->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 1u);
    }

    void findPosOfAStrangerIsTheSharedNotFoundPart()
    {
        Probe w;
        w.setWordDescription(describe({{"a", 8}}));
        QObject stranger;
        // The result is a reference, and the addresses are compared below: both misses must yield
        // one shared object. The widget itself is a stranger too, since only the editors of parts
        // are found.
        const WordPart &p1 = w.findPos(&stranger);
        const WordPart &p2 = w.findPos(&w);
        QCOMPARE(&p1, &p2);
        QCOMPARE(p1.off, WordPart::unassigned);
        QCOMPARE(p1.len, 0u);
        QVERIFY(p1.name.isEmpty());
        // A not-found part changes nothing and reports nothing.
        QSignalSpy spy(&w, &EditStructData::valueChanged);
        w.setValue(0x55);
        w.partChanged(p1, 0xFF);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(w.value(), 0x55u);
    }

    void designerDescription()
    {
        // The tag argument carries no data; its type alone selects the overload that describes
        // this widget.
        QCOMPARE(QString::fromUtf8(designerIncludeFile(DesignerTag<EditStructData>())),
                 QStringLiteral("edit_struct_data.h"));
        const QString xml = QString::fromUtf8(designerDomXml(DesignerTag<EditStructData>()));
        QVERIFY(xml.startsWith("<widget class=\"EditStructData\" name=\"editStructData\">\n"));
        QVERIFY(xml.contains("<width>60</width>") && xml.contains("<height>100</height>"));
        QVERIFY(xml.contains("<string>Widget to edit structured word</string>"));
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEditStructData)
#include "test_editstructdata.moc"

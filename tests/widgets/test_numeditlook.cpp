// What the operator sees: every number editor at its size hint shows its whole
// text, and a panel of them is rendered to numedit_look.png (in the test's
// working folder) for a look by eye.

#include "BinWordEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QtTest>

namespace {

// Width a line edit gives its text: the style's contents rectangle less the
// line edit's own margin of 2 pixels on each side and room for the cursor.
int textRoom(QLineEdit *e)
{
    // QLineEdit fills such an option for itself in a protected method, so the same fields are set
    // here by hand. They have to match what the widget uses, or the style would return a different
    // contents rectangle.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // The size hint is used instead of the current size, so the editor need not be shown or laid
    // out.
    opt.rect = QRect(QPoint(0, 0), e->sizeHint());
    // An editor without a frame has no frame width to subtract.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    // A contents rectangle 60 pixels wide, for example, leaves 55 for the text.
    return r.width() - 2 * 2 - 1;
}

} // namespace

// The first test measures each editor alone and fails on text that is too wide. The second only
// has to produce a picture: it fails when rendering or saving fails, not when the result looks
// wrong.
class TestNumEditLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    // The short kind picks a branch in the test below. A new kind needs its own branch there,
    // otherwise it falls through to the last one and is run as the undefined case.
    void textFitsTheSizeHint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("int 0..99") << "int99";
        QTest::newRow("int -100..5") << "intneg";
        QTest::newRow("int 2e9") << "int2e9";
        QTest::newRow("bin 16") << "bin16";
        QTest::newRow("bin 32") << "bin32";
        QTest::newRow("hex 4") << "hex4";
        QTest::newRow("hex 32") << "hex32";
        QTest::newRow("scaled") << "scaled";
        QTest::newRow("undefined") << "undef";
    }

    void textFitsTheSizeHint()
    {
        QFETCH(QString, kind);
        // The pointer owns the editor whichever branch made it. Branches that need setters of the
        // derived class keep a typed pointer until the editor is ready and then hand it over.
        std::unique_ptr<QLineEdit> e;
        if (kind == "int99") {
            auto *i = new IntEdit;
            i->setValue(88);
            e.reset(i);
        } else if (kind == "intneg") {
            auto *i = new IntEdit;
            // The range is set before the value, so that -100 is already allowed when it arrives.
            // The branches with a large maximum follow the same order.
            i->setRange(-100, 5);
            i->setValue(-100);
            e.reset(i);
        } else if (kind == "int2e9") {
            auto *i = new IntEdit;
            i->setMaxValue(2000000000);
            i->setValue(1888888888);
            e.reset(i);
        } else if (kind == "bin16") {
            e.reset(new BinWordEdit(0xffffu, nullptr));
        } else if (kind == "bin32") {
            // With three arguments the word's width in bits comes first and the value second; the
            // 16-bit row passes the value alone.
            e.reset(new BinWordEdit(32u, 0xffffffffu, nullptr));
        } else if (kind == "hex4") {
            e.reset(new HexWordEdit(4u, 0xdu, nullptr));
        } else if (kind == "hex32") {
            e.reset(new HexWordEdit(32u, 0xdddddddd, nullptr));
        } else if (kind == "scaled") {
            auto *d = new DoubleByIntEdit;
            d->setMaxValue(2000000000);
            d->setFactor(0.25);
            d->setValue(1999999999);
            e.reset(d);
        } else {
            auto *i = new IntEdit;
            // Here the width must suit a text that is not a number, so the hint has to take the
            // undefined text into account.
            i->setUndefValueText(QStringLiteral("не определено"));
            i->setValueUndefined(true);
            e.reset(i);
        }
        // displayText() is what the editor really draws, so it is measured instead of the stored
        // text.
        const int needed = e->fontMetrics().horizontalAdvance(e->displayText());
        QVERIFY2(needed <= textRoom(e.get()), qPrintable(QStringLiteral("text %1 needs %2 px, room %3 px")
                                                             .arg(e->displayText())
                                                             .arg(needed)
                                                             .arg(textRoom(e.get()))));
    }

    void renderPanel()
    {
        QWidget panel;
        panel.setWindowTitle(QStringLiteral("Редакторы чисел"));
        auto *form = new QFormLayout(&panel);
        // Fields are kept at their size hints and not stretched to the form's width, so the
        // picture shows the same widths that the first test measures.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

        auto *intEdit = new IntEdit;
        intEdit->setRange(-100, 5);
        intEdit->setValue(-42);
        // Adding a row to the form makes the panel the parent of the editor, so the panel on the
        // stack deletes them all at the end.
        form->addRow(QStringLiteral("Целое −100..5:"), intEdit);

        auto *big = new IntEdit;
        big->setMaxValue(2000000000);
        big->setValue(1234567890);
        form->addRow(QStringLiteral("Число кадров:"), big);

        auto *undef = new IntEdit;
        undef->setUndefValueText(QStringLiteral("не определено"));
        undef->setValueUndefined(true);
        form->addRow(QStringLiteral("Не определено:"), undef);

        form->addRow(QStringLiteral("Двоичное, 16:"), new BinWordEdit(0xa5c3u, nullptr));
        form->addRow(QStringLiteral("Шестнадцатеричное, 16:"), new HexWordEdit(0xabcdu, nullptr));
        form->addRow(QStringLiteral("Шестнадцатеричное, 32:"), new HexWordEdit(32u, 0xdeadbeefu, nullptr));

        auto *gap = new DoubleByIntEdit;
        gap->setMaxValue(2000000000);
        gap->setFactor(0.25);
        gap->setValue(1001);
        form->addRow(QStringLiteral("Пауза, мкс:"), gap);

        auto *multiHex = new MultiBaseIntEdit(nullptr, MultiBaseIntEdit::B16);
        multiHex->setValue(0x1f0f);
        form->addRow(QStringLiteral("Маска (16):"), multiHex);

        // This row holds the same mask as the one above, so the picture shows one number in two
        // notations.
        auto *multiBin = new MultiBaseIntEdit(nullptr, MultiBaseIntEdit::B16);
        multiBin->setValue(0x1f0f);
        // The button is found by its label "2" and clicked as a user would. If no button has that
        // label, nothing fails here and the row simply keeps its first notation.
        for (QToolButton *b : multiBin->findChildren<QToolButton *>())
            if (b->text() == QLatin1String("2"))
                b->click();
        form->addRow(QStringLiteral("Маска (2):"), multiBin);

        panel.show();
        // The wait lets the window be laid out and shown before it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QPixmap shot = panel.grab();
        QVERIFY(!shot.isNull());
        // The name is relative and the same on each run, so a new picture replaces the last one.
        QVERIFY(shot.save(QStringLiteral("numedit_look.png")));

        // The editors keep their size hints in a form (fixed width by hint).
        QCOMPARE(intEdit->minimumSizeHint(), intEdit->sizeHint());
    }
};

QTEST_MAIN(TestNumEditLook)
#include "test_numeditlook.moc"

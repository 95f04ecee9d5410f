// A form holding all seventeen offered widgets with the properties their
// descriptions give (plus one width changed in the property editor), saved by
// Designer with the plug-in loaded, compiles through uic and sets the widgets
// up as it says.
#include <QtTest>

#include "ui_designer_plugin_form.h"

// Each test fills its own bare QWidget through setupUi and then inspects the result, so neither
// depends on the other having run. The first checks class, parent and placement, the second the
// values that setupUi passed to the setters. The ui object holds plain pointers to children owned
// by the form, so they are valid only while the form lives.
class TestDesignerPluginForm : public QObject
{
    Q_OBJECT

private slots:
    void formMakesEveryWidget();
    void formSetsDescriptionProperties();
};

void TestDesignerPluginForm::formMakesEveryWidget()
{
    QWidget form;
    Ui::DesignerPluginForm ui;
    ui.setupUi(&form);

    // The object names do not tell the class: hexWordEdit is an IntEdit and hexEditor_2 a
    // SelNumTable. Pair by the class in the form, not by the name.
    const QList<QPair<QWidget *, const QMetaObject *>> made = {
        {ui.hexEditor, &HexEditor::staticMetaObject},
        {ui.hexWordEdit, &IntEdit::staticMetaObject},
        {ui.hexWordEdit_2, &BinWordEdit::staticMetaObject},
        {ui.hexWordEdit_3, &HexWordEdit::staticMetaObject},
        {ui.cmdWordEdit, &CmdWordFieldsEdit::staticMetaObject},
        {ui.numEdit, &Num5BitEdit::staticMetaObject},
        {ui.selectNum, &Num5BitSelectPanel::staticMetaObject},
        {ui.rtSelectAddr, &RtSelectAddr::staticMetaObject},
        {ui.hexEditor_2, &SelNumTable::staticMetaObject},
        {ui.statWordEdit, &StatWordFieldsEdit::staticMetaObject},
        {ui.editStructData, &EditStructData::staticMetaObject},
        {ui.wgPwEdit, &WgPwEdit::staticMetaObject},
        {ui.codDataEdit, &CodDataEdit::staticMetaObject},
        {ui.multiBaseIntEdit, &MultiBaseIntEdit::staticMetaObject},
        {ui.multiBaseIntEdit_2, &MultiBaseIntEdit::staticMetaObject},
        {ui.doubleByIntEdit, &DoubleByIntEdit::staticMetaObject},
        {ui.SmartyLEdit16, &SmartyLineEdit16::staticMetaObject},
        {ui.SmartyLEdit32, &SmartyLineEdit32::staticMetaObject},
    };
    QSet<const QMetaObject *> classes;
    for (const auto &m : made) {
        // Comparing meta-objects demands the exact class; a base class or a subclass in its place
        // fails, which qobject_cast would let through.
        QCOMPARE(m.first->metaObject(), m.second);
        QCOMPARE(m.first->parentWidget(), &form);
        classes.insert(m.second);
    }
    // The list has 18 entries but MultiBaseIntEdit stands in it twice, so the set ends with 17.
    QCOMPARE(classes.size(), 17);
    QCOMPARE(ui.SmartyLEdit32->geometry(), QRect(330, 430, 80, 20));

    form.show();
    // The relative name puts the picture in the current working directory, and a directory that
    // cannot be written fails the test.
    QVERIFY(form.grab().save("designer_plugin_form.png"));
}

void TestDesignerPluginForm::formSetsDescriptionProperties()
{
    QWidget form;
    Ui::DesignerPluginForm ui;
    ui.setupUi(&form);

    QCOMPARE(ui.multiBaseIntEdit->weight(), MultiBaseIntEdit::B32);
    QCOMPARE(ui.multiBaseIntEdit_2->weight(), MultiBaseIntEdit::B16);
    // 0x12345 is 74565, above the 16-bit maximum of 65535. Clamping gives 0xFFFF, where cutting
    // off the high bits would give 0x2345.
    ui.multiBaseIntEdit_2->setValue(0x12345);
    QCOMPARE(ui.multiBaseIntEdit_2->value(), 0xFFFF); // clamped to the form's 16 bits
    QVERIFY(ui.numEdit->editable());
    QCOMPARE(ui.SmartyLEdit16->inputMask(), QString("HHHH;_"));
    QCOMPARE(ui.SmartyLEdit32->inputMask(), QString("HHHHHHHH;_"));
    QCOMPARE(ui.hexWordEdit_3->toolTip(), QStringLiteral("Шестнадцатиричный редактор"));
    QCOMPARE(ui.selectNum->whatsThis(), QString("numeric select panel"));
}

QTEST_MAIN(TestDesignerPluginForm)
#include "test_designer_plugin_form.moc"

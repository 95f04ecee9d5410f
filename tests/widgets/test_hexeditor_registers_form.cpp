// A form with HexEditor and both register fields, written as Designer writes
// it (including the properties an operator sets there), compiles through uic
// and sets up the widgets as the form says.
#include <QtTest>

#include "ui_hexeditor_registers_form.h"

class TestHexEditorRegistersForm : public QObject
{
    Q_OBJECT

private slots:
    void formSetsUpTheWidgets();
};

void TestHexEditorRegistersForm::formSetsUpTheWidgets()
{
    QWidget w;
    Ui::HexEditorRegistersForm ui;
    ui.setupUi(&w);

    QCOMPARE(ui.hexEditor->toolTip(), QString("Heximal Editor"));
    QVERIFY(ui.hexEditor->Readonly());
    QCOMPARE(ui.hexEditor->cursorColor(), QColor(0, 128, 0));
    QCOMPARE(ui.hexEditor->textColor(), QColor(128, 0, 0));

    QCOMPARE(ui.SmartyLEdit16->addr(), 31);
    QCOMPARE(ui.SmartyLEdit16->inputMask(), QString("HHHH;_"));
    QCOMPARE(ui.SmartyLEdit32->addr(), 12);
    QCOMPARE(ui.SmartyLEdit32->inputMask(), QString("HHHHHHHH;_"));
    QCOMPARE(ui.SmartyLEdit32->whatsThis(), QString("The smarty line edit widget  for pretty edit memory blocks."));
    QCOMPARE(w.windowTitle(), QStringLiteral("Регистры"));

    // The refresh path of the register viewer works on form-made fields.
    ui.SmartyLEdit16->set_value16(31, 0xBEEF);
    ui.SmartyLEdit32->set_value32(12, 0x1234);
    QCOMPARE(ui.SmartyLEdit16->text(), QString("BEEF"));
    QCOMPARE(ui.SmartyLEdit32->text(), QString("00001234"));

    w.resize(w.sizeHint());
    QVERIFY(w.grab().save("hexeditor_registers_form.png"));
}

QTEST_MAIN(TestHexEditorRegistersForm)
#include "test_hexeditor_registers_form.moc"

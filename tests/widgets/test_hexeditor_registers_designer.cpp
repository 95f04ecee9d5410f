// Designer descriptions of HexEditor and the register fields: well-formed
// XML with the object name, geometry and texts that new widgets get, and an
// include file that names a real header (case matters).
#include <QtTest>

#include <QDomDocument>
#include <QFileInfo>

#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "hexeditor.h"

namespace {

// Checks what three widget classes tell Qt Designer about themselves. A class name from the test
// row goes through pick() to describe<T>(), which bundles the texts with the meta-object.
// descriptions() then compares the bundle with the row, looks for the header in the source tree,
// and examines the XML first as raw text and then as a parsed document.
struct Description
{
    QString xml;
    QString include;
    // Points to the static meta-object of the class, so it is not owned here and stays valid for
    // the whole run.
    const QMetaObject *meta;
};

// T is used only through DesignerTag<T> and its static meta-object, so no widget is constructed to
// get a description.
template<class T>
Description describe()
{
    return {QString::fromUtf8(designerDomXml(DesignerTag<T>())),
            QString::fromUtf8(designerIncludeFile(DesignerTag<T>())), &T::staticMetaObject};
}

// Any name other than the first two yields the SmartyLineEdit32 description. A misspelled row is
// still caught, because descriptions() compares the meta-object's class name with the row.
Description pick(const QString &cls)
{
    if (cls == "HexEditor")
        return describe<HexEditor>();
    if (cls == "SmartyLineEdit16")
        return describe<SmartyLineEdit16>();
    return describe<SmartyLineEdit32>();
}

} // namespace

class TestHexEditorRegistersDesigner : public QObject
{
    Q_OBJECT

private slots:
    void descriptions_data();
    void descriptions();
};

// Values are streamed in column order and must match the column types. An empty inputMask means
// that the description must not contain that property at all.
void TestHexEditorRegistersDesigner::descriptions_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("inputMask");
    QTest::addColumn<QString>("whatsThis");

    QTest::newRow("HexEditor") << "HexEditor"
                               << "hexeditor.h"
                               << "hexEditor" << 100 << 100 << "Heximal Editor"
                               << ""
                               << "The hex editor widget allows edit heximal current time.";
    QTest::newRow("SmartyLineEdit16") << "SmartyLineEdit16"
                                      << "SmartyLineEdit16.h"
                                      << "SmartyLEdit16" << 40 << 20 << "line edit"
                                      << "HHHH;_"
                                      << "The smarty line edit widget  for pretty edit memory blocks.";
    QTest::newRow("SmartyLineEdit32") << "SmartyLineEdit32"
                                      << "SmartyLineEdit32.h"
                                      << "SmartyLEdit32" << 80 << 20 << "line edit"
                                      << "HHHHHHHH;_"
                                      << "The smarty line edit widget  for pretty edit memory blocks.";
}

void TestHexEditorRegistersDesigner::descriptions()
{
    QFETCH(QString, cls);
    QFETCH(QString, include);
    QFETCH(QString, objectName);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, toolTip);
    QFETCH(QString, inputMask);
    QFETCH(QString, whatsThis);

    const Description d = pick(cls);
    QCOMPARE(QString::fromLatin1(d.meta->className()), cls);
    QCOMPARE(d.include, include);
    // ZOR_TEST_SOURCE_DIR must hold the source root. When it is unset the path starts at
    // "/TARNEL", and the next check normally fails and prints that path.
    const QString header = qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + "/TARNEL/shared/gui/" + include;
    QVERIFY2(QFileInfo(header).isFile(), qPrintable(header));
    QVERIFY(QFileInfo(header).canonicalFilePath().endsWith("/" + include)); // exact case

    // Layout of the text: one element a line, one space per level, final line break.
    QVERIFY(d.xml.endsWith("</widget>\n"));
    // The space before ">" is expected for toolTip and whatsThis but not for geometry. Only the
    // raw text shows this, since parsing drops such spacing.
    QVERIFY(d.xml.contains(" <property name=\"toolTip\" >\n"));
    QVERIFY(d.xml.contains(" <property name=\"whatsThis\" >\n"));
    QVERIFY(d.xml.contains(" <property name=\"geometry\">\n"));
    // Three spaces follow from the nesting: widget 0, property 1, rect 2, x 3.
    QVERIFY(d.xml.contains("   <x>0</x>\n"));

    QDomDocument doc;
    QString err;
    QVERIFY2(doc.setContent(d.xml, &err), qPrintable(err));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QString("widget"));
    QCOMPARE(root.attribute("class"), cls);
    QCOMPARE(root.attribute("name"), objectName);

    // QMap sorts by key and keeps one entry per name, so the list is what records document order
    // and would reveal a repeated property.
    QStringList order;
    QMap<QString, QDomElement> props;
    for (QDomElement p = root.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        QCOMPARE(p.tagName(), QString("property"));
        order << p.attribute("name");
        props[p.attribute("name")] = p;
    }
    // A class with a mask must give geometry, toolTip, inputMask, whatsThis; HexEditor gives the
    // same without inputMask.
    QStringList expectedOrder{"geometry", "toolTip"};
    if (!inputMask.isEmpty())
        expectedOrder << "inputMask";
    expectedOrder << "whatsThis";
    QCOMPARE(order, expectedOrder);

    // A missing element reads as empty text and converts to 0, so an absent width or height fails
    // against the row's nonzero number.
    const QDomElement rect = props["geometry"].firstChildElement("rect");
    QCOMPARE(rect.firstChildElement("x").text().toInt(), 0);
    QCOMPARE(rect.firstChildElement("y").text().toInt(), 0);
    QCOMPARE(rect.firstChildElement("width").text().toInt(), width);
    QCOMPARE(rect.firstChildElement("height").text().toInt(), height);
    QCOMPARE(props["toolTip"].firstChildElement("string").text(), toolTip);
    QCOMPARE(props["whatsThis"].firstChildElement("string").text(), whatsThis);
    if (!inputMask.isEmpty())
        QCOMPARE(props["inputMask"].firstChildElement("string").text(), inputMask);

    // Every property the description sets exists on the widget, so forms
    // saved by Designer compile and load.
    for (const QString &name : order)
        QVERIFY2(d.meta->indexOfProperty(name.toLatin1().constData()) >= 0, qPrintable(name));
}

QTEST_MAIN(TestHexEditorRegistersDesigner)
#include "test_hexeditor_registers_designer.moc"

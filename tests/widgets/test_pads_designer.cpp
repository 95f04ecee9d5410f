// The form-designer descriptions of the pads, tables, word field editors and
// the address filter panel: well-formed XML with the default object name,
// size and help texts, and the header the generated form code includes.
#include "CmdWordFieldsEdit.h"
#include "NumSelect.h"
#include "Num5BitEdit.h"
#include "StatWordFieldsEdit.h"
#include "rt_select_addr.h"
#include "selnumtable.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Each widget's designer description is parsed into a small record and compared with literal
// values from the test table. parse() reports XML errors separately, and they are checked before
// any field. The raw text is then searched for spacing and for the order of properties, neither of
// which the record keeps. A last test pins the header names that cannot be derived from the class
// name.
struct Description
{
    QString widgetClass, objectName;
    // The size starts at -1, so a description without a width or height cannot pass for one that
    // states 0.
    int width = -1, height = -1;
    QMap<QString, QString> properties; // name -> text of its only value
};

// Walks the XML once and files each string or bool value under the property opened last. The error
// text is written only on failure, so the caller must pass in an empty string.
Description parse(const char *xml, QString *error)
{
    Description d;
    QXmlStreamReader r(QString::fromUtf8(xml));
    QString property;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString n = r.name().toString();
            if (n == QLatin1String("widget")) {
                d.widgetClass = r.attributes().value(QLatin1String("class")).toString();
                d.objectName = r.attributes().value(QLatin1String("name")).toString();
            } else if (n == QLatin1String("property")) {
                property = r.attributes().value(QLatin1String("name")).toString();
            } else if (n == QLatin1String("width")) {
                // toInt() gives 0 for text that is not a number, which differs from every size
                // expected in the table.
                d.width = r.readElementText().toInt();
            } else if (n == QLatin1String("height")) {
                d.height = r.readElementText().toInt();
            } else if (n == QLatin1String("string") || n == QLatin1String("bool")) {
                d.properties[property] = r.readElementText();
            }
        }
    }
    if (r.hasError())
        *error = r.errorString();
    return d;
}

} // namespace

class TestPadsDesigner : public QObject
{
    Q_OBJECT
private slots:
    // The XML and the include name come from the functions under test; the columns after them are
    // written out by hand. Values must follow the column order and types, so sizes are plain
    // integers here.
    void descriptions_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("include");
        QTest::addColumn<QString>("widgetClass");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("whatsThis");
        QTest::newRow("CmdWordFieldsEdit")
            << QByteArray(designerDomXml(DesignerTag<CmdWordFieldsEdit>()))
            << QByteArray(designerIncludeFile(DesignerTag<CmdWordFieldsEdit>())) << "CmdWordFieldsEdit"
            << "cmdWordEdit" << 211 << 182 << "command word fields editor"
            << "Widget to edit command word fields";
        QTest::newRow("Num5BitEdit") << QByteArray(designerDomXml(DesignerTag<Num5BitEdit>()))
                                     << QByteArray(designerIncludeFile(DesignerTag<Num5BitEdit>())) << "Num5BitEdit"
                                     << "numEdit" << 28 << 21 << "5-bit number editor"
                                     << "5-bit number editor";
        QTest::newRow("Num5BitSelectPanel")
            << QByteArray(designerDomXml(DesignerTag<Num5BitSelectPanel>()))
            << QByteArray(designerIncludeFile(DesignerTag<Num5BitSelectPanel>())) << "Num5BitSelectPanel"
            << "selectNum" << 112 << 126 << "Widget to select in numbers"
            << "numeric select panel";
        // Help texts are compared character by character, so the spelling in a row has to follow
        // the description exactly.
        QTest::newRow("RtSelectAddr") << QByteArray(designerDomXml(DesignerTag<RtSelectAddr>()))
                                      << QByteArray(designerIncludeFile(DesignerTag<RtSelectAddr>())) << "RtSelectAddr"
                                      << "rtSelectAddr" << 100 << 100 << "Remote Terminal Adreess Widget"
                                      << "Widget to select RT Adress and subadresses";
        QTest::newRow("SelNumTable") << QByteArray(designerDomXml(DesignerTag<SelNumTable>()))
                                     << QByteArray(designerIncludeFile(DesignerTag<SelNumTable>())) << "SelNumTable"
                                     << "hexEditor" << 100 << 100 << "Select Number Table"
                                     << "Number choose table.";
        QTest::newRow("StatWordFieldsEdit")
            << QByteArray(designerDomXml(DesignerTag<StatWordFieldsEdit>()))
            << QByteArray(designerIncludeFile(DesignerTag<StatWordFieldsEdit>())) << "StatWordFieldsEdit"
            << "statWordEdit" << 208 << 217 << "status word fields editor"
            << "Widget to edit status word fields";
    }
    void descriptions()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, include);
        QFETCH(QString, widgetClass);
        QFETCH(QString, objectName);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, toolTip);
        QFETCH(QString, whatsThis);
        QString error;
        const Description d = parse(xml.constData(), &error);
        // Checked first, because after a broken parse the record is only partly filled and the
        // later mismatches would hide the cause.
        QCOMPARE(error, QString());
        QCOMPARE(d.widgetClass, widgetClass);
        QCOMPARE(d.objectName, objectName);
        QCOMPARE(d.width, width);
        QCOMPARE(d.height, height);
        QCOMPARE(d.properties.value(QStringLiteral("toolTip")), toolTip);
        QCOMPARE(d.properties.value(QStringLiteral("whatsThis")), whatsThis);
        // Num5BitEdit alone has this property. For the other widgets the lookup finds no entry and
        // returns an empty string, so an unexpected "true" would fail.
        QCOMPARE(d.properties.value(QStringLiteral("editable")),
                 widgetClass == QLatin1String("Num5BitEdit") ? QStringLiteral("true") : QString());
        // The text must end with a line break directly after the closing tag.
        QVERIFY(xml.endsWith("</widget>\n"));
        // These searches fix the exact spacing, which differs between the properties: a space
        // stands before the closing bracket for the help texts and none for geometry.
        QVERIFY(xml.contains(" <property name=\"toolTip\" >\n"));
        QVERIFY(xml.contains(" <property name=\"whatsThis\" >\n"));
        QVERIFY(xml.contains(" <property name=\"geometry\">\n"));
        // The header named must be the one that declares the class.
        QVERIFY(QFile::exists(qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + QStringLiteral("/TARNEL/shared/gui/")
                              + QString::fromLatin1(include)));
        // Row order inside the description: geometry, toolTip, extra, whatsThis.
        QVERIFY(xml.indexOf("geometry") < xml.indexOf("toolTip"));
        // indexOf() returns the first match, or -1 when there is none. The searches above have
        // already proved that the three common names occur, so -1 cannot slip through as the
        // smaller position.
        QVERIFY(xml.indexOf("toolTip") < xml.indexOf("whatsThis"));
        if (widgetClass == QLatin1String("Num5BitEdit")) {
            // This also fails when "editable" is missing, since -1 is never greater than the
            // position of toolTip.
            QVERIFY(xml.indexOf("toolTip") < xml.indexOf("editable"));
            QVERIFY(xml.indexOf("editable") < xml.indexOf("whatsThis"));
        }
    }

    // In the table the include name is taken from the function itself and descriptions() only
    // checks that such a file exists. Another existing header would pass there, so the three names
    // that differ from their class names are compared literally here, such as NumSelect.h for
    // Num5BitSelectPanel.
    void includeFileNames()
    {
        QCOMPARE(QByteArray(designerIncludeFile(DesignerTag<Num5BitSelectPanel>())), QByteArray("NumSelect.h"));
        QCOMPARE(QByteArray(designerIncludeFile(DesignerTag<RtSelectAddr>())), QByteArray("rt_select_addr.h"));
        QCOMPARE(QByteArray(designerIncludeFile(DesignerTag<SelNumTable>())), QByteArray("selnumtable.h"));
    }
};

QTEST_MAIN(TestPadsDesigner)
#include "test_pads_designer.moc"

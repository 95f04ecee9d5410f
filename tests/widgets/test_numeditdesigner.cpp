// The form-designer descriptions of the number editors: object name, size,
// texts and include file that the designer and generated form code rely on.

#include "BinWordEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The checks turn each editor's designer XML into a plain record and compare it with literal
// expectations. addRow() collects the class name, XML and include file for one editor type,
// descriptions() runs parse() on the XML and compares the fields. Some checks then search the raw
// text, because spacing inside tags is lost once the XML is parsed.
struct Description
{
    QString className;
    QString objectName;
    QMap<QString, QString> properties; // property name -> text of its leaf
    QString width;
    QString height;
    QStringList propertyOrder;
};

// Reads the XML as a stream and remembers the name of the last property opened. A string, bool or
// enum leaf is stored under that name, so the property element must come before its value.
Description parse(const char *xml)
{
    Description d;
    QXmlStreamReader r(QString::fromUtf8(xml));
    QString property;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("widget")) {
                d.className = r.attributes().value("class").toString();
                d.objectName = r.attributes().value("name").toString();
            } else if (r.name() == QLatin1String("property")) {
                property = r.attributes().value("name").toString();
                d.propertyOrder << property;
            } else if (r.name() == QLatin1String("width")) {
                d.width = r.readElementText();
            } else if (r.name() == QLatin1String("height")) {
                d.height = r.readElementText();
            } else if (r.name() == QLatin1String("string") || r.name() == QLatin1String("bool")
                       || r.name() == QLatin1String("enum")) {
                d.properties[property] = r.readElementText();
            }
        }
    }
    // A parse error replaces the class name, so the first comparison in descriptions() fails and
    // prints the reason.
    if (r.hasError())
        d.className = QStringLiteral("XML error: ") + r.errorString();
    return d;
}

// The type alone selects the overloads through DesignerTag<T>. The tip is read as UTF-8 because
// one row is Cyrillic, while whatsThis is read as Latin-1 and must stay within it.
template<class T>
void addRow(const char *row, const char *objectName, const char *tip, const char *whatsThis)
{
    // The values are streamed in the order in which descriptions_data() declares its columns; the
    // two must be changed together.
    QTest::newRow(row) << QString::fromLatin1(T::staticMetaObject.className())
                       << QString::fromUtf8(designerDomXml(DesignerTag<T>()))
                       << QString::fromUtf8(designerIncludeFile(DesignerTag<T>())) << QString::fromLatin1(objectName)
                       << QString::fromUtf8(tip) << QString::fromLatin1(whatsThis);
}

} // namespace

class TestNumEditDesigner : public QObject
{
    Q_OBJECT

private slots:
    void descriptions_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("whatsThis");

        addRow<IntEdit>("IntEdit", "hexWordEdit", "hex word editor", "Widget to edit hex word");
        addRow<BinWordEdit>("BinWordEdit", "hexWordEdit", "binary word editor", "Widget to edit binary word");
        addRow<HexWordEdit>("HexWordEdit", "hexWordEdit", "Шестнадцатиричный редактор", "Widget to edit hex word");
        addRow<MultiBaseIntEdit>("MultiBaseIntEdit", "multiBaseIntEdit", "multi base integer editor",
                                 "Widget to edit hex word");
        addRow<DoubleByIntEdit>("DoubleByIntEdit", "doubleByIntEdit", "hex word editor", "Widget to edit hex word");
    }

    void descriptions()
    {
        QFETCH(QString, className);
        QFETCH(QString, xml);
        QFETCH(QString, include);
        QFETCH(QString, objectName);
        QFETCH(QString, toolTip);
        QFETCH(QString, whatsThis);

        // The temporary byte array lives until the end of this statement, which is long enough
        // because parse() copies everything into its own strings.
        const Description d = parse(xml.toUtf8().constData());
        QCOMPARE(d.className, className);
        // The include file must be the class name plus ".h", for example IntEdit and IntEdit.h.
        QCOMPARE(include, className + QStringLiteral(".h"));
        QCOMPARE(d.objectName, objectName);
        QCOMPARE(d.width, QStringLiteral("72"));
        QCOMPARE(d.height, QStringLiteral("16"));
        QCOMPARE(d.properties.value("toolTip"), toolTip);
        QCOMPARE(d.properties.value("whatsThis"), whatsThis);
        QVERIFY(xml.endsWith(QStringLiteral("</widget>\n")));

        // The order of properties is part of the check. MultiBaseIntEdit puts one more in front,
        // giving weight, geometry, toolTip, whatsThis.
        QStringList order{"geometry", "toolTip", "whatsThis"};
        if (className == QLatin1String("MultiBaseIntEdit")) {
            // The width goes through the widget's real property, so code
            // that uic generates from a saved form compiles.
            order.prepend("weight");
            QCOMPARE(d.properties.value("weight"), QStringLiteral("MultiBaseIntEdit::B32"));
            // indexOfProperty() returns -1 for an unknown name, so this fails if the property is
            // renamed in the class but not in the XML.
            QVERIFY(MultiBaseIntEdit::staticMetaObject.indexOfProperty("weight") >= 0);
            QVERIFY(xml.contains(
                QStringLiteral("\n<property name=\"weight\">\n <enum>MultiBaseIntEdit::B32</enum>\n</property>\n")));
        }
        QCOMPARE(d.propertyOrder, order);
        // The space before the closing bracket is expected for toolTip and whatsThis but not for
        // geometry. An XML reader treats both forms alike, so only a text search can notice a
        // change.
        QVERIFY(xml.contains(QStringLiteral(" <property name=\"toolTip\" >\n")));
        QVERIFY(xml.contains(QStringLiteral(" <property name=\"whatsThis\" >\n")));
        QVERIFY(xml.contains(QStringLiteral(" <property name=\"geometry\">\n")));
    }
};

QTEST_MAIN(TestNumEditDesigner)
#include "test_numeditdesigner.moc"

// The widget library loaded the way Designer loads it: by file name through
// QPluginLoader.  Its root object is the one collection of seventeen widget
// interfaces, in widget-box order, whose descriptions Designer can apply and
// whose widgets are the library's own classes.
#include <QtTest>

#include <QDomDocument>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include "BinWordEdit.h"
#include "CmdWordFieldsEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "Num5BitEdit.h"
#include "NumSelect.h"
#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "StatWordFieldsEdit.h"
#include "cod_data_edit.h"
#include "edit_struct_data.h"
#include "hexeditor.h"
#include "rt_select_addr.h"
#include "selnumtable.h"
#include "wg_pw_edit.h"

#ifndef QVO_PLUGIN_FILE
#error "QVO_PLUGIN_FILE must name the built library"
#endif

Q_DECLARE_METATYPE(const QMetaObject *)

namespace {

// The group is the heading under which Designer lists the widgets; every interface has to return
// the same one.
const char kGroup[] = "QVO Display Widgets";
// Interface identifiers are compared as plain strings, so they must match Qt's own spelling
// exactly. This one has an extra "Qt." part that the widget identifier below does not have.
const char kCollectionIid[] = "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface";
const char kWidgetIid[] = "org.qt-project.QDesignerCustomWidgetInterface";

// What one widget is expected to report. meta supplies the class name, the list of properties and
// the identity of the created object; the rest is compared with the include file and the XML
// description. The object names are not unique: three rows use hexWordEdit, so a row is identified
// by its class.
struct Row
{
    const QMetaObject *meta;
    const char *include;
    const char *objectName;
    int width;
    int height;
    const char *toolTip;
    const char *whatsThis;
};

// The widget box as an operator sees it, top to bottom.
const Row kRows[] = {
    {&HexEditor::staticMetaObject, "hexeditor.h", "hexEditor", 100, 100, "Heximal Editor",
     "The hex editor widget allows edit heximal current time."},
    {&IntEdit::staticMetaObject, "IntEdit.h", "hexWordEdit", 72, 16, "hex word editor", "Widget to edit hex word"},
    {&BinWordEdit::staticMetaObject, "BinWordEdit.h", "hexWordEdit", 72, 16, "binary word editor",
     "Widget to edit binary word"},
    {&HexWordEdit::staticMetaObject, "HexWordEdit.h", "hexWordEdit", 72, 16, "Шестнадцатиричный редактор",
     "Widget to edit hex word"},
    {&CmdWordFieldsEdit::staticMetaObject, "CmdWordFieldsEdit.h", "cmdWordEdit", 211, 182, "command word fields editor",
     "Widget to edit command word fields"},
    {&Num5BitEdit::staticMetaObject, "Num5BitEdit.h", "numEdit", 28, 21, "5-bit number editor", "5-bit number editor"},
    {&Num5BitSelectPanel::staticMetaObject, "NumSelect.h", "selectNum", 112, 126, "Widget to select in numbers",
     "numeric select panel"},
    {&RtSelectAddr::staticMetaObject, "rt_select_addr.h", "rtSelectAddr", 100, 100, "Remote Terminal Adreess Widget",
     "Widget to select RT Adress and subadresses"},
    {&SelNumTable::staticMetaObject, "selnumtable.h", "hexEditor", 100, 100, "Select Number Table",
     "Number choose table."},
    {&StatWordFieldsEdit::staticMetaObject, "StatWordFieldsEdit.h", "statWordEdit", 208, 217,
     "status word fields editor", "Widget to edit status word fields"},
    {&EditStructData::staticMetaObject, "edit_struct_data.h", "editStructData", 60, 100,
     "Widget to edit structured word", "Widget to edit structured word"},
    {&WgPwEdit::staticMetaObject, "wg_pw_edit.h", "wgPwEdit", 100, 100, "Editor for wg_pw",
     "Widget to edit structured word"},
    {&CodDataEdit::staticMetaObject, "cod_data_edit.h", "codDataEdit", 100, 100, "Editor for cod_data",
     "Widget to edit structured word"},
    {&MultiBaseIntEdit::staticMetaObject, "MultiBaseIntEdit.h", "multiBaseIntEdit", 72, 16, "multi base integer editor",
     "Widget to edit hex word"},
    {&DoubleByIntEdit::staticMetaObject, "DoubleByIntEdit.h", "doubleByIntEdit", 72, 16, "hex word editor",
     "Widget to edit hex word"},
    {&SmartyLineEdit16::staticMetaObject, "SmartyLineEdit16.h", "SmartyLEdit16", 40, 20, "line edit",
     "The smarty line edit widget  for pretty edit memory blocks."},
    {&SmartyLineEdit32::staticMetaObject, "SmartyLineEdit32.h", "SmartyLEdit32", 80, 20, "line edit",
     "The smarty line edit widget  for pretty edit memory blocks."},
};
// Taken from the array, so a row added to the table raises the expected number of widgets as well.
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);

// The path is fixed at build time. The macro has to expand to a string literal, because
// QStringLiteral accepts nothing else.
QString pluginFile()
{
    return QStringLiteral(QVO_PLUGIN_FILE);
}

// Loads the library if necessary and returns its root object as the collection interface, or null
// when loading or the cast fails. Callers check the result before using it.
QDesignerCustomWidgetCollectionInterface *collection()
{
    // The loader may go out of scope here: its destructor does not unload the library, so the
    // returned pointer stays valid.
    QPluginLoader loader(pluginFile());
    return qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader.instance());
}

// Finds an interface by class name and not by position, for tests that deal with one particular
// widget. Returns null when the collection is missing or has no such name; the collection keeps
// ownership.
QDesignerCustomWidgetInterface *widgetInterface(const QString &className)
{
    QDesignerCustomWidgetCollectionInterface *c = collection();
    if (!c)
        return nullptr;
    for (QDesignerCustomWidgetInterface *w : c->customWidgets()) {
        if (w->name() == className)
            return w;
    }
    return nullptr;
}

} // namespace

// All tests work on the same root object, since the library keeps one for the process. The order
// of the slots therefore matters: initializeOnce expects interfaces that are not yet initialized,
// and no test before it calls initialize().
class TestDesignerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void metadataNamesTheCollection();
    void oneCollectionPerProcess();
    void collectionAnswersItsNames();
    void widgetsInBoxOrder();
    void widgets_data();
    void widgets();
    void initializeOnce();
    void specialDescriptions_data();
    void specialDescriptions();
    void createdMultiBaseEditIs32BitsWide();
};

// Reads the metadata embedded in the library. QPluginLoader can do this without creating the root
// object, which is how a host decides whether a library is of interest.
void TestDesignerPlugin::metadataNamesTheCollection()
{
    // A relative name would be searched for in the plug-in paths, and another copy of the library
    // could be tested by mistake.
    QVERIFY2(QFileInfo(pluginFile()).isAbsolute(), qPrintable(pluginFile()));
    QPluginLoader loader(pluginFile());
    const QJsonObject meta = loader.metaData();
    QVERIFY2(!meta.isEmpty(), qPrintable(loader.errorString()));
    QCOMPARE(meta.value("IID").toString(), QString(kCollectionIid));
    QCOMPARE(meta.value("className").toString(), QString("QVOCustomWidgets"));
    // The library declares no JSON data of its own, so this part is present but empty.
    QVERIFY(meta.value("MetaData").toObject().isEmpty());
}

// However the library is reached, through a second loader or through its exported functions, the
// same root object must come back. Two collections would give two sets of widget interfaces.
void TestDesignerPlugin::oneCollectionPerProcess()
{
    QPluginLoader first(pluginFile());
    QObject *a = first.instance();
    QVERIFY2(a, qPrintable(first.errorString()));
    QPluginLoader second(pluginFile());
    // instance() creates the object on the first request and hands out the existing one
    // afterwards.
    QCOMPARE(second.instance(), a);

    // The standard entry points themselves: metadata query and instance.
    QLibrary lib(pluginFile());
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    QVERIFY(lib.resolve("qt_plugin_query_metadata"));
    using InstanceFn = QObject *(*)();
    // resolve returns an untyped function pointer, so it is cast to the signature of the instance
    // entry point: no arguments, returning QObject *.
    auto instance = reinterpret_cast<InstanceFn>(lib.resolve("qt_plugin_instance"));
    QVERIFY(instance);
    QCOMPARE(instance(), a);
    QCOMPARE(instance(), a);
}

// A qobject_cast to an interface ends in qt_metacast with the identifier string, so an object that
// does not answer it cannot be used by Designer.
void TestDesignerPlugin::collectionAnswersItsNames()
{
    QPluginLoader loader(pluginFile());
    QObject *root = loader.instance();
    QVERIFY(root);
    QCOMPARE(QString(root->metaObject()->className()), QString("QVOCustomWidgets"));
    // Three names for one object: its class, the C++ name of the interface and the interface
    // identifier.
    for (const char *name : {"QVOCustomWidgets", "QDesignerCustomWidgetCollectionInterface", kCollectionIid})
        QVERIFY2(root->qt_metacast(name), name);
    // The root object is only the collection. The single widgets are separate objects and answer
    // this identifier themselves.
    QVERIFY(!root->qt_metacast(kWidgetIid));
}

// The order of the list is the order in the widget box. The names are collected and compared as a
// whole, so a failure shows a swapped or missing widget in one comparison.
void TestDesignerPlugin::widgetsInBoxOrder()
{
    QDesignerCustomWidgetCollectionInterface *c = collection();
    QVERIFY(c);
    const QList<QDesignerCustomWidgetInterface *> list = c->customWidgets();
    // Checked first, because the loop over the children below uses list.at() with every index up
    // to kRowCount.
    QCOMPARE(list.size(), kRowCount);
    QCOMPARE(c->customWidgets(), list); // a copy of the same list every time
    QStringList names;
    for (QDesignerCustomWidgetInterface *w : list) {
        names << w->name();
        QCOMPARE(w->group(), QString(kGroup));
    }
    QStringList expected;
    for (const Row &r : kRows)
        expected << QString::fromLatin1(r.meta->className());
    QCOMPARE(names, expected);

    // The plug-in objects are the collection's children, in the same order.
    QPluginLoader loader(pluginFile());
    // widgets() takes an interface from the list and a plug-in object from the children by the
    // same index. This comparison is what makes that pairing valid.
    const QObjectList children = loader.instance()->children();
    QCOMPARE(children.size(), kRowCount);
    // The cast is needed before comparing: the list holds interface pointers, and an object's
    // interface part need not have the same address as its QObject part.
    for (int i = 0; i < kRowCount; ++i)
        QCOMPARE(qobject_cast<QDesignerCustomWidgetInterface *>(children.at(i)), list.at(i));
}

// Only the index is passed, as it gives access to the whole row. The tag is the class name, so a
// single widget can be selected on the command line, as in widgets:HexEditor.
void TestDesignerPlugin::widgets_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < kRowCount; ++i)
        QTest::newRow(kRows[i].meta->className()) << i;
}

// Checks one widget from its interface to the created object: names, empty interface texts,
// include file, XML description and finally the class that createWidget returns.
void TestDesignerPlugin::widgets()
{
    QFETCH(int, index);
    const Row &row = kRows[index];
    const QString cls = QString::fromLatin1(row.meta->className());
    QDesignerCustomWidgetCollectionInterface *c = collection();
    QVERIFY(c);
    // value() returns null for an index past the end where at() would abort, so a list that is too
    // short fails in the check below.
    QDesignerCustomWidgetInterface *w = c->customWidgets().value(index);
    QVERIFY(w);

    // The plug-in object answers its own name, its template base and the interface.
    QPluginLoader loader(pluginFile());
    QObject *plugin = loader.instance()->children().value(index);
    QVERIFY(plugin);
    // The plug-in class is named after its widget, for example HexEditorPlugin.
    QCOMPARE(QString(plugin->metaObject()->className()), cls + "Plugin");
    // The template base is compared in the spelling known to the meta-object system, for example
    // QvoDesignerCustomWidgetInterface<HexEditor>. Its template argument must be the widget class
    // of the same row.
    const QByteArray base = "QvoDesignerCustomWidgetInterface<" + cls.toLatin1() + ">";
    QVERIFY2(plugin->qt_metacast(base.constData()), base.constData());
    QVERIFY(plugin->qt_metacast(kWidgetIid));
    // The counterpart of the check on the root object: a single widget must not pass for a
    // collection.
    QVERIFY(!plugin->qt_metacast(kCollectionIid));

    QCOMPARE(w->name(), cls);
    QCOMPARE(w->group(), QString(kGroup));
    // The interface's own tool tip and help text are empty. The texts in the table belong to the
    // created widget and are set by the properties in domXml(), checked further down.
    QCOMPARE(w->toolTip(), QString());
    QCOMPARE(w->whatsThis(), QString());
    QVERIFY(w->icon().isNull());
    QVERIFY(!w->isContainer());
    QCOMPARE(w->codeTemplate(), QString());

    // The include file names a header of the library, with the exact case.
    QCOMPARE(w->includeFile(), QString(row.include));
    // The source directory comes from the environment, so the test run has to set
    // ZOR_TEST_SOURCE_DIR; without it the path is wrong and the next check fails, printing the
    // path.
    const QString header = qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + "/TARNEL/shared/gui/" + row.include;
    QVERIFY2(QFileInfo(header).isFile(), qPrintable(header));
    // Compares the resolved path too, so a link that leads to a header with another name does not
    // pass.
    QVERIFY(QFileInfo(header).canonicalFilePath().endsWith(QString("/") + row.include));

    // The description: class, default object name, size, texts.
    const QString xml = w->domXml();
    QVERIFY(xml.endsWith("</widget>\n"));
    QDomDocument doc;
    QString err;
    // setContent also proves that the description is well-formed XML; err holds the parser's
    // message for the report.
    QVERIFY2(doc.setContent(xml, &err), qPrintable(err));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QString("widget"));
    QCOMPARE(root.attribute("class"), cls);
    QCOMPARE(root.attribute("name"), QString(row.objectName));
    // Properties are collected by name so that their order does not matter here. The exact order
    // is checked for selected widgets in specialDescriptions.
    QMap<QString, QDomElement> props;
    for (QDomElement p = root.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        QCOMPARE(p.tagName(), QString("property"));
        props[p.attribute("name")] = p;
        // Designer applies and uic writes every property it is given, so
        // each must be a real property of the widget.
        QVERIFY2(row.meta->indexOfProperty(p.attribute("name").toLatin1().constData()) >= 0,
                 qPrintable(p.attribute("name")));
    }
    // A missing property gives a null element here, whose text is empty. The comparisons below
    // then fail normally and nothing is dereferenced.
    const QDomElement rect = props["geometry"].firstChildElement("rect");
    QCOMPARE(rect.firstChildElement("x").text(), QString("0"));
    QCOMPARE(rect.firstChildElement("y").text(), QString("0"));
    QCOMPARE(rect.firstChildElement("width").text().toInt(), row.width);
    QCOMPARE(rect.firstChildElement("height").text().toInt(), row.height);
    // The expected texts are stored as UTF-8 because one of the tool tips is Cyrillic.
    QCOMPARE(props["toolTip"].firstChildElement("string").text(), QString::fromUtf8(row.toolTip));
    QCOMPARE(props["whatsThis"].firstChildElement("string").text(), QString::fromUtf8(row.whatsThis));

    // createWidget makes the library's own class, top-level without a parent.
    QScopedPointer<QWidget> top(w->createWidget(nullptr));
    QVERIFY(top);
    // Comparing the meta-object pointers demands exactly this class. A subclass would fail, and so
    // would a second copy of the class compiled into the plug-in with a meta-object of its own.
    QCOMPARE(top->metaObject(), row.meta);
    QVERIFY(!top->parentWidget());
    QVERIFY(top->isWindow());
    QWidget form;
    // form owns this one and deletes it at the end of the test, so it must not be deleted here.
    QWidget *child = w->createWidget(&form);
    QCOMPARE(child->metaObject(), row.meta);
    QCOMPARE(child->parentWidget(), &form);
}

// The flag must be false before the first call and stay true after a repeated one. A null form
// editor is passed, so initialize() must manage without it.
void TestDesignerPlugin::initializeOnce()
{
    QDesignerCustomWidgetCollectionInterface *c = collection();
    QVERIFY(c);
    for (QDesignerCustomWidgetInterface *w : c->customWidgets()) {
        // Holds only while nothing else in this process has initialized the shared interfaces,
        // which is why the test cannot be repeated on the same loaded library.
        QVERIFY2(!w->isInitialized(), qPrintable(w->name()));
        w->initialize(nullptr);
        QVERIFY(w->isInitialized());
        w->initialize(nullptr);
        QVERIFY(w->isInitialized());
    }
}

// Complete descriptions, compared character by character. widgets() reads only the parsed geometry
// and texts; these rows also fix the spacing, the order of the properties and the additional ones
// that only some widgets have.
void TestDesignerPlugin::specialDescriptions_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("xml");

    // The common form without extra properties. The space before the closing bracket in the
    // toolTip and whatsThis tags belongs to the expected text, while the geometry tag has none.
    QTest::newRow("plain shape") << "HexEditor"
                                 << "<widget class=\"HexEditor\" name=\"hexEditor\">\n"
                                    " <property name=\"geometry\">\n"
                                    "  <rect>\n"
                                    "   <x>0</x>\n"
                                    "   <y>0</y>\n"
                                    "   <width>100</width>\n"
                                    "   <height>100</height>\n"
                                    "  </rect>\n"
                                    " </property>\n"
                                    " <property name=\"toolTip\" >\n"
                                    "  <string>Heximal Editor</string>\n"
                                    " </property>\n"
                                    " <property name=\"whatsThis\" >\n"
                                    "  <string>The hex editor widget allows edit heximal current time.</string>\n"
                                    " </property>\n"
                                    "</widget>\n";
    // The same form with text outside ASCII, which must come through domXml() without being
    // damaged or escaped.
    QTest::newRow("Cyrillic tool tip") << "HexWordEdit"
                                       << QString::fromUtf8("<widget class=\"HexWordEdit\" name=\"hexWordEdit\">\n"
                                                            " <property name=\"geometry\">\n"
                                                            "  <rect>\n"
                                                            "   <x>0</x>\n"
                                                            "   <y>0</y>\n"
                                                            "   <width>72</width>\n"
                                                            "   <height>16</height>\n"
                                                            "  </rect>\n"
                                                            " </property>\n"
                                                            " <property name=\"toolTip\" >\n"
                                                            "  <string>Шестнадцатиричный редактор</string>\n"
                                                            " </property>\n"
                                                            " <property name=\"whatsThis\" >\n"
                                                            "  <string>Widget to edit hex word</string>\n"
                                                            " </property>\n"
                                                            "</widget>\n");
    // Here an extra property stands between the tool tip and the help text, so it is part of the
    // expected order.
    QTest::newRow("editable") << "Num5BitEdit"
                              << "<widget class=\"Num5BitEdit\" name=\"numEdit\">\n"
                                 " <property name=\"geometry\">\n"
                                 "  <rect>\n"
                                 "   <x>0</x>\n"
                                 "   <y>0</y>\n"
                                 "   <width>28</width>\n"
                                 "   <height>21</height>\n"
                                 "  </rect>\n"
                                 " </property>\n"
                                 " <property name=\"toolTip\" >\n"
                                 "  <string>5-bit number editor</string>\n"
                                 " </property>\n"
                                 " <property name=\"editable\">\n"
                                 "  <bool>true</bool>\n"
                                 " </property>\n"
                                 " <property name=\"whatsThis\" >\n"
                                 "  <string>5-bit number editor</string>\n"
                                 " </property>\n"
                                 "</widget>\n";
    // The width is set through the widget's real property "weight", so that
    // code generated from a saved form compiles.
    QTest::newRow("weight") << "MultiBaseIntEdit"
                            << "<widget class=\"MultiBaseIntEdit\" name=\"multiBaseIntEdit\">\n"
                               "<property name=\"weight\">\n"
                               " <enum>MultiBaseIntEdit::B32</enum>\n"
                               "</property>\n"
                               " <property name=\"geometry\">\n"
                               "  <rect>\n"
                               "   <x>0</x>\n"
                               "   <y>0</y>\n"
                               "   <width>72</width>\n"
                               "   <height>16</height>\n"
                               "  </rect>\n"
                               " </property>\n"
                               " <property name=\"toolTip\" >\n"
                               "  <string>multi base integer editor</string>\n"
                               " </property>\n"
                               " <property name=\"whatsThis\" >\n"
                               "  <string>Widget to edit hex word</string>\n"
                               " </property>\n"
                               "</widget>\n";
    // In a Qt input mask H is a required hex digit and the character after the semicolon is shown
    // in empty places. Four digits are exactly 16 bits.
    QTest::newRow("16-bit mask") << "SmartyLineEdit16"
                                 << "<widget class=\"SmartyLineEdit16\" name=\"SmartyLEdit16\">\n"
                                    " <property name=\"geometry\">\n"
                                    "  <rect>\n"
                                    "   <x>0</x>\n"
                                    "   <y>0</y>\n"
                                    "   <width>40</width>\n"
                                    "   <height>20</height>\n"
                                    "  </rect>\n"
                                    " </property>\n"
                                    " <property name=\"toolTip\" >\n"
                                    "  <string>line edit</string>\n"
                                    " </property>\n"
                                    " <property name=\"inputMask\" >\n"
                                    "  <string>HHHH;_</string>\n"
                                    " </property>\n"
                                    " <property name=\"whatsThis\" >\n"
                                    "  <string>The smarty line edit widget  for pretty edit memory blocks.</string>\n"
                                    " </property>\n"
                                    "</widget>\n";
    // Differs from the 16-bit row in the doubled width, 80 in place of 40, and in the mask, where
    // eight hex digits make 32 bits.
    QTest::newRow("32-bit mask") << "SmartyLineEdit32"
                                 << "<widget class=\"SmartyLineEdit32\" name=\"SmartyLEdit32\">\n"
                                    " <property name=\"geometry\">\n"
                                    "  <rect>\n"
                                    "   <x>0</x>\n"
                                    "   <y>0</y>\n"
                                    "   <width>80</width>\n"
                                    "   <height>20</height>\n"
                                    "  </rect>\n"
                                    " </property>\n"
                                    " <property name=\"toolTip\" >\n"
                                    "  <string>line edit</string>\n"
                                    " </property>\n"
                                    " <property name=\"inputMask\" >\n"
                                    "  <string>HHHHHHHH;_</string>\n"
                                    " </property>\n"
                                    " <property name=\"whatsThis\" >\n"
                                    "  <string>The smarty line edit widget  for pretty edit memory blocks.</string>\n"
                                    " </property>\n"
                                    "</widget>\n";
}

// Looks the widget up by name, so these rows do not depend on its place in the box. An unknown
// name fails with the name in the message.
void TestDesignerPlugin::specialDescriptions()
{
    QFETCH(QString, cls);
    QFETCH(QString, xml);
    QDesignerCustomWidgetInterface *w = widgetInterface(cls);
    QVERIFY2(w, qPrintable(cls));
    QCOMPARE(w->domXml(), xml);
}

// createWidget is called without applying the XML description, so the 32-bit width must come from
// the created widget itself and not from the weight property in the description.
void TestDesignerPlugin::createdMultiBaseEditIs32BitsWide()
{
    QDesignerCustomWidgetInterface *w = widgetInterface("MultiBaseIntEdit");
    QVERIFY(w);
    QScopedPointer<QWidget> created(w->createWidget(nullptr));
    // The cast returns null if the interface created some other class, so the width is read only
    // from a real MultiBaseIntEdit.
    auto *edit = qobject_cast<MultiBaseIntEdit *>(created.data());
    QVERIFY(edit);
    QCOMPARE(edit->weight(), MultiBaseIntEdit::B32);
    // Reads the width once more through the property system, the way Designer does. The enum value
    // B32 must convert to the number of bits, 32.
    QCOMPARE(edit->property("weight").toInt(), 32);
}

// Creates the application object before any test runs. createWidget needs it, because a QWidget
// cannot be constructed without one.
QTEST_MAIN(TestDesignerPlugin)
#include "test_designer_plugin.moc"
